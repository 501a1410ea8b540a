#pragma once

#include <string>
#include <string_view>

#include "engine/Routine.h"

namespace tapete::engine {

class Clock;
class Node;
class World;

// A component attached to a node (several per node, Node::addBehaviour). Lifecycle:
//   awake()     right after it is attached (inside addBehaviour);
//   start()     once, in the start phase of the first frame in which its node is active in the
//               hierarchy and it is enabled, before its first update();
//   update()    once per frame while its node is active in the hierarchy and it is enabled;
//   onDestroy() when its node (or an ancestor) is destroyed, or it is removed; its routines are
//               cancelled just before.
// From the moment destroy() is called on its node it gets no update, no pointer event and no
// routine resumption.
class Behaviour {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour&) = delete;
  Behaviour& operator=(const Behaviour&) = delete;
  virtual ~Behaviour();

  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  virtual void onDestroy() {}

  Node& node() const { return *node_; }
  World& world() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  bool destroyPending() const;  // its node is being destroyed, or it was removed

  // Routines owned by this behaviour. startRoutine runs the routine up to its first co_await and
  // returns its id (0 if it ended already or this behaviour is being destroyed). Routines go on
  // while the node is inactive or the behaviour disabled; only destroy or stop ends them.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();
  bool routineRunning(RoutineId id) const;

  // Shorthands for the world's services.
  const Clock& time() const;
  Node* find(std::string_view nameOrPath) const;
  Node* instantiate(const std::string& templateName, Node* parent = nullptr) const;
  void destroy(Node& node, double delaySeconds = 0.0) const;

 private:
  friend class Node;
  friend class World;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool removed_ = false;
  bool destroyed_ = false;  // onDestroy has run
};

}  // namespace tapete::engine
