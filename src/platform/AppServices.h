#pragma once
// The app's platform services as a behaviour on the node "AppServices", created before any screen
// and kept for the whole run. A component finds it like any other component:
//   auto* s = AppServices::find(world());  s->store().getString("nick") ...
// Tests put one on a node of their own World over a MemorySettingsStore, a FixedClock and a
// ScriptedRandom. This is the one platform header that knows the engine (target tapete_app_services).
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/World.h"
#include "platform/AppStoreLink.h"
#include "platform/LaunchOptions.h"
#include "platform/LocalTime.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"

namespace tapete::platform {

class AppServices final : public engine::Behaviour {
public:
    static constexpr std::string_view kNodeName = "AppServices";

    // Not owned: the caller keeps them alive longer than the node.
    AppServices(SettingsStore& store, Clock& clock, RandomSource& random, const LaunchOptions& options)
        : store_(store), clock_(clock), random_(random), options_(options) {}

    SettingsStore& store() const { return store_; }
    Clock& clock() const { return clock_; }
    RandomSource& random() const { return random_; }
    const LaunchOptions& options() const { return options_; }
    // The app-store link; null when the run has none (a test that did not set one up).
    AppStoreLink* storeLink() const { return storeLink_; }
    void setStoreLink(AppStoreLink* link) { storeLink_ = link; }  // not owned

    // Null when the world has none (a test that did not set one up).
    static AppServices* find(const engine::World& world) {
        engine::Node* n = world.find(kNodeName);
        return n ? n->getBehaviour<AppServices>() : nullptr;
    }

    // Makes the node under the root and returns its services.
    static AppServices& install(engine::World& world, SettingsStore& store, Clock& clock, RandomSource& random,
                                const LaunchOptions& options) {
        engine::Node& n = world.createNode(std::string(kNodeName));
        return n.addBehaviour<AppServices>(store, clock, random, options);
    }

private:
    SettingsStore& store_;
    Clock& clock_;
    RandomSource& random_;
    const LaunchOptions& options_;
    AppStoreLink* storeLink_ = nullptr;
};

}  // namespace tapete::platform
