// CPU of the whole process per drawn frame, for the offline table (autoplay, cards flying) and
// for the main menu, with the SDL backend presenting each frame that changed. Under a software renderer the
// rasterising runs on threads of its own, so the figure is the process's user + system time
// (every thread), not the main thread's. Needs a display (Xvfb); skipped without one.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" bench_cpu_pantallas
//
// `cpu_ms_frame` is the figure to compare: the table should stay within twice the menu's.
//
// BM_CpuPantallaQuieta: a still screen (the menu left alone, the table waiting for the local
// player's bid or card, between two events) against the same screen drawn every frame. The
// backend presents only a changed scene; `core` is the share of one core at 60 frames a second
// (a still windowed menu should stay below 0.05), `drawn` the frames drawn per frame.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "GameBots/Autoplay.h"
#include "GameBots/GameBots.h"
#include "app/Screens.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"
#include "platform/AppServices.h"

namespace {

using namespace tapete;

constexpr double kDt = 1.0 / 60.0;

double segundosCpuProceso() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

enum Pantalla { kMenu = 0, kMesa = 1 };

// The app's screens in a window of that size, over an in-memory store.
struct Escena {
    platform::MemorySettingsStore store;
    platform::FixedClock clock{{2025, 3, 4, 12, 0, 0}};
    platform::DefaultRandom random{20250304};
    platform::LaunchOptions options;
    engine::World world;
    std::unique_ptr<engine::sdl::SdlBackend> sdl;
    engine::Node* pantalla = nullptr;

    // Opens the main menu or the offline table; false (the benchmark skipped, saying why) when it cannot.
    bool abrir(benchmark::State& state, bool mesa, int w, int h) {
        store.setString("nick", "Yo");
        store.setString("idavatar", "5");
        platform::AppServices::install(world, store, clock, random, options);
        app::registerScreens(world);
        engine::sdl::SdlOptions o;
        o.width = w;
        o.height = h;
        o.vsync = false;
        o.sound = false;
        std::string error;
        sdl = engine::sdl::SdlBackend::create(world, o, &error);
        if (!sdl) {
            state.SkipWithError(("no display: " + error).c_str());
            return false;
        }
        pantalla = world.instantiate(mesa ? GameBots::kTemplate : "CanvasMain");
        if (!pantalla) state.SkipWithError("screen template missing");
        return pantalla != nullptr;
    }
};

void BM_CpuProcesoPorFrame(benchmark::State& state) {
    const bool mesa = state.range(0) == kMesa;
    Escena e;
    if (!e.abrir(state, mesa, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)))) return;
    engine::sdl::SdlBackend* sdl = e.sdl.get();
    engine::Node* pantalla = e.pantalla;
    if (mesa) pantalla->getBehaviour<Autoplay>()->activo = true;
    for (int i = 0; i < 300; ++i) sdl->step(kDt);  // texts rasterised, the deal under way

    const double antes = segundosCpuProceso();
    for (auto _ : state) sdl->step(kDt);
    const double cpu = segundosCpuProceso() - antes;
    state.counters["cpu_ms_frame"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    state.SetLabel(mesa ? "offline table" : "main menu");
}
BENCHMARK(BM_CpuProcesoPorFrame)
    ->ArgNames({"mesa", "w", "h"})
    ->Args({kMenu, 1280, 720})
    ->Args({kMesa, 1280, 720})
    ->Args({kMenu, 1920, 1080})
    ->Args({kMesa, 1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2.0);

enum Dibujo { kQuieto = 0, kSiempre = 1 };

void BM_CpuPantallaQuieta(benchmark::State& state) {
    const bool mesa = state.range(0) == kMesa;
    Escena e;
    if (!e.abrir(state, mesa, 1280, 720)) return;
    engine::sdl::SdlBackend* sdl = e.sdl.get();
    engine::Node* pantalla = e.pantalla;
    if (mesa) {
        // The deal and the computer players' bids, up to the local player's decision.
        auto* host = pantalla->getBehaviour<GameBots>();
        for (int i = 0; i < 20000 && !(host->IsMyHand() && !host->runevent); ++i) sdl->step(kDt);
        if (!host->IsMyHand()) {
            state.SkipWithError("the local player's turn did not come");
            return;
        }
    }
    for (int i = 0; i < 120; ++i) sdl->step(kDt);  // texts rasterised, flights landed

    const bool siempre = state.range(1) == kSiempre;
    const long dibujados = sdl->framesDrawn();
    const double antes = segundosCpuProceso();
    for (auto _ : state) {
        sdl->step(kDt);
        if (siempre) {
            sdl->draw();
            sdl->present();
        }
    }
    const double cpu = segundosCpuProceso() - antes;
    const double frames = static_cast<double>(state.iterations());
    state.counters["cpu_ms_frame"] = cpu * 1000.0 / frames;
    state.counters["core"] = cpu / frames / kDt;
    state.counters["drawn"] = static_cast<double>(sdl->framesDrawn() - dibujados) / frames;
    state.SetLabel(std::string(mesa ? "table waiting for the player" : "main menu") +
                   (siempre ? ", drawn every frame" : ", still"));
}
BENCHMARK(BM_CpuPantallaQuieta)
    ->ArgNames({"mesa", "dibujar"})
    ->Args({kMenu, kQuieto})
    ->Args({kMenu, kSiempre})
    ->Args({kMesa, kQuieto})
    ->Args({kMesa, kSiempre})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
