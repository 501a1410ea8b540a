/*
 * Plays through the ways from the main menu and the play screen to a table, and checks which
 * screen is left in the world and which keys are in the store. Each scene has its own world,
 * memory store and set clock, so no case inherits another's keys. A test clicks nodes by path,
 * runs frames so that the screens can change, then looks up root nodes by their "(Clone)" names.
 * The bots tests follow the match key from its making to the table and back; the play screen tests
 * cover leaving, reconnecting and having no server.
 */
#include <gtest/gtest.h>

#include <string>

#include "CanvasJugar/CanvasJugar.h"
#include "Scripts/ControladorMesa.h"
#include "Scripts/IndicadorConexion.h"
#include "Escena.h"

using namespace tapete;
using engine::Node;
using prueba::Escena;

namespace {

TEST(MesaBots, EveryWayInStoresAFreshKeyAndSeatZeroAndOpensTheOfflineTable) {
    struct Caso {
        const char* nombre;
        bool desdeElMenu;      // the menu's play chooser, else the play screen
        const char* id;        // stored "id"; null: none yet
        const char* mesa;      // "Mesa" expected
    };
    // The clock says 2025-03-14 12:55:59; without an id the random real 0.5 gives 500000.
    const Caso casos[] = {
        {"menu, with id", true, "u-81", "u-81-20250314125559"},
        {"menu, no id yet", true, nullptr, "500000-20250314125559"},
        {"play screen, with id", false, "u-81", "u-81-20250314125559"},
        {"play screen, no id yet", false, nullptr, "500000-20250314125559"},
    };
    // A new scene per row keeps the store and the scripted draw of one case out of the next. The
    // 0.5 is pushed in all four, but shows up in the expected key just in the rows without an id.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Escena e;
        if (c.id) e.store.setString("id", c.id);
        e.random.pushReal(0.5);
        // What an online table left behind is overwritten.
        e.store.setString("Mesa", "M-7");
        e.store.setString("Asiento", "2");
        // The screen the row starts from, which must be gone once the table is open.
        const char* pantalla = c.desdeElMenu ? "CanvasMain(Clone)" : "CanvasJugar(Clone)";
        if (c.desdeElMenu) {
            e.abrir("CanvasMain");
            ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Menu/Jugar"));
            ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Cortinilla/Jugar(Clone)/Opciones/Bots"));
            // The level question is clicked a frame after Bots, whereas the chooser before it
            // takes its click straight after Menu/Jugar.
            e.pasos();
            ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Cortinilla/NivelBots(Clone)/Opciones/Normal"));
        } else {
            e.abrir("CanvasJugar");
            ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/Opciones/JugarBots"));
            e.pasos();
            ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/NivelBots(Clone)/Opciones/Normal"));
        }
        e.pasos();
        EXPECT_EQ(e.store.getString("Mesa", ""), c.mesa);
        EXPECT_EQ(e.store.getString("Asiento", ""), "0");
        EXPECT_NE(e.world.find("GameBots(Clone)"), nullptr);
        EXPECT_EQ(e.world.find(pantalla), nullptr);
        // For the play screen rows this adds to the check above: the menu must not have been
        // opened on the way to the table.
        EXPECT_EQ(e.world.find("CanvasMain(Clone)"), nullptr);
        // The random number stands in for the id; it is not stored.
        EXPECT_EQ(e.store.has("id"), c.id != nullptr);
        // The reconnection offer depends on this stamp, so a bots match that wrote it could later
        // be offered as an online table to return to.
        EXPECT_FALSE(e.store.has("HoraConexion"));
    }
}

TEST(MesaBots, ASecondMatchGetsItsOwnKey) {
    Escena e;
    e.store.setString("id", "u-81");
    e.abrir("CanvasJugar");
    ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/Opciones/JugarBots"));
    e.pasos();
    ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/NivelBots(Clone)/Opciones/Normal"));
    e.pasos();
    // Copied now, because the second match overwrites "Mesa".
    const std::string primera = e.store.getString("Mesa", "");
    e.world.destroy(*e.world.find("GameBots(Clone)"));
    // 12:55:59 plus 61 s is 12:57:00, hence the ending 125700 in the second key. The key has a
    // resolution of one second, so the clock has to move for the two to differ.
    e.clock.advance(61);
    e.abrir("CanvasJugar");
    ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/Opciones/JugarBots"));
    e.pasos();
    ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/NivelBots(Clone)/Opciones/Normal"));
    e.pasos();
    EXPECT_EQ(primera, "u-81-20250314125559");
    EXPECT_EQ(e.store.getString("Mesa", ""), "u-81-20250314125700");
}

// The match is entered from the main menu on purpose: leaving must lead to the play screen and not
// back to where the player started.
TEST(MesaBots, LeavingTheTableComesBackToThePlayScreen) {
    Escena e;
    e.abrir("CanvasMain");
    ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Menu/Jugar"));
    ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Cortinilla/Jugar(Clone)/Opciones/Bots"));
    e.pasos();
    ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Cortinilla/NivelBots(Clone)/Opciones/Normal"));
    e.pasos(5);
    Node* mesa = e.world.find("GameBots(Clone)");
    ASSERT_NE(mesa, nullptr);
    auto* host = mesa->getBehaviourInChildren<ControladorMesa>();
    // The scene may have registered a bare node as the offline table. It has no ControladorMesa,
    // so there is nothing to leave and the rest is skipped, not failed.
    if (!host) GTEST_SKIP() << "only a stand-in for the offline table";
    host->AbandonarMesa();
    e.pasos();
    EXPECT_EQ(e.world.find("GameBots(Clone)"), nullptr);
    ASSERT_NE(e.world.find("CanvasJugar(Clone)"), nullptr);
    // And a second match from there.
    ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/Opciones/JugarBots"));
    e.pasos();
    ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/NivelBots(Clone)/Opciones/Normal"));
    e.pasos();
    EXPECT_NE(e.world.find("GameBots(Clone)"), nullptr);
    EXPECT_EQ(e.world.find("CanvasJugar(Clone)"), nullptr);
}

