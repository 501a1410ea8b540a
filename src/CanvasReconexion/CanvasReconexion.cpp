/*
 * Builds the connection-lost card and keeps it in step with the connection by polling. Each frame
 * update asks CameraMain whether a retry is running and sets the message and the retry button to
 * match. The two buttons just pass the press on, so no connection state is kept here. The
 * template's builder fills the node pointers that update reads.
 */
#include "CanvasReconexion/CanvasReconexion.h"

#include <string>

#include "CanvasMain/MenuStyle.h"
#include "Scripts/CameraMain.h"
#include "engine/Button.h"
#include "engine/Node.h"

namespace tapete {

using engine::Node;

// Does nothing when the world has no CameraMain. The button is not hidden here: update does that
// once reintentando() is true.
void ControllerReconexion::Reintentar() {
    if (CameraMain* camera = CameraMain::find(world())) camera->Reintentar();
}

void ControllerReconexion::update() {
    const CameraMain* camera = CameraMain::find(world());
    const bool conectando = camera && camera->reintentando();
    // Equal means wrong: a button active (true) while connecting (true) must go. Testing first
    // limits setActive to real changes.
    if (reintentar_ && reintentar_->activeSelf() == conectando) reintentar_->setActive(!conectando);
    const std::string_view texto = conectando ? kConectando : kMensaje;
    if (engine::Text* t = mensaje_ ? mensaje_->text() : nullptr; t && t->text() != texto) t->setText(std::string(texto));
}

void ControllerReconexion::Salir() { world().requestQuit(); }

void registerCanvasReconexionTemplate(engine::World& world) {
    world.registerTemplate(std::string(ControllerReconexion::kTemplate), [](Node& root) {
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        auto& controller = root.addBehaviour<ControllerReconexion>();

        // The working screens are gone; the cloth, dimmed, covers whatever stayed open beneath,
        // and the veil takes its touches: only its own actions answer.
        menustyle::addTableBackground(root);
        Node& velo = root.addChild("Velo");
        velo.setSize(root.size());
        velo.setPanel({0, 0, 0, 120});

        Node& panel = root.addChild("Panel");
        panel.setSize({860, 330});
        panel.setPanel(menustyle::kClothEdge);
        Node& pano = panel.addChild("Pano");
        // Leaves a 16-unit rim of the edge colour on each side: (860 - 828) / 2 and (330 - 298) /
        // 2.
        pano.setSize({828, 298});
        pano.setPanel(menustyle::kCloth);
        pano.setRaycastTarget(false);

        Node& mensaje = panel.addChild("Mensaje");
        mensaje.setSize({780, 140});
        mensaje.setLocalPosition({0, -60});
        engine::Text& t = mensaje.setText(std::string(ControllerReconexion::kMensaje), 40, menustyle::kTitle);
        t.setBold(true);
        mensaje.setRaycastTarget(false);
        controller.mensaje_ = &mensaje;

        constexpr float kHueco = 24;
        const engine::Vec2 boton = menustyle::kButtonSize;
        Node& acciones = panel.addChild("Acciones");
        acciones.setSize({2 * boton.x + kHueco, boton.y});
        acciones.setLocalPosition({0, 90});
        auto& reintentar = menustyle::addButton(acciones, "Reintentar", "Reintentar");
        // Half a button plus half the gap from the middle: for a width of 300, centres at -162 and
        // 162 leave exactly 24 between the buttons.
        reintentar.node().setLocalPosition({-(boton.x + kHueco) / 2, 0});
        reintentar.onClick.addListener([&controller] { controller.Reintentar(); });
        controller.reintentar_ = &reintentar.node();
        auto& salir = menustyle::addButton(acciones, "Salir", "Salir");
        salir.node().setLocalPosition({(boton.x + kHueco) / 2, 0});
        salir.onClick.addListener([&controller] { controller.Salir(); });
    });
}

}  // namespace tapete
