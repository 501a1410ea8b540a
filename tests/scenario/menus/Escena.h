#pragma once
// A headless app scene with the real screen templates over an in-memory store and a set clock.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/HeadlessBackend.h"
#include "engine/Node.h"
#include "engine/World.h"
#include "platform/AppServices.h"

namespace tapete::prueba {

// The local time the scenes start at.
inline constexpr platform::LocalDateTime kAhora{2025, 3, 14, 12, 55, 59};

// Hands out the reals pushed first, then a seeded sequence: a table that shuffles after the
// scripted draws gets real numbers (an empty script would give it the same number for ever).
class AzarPrueba final : public platform::RandomSource {
public:
    void pushReal(double v) { reals_.push_back(v); }
    std::int32_t nextInt(std::int32_t bound) override { return resto_.nextInt(bound); }
    double nextReal() override {
        if (reals_.empty()) return resto_.nextReal();
        double v = reals_.front();
        reals_.pop_front();
        return v;
    }

private:
    std::deque<double> reals_;
    platform::DefaultRandom resto_{20250314};
};

class Escena {
public:
    platform::MemorySettingsStore store;
    platform::FixedClock clock{kAhora};
    AzarPrueba random;
    platform::LaunchOptions options;
    engine::World world;
    engine::HeadlessBackend backend{world};

    // Registers every screen of the app; while the offline table has no template yet, a bare one
    // stands in for it so the ways into a bots match can be followed.
    Escena();

    // Opens a screen from its template and runs its first frame.
    engine::Node* abrir(std::string_view plantilla);
    // A player's click on the centre of the node found under `path`; false when it is not there
    // or not shown.
    [[nodiscard]] bool pulsar(std::string_view path);
    void atras();  // the Back key, and the frame that delivers it
    void pasos(int n = 1) { backend.run(n); }

    // The text shown by the node found under `path` ("<none>" when there is none).
    std::string texto(std::string_view path) const;
    bool visible(std::string_view path) const;
};

}  // namespace tapete::prueba
