#pragma once
// The ads controller with the desktop stand-in in a headless world of its own, beside the
// connection supervisor (whose shared connection points where nothing listens).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Publi/ResumeGame.h"
#include "Scripts/CameraMain.h"
#include "Scripts/ControladorAdmob.h"
#include "Scripts/SocketIO.h"
#include "engine/Button.h"
#include "engine/HeadlessBackend.h"
#include "engine/World.h"
#include "platform/AppServices.h"
#include "platform/AppStoreLink.h"
#include "platform/ads/DesktopAds.h"

namespace tapete::prueba {

namespace ads = platform::ads;

class LanzadorGrabado final : public platform::Launcher {
public:
    std::vector<std::vector<std::string>> lanzados;
    bool launch(const std::vector<std::string>& argv) override {
        lanzados.push_back(argv);
        return true;
    }
};

struct Anuncios : ::testing::Test {
    platform::MemorySettingsStore store;
    platform::FixedClock reloj;
    platform::ScriptedRandom azar;
    platform::LaunchOptions options;
    LanzadorGrabado lanzador;
    // Initialised from lanzador, as backend is from world, so the declaration order of these
    // members matters.
    platform::AppStoreLink tienda{lanzador};
    engine::World world;
    engine::HeadlessBackend backend{world};
    // Not owned: Arrancar hands the object over to the controller's install and keeps only this
    // pointer, for reading counts and changing the configuration.
    ads::DesktopAds* sdk = nullptr;
    ControladorAdmob* publicidad = nullptr;
    CameraMain* camera = nullptr;
    double dt = 1.0 / 60.0;

    static ads::DesktopAdsConfig Config() {
        ads::DesktopAdsConfig c;
        c.latency = std::chrono::milliseconds(1);
        return c;
    }

    void Arrancar(ads::DesktopAdsConfig config) {
        platform::AppServices::install(world, store, reloj, azar, options).setStoreLink(&tienda);
        SocketIO::install(world, "ws://127.0.0.1:9", sio::ClientOptions{});
        camera = &CameraMain::install(world);
        world.registerTemplate("CanvasMain", [](engine::Node& r) { r.setSize({1280, 720}); });
        auto s = std::make_unique<ads::DesktopAds>(world, std::move(config));
        sdk = s.get();
        publicidad = &ControladorAdmob::install(world, std::move(s), ads::desktopAdSettings());
        registerResumeGameTemplates(world, "es.tapete.juego");
        backend.step(dt);
    }

    void Paso() { backend.step(dt); }

    // Steps frames until `listo`, giving the stand-in's thread the time it needs.
    bool Hasta(const std::function<bool()>& listo, std::chrono::milliseconds limite = std::chrono::seconds(10)) {
        const auto fin = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fin) {
            if (listo()) return true;
            backend.step(dt);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        // One more look after the deadline: the last step may have met the condition, and a zero
        // limit still gets one check.
        return listo();
    }
    // Every answer asked for so far has been handed over.
    bool Tranquilo() {
        return Hasta([&] { return sdk->pending() == 0; });
    }

    engine::Node* Panel() {
        for (const char* n : {"ResumeGame1(Clone)", "ResumeGame2(Clone)"})
            if (engine::Node* p = world.find(n)) return p;
        return nullptr;
    }

    void Click(engine::Node* n) {
        // A failed ASSERT here leaves only Click, so the calling test carries on with its next
        // line.
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(n->activeInHierarchy());
        backend.click(n->position(), dt);
    }
};

}  // namespace tapete::prueba
