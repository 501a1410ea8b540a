// The lobby in the app's own wiring against the scripted npm Socket.IO server: what it asks for,
// how it shows the tables the server lists, and which seats it lets the player take.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CanvasMesas/ControllerAsientos.h"
#include "Lobby.h"
#include "ServidorGuion.h"
#include "Scripts/ColoresMesa.h"
#include "platform/Log.h"

using namespace lobby_test;
using camera_test::ServidorGuion;
using tapete::ControllerAsientos;
using tapete::engine::Color;
using tapete::engine::Node;

namespace {

// Root node of the lobby. The tests use it as a prefix for paths such as "/Mesas" and "/Cargando",
// and a null find(kLobby) tells them that the lobby has closed.
const std::string kLobby = "CanvasMesas(Clone)";

// Tables of every kind: waiting with three, full with scores (cut to whole numbers), the player's
// own seat, and seats of both teams taken by others.
Json listaDePrueba() {
    // Starts from the full set of empty tables because the lobby rejects a list that lacks one.
    // Only tables 5, 7 and 12 differ.
    Json p = mesasVacias();
    Json& m = p["Mesas"];
    m["M-5"]["njugadores"] = 3;
    // A seat holds a player object when taken and a plain number when free, so seat 3 here reads
    // "LIBRE". With three players the table still waits.
    m["M-5"]["jugadores"] = {{"0", jugador("Ana")}, {"1", jugador("Luis")}, {"2", jugador("Eva")}, {"3", 3}};
    // 3.7 must show as "3": rounding would give "4", so this score tells cutting from rounding.
    m["M-7"] = {{"njugadores", 4},
                {"juegosequiporojo", 3.7},
                {"juegosequipoazul", 10},
                {"jugadores", {{"0", jugador("Ana")}, {"1", jugador("Luis")}, {"2", jugador("Eva")}, {"3", jugador("Pau")}}}};
    m["M-12"]["njugadores"] = 2;
    // Seat 2 carries "Yo", the nick SetUp stores, which makes it the player's own. Seat 1 belongs
    // to somebody else and seats 0 and 3 are free.
    m["M-12"]["jugadores"] = {{"0", 0}, {"1", jugador("Otro")}, {"2", jugador("Yo")}, {"3", 3}};
    return p;
}

// Gives each test its own folder, scripted server and running app. A test normally calls entrar()
// to open the lobby, then enviar() to fill it, and reads the result back through label() and
// color().
class Lobby : public ::testing::Test {
protected:
    tapete::platform::LogCapture log;
    fs::path dir = carpetaNueva("tapete-lobby-");
    ServidorGuion server;
    // A pointer, so that SetUp can start the app after the server's port is checked and TearDown
    // can end it before the folder goes.
    std::unique_ptr<Arranque> app;

    void SetUp() override {
        ASSERT_NE(server.port(), 0) << "the npm server did not start (npm ci in tests/scenario/camera/server)";
        app = std::make_unique<Arranque>(dir, server.url());
        app->store->setString("nick", "Yo");
        // PlayerData reaching the server proves the connection is open, so what a test emits
        // afterwards has an app to go to.
        ASSERT_TRUE(app->stepUntil([&] { return server.firstRecv("PlayerData").has_value(); }));
    }
    void TearDown() override {
        // The app was started on this folder, so it is destroyed before the folder is removed.
        app.reset();
        fs::remove_all(dir);
    }

