// ads_capturas DIR: pictures of the house-ad panels and of the desktop stand-in's placeholders, for
// a person to look at (run under a display, e.g. xvfb-run). Not a test: it checks nothing.
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "CanvasMain/MenuStyle.h"
#include "Publi/ResumeGame.h"
#include "engine/World.h"
#include "engine/sdl/SdlBackend.h"
#include "platform/ads/DesktopAds.h"

using namespace tapete;
namespace ads = platform::ads;

namespace {

// The picture is taken three frames on, so the scene is 3 * dt further along: 0.05 s with the
// default, 1.5 s with dt = 0.5. A failed save is printed and returned, and the run goes on.
bool foto(engine::sdl::SdlBackend& sdl, const std::string& dir, const char* nombre, double dt = 1.0 / 60) {
    for (int i = 0; i < 3; ++i) sdl.step(dt);
    const bool ok = sdl.saveScreenshot(dir + "/" + nombre + ".png");
    std::cout << (ok ? "saved " : "FAILED ") << dir << "/" << nombre << ".png\n";
    return ok;
}

// The SDK's answers come from its thread: frames go on until they are in.
void entregar(engine::sdl::SdlBackend& sdl, ads::DesktopAds& sdk) {
    // At most 200 rounds with a 2 ms sleep each, so a request that stays pending holds the run for
    // 0.4 s or a little more and is then given up without a message.
    for (int i = 0; i < 200 && sdk.pending() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sdk.deliver();
        sdl.step(1.0 / 60);
    }
    sdk.deliver();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    engine::World world;
    std::string error;
    auto sdl = engine::sdl::SdlBackend::create(world, {.vsync = false, .sound = false}, &error);
    // A null backend means no window could be made; the reason is in error, and nothing below can
    // be drawn.
    if (!sdl) {
        std::cerr << "no window: " << error << "\n";
        return 1;
    }
    engine::Node& mesa = world.createNode("Mesa");
    mesa.setSize({1280, 720});
    mesa.setLocalPosition({0, 0});
    menustyle::addTableBackground(mesa);
    menustyle::addFan(mesa, "Abanico", {0, 0}, 1);

    bool ok = true;
    registerResumeGameTemplates(world, "es.tapete.juego");
    for (const char* panel : {"ResumeGame1", "ResumeGame2"}) {
        engine::Node* p = world.instantiate(panel);
        ok &= foto(*sdl, dir, (std::string(panel) + "_cuenta").c_str(), 0.5);
        // 14 * 0.5 adds 7 s to the 1.5 s foto has already stepped, so the second picture shows the
        // panel 8.5 s in, with its countdown over.
        for (int i = 0; i < 14; ++i) sdl->step(0.5);
        ok &= foto(*sdl, dir, (std::string(panel) + "_cerrar").c_str());
        // Removed before the next panel is made, otherwise both would be in its pictures.
        world.destroy(*p);
    }

    ads::DesktopAdsConfig c;
    c.latency = std::chrono::milliseconds(0);
    ads::DesktopAds sdk(world, c);
    auto banner = sdk.createBanner("tapete-escritorio-banner", ads::BannerPosition::Top);
    banner->load();
    std::shared_ptr<ads::Interstitial> intersticial;
    std::shared_ptr<ads::ConsentForm> formulario;
    sdk.updateConsentInfo([](ads::Outcome) {});
    entregar(*sdl, sdk);
    // Both callbacks write to locals of main through references, and each pointer stays null if
    // nothing was loaded, hence the checks before show.
    sdk.loadConsentForm([&](std::shared_ptr<ads::ConsentForm> f, ads::Outcome) { formulario = std::move(f); });
    sdk.loadInterstitial("tapete-escritorio-intersticial",
                         [&](std::shared_ptr<ads::Interstitial> a, ads::Outcome) { intersticial = std::move(a); });
    entregar(*sdl, sdk);
    ok &= foto(*sdl, dir, "banner");
    if (formulario) formulario->show({});
    entregar(*sdl, sdk);
    ok &= foto(*sdl, dir, "formulario");
    if (intersticial) intersticial->show();
    entregar(*sdl, sdk);
    ok &= foto(*sdl, dir, "intersticial");
    if (intersticial) intersticial->destroy();
    banner.reset();
    // One failed picture, or a form or interstitial that never came, is enough for exit code 1,
    // although the remaining pictures are still attempted.
    return ok && formulario && intersticial ? 0 : 1;
}
