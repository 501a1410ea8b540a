#include "MainController.h"

#include <string>

#include "CanvasMain/MenuStyle.h"
#include "engine/Button.h"
#include "engine/Node.h"

namespace tapete {

using engine::Node;
using engine::Vec2;

void MainController::Salir() { world().requestQuit(); }

namespace {

struct MenuEntry {
    const char* action;  // node name, as the action is called
    const char* label;
    void (MainController::*run)();
};

// In the order shown, top to bottom.
constexpr MenuEntry kEntries[] = {
    {"Salir", "Salir", &MainController::Salir},
};

}  // namespace

void registerCanvasMainTemplate(engine::World& world) {
    world.registerTemplate(std::string(MainController::kTemplate), [](Node& root) {
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        auto& controller = root.addBehaviour<MainController>();

        menustyle::addTableBackground(root);

        menustyle::addFan(root, "Ases", {-400, 40}, 1);
        menustyle::addFan(root, "Reyes", {400, 40}, 12);

        Node& title = root.addChild("Titulo");
        title.setSize({900, 150});
        title.setLocalPosition({0, -190});
        engine::Text& t = title.setText("Tapete", 110, menustyle::kTitle);
        t.setBold(true);
        t.setWrap(false);

        Node& menu = root.addChild("Menu");
        menu.setSize({menustyle::kButtonSize.x, 400});
        menu.setLocalPosition({0, 140});
        menu.setLayout({.kind = engine::LayoutKind::Vertical, .spacing = 22, .align = engine::LayoutAlign::Start});
        for (const MenuEntry& e : kEntries) {
            auto& button = menustyle::addButton(menu, e.action, e.label);
            auto run = e.run;
            button.onClick.addListener([&controller, run] { (controller.*run)(); });
        }
    });
}

}  // namespace tapete
