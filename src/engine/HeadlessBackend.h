#pragma once

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Input.h"
#include "engine/Types.h"

namespace tapete::engine {

struct PlayedSound {
  std::string clip;
  float volume = 1.0f;
  double gameTime = 0.0;
  long frame = 0;
};

// No window, no audio device: frames are stepped with a chosen dt, input is injected, sounds are
// recorded. Injected events are queued and delivered in the next frame, as a device's would be.
class HeadlessBackend final : public Backend, private AudioSink {
 public:
  explicit HeadlessBackend(World& world);
  ~HeadlessBackend() override;

  void step(double dt = 1.0 / 60.0);          // one frame
  void run(long frames, double dt = 1.0 / 60.0);
  // Frames at `fps` per real second (sleeping between them), each given dt = 1/fps, until the
  // world asks to quit or maxFrames (0 = no cap). The game clock's speed multiplier applies.
  int run(const RunOptions& options) override;
  void setFramesPerSecond(double fps) { fps_ = fps; }

  // --- input (positions in design units)
  void pointerDown(Vec2 p);
  void pointerMove(Vec2 p);
  void pointerUp(Vec2 p);
  // Press, move to `to` in `steps` moves and release, one frame per event.
  void drag(Vec2 from, Vec2 to, int steps = 5, double dt = 1.0 / 60.0);
  // Press and release at p, one frame each.
  void click(Vec2 p, double dt = 1.0 / 60.0);
  void wheel(Vec2 p, float dy);
  void key(Key k);
  void text(std::string utf8);
  void pause();
  void resume();
  void quit();

  // --- sounds asked for so far
  const std::vector<PlayedSound>& playedSounds() const { return played_; }
  void clearPlayedSounds() { played_.clear(); }

  long framesRun() const { return frames_; }

 private:
  void play(std::string_view clip, float volume) override;

  std::vector<PlayedSound> played_;
  double fps_ = 60.0;
  long frames_ = 0;
};

}  // namespace tapete::engine