    // Through the main menu's play popup, as a player goes.
    void entrar() {
        ASSERT_TRUE(app->stepUntil([&] { return app->shown("CanvasMain(Clone)/Menu/Jugar"); }));
        ASSERT_TRUE(app->click("CanvasMain(Clone)/Menu/Jugar"));
        ASSERT_TRUE(app->click("Jugar(Clone)/Opciones/OnLine"));
        app->step();
        ASSERT_NE(app->find(kLobby), nullptr);
        // Waits for the request itself, so a list sent after entrar() answers a lobby that has
        // already asked.
        ASSERT_TRUE(app->stepUntil([&] { return server.firstRecv("ShowMesas").has_value(); }));
    }
    // Sends the list and waits until tables 5 and 7 show it.
    void enviar(const Json& lista) {
        // The list arrives asynchronously, so the texts to wait for are worked out from the list
        // itself. It must contain M-5 and M-7, as the lookups on a const Json do not add missing
        // keys.
        server.emit("Mesas", lista);
        const Json& m = lista["Mesas"];
        // Four players make the table full and drop "Esperando": listaDePrueba() gives "Mesa 7:",
        // mesasVacias() gives "Mesa 7: Esperando".
        const std::string titulo7 = m["M-7"]["njugadores"].get<int>() > 3 ? "Mesa 7:" : "Mesa 7: Esperando";
        const Json& p50 = m["M-5"]["jugadores"]["0"];
        const std::string label50 = p50.is_number() ? "LIBRE" : p50["name"].get<std::string>();
        // Both texts differ between the two lists, so going from one to the other is noticed.
        // Sending the list already on screen would end the wait at once.
        ASSERT_TRUE(app->stepUntil([&] {
            return app->shown(kLobby + "/Mesas") && app->text("Canvas7/Titulo") == titulo7 && label(5, 0) == label50;
        })) << log.text();
    }
    // Needs an open lobby: the result of find() is dereferenced unchecked, so call it after
    // entrar() and before the lobby closes.
    ControllerAsientos& lobby() { return *app->find(kLobby)->getBehaviour<ControllerAsientos>(); }
    Node& asiento(int mesa, int a) { return *app->find("Canvas" + std::to_string(mesa) + "/Asiento" + std::to_string(a)); }
    Color color(int mesa, int a) { return asiento(mesa, a).panel()->color; }
    // The seat's text sits in its first child, while its colour is on the seat's own panel.
    std::string label(int mesa, int a) { return asiento(mesa, a).child(0)->text()->text(); }
};

TEST_F(Lobby, OpeningGivesUpTheOldTableAndAsksForTheListOnce) {
    // Stored before the lobby opens, so their absence afterwards shows that opening it removed
    // them.
    app->store->setString("Mesa", "M-3");
    app->store->setString("Asiento", "1");
    app->store->setString("HoraConexion", "20250314125000");
    entrar();
    EXPECT_FALSE(app->store->has("Mesa"));
    EXPECT_FALSE(app->store->has("Asiento"));
    EXPECT_FALSE(app->store->has("HoraConexion"));
    // Nothing shows until the list: the player is told it is on its way.
    EXPECT_FALSE(app->shown(kLobby + "/Mesas"));
    EXPECT_TRUE(app->shown(kLobby + "/Cargando"));
    enviar(mesasVacias());
    EXPECT_FALSE(app->shown(kLobby + "/Cargando"));
    const auto recibidos = server.received();
    EXPECT_EQ(std::count(recibidos.begin(), recibidos.end(), "ShowMesas"), 1);
    EXPECT_EQ((*server.firstRecv("ShowMesas"))["payload"], nullptr) << "sent without payload";
}

TEST_F(Lobby, EveryTableShowsItsTitleScoresAndSeats) {
    entrar();
    enviar(listaDePrueba());
    struct Caso {
        int mesa;
        const char* titulo;
        const char* rojo;
        const char* separador;
        const char* azul;
    };
    const Caso casos[] = {
        {1, "Mesa 1: Esperando", "", "", ""},
        {5, "Mesa 5: Esperando", "", "", ""},
        {7, "Mesa 7:", "3", "-", "10"},
        {35, "Mesa 35: Esperando", "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mesa);
        Node* panel = lobby().Panel(c.mesa);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->name(), "Canvas" + std::to_string(c.mesa));
        // The elements by position: four seats, title, Rojo's score, separator, Azul's score.
        EXPECT_EQ(panel->child(4)->text()->text(), c.titulo);
        EXPECT_EQ(panel->child(5)->text()->text(), c.rojo);
        EXPECT_EQ(panel->child(6)->text()->text(), c.separador);
        EXPECT_EQ(panel->child(7)->text()->text(), c.azul);
    }
    struct Asiento {
        int mesa, asiento;
        const char* label;
        Color color;
    };
    // Seats taken by others are coloured by parity: 0 and 2 red, 1 and 3 blue. Free seats are
    // grey, and so is 12/2, which shows its name but is the player's own; the same seat at table 5
    // is red.
    const Asiento asientos[] = {
        {5, 0, "Ana", tapete::mirojo},   {5, 1, "Luis", tapete::miazul}, {5, 2, "Eva", tapete::mirojo},
        {5, 3, "LIBRE", tapete::migris}, {7, 3, "Pau", tapete::miazul},  {12, 0, "LIBRE", tapete::migris},
        {12, 1, "Otro", tapete::miazul}, {12, 2, "Yo", tapete::migris},  {35, 3, "LIBRE", tapete::migris},
    };
    for (const Asiento& a : asientos) {
        SCOPED_TRACE(std::to_string(a.mesa) + "/" + std::to_string(a.asiento));
        EXPECT_EQ(label(a.mesa, a.asiento), a.label);
        EXPECT_EQ(color(a.mesa, a.asiento), a.color);
    }
    EXPECT_TRUE(log.contains("Pau")) << "seated players are logged";

    // The next list replaces the whole picture.
    enviar(mesasVacias());
    EXPECT_EQ(lobby().Panel(7)->child(4)->text()->text(), "Mesa 7: Esperando");
    EXPECT_EQ(lobby().Panel(7)->child(5)->text()->text(), "");
    EXPECT_EQ(label(5, 0), "LIBRE");
    EXPECT_EQ(color(5, 0), tapete::migris);
}

TEST_F(Lobby, AFreeSeatOrThePlayersOwnIsTakenAnotherPlayersIsNot) {
    struct Caso {
        int mesa, asiento;
        bool toma;
    };
    // In order: free, the player's own, held by "Otro", held by "Ana", held at a full table, and
    // free at an empty table.
    const Caso casos[] = {{12, 0, true}, {12, 2, true}, {12, 1, false}, {5, 0, false}, {7, 2, false}, {35, 3, true}};
    entrar();
    // A table that cannot open keeps the lobby, so every seat is tried on the same one.
    lobby().GameController = "MesaQueNoExiste";
    enviar(listaDePrueba());
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.mesa) + "/" + std::to_string(c.asiento));
        // Clears what the previous case stored. Otherwise the table kept by 12/2 would still be
        // there when 12/1 expects none.
        app->store->remove("Mesa");
        app->store->remove("Asiento");
        app->backend->click(asiento(c.mesa, c.asiento).position());
        const std::string mesa = std::to_string(c.mesa);
        // The attempt is logged whether or not the seat is given, so these two checks do not
        // depend on toma.
        EXPECT_TRUE(log.contains("Sentarse Mesa: " + mesa));
        EXPECT_TRUE(log.contains("Sentarse Asiento: " + std::to_string(c.asiento)));
        if (c.toma) {
            EXPECT_EQ(app->store->getString("Mesa", ""), "M-" + mesa);
            EXPECT_EQ(app->store->getString("Asiento", ""), std::to_string(c.asiento));
        } else {
            EXPECT_FALSE(app->store->has("Mesa"));
            EXPECT_FALSE(app->store->has("Asiento"));
        }
        EXPECT_NE(app->find(kLobby), nullptr);
    }
    EXPECT_TRUE(log.contains("Sin pantalla: MesaQueNoExiste")) << "the missing table is named";
}

