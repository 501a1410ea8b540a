/*
 * Asks how the computer players should play, stores the answer and opens the offline table. The
 * template's buttons call the behaviour on the same root. By then awake has noted the enclosing
 * screen, which is closed only once the table has opened.
 */
#include "PopUp/NivelBots.h"

#include "CanvasMain/MenuStyle.h"
#include "CanvasMain/StoredKeys.h"
#include "PopUp/PopUpStyle.h"
#include "engine/Node.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;

void NivelBots::awake() {
    // Climbs to the ancestor directly below the tree's root: for root > menu > layer > popup that
    // is the menu. A popup hanging from the root itself has no screen to close.
    for (Node* n = &node(); n && n->parent(); n = n->parent())
        if (!n->parent()->parent()) pantalla = n;
    if (pantalla == &node()) pantalla = nullptr;
}

void NivelBots::Elegir(NivelBot nivel) {
    if (auto* s = platform::AppServices::find(world())) s->store().setString(storedkey::NivelBots, std::string(NombreNivel(nivel)));
    Node* quien = pantalla;
    // If the table does not open, only the question goes and the screen under it stays.
    if (EmpezarMesaBots(world(), plantilla) && quien) destroy(*quien);
    else destroy(node());
}

void NivelBots::Volver() { destroy(node()); }

void registerNivelBotsTemplate(engine::World& world) {
    world.registerTemplate(std::string(NivelBots::kTemplate), [](Node& root) {
        auto& popup = root.addBehaviour<NivelBots>();
        constexpr float kFilas = 100.0f * 3;
        constexpr float kAlto = 140.0f + kFilas;
        // The dimming of its own: over the play screen nothing else dims what lies under it.
        root.setPanel(popupstyle::kVelo);
        popupstyle::addCard(root, {560, kAlto}, "Contra la máquina");
        // Must follow addCard, which makes the root card-sized; the dimming panel has to cover the
        // whole screen.
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});

        Node& lista = root.addChild("Opciones");
        lista.setSize({440, kFilas});
        lista.setLocalPosition({0, -kAlto / 2 + 120 + kFilas / 2 - 11});
        lista.setLayout({.kind = engine::LayoutKind::Vertical, .spacing = 22});
        auto opcion = [&](const char* name, const char* label, auto run) {
            auto& b = menustyle::addButton(lista, name, label);
            popupstyle::resizeButton(b.node(), {420, 78}, 34);
            b.onClick.addListener([&popup, run] { run(popup); });
        };
        opcion("Normal", "Normal", [](NivelBots& p) { p.Elegir(NivelBot::libro); });
        opcion("Experto", "Experto", [](NivelBots& p) { p.Elegir(NivelBot::experto); });
        opcion("Volver", "Volver", [](NivelBots& p) { p.Volver(); });
        if (Node* cara = lista.findChild("Volver/Cara")) cara->setPanel({200, 190, 165, 255});
    });
}

}  // namespace tapete
