// CPU of the whole process per frame of a still screen, against a frame that draws: the main menu
// left alone, and the offline table waiting for the local player's bid or card (between two
// events). The SDL backend presents only a changed scene, so a still one should cost next to
// nothing. Needs a display (Xvfb); skipped without one.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" bench_cpu_reposo
//
// `cpu_ms_frame` is the process's user + system time per frame; `core` the share of one core it
// takes at 60 frames a second (a still windowed menu should stay below 0.05).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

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
enum Dibujo { kQuieto = 0, kSiempre = 1 };

void BM_CpuPantallaQuieta(benchmark::State& state) {
    platform::MemorySettingsStore store;
    platform::FixedClock clock{{2025, 3, 4, 12, 0, 0}};
    platform::DefaultRandom random{20250304};
    platform::LaunchOptions options;
    engine::World world;
    store.setString("nick", "Yo");
    store.setString("idavatar", "5");
    platform::AppServices::install(world, store, clock, random, options);
    app::registerScreens(world);

    engine::sdl::SdlOptions o;
    o.vsync = false;
    o.sound = false;
    std::string error;
    auto sdl = engine::sdl::SdlBackend::create(world, o, &error);
    if (!sdl) {
        state.SkipWithError(("no display: " + error).c_str());
        return;
    }
    const bool mesa = state.range(0) == kMesa;
    engine::Node* pantalla = world.instantiate(mesa ? GameBots::kTemplate : "CanvasMain");
    if (!pantalla) {
        state.SkipWithError("screen template missing");
        return;
    }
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
