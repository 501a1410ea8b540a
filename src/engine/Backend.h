#pragma once

namespace tapete::engine {

class World;

struct RunOptions {
  long maxFrames = 0;  // 0: until the world asks to quit
};

// Drives a World: calls world.frame(dt) once per frame with the elapsed real time, turns device
// input into queued events (World::pushEvent), draws the tree after each frame and provides the
// audio sink. Constructing a backend attaches its audio sink to the world.
class Backend {
 public:
  explicit Backend(World& world) : world_(world) {}
  virtual ~Backend() = default;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  World& world() const { return world_; }

  // Runs frames until world.quitRequested() or maxFrames; returns the process exit code.
  virtual int run(const RunOptions& options) = 0;

 protected:
  World& world_;
};

}  // namespace tapete::engine
