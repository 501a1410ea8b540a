/*
 * Turns the launcher's options into one run: it opens the trace, counts finished matches up to the
 * limit, and traces screens by comparing the root's children with its own list of open ones.
 * install hangs the component on a node that find looks up later by the same name. PantallaInicial
 * works apart from the component: it stores the table settings first and then returns the template
 * to open.
 */
#include "GameBots/AutoplaySesion.h"

#include <algorithm>

#include "CanvasJugar/EmpezarBots.h"
#include "CanvasMain/MesaGuardada.h"
#include "CanvasMain/TableKey.h"
#include "GameBots/GameBots.h"
#include "platform/Log.h"

namespace tapete {

namespace {

// The length test comes first so the subtraction cannot wrap; a node named just "(Clone)" does not
// count.
bool EsPantalla(std::string_view nombre) {
    constexpr std::string_view clone = "(Clone)";
    return nombre.size() > clone.size() && nombre.substr(nombre.size() - clone.size()) == clone;
}

}  // namespace

AutoplaySesion& AutoplaySesion::install(engine::World& world, const platform::LaunchOptions& options) {
    std::unique_ptr<platform::Trace> trace;
    if (!options.trace.empty()) {
        std::string error;
        trace = platform::Trace::open(options.trace, &error);
        if (!trace) platform::logLine("Trace: " + error);
    }
    engine::Node& n = world.createNode(std::string(kNodeName));
    return n.addBehaviour<AutoplaySesion>(options.matches, std::move(trace));
}

AutoplaySesion* AutoplaySesion::find(const engine::World& world) {
    engine::Node* n = world.find(kNodeName);
    return n ? n->getBehaviour<AutoplaySesion>() : nullptr;
}

void AutoplaySesion::PartidaTerminada() {
    ++terminadas_;
    // No limit, or one of zero or less, lets the run go on; with a limit of 3 the third finished
    // match asks to quit.
    if (limite_ && *limite_ > 0 && terminadas_ >= *limite_) world().requestQuit();
}

void AutoplaySesion::update() { revisarPantallas(); }

void AutoplaySesion::onDestroy() {
    if (!trace_) return;
    // Screens still open get their close here, so each open in the trace has its match.
    for (const Abierta& a : abiertas_) trace_->screenClose(a.nombre);
    abiertas_.clear();
}

// Screens are the "(Clone)" nodes under the root; a look once per frame is enough for a trace.
void AutoplaySesion::revisarPantallas() {
    if (!trace_) return;
    // Closings go before openings, so a screen replaced between two looks reads as close, then
    // open. The stored name serves because the node is gone.
    for (auto it = abiertas_.begin(); it != abiertas_.end();) {
        if (!it->nodo) {
            trace_->screenClose(it->nombre);
            it = abiertas_.erase(it);
        } else {
            ++it;
        }
    }
    engine::Node& root = world().root();
    for (std::size_t i = 0; i < root.childCount(); ++i) {
        engine::Node* n = root.child(i);
        if (n->destroyPending() || !EsPantalla(n->name())) continue;
        // Compared by id, since two screens may carry the same name.
        const bool conocida = std::any_of(abiertas_.begin(), abiertas_.end(),
                                          [&](const Abierta& a) { return a.nodo.id() == n->id(); });
        if (conocida) continue;
        abiertas_.push_back({engine::NodeRef(n), n->name()});
        trace_->screenOpen(n->name());
    }
}

std::string PantallaInicial(const platform::LaunchOptions& options, platform::SettingsStore& store,
                            platform::RandomSource& random, const platform::Clock& clock,
                            std::string_view porDefecto) {
    if (options.start.kind == platform::StartTarget::Kind::bots) {
        GuardarMesaBots(store, random, clock);
        return std::string(GameBots::kTemplate);
    }
    if (options.start.kind == platform::StartTarget::Kind::table) {
        // As the lobby does when a seat is taken.
        GuardarMesa(store, onlineTableKey(options.start.mesa), std::to_string(options.start.asiento));
        return std::string(kPlantillaMesaOnline);
    }
    return std::string(porDefecto);
}

}  // namespace tapete
