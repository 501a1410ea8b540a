// The connection supervisor against a scripted npm Socket.IO server: the app shell (services,
// the shared connection, CameraMain and every registered screen) on the headless engine, frames
// stepped while real time passes so the network runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CanvasReconexion/CanvasReconexion.h"
#include "Scripts/CameraMain.h"
#include "Scripts/SocketIO.h"
#include "ServidorGuion.h"
#include "app/App.h"
#include "engine/HeadlessBackend.h"
#include "engine/Node.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"
#include "platform/AppServices.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

using namespace std::chrono_literals;
using camera_test::Json;
using camera_test::ServidorGuion;
using tapete::CameraMain;
using tapete::engine::Node;

namespace {

namespace fs = std::filesystem;

// Counts the frames a screen is updated in, and tells when it is closed.
class Sonda final : public tapete::engine::Behaviour {
public:
    // The list may be null when a test needs only the frame count; a close is then not recorded.
    Sonda(std::string name, std::vector<std::string>* cierres) : name_(std::move(name)), cierres_(cierres) {}
    void update() override { ++frames; }
    void onDestroy() override {
        if (cierres_) cierres_->push_back(name_);
    }
    // Tests read it once, run on, and read it again: a higher value means the screen was still
    // being updated in between.
    long frames = 0;

private:
    std::string name_;
    std::vector<std::string>* cierres_;
};

// The process id keeps test programs running side by side apart, and the counter keeps the tests
// of one program apart. Whatever an earlier process with the same id left behind is deleted first,
// so the store starts empty.
fs::path freshDir() {
    static int n = 0;
    fs::path d = fs::temp_directory_path() /
                 ("tapete-camera-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// One start of the app (its real wiring, without its own frame loop) on a data directory.
struct Arranque {
    std::unique_ptr<tapete::app::App> app;
    // world, store and camera point into what app owns and are valid only as long as it lives;
    // nothing here deletes them.
    tapete::engine::World* world = nullptr;
    std::unique_ptr<tapete::engine::HeadlessBackend> backend;
    tapete::platform::SettingsStore* store = nullptr;
    CameraMain* camera = nullptr;

    Arranque(const fs::path& dataDir, const std::string& server, const fs::path& trace = {}) {
        tapete::platform::LaunchOptions options;
        options.server = server;
        options.dataDir = dataDir;
        options.headless = true;
        options.trace = trace;
        app = std::make_unique<tapete::app::App>(options);
        world = &app->world();
        backend = std::make_unique<tapete::engine::HeadlessBackend>(*world);
        store = &tapete::platform::AppServices::find(*world)->store();
        camera = CameraMain::find(*world);
    }
    ~Arranque() {
        // The backend was built on the app's world, so it has to go before the app that owns that
        // world.
        backend.reset();
        app.reset();
    }

    // A frame moves the game clock by 1/60 s but sleeps only about 2 ms of real time, so game time
    // can run well ahead of the real time the network needs. The time limits in stepUntil and
    // stepFor are real time.
    void step() {
        backend->step(1.0 / 60);
        std::this_thread::sleep_for(2ms);
    }
    // Steps first and asks afterwards, so even a condition that already holds costs one frame. It
    // is asked after each step, the last one included, so a false result means it did not hold
    // after any frame within the limit.
    bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            step();
            if (done()) return true;
        }
        return false;
    }
    // Used mostly before checking that something did not happen: it gives an unwanted event or
    // reconnection the time to show up.
    void stepFor(std::chrono::milliseconds d) {
        const auto end = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < end) step();
    }
    Node* find(std::string_view name) const { return world->find(name); }

    // As the play screen does: the bots-table keys, then the offline table instead of the menu.
    Node* openOfflineTable() {
        store->setString("Mesa", "123-20250102030405");
        store->setString("Asiento", "0");
        if (Node* menu = find("CanvasMain(Clone)")) world->destroy(*menu);
        return world->instantiate("GameBots");
    }
};

