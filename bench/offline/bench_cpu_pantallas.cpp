// CPU of the whole process per drawn frame, for the offline table (autoplay, cards flying) and
// for the main menu, with the SDL backend presenting every frame. Under a software renderer the
// rasterising runs on threads of its own, so the figure is the process's user + system time
// (every thread), not the main thread's. Needs a display (Xvfb); skipped without one.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" bench_cpu_pantallas
//
// `cpu_ms_frame` is the figure to compare: the table should stay within twice the menu's.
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

void BM_CpuProcesoPorFrame(benchmark::State& state) {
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
    o.width = static_cast<int>(state.range(1));
    o.height = static_cast<int>(state.range(2));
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

}  // namespace

BENCHMARK_MAIN();
