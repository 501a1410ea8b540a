#pragma once

namespace tapete::engine {

// The two clocks. Real time advances by each frame's dt. The game clock advances by
// dt x speed x timeScale: timeScale is the game's own (0 stops waits, timers and flights), speed is
// the launcher's multiplier (--speed) and is left alone by the game.
class Clock {
 public:
  double time() const { return time_; }             // game clock, seconds
  double deltaTime() const { return deltaTime_; }   // game-clock advance of this frame
  double timeScale() const { return timeScale_; }
  void setTimeScale(double scale) { timeScale_ = scale < 0.0 ? 0.0 : scale; }

  double unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double realtimeSinceStartup() const { return realTime_; }

  double speed() const { return speed_; }
  void setSpeed(double speed) { speed_ = speed < 0.0 ? 0.0 : speed; }

  long frameCount() const { return frameCount_; }

  // Called by World::frame at the start of each frame.
  void advance(double realDt) {
    if (realDt < 0.0) realDt = 0.0;
    unscaledDeltaTime_ = realDt;
    realTime_ += realDt;
    deltaTime_ = realDt * speed_ * timeScale_;
    time_ += deltaTime_;
    ++frameCount_;
  }

 private:
  double time_ = 0.0;
  double deltaTime_ = 0.0;
  double timeScale_ = 1.0;
  double unscaledDeltaTime_ = 0.0;
  double realTime_ = 0.0;
  double speed_ = 1.0;
  long frameCount_ = 0;
};

}  // namespace tapete::engine
