#pragma once
// One run of the app: the platform services, the scene and the backend that drives it.
#include <memory>

#include "engine/TextLayout.h"
#include "engine/World.h"
#include "platform/AppStoreLink.h"
#include "platform/LaunchOptions.h"
#include "platform/LocalTime.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"

namespace tapete::app {

class ScriptDriver;

class App {
public:
    explicit App(platform::LaunchOptions options);
    ~App();

    // Opens the first screen and runs frames until the app ends; the process exit code.
    int run();

    engine::World& world() { return *world_; }

    // Exit codes beyond 0 and 1.
    static constexpr int kBadOption = 2;
    static constexpr int kScriptFailed = 3;

private:
    // The driver of --script, before the first frame; false (said why) when the file is unusable.
    bool loadScript(int& exitCode);
    // --replay: the trace read whole (a bad line ends the run) and opened instead of the menu.
    bool loadReplay(int& exitCode);
    int runHeadless();
    int runWindow();

    platform::LaunchOptions options_;
    std::unique_ptr<platform::SqliteSettingsStore> store_;
    platform::SystemClock clock_;
    platform::DefaultRandom random_;
    platform::SpawnLauncher launcher_;
    platform::AppStoreLink storeLink_{launcher_};
    std::unique_ptr<engine::TextMetrics> metrics_;  // texts fit their boxes with or without a window
    std::unique_ptr<engine::World> world_;  // after the services: it goes first
    ScriptDriver* script_ = nullptr;         // owned by its node in the world
};

// True when a window can be asked for (an X11 or Wayland display is named).
bool displayAvailable();

}  // namespace tapete::app