// Compares whole lines, so a longer line that merely contains the text does not count. That makes
// the number usable as a count of events, as the sync test does.
std::size_t countLines(const tapete::platform::LogCapture& log, std::string_view exact) {
    const auto lines = log.lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), exact));
}

// A complete, valid "SincronizarDatos" payload. Tests copy it and change or remove one member, so
// the outcome depends on that member alone. The avatar is a number here, but the store keeps it as
// text.
const Json kIdentidad = {{"id", "u-17"},    {"name", "Ana"}, {"token", "s3creto-tok"},
                         {"idavatar", -1},  {"voz", 1},      {"puntos", 42}};

class Camera : public ::testing::Test {
protected:
    // As a fixture member it exists before the test body creates the app and outlives it, so the
    // lines of both start and shutdown are captured.
    tapete::platform::LogCapture log;
    fs::path dataDir = freshDir();

    // Runs after the locals of the test body are gone, so the app has been shut down before its
    // directory is deleted.
    void TearDown() override { fs::remove_all(dataDir); }

    // Counts events of any name since the server started, across all connections and app starts,
    // so the numbers passed in a test add up: a second start that only identifies is waited for
    // with 2.
    static bool received(const ServidorGuion& s, std::size_t n) { return s.received().size() >= n; }
};

TEST_F(Camera, EmptyStoreIdentifiesWithAnEmptyRecordAndTheMenuDoesNotWait) {
    ServidorGuion server;
    ASSERT_NE(server.port(), 0) << "the npm server did not start (npm ci in tests/scenario/camera/server)";
    Arranque app(dataDir, server.url());
    // A single frame and no wait for the network: the menu has to be there whether or not the
    // connection is open yet.
    app.step();
    EXPECT_NE(app.find("CanvasMain(Clone)"), nullptr) << "the menu opens in the first frame";
    EXPECT_TRUE(app.world->keepScreenOn());

    ASSERT_TRUE(app.stepUntil([&] { return server.firstRecv("PlayerData").has_value(); }));
    const Json payload = (*server.firstRecv("PlayerData"))["payload"];
    const std::vector<std::string> members = {
        "id",         "name",   "token",    "type",       "idavatar",            "voz",
        "puntos",     "mesa",   "asiento",  "myposicion", "puntosjuegosganados", "solosganados",
        "varnelasganadas", "quintolasganadas", "totalpuntos", "fechaentrada"};
    // Collected in the order of the message and compared as a list, so a missing, additional or
    // misplaced member fails the test.
    std::vector<std::string> got;
    for (const auto& [k, v] : payload.items()) got.push_back(k);
    EXPECT_EQ(got, members);
    for (const char* text : {"id", "name", "token", "idavatar", "mesa", "asiento", "fechaentrada"})
        EXPECT_EQ(payload[text], "") << text;
    EXPECT_EQ(payload["type"], "person");
    for (const char* number : {"voz", "puntos", "myposicion", "puntosjuegosganados", "solosganados",
                               "varnelasganadas", "quintolasganadas", "totalpuntos"}) {
        // The type is checked apart from the value because a JSON 0.0 also compares equal to 0.
        EXPECT_TRUE(payload[number].is_number_integer()) << number;
        EXPECT_EQ(payload[number], 0) << number;
    }
    // Leaves time for a second event, so that the exact comparison below shows the identification
    // is the only thing sent.
    app.stepFor(200ms);
    EXPECT_EQ(server.received(), std::vector<std::string>{"PlayerData"});
    EXPECT_EQ(app.find("CanvasReconexion(Clone)"), nullptr);
}

