/*
 * Opens fonts on demand and keeps each weight and size pair until destruction, so callers borrow
 * the pointer and must not close it.
 */
#include "engine/sdl/FontCache.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace tapete::engine::sdl {

FontCache::FontCache(Resources& resources) : resources_(resources) {}

// The fonts must be closed while SDL_ttf is still running, so the cache goes before TTF_Quit.
FontCache::~FontCache() {
    for (auto& [key, font] : fonts_) {
        if (font) TTF_CloseFont(font);
    }
}

TTF_Font* FontCache::get(bool bold, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto key = std::make_pair(bold, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // One failed open blocks further opens of that face; sizes already held are found above.
    if (failed_[bold]) return nullptr;
    const std::filesystem::path file = resources_.fontPath(bold);
    TTF_Font* font = TTF_OpenFont(file.string().c_str(), pixelSize);
    if (!font) {
        failed_[bold] = true;
        logLine("Font not loaded: " + file.string() + ": " + TTF_GetError());
        return nullptr;
    }
    // Light hinting keeps glyph shapes true at small sizes without smearing them.
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_.emplace(key, font);
    ++opened_;
    return font;
}

}  // namespace tapete::engine::sdl
