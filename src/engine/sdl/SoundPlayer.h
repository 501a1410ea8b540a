#pragma once
// Plays WAV clips by name (<root>/sounds/<clip>.wav, e.g. "voz0/paso", "carta"), each loaded
// once and kept. Without an audio device (a headless machine, CI under Xvfb) it logs once and
// stays silent: sound never stops the game.
#include <SDL_mixer.h>

#include <filesystem>
#include <string>
#include <unordered_map>

namespace tapete::engine::sdl {

class SoundPlayer {
public:
    explicit SoundPlayer(std::filesystem::path soundsDir);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    bool available() const { return open_; }
    // Starts the clip on a free channel; false when silent, missing or all channels busy.
    bool play(const std::string& clip);
    // Loaded clips (a missing one counts once, as a miss).
    size_t cached() const { return chunks_.size(); }

private:
    Mix_Chunk* chunk(const std::string& clip);

    std::filesystem::path dir_;
    bool open_ = false;
    bool initialisedAudio_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // nullptr: missing, logged once
};

}  // namespace tapete::engine::sdl
