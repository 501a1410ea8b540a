#include "engine/sdl/SoundPlayer.h"

#include <SDL.h>

#include "engine/Log.h"

namespace tapete::engine::sdl {

SoundPlayer::SoundPlayer(std::filesystem::path soundsDir) : dir_(std::move(soundsDir)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLine(std::string("No audio device, playing without sound: ") + SDL_GetError());
        return;
    }
    initialisedAudio_ = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logLine(std::string("No audio device, playing without sound: ") + Mix_GetError());
        return;
    }
    Mix_AllocateChannels(16);
    open_ = true;
}

SoundPlayer::~SoundPlayer() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [name, c] : chunks_) {
            if (c) Mix_FreeChunk(c);
        }
        Mix_CloseAudio();
    }
    if (initialisedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SoundPlayer::chunk(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    if (clip.empty() || clip.find("..") != std::string::npos || clip.front() == '/') {
        logLine("Sound clip name refused: " + clip);
    } else {
        const std::filesystem::path file = dir_ / (clip + ".wav");
        c = Mix_LoadWAV(file.string().c_str());
        if (!c) logLine("Sound clip not loaded: " + file.string() + ": " + Mix_GetError());
    }
    chunks_.emplace(clip, c);
    return c;
}

bool SoundPlayer::play(const std::string& clip) {
    if (!open_) return false;
    Mix_Chunk* c = chunk(clip);
    return c && Mix_PlayChannel(-1, c, 0) >= 0;
}

}  // namespace tapete::engine::sdl
