/*
 * Builds one run of the program and drives it to an exit code. The constructor applies the
 * options, then fills the world in order: services first, then the connection, its supervisor, the
 * ads and the screen templates. run() loads the optional script and replay, then hands the world
 * to the headless or the windowed backend. The world is given references and pointers to members
 * of App, so it has to be destroyed before them.
 */
#include "App.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Publi/ResumeGame.h"
#include "Scripts/CameraMain.h"
#include "Scripts/ControladorAdmob.h"
#include "Scripts/SocketIO.h"
#include "GameBots/AutoplaySesion.h"
#include "Replay/PantallaRepeticion.h"
#include "Replay/Repeticion.h"
#include "app/Screens.h"
#include "app/ScriptDriver.h"
#include "engine/Behaviour.h"
#include "engine/HeadlessBackend.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/TtfTextMetrics.h"
#include "platform/AppServices.h"
#include "platform/Log.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/DesktopAds.h"

namespace tapete::app {
namespace {

std::atomic<bool> stopAsked{false};

// Only sets the flag, because very little is allowed inside a signal handler; QuitOnSignal reads
// it on the next frame.
extern "C" void onStopSignal(int) { stopAsked.store(true); }

// Ends the run at the next frame after SIGINT or SIGTERM, so the app closes in order.
class QuitOnSignal final : public engine::Behaviour {
public:
    void update() override {
        if (stopAsked.load()) world().requestQuit();
    }
};

}  // namespace

bool displayAvailable() {
    // A variable that is set but empty counts as missing: with DISPLAY empty and
    // WAYLAND_DISPLAY=wayland-0, the second one gives true.
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(var); v && *v) return true;
    return false;
}

App::App(platform::LaunchOptions options) : options_(std::move(options)) {
    // Shifts the clock by the difference instead of fixing it, so time keeps running from the
    // requested moment: asked for 10:05:00 at 10:00:00, the shift is 300 seconds.
    if (options_.localTime)
        clock_.shift(platform::calendarSeconds(*options_.localTime) - platform::calendarSeconds(clock_.localNow()));
    platform::setVerbose(options_.verbose);
    store_ = platform::SqliteSettingsStore::open(options_.dataDir);
    world_ = std::make_unique<engine::World>();
    world_->clock().setSpeed(options_.speed);
    metrics_ = engine::sdl::TtfTextMetrics::open(world_->resources());
    world_->setTextMetrics(metrics_.get());
    platform::AppServices::install(*world_, *store_, clock_, random_, options_).setStoreLink(&storeLink_);
    // Before any screen: the shared connection, then its supervisor, which opens the main menu.
    auto clientOptions = SocketIO::defaultOptions();
    clientOptions.caFile = options_.caFile.string();
    auto& socketio = SocketIO::install(*world_, options_.server, clientOptions);
    socketio.traceTo(AutoplaySesion::install(*world_, options_).trace());
    CameraMain::install(*world_).CanvasMain = PantallaInicial(options_, *store_, random_, clock_, kFirstScreen);
    // With the supervisor, the ads controller; this desktop build serves no ads, only house ads.
    const platform::ads::AdSettings ajustes = platform::ads::desktopAdSettings();
    ControladorAdmob::install(*world_,
                              std::make_unique<platform::ads::DesktopAds>(
                                  *world_, platform::ads::DesktopAdsConfig::withoutAds(ajustes.appId)),
                              ajustes);
    registerResumeGameTemplates(*world_, ajustes.packageId);
    world_->createNode("QuitOnSignal").addBehaviour<QuitOnSignal>();
    registerScreens(*world_);
}

// Destroys the world while the other members are still alive. script_ dangles from here on, since
// its node goes too.
App::~App() { world_.reset(); }

int App::run() {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    if (!world_->hasTemplate(kFirstScreen)) {
        platform::logLine(std::string("The first screen could not be opened: ") + kFirstScreen);
        return 1;
    }
    // A script that fails to load ends the run before the replay is looked at; `code` holds the
    // exit code set by whichever loader returned false.
    if (int code = 0; !loadScript(code) || !loadReplay(code)) return code;
    const int code = options_.headless ? runHeadless() : runWindow();
    // A failed script wins over the backend's own code, so a run that ended with 0 still returns
    // 3.
    return script_ && script_->failed() ? kScriptFailed : code;
}

bool App::loadReplay(int& exitCode) {
    if (options_.replay.empty()) return true;
    std::ifstream in(options_.replay, std::ios::binary);
    if (!in) {
        std::cerr << "tapete: --replay: cannot read " << options_.replay.string() << "\n";
        exitCode = kBadOption;
        return false;
    }
    repeticion::Carga carga = repeticion::LeerTraza(in);
    if (!carga.error.empty()) {
        std::cerr << "tapete: --replay: " << options_.replay.string() << ": " << carga.error << "\n";
        exitCode = kBadOption;
        return false;
    }
    PantallaRepeticion::Preparar(std::move(carga.pasos));
    registerRepeticionTemplate(*world_);
    // Replaces the screen chosen in the constructor, so it has to happen before the first frame.
    CameraMain::find(*world_)->CanvasMain = PantallaRepeticion::kTemplate;
    return true;
}

bool App::loadScript(int& exitCode) {
    if (options_.script.empty()) return true;
    std::ifstream in(options_.script, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Tested after the read, so it covers a failed open as well. An empty file passes, since the
    // insertion that finds nothing marks `text` and not `in`, and it gives a script with no
    // commands.
    if (!in) {
        std::cerr << "tapete: --script: cannot read " << options_.script.string() << "\n";
        exitCode = kBadOption;
        return false;
    }
    ScriptParse parsed = parseScript(text.str());
    if (parsed.error) {
        const ScriptLineError& e = *parsed.error;
        platform::logLine(scriptFailure(options_.script.string(), e.line, e.source, e.why));
        exitCode = kScriptFailed;
        return false;
    }
    script_ = &world_->createNode("ScriptDriver")
                   .addBehaviour<ScriptDriver>(options_.script.string(), std::move(parsed.commands));
    return true;
}

int App::runHeadless() {
    engine::HeadlessBackend backend(*world_);
    world_->setScreenSize(options_.width, options_.height);
    backend.setFramesPerSecond(60.0);
    return backend.run({.maxFrames = options_.frames.value_or(0)});
}

int App::runWindow() {
    std::string error;
    engine::sdl::SdlOptions window;
    window.width = options_.width;
    window.height = options_.height;
    auto backend = engine::sdl::SdlBackend::create(*world_, window, &error);
    if (!backend) {
        std::cerr << "The game window could not be opened. " << error << "\n"
                  << "Run it without a window instead:  tapete --headless   (see tapete --help)\n";
        return 1;
    }
    if (script_) {
        // Captures the backend as a bare pointer, valid only until this function returns, so the
        // driver must not take a shot after that. Inside the lambda `window` is the backend, not
        // the options above.
        script_->setShot([window = backend.get()](const std::filesystem::path& png, std::string& why) {
            if (window->saveScreenshot(png)) return true;
            why = "could not write " + png.string();
            return false;
        });
    }
    return backend->run({.maxFrames = options_.frames.value_or(0)});
}

}  // namespace tapete::app