TEST_F(Camera, SyncIsStoredAndTheNextStartIdentifiesWithTheStoredIdAndToken) {
    ServidorGuion server;
    ASSERT_NE(server.port(), 0);
    {
        // The inner scope ends the first app before the second one opens the same data directory;
        // what the second one sends can then come only from the store.
        Arranque app(dataDir, server.url());
        ASSERT_TRUE(app.stepUntil([&] { return received(server, 1); }));
        server.emit("SincronizarDatos", kIdentidad);
        ASSERT_TRUE(app.stepUntil([&] { return log.contains("Datos Sincronizados"); }));
        EXPECT_EQ(app.store->getString("id"), "u-17");
        EXPECT_EQ(app.store->getString("nick"), "Ana");
        EXPECT_EQ(app.store->getString("token"), "s3creto-tok");
        EXPECT_EQ(app.store->getString("idavatar"), "-1");
        // The default of -7 is a value the payload does not use, so a key that was never written
        // cannot pass for a stored one.
        EXPECT_EQ(app.store->getInt("voz", -7), 1);
        EXPECT_EQ(app.store->getInt("puntos", -7), 42);
        const tapete::DataPlayer yo = app.camera->yo();
        EXPECT_EQ(yo.id, "u-17");
        EXPECT_EQ(yo.idavatar, "-1");
        EXPECT_EQ(yo.puntos, 42);
    }
    EXPECT_EQ(log.text().find("s3creto-tok"), std::string::npos) << "the token is never logged";

    Arranque again(dataDir, server.url());
    ASSERT_TRUE(again.stepUntil([&] { return received(server, 2); }));
    // The server's record holds the identification of both starts. The loop overwrites second at
    // each match and so ends with the latest, where firstRecv would return that of the first
    // start.
    const auto lines = server.lines();
    Json second;
    for (const Json& j : lines)
        if (j.value("ev", "") == "recv" && j["name"] == "PlayerData") second = j["payload"];
    EXPECT_EQ(second["id"], "u-17");
    EXPECT_EQ(second["token"], "s3creto-tok");
    EXPECT_EQ(second["name"], "Ana");
    EXPECT_EQ(second["idavatar"], "-1");
    // voz and puntos are not loaded at start: they wait for the next sync.
    EXPECT_EQ(second["voz"], 0);
    EXPECT_EQ(second["puntos"], 0);
    EXPECT_EQ(server.count("connection"), 2u);
}

TEST_F(Camera, SyncNumbersAreStoredAsTheWholeNumbersSent) {
    struct Case {
        Json idavatar, voz, puntos;
        std::string storedIdavatar;
        int storedVoz, storedPuntos;
    };
    // Each row is what is sent, then what must be stored: 12.0 becomes "12" and -0.0 becomes 0.
    // 16777217 is 2^24 + 1, the first whole number a 32-bit real cannot hold. The lowest int is
    // written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is
    // applied.
    const std::vector<Case> cases = {
        {3, 0, 0, "3", 0, 0},
        {-1, 1, 7, "-1", 1, 7},
        {12.0, 1.0, -2.0, "12", 1, -2},
        {0, -0.0, 123456, "0", 0, 123456},
        {16777217, 0, 2147483647, "16777217", 0, 2147483647},  // exact, not through a 32-bit real
        {1e3, 0, -2147483648.0, "1000", 0, -2147483647 - 1},
    };
    ServidorGuion server;
    ASSERT_NE(server.port(), 0);
    Arranque app(dataDir, server.url());
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 1); }));
    // Each accepted payload logs one more "Datos Sincronizados". Waiting until the count equals
    // the payloads sent ensures that the values read next belong to this row and not to the one
    // before.
    std::size_t synced = 0;
    for (const Case& c : cases) {
        Json p = kIdentidad;
        p["idavatar"] = c.idavatar;
        p["voz"] = c.voz;
        p["puntos"] = c.puntos;
        server.emit("SincronizarDatos", p);
        ++synced;
        ASSERT_TRUE(app.stepUntil([&] { return countLines(log, "Datos Sincronizados") == synced; }))
            << p.dump();
        EXPECT_EQ(app.store->getString("idavatar"), c.storedIdavatar) << p.dump();
        EXPECT_EQ(app.store->getInt("voz", -7), c.storedVoz) << p.dump();
        EXPECT_EQ(app.store->getInt("puntos", -7), c.storedPuntos) << p.dump();
    }
}

