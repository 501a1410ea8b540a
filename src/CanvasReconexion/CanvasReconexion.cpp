/*
 * Builds the screen shown when only leaving is possible: a dimmed table, a message panel and one
 * button that asks the world to quit. The controller on the root node is reached through that
 * button's listener and holds no state of its own here.
 */
#include "CanvasReconexion/CanvasReconexion.h"

#include <string>

#include "CanvasMain/MenuStyle.h"
#include "engine/Button.h"
#include "engine/Node.h"

namespace tapete {

using engine::Node;

void ControllerReconexion::Salir() { world().requestQuit(); }

void registerCanvasReconexionTemplate(engine::World& world) {
    world.registerTemplate(std::string(ControllerReconexion::kTemplate), [](Node& root) {
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        auto& controller = root.addBehaviour<ControllerReconexion>();

        // The working screens are gone; the cloth, dimmed, covers whatever stayed open beneath,
        // and the veil takes its touches: only Salir answers.
        menustyle::addTableBackground(root);
        // Sized from the root, so the root's size has to be set before this. Added before the
        // panel, it lies under it and leaves the button free to be pressed.
        Node& velo = root.addChild("Velo");
        velo.setSize(root.size());
        velo.setPanel({0, 0, 0, 120});

        Node& panel = root.addChild("Panel");
        panel.setSize({760, 330});
        panel.setPanel(menustyle::kClothEdge);
        // 32 smaller than the panel in both directions, so a border of 16 shows all round.
        Node& pano = panel.addChild("Pano");
        pano.setSize({728, 298});
        pano.setPanel(menustyle::kCloth);
        pano.setRaycastTarget(false);

        Node& mensaje = panel.addChild("Mensaje");
        mensaje.setSize({640, 140});
        mensaje.setLocalPosition({0, -60});
        engine::Text& t = mensaje.setText(std::string(ControllerReconexion::kMensaje), 40, menustyle::kTitle);
        t.setBold(true);
        mensaje.setRaycastTarget(false);

        Node& acciones = panel.addChild("Acciones");
        acciones.setSize(menustyle::kButtonSize);
        acciones.setLocalPosition({0, 90});
        auto& salir = menustyle::addButton(acciones, "Salir", "Salir");
        salir.onClick.addListener([&controller] { controller.Salir(); });
    });
}

}  // namespace tapete
