#pragma once
// DejaVu Sans and Sans Bold opened once per pixel size and kept.
#include <SDL_ttf.h>

#include <map>
#include <utility>

#include "engine/Resources.h"

namespace tapete::engine::sdl {

class FontCache {
public:
    explicit FontCache(Resources& resources);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font at that pixel size (clamped to 1..512), or nullptr when the file cannot be
    // opened (logged once per face).
    TTF_Font* get(bool bold, int pixelSize);
    int opened() const { return opened_; }

private:
    Resources& resources_;
    std::map<std::pair<bool, int>, TTF_Font*> fonts_;
    bool failed_[2] = {false, false};
    int opened_ = 0;
};

}  // namespace tapete::engine::sdl