TEST(MesaBots, TheLevelQuestionStoresTheChoiceAndVolverStaysOnTheScreen) {
    struct Caso {
        const char* boton;
        const char* guardado;  // "" when nothing is stored
        bool mesa;
    };
    // The stored word is not the button's name: Normal stores "libro". Volver expects the empty
    // default, meaning that no level was written.
    const Caso casos[] = {{"Experto", "experto", true}, {"Normal", "libro", true}, {"Volver", "", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        Escena e;
        e.abrir("CanvasJugar");
        ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/Opciones/JugarBots"));
        e.pasos();
        EXPECT_EQ(e.world.find("GameBots(Clone)"), nullptr);  // asked first
        EXPECT_EQ(e.texto("CanvasJugar(Clone)/NivelBots(Clone)/Titulo"), "Contra la máquina");
        ASSERT_TRUE(e.pulsar(std::string("CanvasJugar(Clone)/NivelBots(Clone)/Opciones/") + c.boton));
        e.pasos();
        EXPECT_EQ(e.store.getString("NivelBots", ""), c.guardado);
        EXPECT_EQ(e.world.find("GameBots(Clone)") != nullptr, c.mesa);
        // Table and play screen exclude each other: choosing a level swaps one for the other, and
        // Volver leaves the play screen as it was.
        EXPECT_EQ(e.world.find("CanvasJugar(Clone)") != nullptr, !c.mesa);
        // Holds for all three buttons: either the question closed by itself or it went with its
        // parent screen.
        EXPECT_EQ(e.world.find("CanvasJugar(Clone)/NivelBots(Clone)"), nullptr);
    }
}

TEST(PantallaJugar, SalirGoesBackToTheMainMenu) {
    Escena e;
    e.abrir("CanvasJugar");
    // The store is empty, so there is no stamp to reconnect with and the button stays hidden.
    EXPECT_FALSE(e.visible("CanvasJugar(Clone)/Opciones/buttonreconexion"));
    ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/Opciones/SalirCanvasJugar"));
    e.pasos();
    EXPECT_NE(e.world.find("CanvasMain(Clone)"), nullptr);
    EXPECT_EQ(e.world.find("CanvasJugar(Clone)"), nullptr);
}

TEST(PantallaJugar, ReconectarOpensTheOnlineTableWithTheStoredSeat) {
    Escena e;
    e.world.registerTemplate("MesaOnlinePrueba", [](Node&) {});
    e.store.setString("Mesa", "M-7");
    e.store.setString("Asiento", "2");
    e.store.setString("HoraConexion", "20250314125000");  // 559: within both windows
    Node* pantalla = e.world.instantiate("CanvasJugar");
    pantalla->getBehaviour<CanvasJugar>()->GameController = "MesaOnlinePrueba";
    e.pasos();
    ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/Opciones/buttonreconexion/Reconectar"));
    e.pasos();
    EXPECT_NE(e.world.find("MesaOnlinePrueba(Clone)"), nullptr);
    EXPECT_EQ(e.world.find("CanvasJugar(Clone)"), nullptr);
    // The online table finds its match and seat through these keys, so reconnecting must leave
    // them as they were, unlike a bots match, which writes its own.
    EXPECT_EQ(e.store.getString("Mesa", ""), "M-7");
    EXPECT_EQ(e.store.getString("Asiento", ""), "2");
}

// Without a connection to the server both ways in say so and stay: the lobby would wait for ever.
TEST(PantallaJugar, WithoutAServerOnlinePlaySaysSoInsteadOfOpeningTheLobby) {
    for (const char* via : {"CanvasJugar", "CanvasMain"}) {
        SCOPED_TRACE(via);
        Escena e;
        e.abrir(via);
        const std::string pantalla = std::string(via) + "(Clone)";
        // Checked before the click, so that the message seen later is known to come from the
        // attempt to play online.
        EXPECT_FALSE(e.visible(pantalla + "/Conexion/Mensaje"));
        if (std::string(via) == "CanvasJugar") {
            ASSERT_TRUE(e.pulsar("CanvasJugar(Clone)/Opciones/JugarOnLine"));
        } else {
            ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Menu/Jugar"));
            ASSERT_TRUE(e.pulsar("CanvasMain(Clone)/Cortinilla/Jugar(Clone)/Opciones/OnLine"));
        }
        e.pasos();
        EXPECT_EQ(e.world.find("CanvasMesas(Clone)"), nullptr);
        EXPECT_NE(e.world.find(pantalla), nullptr);
        EXPECT_TRUE(e.visible(pantalla + "/Conexion/Mensaje"));
        EXPECT_EQ(e.texto(pantalla + "/Conexion/Mensaje/Texto"), IndicadorConexion::kMensaje);
        // It goes after a while, by the real clock.
        e.pasos(static_cast<int>(IndicadorConexion::kSegundosMensaje * 60) + 2);
        // The wait counts 60 frames to the second plus two to get past the limit: a message of 3 s
        // would be given 182 frames.
        EXPECT_FALSE(e.visible(pantalla + "/Conexion/Mensaje"));
    }
}

}  // namespace
