/*
 * Passes requests for routines, time, lookup and destruction on to the world of the behaviour's
 * node, naming the behaviour as owner of its routines. These calls go through node_, so they need
 * the behaviour to be attached first.
 */
#include "engine/Behaviour.h"

#include "engine/Node.h"
#include "engine/World.h"

namespace tapete::engine {

Behaviour::~Behaviour() {
  // A behaviour that was never attached has no world to tell.
  if (node_) node_->world().behaviourRemoved(*this);
}

World& Behaviour::world() const { return node_->world(); }

bool Behaviour::isActiveAndEnabled() const { return enabled_ && !destroyPending() && node_->activeInHierarchy(); }

// The two flags come first, so node_ is not read once either is set.
bool Behaviour::destroyPending() const { return removed_ || destroyed_ || node_->destroyPending(); }

RoutineId Behaviour::startRoutine(Routine routine) { return world().startRoutine(*this, std::move(routine)); }
void Behaviour::stopRoutine(RoutineId id) { world().stopRoutine(*this, id); }
void Behaviour::stopAllRoutines() { world().stopRoutines(*this); }
bool Behaviour::routineRunning(RoutineId id) const { return world().routineRunning(*this, id); }

const Clock& Behaviour::time() const { return world().clock(); }
Node* Behaviour::find(std::string_view nameOrPath) const { return world().find(nameOrPath); }
Node* Behaviour::instantiate(const std::string& templateName, Node* parent) const {
  return world().instantiate(templateName, parent);
}
void Behaviour::destroy(Node& node, double delaySeconds) const { world().destroy(node, delaySeconds); }

}  // namespace tapete::engine
