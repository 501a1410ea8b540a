/*
 * Shows a dialog over the table that asks whether to leave it. On waking, the behaviour looks up
 * the tree for the table's controller and files it as online or bots; accepting tells that
 * controller to abandon the table, and cancelling removes only the dialog. The template builds the
 * dimmed full-screen root, the framed box and the buttons that call these methods.
 */
#include "PopUp/ConfirmarSalir.h"

#include "CanvasMain/MenuStyle.h"
#include "Scripts/ControladorMesa.h"
#include "engine/Button.h"
#include "engine/Node.h"

namespace tapete {

using engine::Node;

void ConfirmarSalir::awake() { buscar(); }

// The dialog opens on its table's foreground layer: the controller is the table's, up the tree.
void ConfirmarSalir::buscar() {
    // When no controller is found both pointers keep their values, and Aceptar copes with both
    // being null.
    ControladorMesa* c = node().getBehaviourInParent<ControladorMesa>();
    if (!c) return;
    (c->EsOnline() ? mesaonline : mesabots) = c;
}

void ConfirmarSalir::Aceptar(const std::string&) {
    // Leaving closes the table screen, and the dialog with it.
    ControladorMesa* online = mesaonline;
    // Both pointers are copied to locals and the members cleared before any call, because
    // abandoning the table can destroy this object; from there on only the locals are read.
    ControladorMesa* bots = mesabots;
    mesaonline = mesabots = nullptr;
    if (online) online->AbandonarMesa();
    if (bots) bots->AbandonarMesa();
    // With no table to leave, accepting just closes the dialog.
    if (!online && !bots) destroy(node());
}

void ConfirmarSalir::Cancelar() { destroy(node()); }

void registerConfirmarSalirTemplate(engine::World& world) {
    world.registerTemplate(std::string(ConfirmarSalir::kTemplate), [](Node& root) {
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        // The dimmed table takes the touches meant for what lies under the dialog.
        root.setPanel({0, 0, 0, 150});
        auto& dialogo = root.addBehaviour<ConfirmarSalir>();

        Node& caja = root.addChild("Dialogo");
        caja.setSize({840, 300});
        caja.setPanel(menustyle::kClothEdge);
        Node& pano = caja.addChild("Pano");
        // The cloth is 24 units smaller than the box each way, which leaves a 12-unit edge showing
        // if centred.
        pano.setSize({816, 276});
        pano.setPanel(menustyle::kCloth);
        pano.setRaycastTarget(false);

        Node& texto = caja.addChild("Texto");
        texto.setSize({760, 110});
        texto.setLocalPosition({0, -60});
        engine::Text& t = texto.setText("¿Quieres abandonar la mesa?", 36, menustyle::kTitle);
        t.setBold(true);
        texto.setRaycastTarget(false);

        Node& botones = caja.addChild("Botones");
        botones.setSize({760, menustyle::kButtonSize.y});
        botones.setLocalPosition({0, 70});
        botones.setLayout({.kind = engine::LayoutKind::Horizontal, .spacing = 24});
        botones.setRaycastTarget(false);
        auto& aceptar = menustyle::addButton(botones, "Aceptar", "Aceptar");
        auto& cancelar = menustyle::addButton(botones, "Cancelar", "Cancelar");
        aceptar.onClick.addListener([&dialogo] { dialogo.Aceptar(); });
        cancelar.onClick.addListener([&dialogo] { dialogo.Cancelar(); });
    });
}

}  // namespace tapete
