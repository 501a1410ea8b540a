#pragma once
// Plays WAV clips by name ("voz0/paso", "carta": Resources::soundPath), each loaded
// once and kept. Without an audio device (a headless machine, CI under Xvfb) it logs once and
// stays silent: sound never stops the game.
#include <SDL_mixer.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Resources.h"

namespace tapete::engine::sdl {

class SoundPlayer {
public:
    explicit SoundPlayer(Resources& resources);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool available() const { return open_; }
    // Starts the clip on a free channel; false when silent, missing or all channels busy.
    // volume 0..1.
    bool play(std::string_view clip, float volume = 1.0f);
    // Loaded clips (a missing one counts once, as a miss).
    size_t cached() const { return chunks_.size(); }

private:
    Mix_Chunk* chunk(std::string_view clip);

    Resources& resources_;
    bool open_ = false;
    bool initialisedAudio_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: missing, logged once
};

}  // namespace tapete::engine::sdl
