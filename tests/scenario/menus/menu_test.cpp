/*
 * Checks the main menu in a headless scene: which entries it lists, when it offers to return to an
 * online table, and what its popups do with clicks and the Back key. Popups hang under the
 * Cortinilla node, the veil over the menu, so many tests check the popup and the veil together.
 * The offer is driven by the three keys that guardarMesaOnline writes and by the scene's clock, so
 * both must be set before the menu's first frame. Declining, accepting and pressing Back differ
 * mainly in what becomes of those keys, and the tests read the store afterwards to tell them
 * apart.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CanvasMain/MainController.h"
#include "Escena.h"
#include "platform/Log.h"

using namespace tapete;
using engine::Node;
using prueba::Escena;

namespace {

// Paths start at the root node, whose name gets "(Clone)" when its template is instantiated. The
// offer and the play chooser are children of the veil, so they can be shown only while it is.
constexpr const char* kMenu = "CanvasMain(Clone)";
constexpr const char* kCortinilla = "CanvasMain(Clone)/Cortinilla";
constexpr const char* kOferta = "CanvasMain(Clone)/Cortinilla/ConfirmarReconectar(Clone)";
constexpr const char* kJugarPopUp = "CanvasMain(Clone)/Cortinilla/Jugar(Clone)";

// Names come in child order, so comparing the result checks the order of the entries too. Without
// a menu it is empty.
std::vector<std::string> entradas(const engine::World& world) {
    std::vector<std::string> out;
    if (Node* menu = world.find("CanvasMain(Clone)/Menu"))
        for (std::size_t i = 0; i < menu->childCount(); ++i) out.push_back(menu->child(i)->name());
    return out;
}

// `hora` is stored exactly as given, which lets the tests write both stamp formats as well as
// empty or broken ones.
void guardarMesaOnline(platform::SettingsStore& store, const std::string& hora) {
    store.setString("Mesa", "M-7");
    store.setString("Asiento", "2");
    store.setString("HoraConexion", hora);
}

TEST(MenuPrincipal, OffersTheEntriesWhoseScreensExist) {
    Escena e;
    e.abrir("CanvasMain");
    std::vector<std::string> esperadas = {"Jugar", "Estadisticas", "Salir"};
    // The expected list follows the templates registered in the scene. With all of them it reads
    // Jugar, Perfil, Estadisticas, Ranking, Salir: Perfil goes in after the first entry and
    // Ranking before the last.
    if (e.world.hasTemplate("CanvasNick")) esperadas.insert(esperadas.begin() + 1, "Perfil");
    // The ranking entry needs RankingMG and at least one of the two ranking screens.
    if (e.world.hasTemplate("RankingMG") &&
        (e.world.hasTemplate("CanvasRankingMes") || e.world.hasTemplate("CanvasRankingGanadores")))
        esperadas.insert(esperadas.end() - 1, "Ranking");
    EXPECT_EQ(entradas(e.world), esperadas);
    EXPECT_FALSE(e.visible(kCortinilla));
}

TEST(MenuPrincipal, AnEntryWithoutItsScreensIsNotShown) {
    // Only the menu, a profile and a play chooser with nothing to choose.
    platform::MemorySettingsStore store;
    platform::FixedClock clock;
    platform::ScriptedRandom random;
    platform::LaunchOptions options;
    // Built by hand because Escena registers all the app's screens, and this test needs most of
    // them absent.
    engine::World world;
    engine::HeadlessBackend backend{world};
    platform::AppServices::install(world, store, clock, random, options);
    registerCanvasMainTemplate(world);
    // The chooser exists but has no options, so having the template is not enough for the Jugar
    // entry to appear.
    world.registerTemplate("Jugar", [](Node&) {});
    world.registerTemplate("CanvasNick", [](Node&) {});
    // RankingMG without either ranking screen must not bring up the Ranking entry.
    world.registerTemplate("RankingMG", [](Node&) {});
    world.instantiate("CanvasMain");
    backend.step();
    EXPECT_EQ(entradas(world), (std::vector<std::string>{"Perfil", "Salir"}));
}

TEST(MenuPrincipal, ReconnectionOfferAndPlayScreenButtonFollowTheirWindows) {
    struct Caso {
        const char* nombre;
        std::optional<std::string> hora;
        platform::LocalDateTime ahora;
        bool oferta;  // main menu, 6 minutes
        bool boton;   // play screen, 10 minutes
    };
    // Both windows exclude their end: 359 s gives an offer and 360 s does not, while at 600 s the
    // play screen's button goes too. A stamp ahead of the clock, here by 9 min 1 s, still counts
    // as recent. The 10:59:50 row crosses the hour, so subtracting the digits as plain numbers
    // would give a wrong age.
    const Caso casos[] = {
        {"written 5 min 59 s ago", "2025-03-14T12:50:00+00:00", {2025, 3, 14, 12, 55, 59}, true, true},
        {"written 6 min ago", "2025-03-14T12:50:00+00:00", {2025, 3, 14, 12, 56, 0}, false, true},
        {"written 10 min ago", "2025-03-14T12:45:59+00:00", {2025, 3, 14, 12, 55, 59}, false, false},
        {"10:59:50 against 11:00:05 is 15 s", "2025-03-14T10:59:50+00:00", {2025, 3, 14, 11, 0, 5}, true, true},
        {"the older stamp, 5 min 59 s ago", "20250314125000", {2025, 3, 14, 12, 55, 59}, true, true},
        {"not a number", "20250314125x00", {2025, 3, 14, 12, 55, 59}, false, false},
        {"empty", "", {2025, 3, 14, 12, 55, 59}, false, false},
        {"clock set back", "20250314130500", {2025, 3, 14, 12, 55, 59}, true, true},
        {"missing", std::nullopt, {2025, 3, 14, 12, 55, 59}, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Escena e;
        e.clock.set(c.ahora);
        // The "missing" row writes none of the three keys, whereas "empty" writes all of them with
        // a blank stamp.
        if (c.hora) guardarMesaOnline(e.store, *c.hora);
        Node* menu = e.abrir("CanvasMain");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(e.visible(kOferta), c.oferta);
        EXPECT_EQ(e.visible(kCortinilla), c.oferta);
        EXPECT_EQ(menu->getBehaviour<MainController>()->reconexion.get() != nullptr, c.oferta);
        // The offer counts as an open popup, so the Back key can close it.
        EXPECT_EQ(menu->getBehaviour<MainController>()->popupsAbiertos(), c.oferta ? 1u : 0u);
        e.pasos(3);
        // Showing the offer, or not, changes nothing in the store.
        EXPECT_EQ(e.store.has("Mesa"), c.hora.has_value());
        EXPECT_EQ(e.store.has("Asiento"), c.hora.has_value());
        EXPECT_EQ(e.store.has("HoraConexion"), c.hora.has_value());

        // The play screen opens in the same scene, with the same store and clock, so both windows
        // are judged on one stamp.
        e.world.destroy(*menu);
        e.abrir("CanvasJugar");
        EXPECT_EQ(e.visible("CanvasJugar(Clone)/Opciones/buttonreconexion/Reconectar"), c.boton);
    }
}

TEST(MenuPrincipal, DecliningRemovesTheTableKeysAndKeepsTheIdentity) {
    Escena e;
    const std::vector<std::pair<std::string, std::string>> identidad = {
        {"id", "u-81"}, {"nick", "Pepa"}, {"token", "t0k3n"}, {"idavatar", "3"}};
    for (const auto& [k, v] : identidad) e.store.setString(k, v);
    // Whole numbers are included so that wiping the entire store, or just its strings, would be
    // noticed.
    e.store.setInt("voz", 1);
    e.store.setInt("puntos", 240);
    guardarMesaOnline(e.store, "20250314125500");
    e.abrir("CanvasMain");
    ASSERT_TRUE(e.visible(kOferta));

    ASSERT_TRUE(e.pulsar(std::string(kOferta) + "/Botones/Cancelar"));
    e.pasos();
    EXPECT_FALSE(e.store.has("Mesa"));
    EXPECT_FALSE(e.store.has("Asiento"));
    EXPECT_FALSE(e.store.has("HoraConexion"));
    for (const auto& [k, v] : identidad) EXPECT_EQ(e.store.getString(k, ""), v) << k;
    EXPECT_EQ(e.store.getInt("voz"), 1);
    EXPECT_EQ(e.store.getInt("puntos"), 240);
    EXPECT_EQ(e.world.find(kOferta), nullptr);
    EXPECT_FALSE(e.visible(kCortinilla));
    EXPECT_NE(e.world.find(kMenu), nullptr);
    // The plain menu takes clicks again.
    ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Menu/Salir"));
    EXPECT_TRUE(e.world.quitRequested());
}

TEST(MenuPrincipal, AcceptingOpensTheOnlineTableAndLeavesTheKeys) {
    Escena e;
    e.world.registerTemplate("MesaOnlinePrueba", [](Node&) {});
    guardarMesaOnline(e.store, "20250314125500");
    // The first frame raises the offer, so the menu is instantiated without one and GameController
    // is set before it runs.
    Node* menu = e.world.instantiate("CanvasMain");
    menu->getBehaviour<MainController>()->GameController = "MesaOnlinePrueba";
    e.pasos();
    ASSERT_TRUE(e.pulsar(std::string(kOferta) + "/Botones/Aceptar"));
    e.pasos();
    EXPECT_NE(e.world.find("MesaOnlinePrueba(Clone)"), nullptr);
    EXPECT_EQ(e.world.find(kMenu), nullptr);
    EXPECT_EQ(e.store.getString("Mesa", ""), "M-7");
    EXPECT_EQ(e.store.getString("Asiento", ""), "2");
    EXPECT_EQ(e.store.getString("HoraConexion", ""), "20250314125500");
}

TEST(MenuPrincipal, AcceptingWithoutAnOnlineTableOnlyLogs) {
    Escena e;
    guardarMesaOnline(e.store, "20250314125500");
    Node* menu = e.world.instantiate("CanvasMain");
    menu->getBehaviour<MainController>()->GameController = "MesaQueNoExiste";
    e.pasos();
    // Capturing starts just before the click, so the name found in the log must come from
    // accepting and not from opening the menu.
    platform::LogCapture log;
    ASSERT_TRUE(e.pulsar(std::string(kOferta) + "/Botones/Aceptar"));
    e.pasos();
    EXPECT_TRUE(log.contains("MesaQueNoExiste"));
    EXPECT_NE(e.world.find(kMenu), nullptr);
    // With no table to open, the offer stays up and the keys stay stored, so the player can still
    // decline or try again.
    EXPECT_TRUE(e.visible(kOferta));
    EXPECT_TRUE(e.store.has("Mesa"));
}

TEST(MenuPrincipal, BackKeyClosesTheFirstPopupAndNothingElse) {
    Escena e;
    e.abrir("CanvasMain");
    // No popup: nothing happens.
    e.atras();
    EXPECT_NE(e.world.find(kMenu), nullptr);
    EXPECT_FALSE(e.world.quitRequested());
    EXPECT_FALSE(e.visible(kCortinilla));

    ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Menu/Jugar"));
    ASSERT_TRUE(e.visible(kJugarPopUp));
    ASSERT_TRUE(e.visible(kCortinilla));
    // The veil takes the clicks meant for the menu behind it.
    ASSERT_TRUE(e.world.find("CanvasMain(Clone)/Menu/Salir"));
    // Clicks a point and not a node, so whatever lies on top there receives it. Without the veil
    // this same entry would request quitting.
    e.backend.click(e.world.find("CanvasMain(Clone)/Menu/Salir")->position());
    EXPECT_FALSE(e.world.quitRequested());

    e.atras();
    EXPECT_EQ(e.world.find(kJugarPopUp), nullptr);
    EXPECT_FALSE(e.visible(kCortinilla));
    EXPECT_NE(e.world.find(kMenu), nullptr);
    // Two more frames make sure that the popup count stays at zero after the node is gone.
    e.pasos(2);
    EXPECT_EQ(e.world.find("CanvasMain(Clone)")->getBehaviour<MainController>()->popupsAbiertos(), 0u);

    // The chooser's own way back does the same.
    ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Menu/Jugar"));
    ASSERT_TRUE(e.pulsar(std::string(kJugarPopUp) + "/Opciones/Volver"));
    e.pasos();
    EXPECT_EQ(e.world.find(kJugarPopUp), nullptr);
    EXPECT_FALSE(e.visible(kCortinilla));
}

TEST(MenuPrincipal, BackKeyOnTheOfferKeepsTheTableKeys) {
    Escena e;
    // 5 min 59 s before the scene's clock, just inside the six minute window.
    guardarMesaOnline(e.store, "20250314125000");
    e.abrir("CanvasMain");
    ASSERT_TRUE(e.visible(kOferta));
    e.atras();
    EXPECT_EQ(e.world.find(kOferta), nullptr);
    EXPECT_FALSE(e.visible(kCortinilla));
    // The reference must read as null once the popup is destroyed. The three keys remain, so Back
    // merely puts the offer off, while Cancelar deletes them.
    EXPECT_EQ(e.world.find(kMenu)->getBehaviour<MainController>()->reconexion.get(), nullptr);
    EXPECT_TRUE(e.store.has("Mesa"));
    EXPECT_TRUE(e.store.has("Asiento"));
    EXPECT_TRUE(e.store.has("HoraConexion"));
    // A second Back has nothing left to close.
    e.atras();
    EXPECT_NE(e.world.find(kMenu), nullptr);
}

TEST(MenuPrincipal, EstadisticasOpensItsScreenAndClosesTheMenu) {
    Escena e;
    e.abrir("CanvasMain");
    ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Menu/Estadisticas"));
    e.pasos();
    EXPECT_NE(e.world.find("CanvasEstadisticas(Clone)"), nullptr);
    EXPECT_EQ(e.world.find(kMenu), nullptr);
}

}  // namespace