TEST_F(Camera, SyncThatLacksAMemberOrHasAWrongTypeChangesNothing) {
    {
        // The store is filled and closed in its own scope before the app opens it. Each old value
        // differs from the one in kIdentidad, except voz, so a partly applied payload would show.
        auto store = tapete::platform::SqliteSettingsStore::open(dataDir);
        store->setString("id", "viejo");
        store->setString("nick", "Viejo");
        store->setString("token", "tok-viejo");
        store->setString("idavatar", "5");
        store->setInt("voz", 1);
        store->setInt("puntos", 9);
    }
    std::vector<Json> bad;
    for (const char* member : {"id", "name", "token", "idavatar", "voz", "puntos"}) {
        Json p = kIdentidad;
        p.erase(member);
        bad.push_back(p);
    }
    // One wrong member at a time, the others valid. 2147483648 is one above the largest int, and
    // 4294967296 is 2^32, which would turn into 0 if only its low 32 bits were kept.
    for (const auto& [member, value] : std::vector<std::pair<std::string, Json>>{
             {"idavatar", "3"}, {"name", 5}, {"token", nullptr}, {"puntos", "42"}, {"voz", true},
             // Stored numbers are taken only whole and within 32 bits, never cut or clamped.
             {"idavatar", 1e39}, {"idavatar", 2.5}, {"voz", 2.9}, {"puntos", 99.99},
             {"puntos", 2147483648.0}, {"voz", -1e20}, {"puntos", 4294967296u}}) {
        Json p = kIdentidad;
        p[member] = value;
        bad.push_back(p);
    }
    // The valid record itself, but wrapped in an array: the payload has to be the object.
    bad.push_back(Json::array({kIdentidad}));

    ServidorGuion server;
    ASSERT_NE(server.port(), 0);
    Arranque app(dataDir, server.url());
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 1); }));
    EXPECT_EQ((*server.firstRecv("PlayerData"))["payload"]["id"], "viejo");
    for (const Json& p : bad) server.emit("SincronizarDatos", p);
    server.emit("SincronizarDatos");  // the name alone
    // Only the start of the line is compared, since rfind with position 0 can match nowhere else;
    // the rest of the line is left open.
    auto rejected = [&] {
        std::size_t n = 0;
        for (const std::string& l : log.lines()) n += l.rfind("SincronizarDatos: payload ignored", 0) == 0;
        return n;
    };
    // 6 payloads lacking a member, 12 with a wrong value and the array make 19, and the event
    // without a payload is the 20th. Waiting for all of them means the store is read only after
    // the last one was handled.
    ASSERT_TRUE(app.stepUntil([&] { return rejected() == bad.size() + 1; })) << log.text();
    EXPECT_FALSE(log.contains("Datos Sincronizados"));
    EXPECT_EQ(app.store->getString("id"), "viejo");
    EXPECT_EQ(app.store->getString("nick"), "Viejo");
    EXPECT_EQ(app.store->getString("token"), "tok-viejo");
    EXPECT_EQ(app.store->getString("idavatar"), "5");
    EXPECT_EQ(app.store->getInt("voz", -7), 1);
    EXPECT_EQ(app.store->getInt("puntos", -7), 9);
    EXPECT_EQ(app.camera->yo().id, "viejo");
}

TEST_F(Camera, EachPauseSendsOneEntrarAndOnlyAResumeAfterAPauseSendsSalir) {
    ServidorGuion server;
    ASSERT_NE(server.port(), 0);
    Arranque app(dataDir, server.url());
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 1); }));
    app.backend->resume();  // without a pause: nothing
    app.step();
    // The second pause comes while already paused and must send nothing. Of the six calls in this
    // test, three change the state: this one, the first resume after it and the last pause. With
    // PlayerData that makes the four events awaited below.
    app.backend->pause();
    app.backend->pause();
    app.step();
    app.backend->resume();
    app.step();
    app.backend->resume();
    app.step();
    app.backend->pause();
    app.step();
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 4); }));
    // The four expected events are already in; a surplus one would arrive during this wait and
    // break the exact comparison.
    app.stepFor(300ms);
    EXPECT_EQ(server.received(),
              (std::vector<std::string>{"PlayerData", "EntrarSegundoPlano", "SalirSegundoPlano", "EntrarSegundoPlano"}));
    EXPECT_EQ(countLines(log, "EntrarSegundoPlano"), 2u);
    EXPECT_EQ(countLines(log, "SalirSegundoPlano"), 1u);
    EXPECT_TRUE(app.camera->pausado());
}

