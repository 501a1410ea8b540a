/*
 * Builds the play screen and routes its buttons to a recent online table, a bots match, the online
 * lobby or the main menu. The template function lays out the nodes and gives the behaviour its
 * pointers; start() then decides whether the reconnect layer shows. Moves to another screen go
 * through AbrirPantalla, while JugarBots may first open a chooser on top of this one.
 */
#include "CanvasJugar/CanvasJugar.h"

#include "CanvasJugar/EmpezarBots.h"
#include "CanvasMain/MenuStyle.h"
#include "CanvasMain/ReconexionVentana.h"
#include "PopUp/PopUpStyle.h"
#include "Scripts/IndicadorConexion.h"
#include "engine/Button.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;

void CanvasJugar::start() {
    auto* servicios = platform::AppServices::find(world());
    const bool ventana =
        servicios && VentanaReconexionAbierta(servicios->store(), servicios->clock(), tiempomaximoreconexion);
    // Set either way, so the layer follows the test; without the app's services the test counts as
    // failed. A connection lost 400 seconds ago still passes the 600 limit here, though the menu's
    // 360 has run out.
    if (buttonreconexion) buttonreconexion->setActive(ventana);
}

void CanvasJugar::AbrirPantalla(const std::string& plantilla) {
    if (!Ofrece(plantilla)) {
        platform::logLine("Sin pantalla: " + plantilla);
        return;
    }
    instantiate(plantilla);
    // Last on purpose: `plantilla` refers to a string held by this very behaviour, so nothing may
    // read it once the screen is gone.
    destroy(node());
}

// "Mesa" and "Asiento" stay for the online table to read.
void CanvasJugar::Reconectar() { AbrirPantalla(GameController); }
// Without a server the lobby would wait for ever: the player is told instead.
void CanvasJugar::JugarOnLine() {
    if (!IndicadorConexion::enLinea(world())) {
        if (conexion) conexion->Avisar();
        return;
    }
    AbrirPantalla(CanvasMesas);
}

// The chooser opens as a child of this screen, which therefore has to stay. Without a chooser the
// match starts directly, and the screen closes only if a table really opened.
void CanvasJugar::JugarBots() {
    if (world().hasTemplate(NivelBots)) {
        instantiate(NivelBots, &node());
        return;
    }
    if (EmpezarMesaBots(world(), GameBots)) destroy(node());
}

void CanvasJugar::SalirCanvasJugar() { AbrirPantalla(CanvasMain); }

namespace {

constexpr engine::Vec2 kBoton{460, 86};

engine::Button& boton(Node& parent, const char* name, const char* label) {
    auto& b = menustyle::addButton(parent, name, label);
    popupstyle::resizeButton(b.node(), kBoton, 38);
    return b;
}

}  // namespace

void registerCanvasJugarTemplate(engine::World& world) {
    world.registerTemplate(std::string(CanvasJugar::kTemplate), [](Node& root) {
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        auto& pantalla = root.addBehaviour<CanvasJugar>();

        menustyle::addTableBackground(root);
        menustyle::addFan(root, "Caballos", {-420, 60}, 11);
        menustyle::addFan(root, "Sotas", {420, 60}, 10);

        Node& title = root.addChild("Titulo");
        title.setSize({900, 120});
        title.setLocalPosition({0, -230});
        engine::Text& t = title.setText("Jugar", 90, menustyle::kTitle);
        t.setBold(true);
        t.setWrap(false);

        Node& opciones = root.addChild("Opciones");
        // Room for four entries: 4 x 86 + 3 x 24 = 416 of the 420. Centred at 60, the column
        // starts at -150, 20 below the title's lower edge.
        opciones.setSize({kBoton.x, 420});
        opciones.setLocalPosition({0, 60});
        opciones.setLayout({.kind = engine::LayoutKind::Vertical, .spacing = 24, .align = engine::LayoutAlign::Start});

        // Shown above the other ways in while a table can still be rejoined.
        Node& capa = opciones.addChild("buttonreconexion");
        capa.setSize(kBoton);
        auto& reconectar = boton(capa, "Reconectar", "Volver a la partida");
        reconectar.node().setLocalPosition({0, 0});
        if (Node* cara = reconectar.node().findChild("Cara")) cara->setPanel({242, 196, 72, 255});
        reconectar.onClick.addListener([&pantalla] { pantalla.Reconectar(); });
        capa.setActive(false);
        pantalla.buttonreconexion = &capa;

        // Asked while the screen is built: a template registered later adds no button to a screen
        // already open.
        if (pantalla.Ofrece(pantalla.GameBots))
            boton(opciones, "JugarBots", "Contra la máquina").onClick.addListener([&pantalla] { pantalla.JugarBots(); });
        if (pantalla.Ofrece(pantalla.CanvasMesas))
            boton(opciones, "JugarOnLine", "En línea").onClick.addListener([&pantalla] { pantalla.JugarOnLine(); });
        auto& salir = boton(opciones, "SalirCanvasJugar", "Volver");
        if (Node* cara = salir.node().findChild("Cara")) cara->setPanel({200, 190, 165, 255});
        salir.onClick.addListener([&pantalla] { pantalla.SalirCanvasJugar(); });

        pantalla.conexion = &IndicadorConexion::add(root);
    });
}

}  // namespace tapete
