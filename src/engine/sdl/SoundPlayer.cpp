#include "engine/sdl/SoundPlayer.h"

#include <SDL.h>

#include <filesystem>

#include "engine/Log.h"

namespace tapete::engine::sdl {

namespace {

constexpr const char* kSilent = "no sound device, running silent";

// Whether opening audio can find anything: a sound server's socket, a sound card, or a driver the
// person chose. Without one the audio library's probe prints its own lines for every device it
// tries; looking first keeps the terminal to one line of ours.
bool soundDeviceLikely() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (SDL_getenv("SDL_AUDIODRIVER") || SDL_getenv("PULSE_SERVER")) return true;
    if (const char* run = SDL_getenv("XDG_RUNTIME_DIR"); run && *run)
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (fs::exists(fs::path(run) / socket, ec)) return true;
    for (const auto& entry : fs::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().rfind("pcmC", 0) == 0) return true;
    return false;
}

}  // namespace

SoundPlayer::SoundPlayer(Resources& resources) : resources_(resources) {
    if (!soundDeviceLikely() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLine(kSilent);
        return;
    }
    initialisedAudio_ = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logLine(kSilent);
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

Mix_Chunk* SoundPlayer::chunk(std::string_view clip) {
    if (auto it = chunks_.find(std::string(clip)); it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    if (clip.empty() || clip.find("..") != std::string::npos || clip.front() == '/') {
        logLine("Sound clip name refused: " + std::string(clip));
    } else {
        const std::filesystem::path file = resources_.soundPath(clip);
        c = Mix_LoadWAV(file.string().c_str());
        if (!c) logLine("Sound clip not loaded: " + file.string() + ": " + Mix_GetError());
    }
    chunks_.emplace(std::string(clip), c);
    return c;
}

bool SoundPlayer::play(std::string_view clip, float volume) {
    if (!open_) return false;
    Mix_Chunk* c = chunk(clip);
    if (!c) return false;
    // The volume is set on a free channel before the clip starts on it.
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0) return false;
    const float v = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    Mix_Volume(channel, static_cast<int>(v * MIX_MAX_VOLUME + 0.5f));
    return Mix_PlayChannel(channel, c, 0) >= 0;
}

}  // namespace tapete::engine::sdl
