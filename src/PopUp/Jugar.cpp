/*
 * Builds the play chooser and passes its presses on to the main menu. The template adds the
 * behaviour first, because it reads the menu that awake looks up among the parents, then asks that
 * menu which screens it offers and sizes the card to fit. A press goes from the button's listener
 * to a Jugar method and from there to the menu. Without a menu, only the way back is built.
 */
#include "PopUp/Jugar.h"

#include <string>

#include "CanvasMain/MainController.h"
#include "CanvasMain/MenuStyle.h"
#include "PopUp/PopUpStyle.h"
#include "engine/Node.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;

void Jugar::awake() {
    menu = node().getBehaviourInParent<MainController>();
    if (!menu) platform::logLine("Jugar: no hay menu principal abierto");
}

void Jugar::OnLine() {
    if (menu) menu->JugarOnLine();
}

void Jugar::Bots() {
    if (menu) menu->JugarBots();
}

void Jugar::Volver() {
    if (menu) menu->CerrarPopUp();
}

void registerJugarTemplate(engine::World& world) {
    world.registerTemplate(std::string(Jugar::kTemplate), [](Node& root) {
        auto& popup = root.addBehaviour<Jugar>();
        const bool bots = popup.menu && popup.menu->Ofrece(popup.menu->JBots);
        const bool online = popup.menu && popup.menu->Ofrece(popup.menu->JOnLine);
        const int opciones = int(bots) + int(online);

        // The title on top, then one row of 100 per button, the way back included.
        const float filas = 100.0f * (opciones + 1);
        // With both choices offered, filas is 300 and alto 440; with neither, 100 and 240.
        const float alto = 140.0f + filas;
        popupstyle::addCard(root, {560, alto}, "Jugar");

        Node& lista = root.addChild("Opciones");
        lista.setSize({440, filas});
        lista.setLocalPosition({0, -alto / 2 + 120 + filas / 2 - 11});
        lista.setLayout({.kind = engine::LayoutKind::Vertical, .spacing = 22});
        auto opcion = [&](const char* name, const char* label, void (Jugar::*run)()) {
            auto& b = menustyle::addButton(lista, name, label);
            // A height of 78 plus the spacing of 22 gives the row of 100 that filas counts on.
            popupstyle::resizeButton(b.node(), {420, 78}, 34);
            b.onClick.addListener([&popup, run] { (popup.*run)(); });
        };
        if (online) opcion("OnLine", "En línea", &Jugar::OnLine);
        if (bots) opcion("Bots", "Contra la máquina", &Jugar::Bots);
        opcion("Volver", "Volver", &Jugar::Volver);
        // The way back reads as secondary.
        if (Node* cara = lista.findChild("Volver/Cara")) cara->setPanel({200, 190, 165, 255});
    });
}

}  // namespace tapete