// The server tells the app it stayed away too long, or the connection drops: both are a loss.
class CameraLost : public Camera, public ::testing::WithParamInterface<const char*> {
protected:
    // "close" is a word of this test for dropping every connection from the server's side; any
    // other parameter is sent to the app as an event of that name.
    static void perder(ServidorGuion& server) {
        if (std::string(GetParam()) == "close") server.disconnectAll();
        else server.emit(GetParam());
    }
};

TEST_P(CameraLost, AMatchAgainstTheComputerGoesOnShowingSinConexionAndTheAppConnectsAgainByItself) {
    ServidorGuion server;
    ASSERT_NE(server.port(), 0);
    Arranque app(dataDir, server.url());
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 1); }));

    std::vector<std::string> closed;
    Node* table = app.openOfflineTable();
    ASSERT_NE(table, nullptr);
    // The probe sits on the table's own node, so it tells both whether the table was closed and
    // whether it kept being updated.
    auto& sonda = table->addBehaviour<Sonda>("GameBots(Clone)", &closed);
    app.stepFor(300ms);
    const Node* aviso = app.find("GameBots(Clone)/Conexion/Aviso");
    ASSERT_NE(aviso, nullptr);
    EXPECT_FALSE(aviso->activeSelf());

    perder(server);
    ASSERT_TRUE(app.stepUntil([&] { return aviso->activeSelf(); }, 3s)) << "the table shows Sin conexión";
    // Taken once the notice is showing, so the higher count checked at the end comes from frames
    // played after the loss.
    const long antes = sonda.frames;
    // The next connection identifies the player again: the match never stopped.
    ASSERT_TRUE(app.stepUntil([&] { return server.count("connection") >= 2 && received(server, 2); }, 5s)) << log.text();
    EXPECT_EQ(server.received(), (std::vector<std::string>{"PlayerData", "PlayerData"}));
    ASSERT_TRUE(app.stepUntil([&] { return !aviso->activeSelf(); }, 3s));
    EXPECT_TRUE(closed.empty());
    // Compares the node itself and not just its name: a table closed and opened again would be a
    // different node.
    EXPECT_EQ(app.find("GameBots(Clone)"), table);
    EXPECT_GT(sonda.frames, antes);
    EXPECT_EQ(app.find("CanvasReconexion(Clone)"), nullptr);
}

