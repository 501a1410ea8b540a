/*
 * Runs the main menu: builds its buttons from a table of entries, opens popups in a dimming layer
 * and replaces the menu when an action leads to another screen. The template function keeps the
 * entries whose screens are registered and gives the controller its layer and indicator. Popups go
 * through AbrirPopUp and leave the menu alive; full screens go through AbrirPantalla, which ends
 * it. Counting and closing popups both rely on the layer's child order, veil first and popups
 * after.
 */
#include "MainController.h"

#include <string>
#include <vector>

#include "CanvasJugar/EmpezarBots.h"
#include "CanvasMain/MenuStyle.h"
#include "CanvasMain/MesaGuardada.h"
#include "CanvasMain/ReconexionVentana.h"
#include "CanvasMain/StoredKeys.h"
#include "PopUp/PopUpStyle.h"
#include "Scripts/IndicadorConexion.h"
#include "engine/Button.h"
#include "engine/Node.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;
using engine::Vec2;

void MainController::start() {
    auto* servicios = platform::AppServices::find(world());
    if (!servicios) return;
    // The handle is kept so that NoReconexion can close this very popup; it holds nothing when the
    // template is missing, as AbrirPopUp then returns null.
    if (VentanaReconexionAbierta(servicios->store(), servicios->clock(), tiempomaximoreconexion))
        reconexion = AbrirPopUp(Reconexion);
}

void MainController::update() {
    if (world().backKeyDown()) CerrarPopUp();
}

// Nodes already marked for destruction can still be among the children, so they are skipped, and
// one is taken off for the veil. With the veil, one popup closing and one open, two are live and
// the result is 1.
std::size_t MainController::popupsAbiertos() const {
    if (!Cortinilla) return 0;
    std::size_t vivos = 0;
    for (std::size_t i = 0; i < Cortinilla->childCount(); ++i)
        if (!Cortinilla->child(i)->destroyPending()) ++vivos;
    return vivos > 0 ? vivos - 1 : 0;
}

void MainController::CerrarPopUp() {
    if (popupsAbiertos() == 0) return;
    // The second live child: the first popup that was opened.
    std::size_t vivos = 0;
    for (std::size_t i = 0; i < Cortinilla->childCount(); ++i) {
        Node* c = Cortinilla->child(i);
        if (c->destroyPending()) continue;
        if (++vivos == 2) {
            destroy(*c);
            break;
        }
    }
    Cortinilla->setActive(false);
}

bool MainController::Ofrece(std::string_view plantilla) const { return world().hasTemplate(plantilla); }

Node* MainController::AbrirPopUp(const std::string& plantilla) {
    if (!Cortinilla || !Ofrece(plantilla)) {
        platform::logLine("Sin ventana: " + plantilla);
        return nullptr;
    }
    Cortinilla->setActive(true);
    // Last among its siblings puts the layer in front of them, so the veil also covers nodes added
    // to the root after it.
    Cortinilla->setAsLastSibling();
    return instantiate(plantilla, Cortinilla);
}

void MainController::AbrirPantalla(const std::string& plantilla) {
    if (!Ofrece(plantilla)) {
        platform::logLine("Sin pantalla: " + plantilla);
        return;
    }
    instantiate(plantilla);
    // Done last because `plantilla` refers to a string held by this controller.
    destroy(node());
}

void MainController::Jugar() { AbrirPopUp(JugarPopUp); }
// Without a server the lobby would wait for ever: the player is told instead.
void MainController::JugarOnLine() {
    if (!IndicadorConexion::enLinea(world())) {
        if (conexion) conexion->Avisar();
        return;
    }
    AbrirPantalla(JOnLine);
}

void MainController::JugarBots() {
    if (Ofrece(NivelBotsPopUp)) {
        AbrirPopUp(NivelBotsPopUp);
        return;
    }
    // Null means that the template or the app's services were missing; the menu then stays, or the
    // player would be left without a screen.
    if (EmpezarMesaBots(world(), JBots)) destroy(node());
}

void MainController::Perfil() { AbrirPantalla(CanvasNick); }
void MainController::Estadisticas() { AbrirPantalla(CanvasEstadisticas); }
void MainController::Ranking() { AbrirPopUp(RPopUp); }
void MainController::RankingMensual() { AbrirPantalla(RMensual); }
void MainController::RankingGanadores() { AbrirPantalla(RGanadores); }

// The online table reconnects by itself with the "Mesa" and "Asiento" left in the store.
void MainController::SiReconexion() { AbrirPantalla(GameController); }