TEST_F(Lobby, ASeatTakenOpensTheOnlineTableAndClosesTheLobby) {
    // An empty template is enough: the test only looks for its "(Clone)" node, without needing a
    // real online table.
    app->world->registerTemplate("MesaEnLineaPrueba", [](Node&) {});
    entrar();
    lobby().GameController = "MesaEnLineaPrueba";
    enviar(listaDePrueba());
    ASSERT_TRUE(app->click("Canvas12/Asiento2"));
    app->step();
    EXPECT_EQ(app->store->getString("Mesa", ""), "M-12");
    EXPECT_EQ(app->store->getString("Asiento", ""), "2");
    EXPECT_NE(app->find("MesaEnLineaPrueba(Clone)"), nullptr);
    EXPECT_EQ(app->find(kLobby), nullptr);
}

TEST_F(Lobby, BeforeTheFirstListAndAfterABadOneNothingIsTaken) {
    entrar();
    // Called directly because no seat is shown to click yet. Seat 12/0 is free in the list used
    // below, so only the lack of a list can refuse it.
    lobby().Sentarse(12, 0);
    EXPECT_FALSE(app->store->has("Mesa")) << "no list yet";

    Json incompleta = listaDePrueba();
    incompleta["Mesas"].erase("M-20");
    server.emit("Mesas", incompleta);
    // The log naming the absent table shows the list was processed; checking sooner could pass
    // just because it had not arrived.
    ASSERT_TRUE(app->stepUntil([&] { return log.contains("M-20"); })) << log.text();
    EXPECT_FALSE(app->shown(kLobby + "/Mesas")) << "a rejected list shows nothing";
    lobby().Sentarse(12, 0);
    EXPECT_FALSE(app->store->has("Mesa"));

    enviar(listaDePrueba());
    // Every seat is empty in this list, so if it were accepted 5/0 would turn from "Ana" to
    // "LIBRE".
    Json sinAsiento = mesasVacias();
    sinAsiento["Mesas"]["M-5"]["jugadores"].erase("3");
    server.emit("Mesas", sinAsiento);
    ASSERT_TRUE(app->stepUntil([&] { return log.contains("M-5"); })) << log.text();
    EXPECT_EQ(label(5, 0), "Ana") << "the last good list stays";
    // Seat 3 is free in the last good list and is the very one the rejected list lacks, so taking
    // it shows that the seat check still uses the good one.
    lobby().Sentarse(5, 3);
    EXPECT_EQ(app->store->getString("Mesa", ""), "M-5");
}

