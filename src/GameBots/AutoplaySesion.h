#pragma once
// What the launcher options ask of a whole run, as one component on the node "AutoplaySesion"
// (created before any screen): the trace file (--trace), the count of finished matches that
// ends the run (--matches), the trace of every screen opened and closed, and the screen the
// run starts on (--start bots opens the offline table as the play screen would).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/World.h"
#include "platform/LaunchOptions.h"
#include "platform/LocalTime.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"
#include "platform/Trace.h"

namespace tapete {

class AutoplaySesion final : public engine::Behaviour {
public:
    static constexpr std::string_view kNodeName = "AutoplaySesion";

    AutoplaySesion(std::optional<long> partidas, std::unique_ptr<platform::Trace> trace)
        : limite_(partidas), trace_(std::move(trace)) {}

    // Makes the node under the root. A trace file that cannot be written is logged and the run
    // goes on without a trace.
    static AutoplaySesion& install(engine::World& world, const platform::LaunchOptions& options);
    static AutoplaySesion* find(const engine::World& world);

    // Null without --trace.
    platform::Trace* trace() const { return trace_.get(); }

    // A match was finished at a table; at the --matches count the run ends.
    void PartidaTerminada();
    long partidasTerminadas() const { return terminadas_; }

    // Traces the screens opened and closed since the last look (also once per frame).
    void revisarPantallas();

    void update() override;
    void onDestroy() override;

private:
    std::optional<long> limite_;
    std::unique_ptr<platform::Trace> trace_;
    long terminadas_ = 0;
    struct Abierta {
        engine::NodeRef nodo;
        std::string nombre;
    };
    std::vector<Abierta> abiertas_;
};

// The template of the first screen of a run: with --start bots a fresh bots-table key goes under
// "Mesa" and "0" under "Asiento" (as the play screen does) and it is the offline table;
// with --start table:M-7:2 that table and seat go under "Mesa" and "Asiento" (as the lobby does)
// and it is the online table; otherwise `porDefecto`.
std::string PantallaInicial(const platform::LaunchOptions& options, platform::SettingsStore& store,
                            platform::RandomSource& random, const platform::Clock& clock,
                            std::string_view porDefecto);

}  // namespace tapete
