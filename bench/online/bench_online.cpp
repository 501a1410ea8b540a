// The online table's cost per frame at a live game, against a real tapete-server on loopback whose
// players fill the other three seats, next to the offline table opened in the same app: headless
// (the game's own work) and drawn by the SDL backend (whole-process CPU per frame, every thread;
// needs a display, e.g. Xvfb, skipped without one). And the rebuild of a running game from a
// "DatosReconectarPartida" payload, the work of one reconnection.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" bench_online
//
// Targets: the online table's frame no dearer than the offline table's; the rebuild under 5 ms.
// BM_MesaFrame's counters give the active nodes and behaviours the frame's update walk visits.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "GameBots/Autoplay.h"
#include "GameBots/GameBots.h"
#include "GameOnLine/GameController.h"
#include "Proceso.h"
#include "Reglas/Baraja.h"
#include "Scripts/VistaMesa.h"
#include "app/App.h"
#include "app/Screens.h"
#include "engine/HeadlessBackend.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"
#include "platform/AppServices.h"

namespace {

namespace fs = std::filesystem;
using namespace tapete;
using Json = nlohmann::ordered_json;

constexpr double kDt = 1.0 / 60.0;
enum Mesa { kOffline = 0, kOnline = 1 };

double segundosCpuProceso() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The app with one table open: the offline one, or the online one at M-9 with the server's players.
struct AppConMesa {
    fs::path dir = fs::temp_directory_path() / ("tapete-bench-online-" + std::to_string(::getpid()));
    std::unique_ptr<prueba::Servidor> servidor;
    std::unique_ptr<app::App> app;
    engine::Node* mesa = nullptr;