TEST_P(CameraLost, AtTheOnlineTableTheLostScreenStaysUntilReintentarThenTheTableOpensAgainOnItsSeat) {
    ServidorGuion server;
    ASSERT_NE(server.port(), 0);
    Arranque app(dataDir, server.url());
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 1); }));
    // Seated at an online table whose game was dealt a while ago.
    app.store->setString("Mesa", "M-7");
    app.store->setString("Asiento", "2");
    app.store->setString("HoraConexion", "2025-01-01T00:00:00+00:00");
    if (Node* menu = app.find("CanvasMain(Clone)")) app.world->destroy(*menu);
    std::vector<std::string> closed;
    // A node with this name and only the probe plays the online table here. When the supervisor
    // closes it, its name lands in closed.
    app.world->createNode("GameController(Clone)").addBehaviour<Sonda>("GameController(Clone)", &closed);
    Node* ads = app.find("Publicidad");  // the ads controller is not a working screen: it stays
    ASSERT_NE(ads, nullptr);
    app.step();

    perder(server);
    ASSERT_TRUE(app.stepUntil([&] { return app.find("CanvasReconexion(Clone)") != nullptr; }));
    app.step();
    EXPECT_EQ(closed, std::vector<std::string>{"GameController(Clone)"});
    EXPECT_EQ(app.find("Publicidad"), ads);
    Node* mensaje = app.find("CanvasReconexion(Clone)/Panel/Mensaje");
    ASSERT_NE(mensaje, nullptr);
    EXPECT_EQ(mensaje->text()->text(), tapete::ControllerReconexion::kMensaje);
    // The window to rejoin counts from the loss, not from the old deal.
    EXPECT_NE(app.store->getString("HoraConexion", ""), "2025-01-01T00:00:00+00:00");
    // The table has to survive the loss in the store, because Reintentar takes it from there to
    // ask for the seat again.
    EXPECT_EQ(app.store->getString("Mesa", ""), "M-7");

    // Nothing happens by itself at the table's loss: the player chooses.
    app.stepFor(1500ms);
    // The wait of 1.5 s is longer than the 1000 ms the app leaves before its first automatic
    // retry, so a retry would have shown up as a second connection.
    EXPECT_EQ(server.count("connection"), 1u);
    EXPECT_EQ(server.received(), std::vector<std::string>{"PlayerData"});

    Node* reintentar = app.find("CanvasReconexion(Clone)/Panel/Acciones/Reintentar");
    ASSERT_NE(reintentar, nullptr);
    ASSERT_NE(app.find("CanvasReconexion(Clone)/Panel/Acciones/Salir"), nullptr);
    app.backend->click(reintentar->position());
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 3); }, 5s)) << log.text();
    // The order matters: the new connection first says who the player is and only then asks for
    // the table.
    EXPECT_EQ(server.received(), (std::vector<std::string>{"PlayerData", "PlayerData", "PlayerMesa"}));
    const Json mesa = (*server.firstRecv("PlayerMesa"))["payload"];
    EXPECT_EQ(mesa["mesa"], "M-7");
    EXPECT_EQ(mesa["asiento"], "2");
    // The seat goes out twice, as the stored text "2" in asiento and as the number 2 in
    // myposicion.
    EXPECT_EQ(mesa["myposicion"], 2);
    EXPECT_NE(app.find("GameController(Clone)"), nullptr);
    EXPECT_EQ(app.find("CanvasReconexion(Clone)"), nullptr);
}

TEST_P(CameraLost, SalirOnTheLostScreenEndsTheApp) {
    ServidorGuion server;
    ASSERT_NE(server.port(), 0);
    Arranque app(dataDir, server.url());
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 1); }));
    if (Node* menu = app.find("CanvasMain(Clone)")) app.world->destroy(*menu);
    // A match against the computer gets no lost screen, so the online table is opened in place of
    // the menu before the loss.
    app.world->instantiate("GameController");
    perder(server);
    ASSERT_TRUE(app.stepUntil([&] { return app.find("CanvasReconexion(Clone)/Panel/Acciones/Salir") != nullptr; }));
    app.step();
    // Checked before the click, so the request to quit can only come from the button and not from
    // the loss itself.
    EXPECT_FALSE(app.world->quitRequested());
    app.backend->click(app.find("CanvasReconexion(Clone)/Panel/Acciones/Salir")->position());
    EXPECT_TRUE(app.world->quitRequested());
}

INSTANTIATE_TEST_SUITE_P(Loss, CameraLost, ::testing::Values("DesconectarEnSegundoPlano", "close"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores. The event
                             // name already fits and is used as it is; "close" gets a name that
                             // says what happens.
                             return std::string(info.param) == "close" ? std::string("ServerClosesTheConnection")
                                                                       : std::string(info.param);
                         });

