#pragma once

#include <string>
#include <string_view>

#include "engine/Behaviour.h"

namespace tapete::engine {

// Where sounds go. A backend provides one (SDL: the mixer; headless: a recorder).
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // clip: path under assets/sounds without ".wav" ("voz0/paso", "carta").
  virtual void play(std::string_view clip, float volume) = 0;
};

class NullAudioSink final : public AudioSink {
 public:
  void play(std::string_view, float) override {}
};

// The behaviour of a sound object: plays its clip when it starts. The object's removal after a set
// time is its template's business (a behaviour calling destroy(node(), seconds) in start()).
class SoundSource : public Behaviour {
 public:
  SoundSource() = default;
  explicit SoundSource(std::string clip, float volume = 1.0f) : clip_(std::move(clip)), volume_(volume) {}

  const std::string& clip() const { return clip_; }
  void setClip(std::string clip) { clip_ = std::move(clip); }
  float volume() const { return volume_; }
  void setVolume(float volume) { volume_ = volume; }
  bool playOnStart() const { return playOnStart_; }
  void setPlayOnStart(bool on) { playOnStart_ = on; }

  void play();
  void start() override;

 private:
  std::string clip_;
  float volume_ = 1.0f;
  bool playOnStart_ = true;
};

}  // namespace tapete::engine
