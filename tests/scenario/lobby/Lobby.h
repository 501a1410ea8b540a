/*
 * Starts a complete app on a data directory and lets a test drive it: step frames, find nodes by
 * name, click them and read their text. Arranque builds the app, then the backend on its world,
 * and takes them down in the reverse order. Its waits are measured in real time, while each frame
 * advances the engine by a fixed 1/60 s. The JSON helpers build a table list that a test can alter
 * before its server sends it. Directories made here are left for the caller to remove.
 */
#pragma once
// The app's own wiring on the headless engine, stepped while real time passes so the network runs,
// and the "Mesas" payloads the tests send.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "engine/HeadlessBackend.h"
#include "engine/Node.h"
#include "engine/World.h"
#include "platform/AppServices.h"

namespace lobby_test {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// All 35 tables empty.
inline Json mesasVacias() {
    // A free seat holds its own index as a number. A test seats someone by replacing that number
    // with a jugador object and has to raise njugadores itself.
    Json mesas = Json::object();
    for (int m = 1; m <= 35; ++m)
        mesas["M-" + std::to_string(m)] = {{"njugadores", 0},
                                           {"juegosequiporojo", 0},
                                           {"juegosequipoazul", 0},
                                           {"jugadores", {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}}}};
    return {{"Mesas", mesas}};
}

inline Json jugador(const std::string& name) {
    return {{"name", name}, {"type", "person"}, {"idavatar", "3"}, {"voz", 0}};
}

inline fs::path carpetaNueva(const std::string& prefijo) {
    static int n = 0;
    // The process id and the counter keep names apart between processes and between calls.
    fs::path d = fs::temp_directory_path() / (prefijo + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

struct Arranque {
    std::unique_ptr<tapete::app::App> app;
    tapete::engine::World* world = nullptr;
    std::unique_ptr<tapete::engine::HeadlessBackend> backend;
    tapete::platform::SettingsStore* store = nullptr;

    Arranque(const fs::path& dataDir, const std::string& server) {
        tapete::platform::LaunchOptions options;
        options.server = server;
        options.dataDir = dataDir;
        options.headless = true;
        app = std::make_unique<tapete::app::App>(options);
        world = &app->world();
        backend = std::make_unique<tapete::engine::HeadlessBackend>(*world);
        store = &tapete::platform::AppServices::find(*world)->store();
    }
    ~Arranque() {
        backend.reset();
        app.reset();
    }

    void step() {
        backend->step(1.0 / 60);
        std::this_thread::sleep_for(2ms);
    }
    bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            step();
            // Tested after the step, so at least one frame runs even if the condition already
            // holds.
            if (done()) return true;
        }
        return false;
    }
    tapete::engine::Node* find(std::string_view name) const { return world->find(name); }
    bool shown(std::string_view name) const {
        auto* n = find(name);
        return n && n->activeInHierarchy();
    }
    // A player's click at the centre of the node.
    bool click(std::string_view name) {
        auto* n = find(name);
        // A missing or hidden node is not clicked, and the false result lets the test notice.
        if (!n || !n->activeInHierarchy()) return false;
        backend->click(n->position());
        return true;
    }
    std::string text(std::string_view name) const {
        auto* n = find(name);
        // The placeholder covers both a missing node and one without text, so it differs from an
        // empty text.
        return n && n->text() ? n->text()->text() : "<none>";
    }
};

}  // namespace lobby_test