// Works without an open offer too: the popup is destroyed only if the handle still finds it, and
// the saved table is dropped regardless, provided the services exist.
void MainController::NoReconexion() {
    if (Node* popup = reconexion.get()) destroy(*popup);
    reconexion = {};
    if (auto* servicios = platform::AppServices::find(world())) {
        BorrarMesa(servicios->store());
    }
    if (Cortinilla) Cortinilla->setActive(false);
}

void MainController::Salir() { world().requestQuit(); }

namespace {

// One row of the menu. `offered` is asked while the screen is built, `run` is called on a click.
// Both are plain pointers, so the lambdas in the table cannot capture and are handed the
// controller instead.
struct MenuEntry {
    const char* action;  // node name, as the action is called
    const char* label;
    void (MainController::*run)();
    bool (*offered)(const MainController&);
};

bool siempre(const MainController&) { return true; }

// In the order shown, top to bottom.
const MenuEntry kEntries[] = {
    {"Jugar", "Jugar", &MainController::Jugar,
     [](const MainController& m) { return m.Ofrece(m.JugarPopUp) && (m.Ofrece(m.JOnLine) || m.Ofrece(m.JBots)); }},
    {"Perfil", "Perfil", &MainController::Perfil, [](const MainController& m) { return m.Ofrece(m.CanvasNick); }},
    {"Estadisticas", "Estadísticas", &MainController::Estadisticas,
     [](const MainController& m) { return m.Ofrece(m.CanvasEstadisticas); }},
    {"Ranking", "Ranking", &MainController::Ranking,
     [](const MainController& m) {
         return m.Ofrece(m.RPopUp) && (m.Ofrece(m.RMensual) || m.Ofrece(m.RGanadores));
     }},
    {"Salir", "Salir", &MainController::Salir, siempre},
};

}  // namespace

void registerCanvasMainTemplate(engine::World& world) {
    world.registerTemplate(std::string(MainController::kTemplate), [](Node& root) {
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        auto& controller = root.addBehaviour<MainController>();

        std::vector<const MenuEntry*> shown;
        for (const MenuEntry& e : kEntries)
            if (e.offered(controller)) shown.push_back(&e);
        // Five entries do not fit under the big title: it moves up and the buttons close ranks.
        const bool largo = shown.size() > 4;

        menustyle::addTableBackground(root);

        menustyle::addFan(root, "Ases", {-400, 40}, 1);
        menustyle::addFan(root, "Reyes", {400, 40}, 12);

        Node& title = root.addChild("Titulo");
        title.setSize({900, 150});
        title.setLocalPosition({0, largo ? -245.0f : -190.0f});
        engine::Text& t = title.setText("Tapete", largo ? 96 : 110, menustyle::kTitle);
        t.setBold(true);
        t.setWrap(false);

        const float spacing = largo ? 10.0f : 22.0f;
        // "Salir" is offered whatever is registered, so `shown` has at least one entry and the
        // unsigned `size() - 1` cannot wrap round.
        const float alto = shown.size() * menustyle::kButtonSize.y + (shown.size() - 1) * spacing;
        Node& menu = root.addChild("Menu");
        menu.setSize({menustyle::kButtonSize.x, alto});
        // The top of the column stays just under the title.
        const float arriba = largo ? -145.0f : -70.0f;
        // Positions are of the centre, with y growing downwards, so half the height is added to
        // the wanted top edge. With five entries that edge is -145, 25 below the title's lower
        // edge at -245 + 75 = -170; with fewer it is -70, 45 below -115.
        menu.setLocalPosition({0, arriba + alto / 2});
        menu.setLayout({.kind = engine::LayoutKind::Vertical, .spacing = spacing, .align = engine::LayoutAlign::Start});
        for (const MenuEntry* e : shown) {
            auto& button = menustyle::addButton(menu, e->action, e->label);
            auto run = e->run;
            button.onClick.addListener([&controller, run] { (controller.*run)(); });
        }

        controller.conexion = &IndicadorConexion::add(root);

        // Over everything else: the veil that dims the menu and stops clicks on it.
        Node& cortinilla = root.addChild("Cortinilla");
        // The veil has to be the first child here: popupsAbiertos takes one off for it and
        // CerrarPopUp destroys the second live child, so without it a lone popup would count as
        // none.
        cortinilla.setSize(root.size());
        Node& velo = cortinilla.addChild("Velo");
        velo.setSize(root.size());
        velo.setPanel(popupstyle::kVelo);
        cortinilla.setActive(false);
        controller.Cortinilla = &cortinilla;
    });
}

}  // namespace tapete