    explicit AppConMesa(Mesa cual) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        platform::LaunchOptions o;
        o.headless = true;
        o.autoplay = true;
        o.dataDir = dir;
        if (cual == kOnline) {
            // Many games to a match, so the table keeps dealing while measured.
            servidor = std::make_unique<prueba::Servidor>(std::vector<std::string>{"--games-to-win", "99"});
            const std::string url = servidor->url();
            o.server = "ws://" + url.substr(url.find("://") + 3);
        } else {
            o.server = "ws://127.0.0.1:1";
        }
        app = std::make_unique<app::App>(o);
        auto& store = platform::AppServices::find(app->world())->store();
        store.setString("nick", "Yo");
        store.setString("Mesa", cual == kOnline ? "M-9" : "123-20250304120000");
        store.setString("Asiento", "0");
        mesa = app->world().instantiate(cual == kOnline ? GameController::kTemplate : GameBots::kTemplate);
    }
    ~AppConMesa() {
        app.reset();
        servidor.reset();
        fs::remove_all(dir);
    }
    engine::World& world() { return app->world(); }
    // Steps until the first game is dealt (the online start wait runs 30 s of game time).
    bool HastaElReparto(const std::function<void()>& paso) {
        for (int i = 0; i < 20000; ++i) {
            paso();
            if (i % 60 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (auto* gc = mesa->getBehaviour<GameController>(); gc && gc->carddead > 0) return true;
            if (auto* gb = mesa->getBehaviour<GameBots>(); gb && gb->carddead > 0) return true;
        }
        return false;
    }
};

// What the frame's update walk visits: the nodes of the active tree and the behaviours on them.
void ContarArbolActivo(const engine::Node& n, double& nodos, double& behaviours) {
    if (!n.activeSelf()) return;
    nodos += 1;
    behaviours += static_cast<double>(n.behaviourCount());
    for (std::size_t k = 0; k < n.childCount(); ++k) ContarArbolActivo(*n.child(k), nodos, behaviours);
}

void BM_MesaFrame(benchmark::State& state) {
    const auto cual = static_cast<Mesa>(state.range(0));
    AppConMesa m(cual);
    if (cual == kOnline && !m.servidor->listo()) return state.SkipWithError("tapete-server did not start");
    engine::HeadlessBackend backend(m.world());
    if (!m.HastaElReparto([&] { backend.step(kDt); })) return state.SkipWithError("no game dealt");
    backend.run(300, kDt);
    for (auto _ : state) backend.step(kDt);
    state.SetItemsProcessed(state.iterations());
    double nodos = 0, behaviours = 0;
    ContarArbolActivo(m.world().root(), nodos, behaviours);
    state.counters["nodos_activos"] = nodos;
    state.counters["behaviours"] = behaviours;
    state.SetLabel(cual == kOnline ? "online table" : "offline table");
}
BENCHMARK(BM_MesaFrame)->ArgName("online")->Arg(kOffline)->Arg(kOnline)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_CpuProcesoPorFrameDibujado(benchmark::State& state) {
    const auto cual = static_cast<Mesa>(state.range(0));
    AppConMesa m(cual);
    if (cual == kOnline && !m.servidor->listo()) return state.SkipWithError("tapete-server did not start");
    engine::sdl::SdlOptions o;
    o.vsync = false;
    o.sound = false;
    std::string error;
    auto sdl = engine::sdl::SdlBackend::create(m.world(), o, &error);
    if (!sdl) return state.SkipWithError(("no display: " + error).c_str());
    if (!m.HastaElReparto([&] { sdl->step(kDt); })) return state.SkipWithError("no game dealt");
    for (int i = 0; i < 300; ++i) sdl->step(kDt);
    const double antes = segundosCpuProceso();
    for (auto _ : state) sdl->step(kDt);
    state.counters["cpu_ms_frame"] = (segundosCpuProceso() - antes) * 1000.0 / static_cast<double>(state.iterations());
    state.SetLabel(cual == kOnline ? "online table" : "offline table");
}
BENCHMARK(BM_CpuProcesoPorFrameDibujado)
    ->ArgName("online")
    ->Arg(kOffline)
    ->Arg(kOnline)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(3.0);

// A running game in its third trick: piles of both teams with a song, a trick in play, a contract.
Json DatosReconectar() {
    Reglas::Baraja b{};
    int i = 0;
    for (Reglas::Palo p : Reglas::kPalos)
        for (Reglas::Figura f : Reglas::kFigurasBaraja) b[i++] = Reglas::Carta(p, f);
    auto entrada = [&](int k) {
        return Json{{"palo", std::string(Reglas::NombrePalo(b[k].palo))},
                    {"figura", std::string(Reglas::NombreFigura(b[k].figura))},
                    {"valor", b[k].valor}};
    };
    Json cartas = Json::array();
    for (int k = 0; k < 20; ++k) cartas.push_back(entrada(k));
    Json persona = {{"name", "Ana"}, {"type", "person"}, {"idavatar", "3"}, {"voz", 1}};
    Json jugadores = {{"0", persona}, {"1", persona}, {"2", persona}, {"3", persona}};
    Json juego = {{"cartas", cartas},
                  {"apuesta", 2},
                  {"jugadorapuesta", 1},
                  {"cartasrojo", Json::array({entrada(0), entrada(1), entrada(3)})},
                  {"cartasazul", Json::array({entrada(4), entrada(5), entrada(7),
                                              {{"palo", "copas"}, {"figura", "cantar"}, {"valor", 20}, {"jugador", 1}}})},
                  {"cartasmano", Json::array({entrada(8)})}};
    Json m = {{"njugadores", 4}, {"jugadores", jugadores}, {"njuegosganar", 11}, {"juegosequiporojo", 2},
              {"juegosequipoazul", 3}, {"mano", 0}, {"apostando", false}, {"ultimojugadorrecibetokenjugar", 0},
              {"juego", juego}};
    return {{"message", m}};
}

void BM_ReconstruirPartida(benchmark::State& state) {
    platform::MemorySettingsStore store;
    platform::FixedClock clock{{2025, 3, 4, 12, 0, 0}};
    platform::DefaultRandom random{20250304};
    platform::LaunchOptions options;
    engine::World world;
    store.setString("nick", "Yo");
    store.setString("Mesa", "M-9");
    store.setString("Asiento", "0");
    platform::AppServices::install(world, store, clock, random, options);
    app::registerScreens(world);
    engine::Node* pantalla = world.instantiate(GameController::kTemplate);
    world.frame(kDt);
    auto* gc = pantalla->getBehaviour<GameController>();
    const sio::Event ev{"DatosReconectarPartida", DatosReconectar(), true};
    for (auto _ : state) {
        // One frame takes the entry from the queue and rebuilds the game in it.
        gc->fifoevent.push_back(CardEvent{ev.name, ev});
        world.frame(kDt);
    }
    if (gc->mycards.size() != 2 || gc->tablecards.size() != 1) state.SkipWithError("the game was not rebuilt");
}
BENCHMARK(BM_ReconstruirPartida)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
