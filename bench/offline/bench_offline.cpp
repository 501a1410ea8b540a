// Per-frame cost of a live offline table: the real "GameBots" screen, three computer players and
// autoplay at seat 0, cards flying at their real speed, 60 frames per second of game time. The
// table plays game after game (and rematch after rematch) for as long as the benchmark runs.
// Headless: the game's own work per frame. Drawn: the same with the SDL backend drawing every
// frame (needs a display, e.g. Xvfb; skipped without one), without and with the present.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GameBots/Autoplay.h"
#include "GameBots/GameBots.h"
#include "PopUp/ConfirmarSalir.h"
#include "engine/HeadlessBackend.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"
#include "platform/AppServices.h"

namespace {

using namespace tapete;

struct MesaViva {
    platform::MemorySettingsStore store;
    platform::FixedClock clock{{2025, 3, 4, 12, 0, 0}};
    platform::DefaultRandom random{20250304};
    platform::LaunchOptions options;
    engine::World world;
    engine::Node* mesa = nullptr;

    MesaViva() {
        store.setString("nick", "Yo");
        store.setString("idavatar", "5");
        platform::AppServices::install(world, store, clock, random, options);
        registerGameBotsTemplate(world);
        registerConfirmarSalirTemplate(world);
        world.registerTemplate("CanvasMain", [](engine::Node& r) { r.setSize({1280, 720}); });
    }
    void Abrir() {
        mesa = world.instantiate(GameBots::kTemplate);
        mesa->getBehaviour<Autoplay>()->activo = true;
        repartos = host().eventos.onDatosPartida.subscribe(
            [this](const std::array<CartaBaraja, 5>&, CartaBaraja, int, int) { ++juegos; });
    }
    long juegos = 0;  // games dealt, over all matches
    engine::Subscription repartos;
    GameBots& host() { return *mesa->getBehaviour<GameBots>(); }
};

constexpr double kDt = 1.0 / 60.0;

void BM_MesaOfflineFrame(benchmark::State& state) {
    MesaViva m;
    engine::HeadlessBackend backend(m.world);
    m.Abrir();
    backend.run(600, kDt);  // past the first deal
    const long juegosAntes = m.juegos;
    for (auto _ : state) backend.step(kDt);
    state.counters["games"] = static_cast<double>(m.juegos - juegosAntes);
    state.counters["behaviours"] = static_cast<double>(m.world.findBehaviours<engine::Behaviour>().size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MesaOfflineFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// `presentar` false: the frame and the drawing calls; true: also the present, where a software
// renderer (Xvfb) does the rasterising.
void MesaDibujada(benchmark::State& state, bool presentar) {
    MesaViva m;
    std::string error;
    engine::sdl::SdlOptions o;
    o.vsync = false;
    o.sound = false;
    o.allowOffscreen = true;
    auto sdl = engine::sdl::SdlBackend::create(m.world, o, &error);
    if (!sdl) {
        state.SkipWithError(("no display: " + error).c_str());
        return;
    }
    m.Abrir();
    for (int i = 0; i < 600; ++i) sdl->step(kDt);
    const long juegosAntes = m.juegos;
    for (auto _ : state) {
        if (presentar) {
            sdl->step(kDt);
        } else {
            sdl->pumpEvents();
            m.world.frame(kDt);
            sdl->draw();
        }
    }
    state.counters["games"] = static_cast<double>(m.juegos - juegosAntes);
    state.SetItemsProcessed(state.iterations());
}
void BM_MesaOfflineFrameDibujada(benchmark::State& state) { MesaDibujada(state, false); }
void BM_MesaOfflineFramePresentada(benchmark::State& state) { MesaDibujada(state, true); }
BENCHMARK(BM_MesaOfflineFrameDibujada)->Unit(benchmark::kMicrosecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_MesaOfflineFramePresentada)->Unit(benchmark::kMicrosecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
