/*
 * Drives a world without a window and records the sounds it plays. Frames come either from step(),
 * with the caller's dt, or from the paced loop in run(options). The single input helpers only
 * queue an event, which waits for a later frame; click() and drag() run the frames they need
 * themselves.
 */
#include "engine/HeadlessBackend.h"

#include <chrono>
#include <thread>

#include "engine/World.h"

namespace tapete::engine {

HeadlessBackend::HeadlessBackend(World& world) : Backend(world) { world_.setAudioSink(this); }

HeadlessBackend::~HeadlessBackend() {
  // Detaches only if this is still the sink, so one set later stays in place.
  if (&world_.audio() == static_cast<AudioSink*>(this)) world_.setAudioSink(nullptr);
}

void HeadlessBackend::step(double dt) {
  world_.frame(dt);
  ++frames_;
}

void HeadlessBackend::run(long frames, double dt) {
  for (long i = 0; i < frames; ++i) step(dt);
}

int HeadlessBackend::run(const RunOptions& options) {
  using clock = std::chrono::steady_clock;
  const double fps = fps_ > 0.0 ? fps_ : 60.0;
  // The world gets this same dt every frame, however long the frame really took.
  const double dt = 1.0 / fps;
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(dt));
  auto next = clock::now();
  long done = 0;
  while (!world_.quitRequested() && (options.maxFrames <= 0 || done < options.maxFrames)) {
    step(dt);
    ++done;
    // Counting from the previous deadline, not from now, keeps small oversleeps from adding up. At
    // 60 frames a second the limit of ten periods below is about 167 ms.
    next += period;
    const auto now = clock::now();
    if (next > now) {
      std::this_thread::sleep_until(next);
    } else if (now - next > period * 10) {
      next = now;  // far behind (a slow frame): do not race to catch up
    }
  }
  return 0;
}

void HeadlessBackend::pointerDown(Vec2 p) { world_.pushEvent(PointerDownEvent{p}); }
void HeadlessBackend::pointerMove(Vec2 p) { world_.pushEvent(PointerMoveEvent{p}); }
void HeadlessBackend::pointerUp(Vec2 p) { world_.pushEvent(PointerUpEvent{p}); }

void HeadlessBackend::drag(Vec2 from, Vec2 to, int steps, double dt) {
  // At least one move is made, which also keeps the division below from dividing by zero.
  if (steps < 1) steps = 1;
  pointerDown(from);
  step(dt);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    pointerMove(from + (to - from) * t);
    step(dt);
  }
  pointerUp(to);
  step(dt);
}

void HeadlessBackend::click(Vec2 p, double dt) {
  pointerDown(p);
  // The press gets a frame of its own before the release is queued.
  step(dt);
  pointerUp(p);
  step(dt);
}

void HeadlessBackend::wheel(Vec2 p, float dy) { world_.pushEvent(WheelEvent{p, dy}); }
void HeadlessBackend::key(Key k) { world_.pushEvent(KeyEvent{k}); }
void HeadlessBackend::text(std::string utf8) { world_.pushEvent(TextInputEvent{std::move(utf8)}); }
void HeadlessBackend::pause() { world_.pushEvent(LifecycleEvent{true}); }
void HeadlessBackend::resume() { world_.pushEvent(LifecycleEvent{false}); }
void HeadlessBackend::quit() { world_.pushEvent(QuitEvent{}); }

void HeadlessBackend::play(std::string_view clip, float volume) {
  // The view is copied into a string because the record outlives this call.
  played_.push_back({std::string(clip), volume, world_.clock().time(), world_.clock().frameCount()});
}

}  // namespace tapete::engine