TEST_F(Camera, ALossInTheBackgroundIsTriedAgainWhenTheAppComesBack) {
    ServidorGuion server;
    ASSERT_NE(server.port(), 0);
    Arranque app(dataDir, server.url());
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 1); }));
    app.backend->pause();
    // Waits until the server has the pause, so that its order to disconnect reaches an app it
    // already knows to be in the background.
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 2); }));
    server.emit("DesconectarEnSegundoPlano");
    ASSERT_TRUE(app.stepUntil([&] { return server.count("disconnect") >= 1; }, 3s));
    // Longer than the 1000 ms before a first retry, so the single connection counted next shows
    // that no retry is made while paused.
    app.stepFor(1500ms);
    EXPECT_EQ(server.count("connection"), 1u) << "away, the app does not come back by itself";
    EXPECT_NE(app.find("CanvasMain(Clone)"), nullptr);

    app.backend->resume();
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 3); }, 5s)) << log.text();
    EXPECT_EQ(server.count("connection"), 2u);
    // No "SalirSegundoPlano" here, although the app was resumed: the pause belonged to the lost
    // connection, and the new one starts with the identification alone.
    EXPECT_EQ(server.received(), (std::vector<std::string>{"PlayerData", "EntrarSegundoPlano", "PlayerData"}));
    EXPECT_NE(app.find("CanvasMain(Clone)"), nullptr);
}

TEST_F(Camera, WithoutAServerTheMenuAndTheOfflineTableStayUsableWhileTheConnectionIsRetried) {
    // Nothing listens on this port yet, so the first attempts fail; the server started further
    // down takes the same one.
    const int port = camera_test::freePort();
    Arranque app(dataDir, "ws://127.0.0.1:" + std::to_string(port));
    app.step();
    EXPECT_NE(app.find("CanvasMain(Clone)"), nullptr);
    app.backend->pause();  // while connecting: handed to the connection, sent once it opens

    Node* table = app.openOfflineTable();
    ASSERT_NE(table, nullptr);
    auto& sonda = table->addBehaviour<Sonda>("GameBots(Clone)", nullptr);
    // The first attempt fails at once, the retry a second later: the delay grows.
    ASSERT_TRUE(app.stepUntil([&] { return log.contains("next try in 2000 ms"); }, 4s)) << log.text();
    // The longer delay was awaited above, so this line must already be in the log: the first
    // failure announces 1000 ms, the second twice that.
    EXPECT_TRUE(log.contains("next try in 1000 ms"));
    EXPECT_EQ(app.find("CanvasReconexion(Clone)"), nullptr);
    EXPECT_EQ(app.find("GameBots(Clone)"), table);
    // Shows that the table kept running during the failed attempts instead of waiting for the
    // network.
    EXPECT_GT(sonda.frames, 30);

    // The server comes up: the next try connects and identifies the player.
    ServidorGuion server(port);
    // The app keeps trying the address it was started with, so the server is of use only on
    // exactly this port.
    ASSERT_EQ(server.port(), port);
    ASSERT_TRUE(app.stepUntil([&] { return received(server, 2); }, 5s)) << log.text();
    // The pause happened long before the connection opened, yet it is sent second: the
    // identification goes ahead of whatever was waiting.
    EXPECT_EQ(server.received(), (std::vector<std::string>{"PlayerData", "EntrarSegundoPlano"}));
    EXPECT_EQ(app.find("CanvasReconexion(Clone)"), nullptr);
    EXPECT_EQ(app.find("GameBots(Clone)"), table);
}

