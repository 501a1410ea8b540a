/*
 * Passes control between nested coroutine frames and records, in the slot they share, which frame
 * to resume next and what it waits for. Awaiting a routine hands the slot down and makes the child
 * the leaf; the child's end makes its parent the leaf again. A wait stores its kind with a
 * deadline or condition.
 */
#include "engine/Routine.h"

#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/RoutineSlot.h"
#include "engine/World.h"

namespace tapete::engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  detail::RoutineSlot* slot = p.slot;
  // After a failure the parent is not resumed, so an exception in a nested routine ends the whole
  // chain.
  if (p.continuation && !(slot && slot->failed)) {
    if (slot) slot->leaf = p.continuation;
    return p.continuation;
  }
  if (slot) slot->finished = true;
  // Nothing is left to run, so control returns to whoever resumed the routine.
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  logLine("Routine ended by an exception: " + what);
  if (slot) slot->failed = true;
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = h_.promise();
  child.slot = parent.promise().slot;
  child.continuation = parent;
  if (child.slot) child.slot->leaf = h_;
  return h_;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
  detail::RoutineSlot* slot = h.promise().slot;
  if (!slot) return;
  const Clock& clock = slot->world->clock();
  slot->leaf = h;
  slot->kind = kind;
  slot->suspendedFrame = clock.frameCount();
  switch (kind) {
    // At game time 10.0, wait(1.5) stores 11.5.
    case WaitKind::Game: slot->until = clock.time() + seconds; break;
    case WaitKind::Real: slot->until = clock.realtimeSinceStartup() + seconds; break;
    case WaitKind::Frame: slot->until = 0.0; break;
    case WaitKind::Until: slot->condition = std::move(until); break;
  }
}

WaitAwaiter wait(double seconds) { return {WaitKind::Game, seconds, {}}; }
WaitAwaiter waitReal(double seconds) { return {WaitKind::Real, seconds, {}}; }
WaitAwaiter nextFrame() { return {WaitKind::Frame, 0.0, {}}; }
WaitAwaiter waitUntil(std::function<bool()> condition) { return {WaitKind::Until, 0.0, std::move(condition)}; }

}  // namespace tapete::engine
