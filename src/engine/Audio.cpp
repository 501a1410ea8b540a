/*
 * Plays a source's clip through the world's audio sink, skipping an empty clip name.
 */
#include "engine/Audio.h"

#include "engine/World.h"

namespace tapete::engine {

void SoundSource::play() {
  if (!clip_.empty()) world().audio().play(clip_, volume_);
}

void SoundSource::start() {
  if (playOnStart_) play();
}

}  // namespace tapete::engine