TEST_F(Camera, TheTraceRecordsWhatIsSentAndReceivedWithTheTokenHidden) {
    {
        auto store = tapete::platform::SqliteSettingsStore::open(dataDir);
        store->setString("id", "viejo");
        store->setString("token", "tok-viejo");
    }
    const fs::path file = dataDir / "trace.jsonl";
    ServidorGuion server;
    ASSERT_NE(server.port(), 0);
    {
        // The scope closes the app before the trace is read, so the file is no longer being
        // written.
        Arranque app(dataDir, server.url(), file);
        ASSERT_TRUE(app.stepUntil([&] { return received(server, 1); }));
        EXPECT_EQ((*server.firstRecv("PlayerData"))["payload"]["token"], "tok-viejo") << "the server gets it";
        server.emit("SincronizarDatos", kIdentidad);
        ASSERT_TRUE(app.stepUntil([&] { return log.contains("Datos Sincronizados"); }));
        app.backend->pause();
        app.stepFor(100ms);
    }
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searches the raw text of the whole file, so a token would be found in any event or member,
    // not only in those checked one by one below.
    EXPECT_EQ(text.find("tok-viejo"), std::string::npos);
    EXPECT_EQ(text.find("s3creto-tok"), std::string::npos);
    std::vector<std::string> events;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Each line must be a complete JSON value by itself; parse throws on anything else and the
        // test fails.
        const Json j = Json::parse(line);
        const std::string ev = j.value("ev", "");
        if (ev != "send" && ev != "recv") continue;  // the screens opened and closed are traced too
        events.push_back(ev + " " + j["name"].get<std::string>());
        if (j["name"] == "PlayerData") {
            EXPECT_EQ(j["payload"]["id"], "viejo");
            EXPECT_EQ(j["payload"]["token"], "***");
        }
        if (j["name"] == "SincronizarDatos") {
            EXPECT_EQ(j["payload"]["token"], "***");
        }
    }
    EXPECT_EQ(events, (std::vector<std::string>{"send PlayerData", "recv SincronizarDatos", "send EntrarSegundoPlano"}));
}

// In a window the supervisor's request reaches the device: no screen saver while the app runs.
TEST_F(Camera, TheWindowKeepsTheScreenOn) {
    Arranque app(dataDir, "ws://127.0.0.1:" + std::to_string(camera_test::freePort()));
    // The window takes over the world from the headless backend. The destructor of Arranque resets
    // this pointer again, which does nothing once it is empty.
    app.backend.reset();
    tapete::engine::sdl::SdlOptions options;
    options.sound = false;
    options.vsync = false;
    options.allowOffscreen = true;
    std::string error;
    auto window = tapete::engine::sdl::SdlBackend::create(*app.world, options, &error);
    if (!window) {
        // A machine without a display cannot run this test and skips it; any other error in
        // opening the window is a failure.
        if (error.rfind("No display", 0) == 0) GTEST_SKIP() << error;
        FAIL() << error;
    }
    SDL_EnableScreenSaver();  // SDL turns it off by itself when it starts: undo that first
    window->step(1.0 / 60);
    EXPECT_TRUE(app.world->keepScreenOn());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    app.world->setKeepScreenOn(false);
    // Changing the wish in the world does not reach SDL by itself; the next step of the window
    // passes it on.
    window->step(1.0 / 60);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

// The app itself: `tapete --headless` starts the supervisor, which connects to --server.
TEST_F(Camera, TheAppConnectsToTheConfiguredServerAndIdentifies) {
    ServidorGuion server;
    ASSERT_NE(server.port(), 0);
    const fs::path out = dataDir / "out.txt";
    const fs::path trace = dataDir / "trace.jsonl";
    // The app runs as a process of its own and ends after 120 frames. Its output and errors go to
    // out.txt, which is printed if the server never hears from it.
    const std::string cmd = std::string(TAPETE_APP) + " --headless --frames 120 --server " + server.url() +
                            " --data-dir " + (dataDir / "data").string() + " --trace " + trace.string() + " >" +
                            out.string() + " 2>&1";
    // system returns only when the app has ended, so the trace read below is finished.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    // The server runs apart from this test, so its report of the event may come in after the app
    // has ended; it gets up to 3 s.
    EXPECT_TRUE(server.waitFor([](const Json& j) { return j.value("name", "") == "PlayerData"; }, 3s))
        << std::ifstream(out).rdbuf();
    bool traced = false;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const Json j = Json::parse(line, nullptr, false);
        traced = traced || (j.value("ev", "") == "send" && j.value("name", "") == "PlayerData");
    }
    EXPECT_TRUE(traced) << "the --trace file has the \"send\" of \"PlayerData\"";
}

}  // namespace
