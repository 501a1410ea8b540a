/*
 * Builds a strip with one caption and one button, and wires the button's click to `Continuar`,
 * which destroys the panel's whole node. The panel keeps no state and tells nobody that it closed,
 * so whoever opened it has to notice that the node is gone.
 */
#include "CanvasAutomatico/CanvasAutomatico.h"

#include <string>

#include "CanvasMain/MenuStyle.h"
#include "engine/Button.h"
#include "engine/Node.h"

namespace tapete {

using engine::Node;

void CanvasAutomatico::Continuar() { destroy(node()); }

void registerCanvasAutomaticoTemplate(engine::World& world) {
    world.registerTemplate(std::string(CanvasAutomatico::kTemplate), [](Node& root) {
        // A strip at the top of the table, leaving the cards and the chat reachable.
        root.setSize({560, 120});
        root.setLocalPosition({0, -250});
        root.setPanel(menustyle::kClothEdge);
        auto& panel = root.addBehaviour<CanvasAutomatico>();

        Node& texto = root.addChild("Texto");
        texto.setSize({520, 44});
        texto.setLocalPosition({0, -28});
        engine::Text& t = texto.setText("Juego automático", 28, menustyle::kTitle);
        t.setBold(true);
        // The caption takes no pointer hits, so the button is left as the control.
        texto.setRaycastTarget(false);

        auto& continuar = menustyle::addButton(root, "Continuar", "Continuar");
        continuar.node().setLocalPosition({0, 26});
        continuar.node().setSize({260, 52});
        // The captured panel sits on the root that also holds this button.
        continuar.onClick.addListener([&panel] { panel.Continuar(); });
    });
}

}  // namespace tapete