// After the whole list the server sends only the tables that changed: those are redrawn and
// kept for the seat check, the others stay; before the first list, or with a key that is no
// table, nothing changes.
TEST_F(Lobby, ChangedTablesAreRedrawnAndTheRestStays) {
    entrar();
    Json cambio = {{"Mesas", {{"M-12", mesasVacias()["Mesas"]["M-12"]}}}};
    cambio["Mesas"]["M-12"]["njugadores"] = 1;
    cambio["Mesas"]["M-12"]["jugadores"]["0"] = jugador("Nuevo");
    server.emit("MesasCambiadas", cambio);
    // Serves as a marker: it is sent after the change, so once its log line appears the change has
    // had its turn and the check that nothing shows means something.
    server.emit("SincronizarDatos", {{"id", "u"}, {"name", "Yo"}, {"token", "t"}, {"idavatar", 1}, {"voz", 0}, {"puntos", 0}});
    ASSERT_TRUE(app->stepUntil([&] { return log.contains("Datos Sincronizados"); }));
    EXPECT_FALSE(app->shown(kLobby + "/Mesas")) << "a change is nothing without the list";

    enviar(listaDePrueba());
    server.emit("MesasCambiadas", cambio);
    ASSERT_TRUE(app->stepUntil([&] { return label(12, 0) == "Nuevo"; })) << log.text();
    EXPECT_EQ(color(12, 0), tapete::mirojo);
    EXPECT_EQ(label(12, 1), "LIBRE") << "the changed table is drawn whole";
    EXPECT_EQ(label(5, 0), "Ana") << "the others stay";
    EXPECT_EQ(app->text("Canvas7/Titulo"), "Mesa 7:");
    // Keeps the lobby open when 12/1 is taken below, as label() needs its panels afterwards.
    lobby().GameController = "MesaQueNoExiste";
    // The change swaps both answers: 12/0 was free and is now held by "Nuevo", while 12/1 was held
    // by "Otro" and is now free.
    lobby().Sentarse(12, 0);
    EXPECT_FALSE(app->store->has("Mesa")) << "the seat check uses the change";
    lobby().Sentarse(12, 1);
    EXPECT_EQ(app->store->getString("Mesa", ""), "M-12");

    // M-5 is valid and empty here, so applying the change in part would turn 5/0 into "LIBRE".
    Json mala = {{"Mesas", {{"M-5", mesasVacias()["Mesas"]["M-5"]}, {"M-99", mesasVacias()["Mesas"]["M-5"]}}}};
    server.emit("MesasCambiadas", mala);
    ASSERT_TRUE(app->stepUntil([&] { return log.contains("M-99"); })) << log.text();
    EXPECT_EQ(label(5, 0), "Ana") << "a change with a key that is no table is dropped whole";
}

TEST_F(Lobby, BackGoesToThePlayScreenAndLaterListsAreNotHandled) {
    entrar();
    enviar(mesasVacias());
    ASSERT_TRUE(app->click(kLobby + "/Barra/Salir"));
    app->step();
    EXPECT_EQ(app->find(kLobby), nullptr);
    ASSERT_NE(app->find("CanvasJugar(Clone)"), nullptr);
    // This list seats "Pau", whose name the lobby logs when it draws a list. The message after it
    // marks the point by which a remaining handler would have logged it.
    server.emit("Mesas", listaDePrueba());
    server.emit("SincronizarDatos", {{"id", "u"}, {"name", "n"}, {"token", "t"}, {"idavatar", 1}, {"voz", 0}, {"puntos", 0}});
    ASSERT_TRUE(app->stepUntil([&] { return log.contains("Datos Sincronizados"); }));
    EXPECT_FALSE(log.contains("Pau")) << "the lobby's handler went with it";
    // And the play screen leads back in.
    ASSERT_TRUE(app->click("CanvasJugar(Clone)/Opciones/JugarOnLine"));
    app->step();
    EXPECT_NE(app->find(kLobby), nullptr);
}

}  // namespace
