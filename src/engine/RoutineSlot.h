#pragma once
// Internal: the scheduler's record of one started routine.

#include <coroutine>
#include <functional>

#include "engine/Routine.h"

namespace tapete::engine {
class Behaviour;
class World;
}  // namespace tapete::engine

namespace tapete::engine::detail {

struct RoutineSlot {
  World* world = nullptr;
  Behaviour* owner = nullptr;
  RoutineId id = 0;
  Routine::Handle root;            // owns the outermost frame
  std::coroutine_handle<> leaf;    // innermost suspended frame: the one to resume
  WaitKind kind = WaitKind::Frame;
  double until = 0.0;
  std::function<bool()> condition;
  long suspendedFrame = 0;
  bool running = false;
  bool finished = false;
  bool cancelled = false;
  bool failed = false;
  bool dead = false;  // frame destroyed, waiting to be swept
};

}  // namespace tapete::engine::detail
