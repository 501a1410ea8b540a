#pragma once
// Texts laid out (bold runs, inline sprites, line breaks, wrapping) and rasterised once into a
// texture, kept while they are drawn. The key is everything that changes the pixels: the marked-up
// text, pixel size, colour, base weight, markup on/off, wrap width and line alignment. Opacity is applied when
// drawing, so a fade does not rasterise again. Entries not drawn for a while are dropped.
#include <SDL.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sdl/FontCache.h"

namespace tapete::engine::sdl {

enum class LineAlign { Left, Centre, Right };

struct TextStyle {
    int pixelSize = 16;
    SDL_Color colour{255, 255, 255, 255};  // alpha is ignored here: it is applied when drawing
    bool bold = false;                     // the whole text bold, besides its <b> runs
    bool richText = true;                  // false: markup is shown as typed
    int wrapWidth = 0;                     // pixels; 0 = break only at '\n'
    LineAlign align = LineAlign::Left;
};

// An inline picture: sprite `index` of the text's sheet, in a box relative to the text image.
struct InlineSprite {
    int index = 0;
    SDL_Rect box{};
};

struct TextImage {
    SDL_Texture* texture = nullptr;  // null when the text has no visible glyphs
    int width = 0;
    int height = 0;
    std::vector<InlineSprite> sprites;
};

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, FontCache& fonts);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The laid-out text, rasterised on first request; nullptr when no font can be opened.
    const TextImage* get(const std::string& markup, const TextStyle& style);

    // Call once per drawn frame: ages entries and drops those unused for `keepFrames` frames.
    void endFrame();

    int rasterisations() const { return rasterisations_; }
    size_t size() const { return entries_.size(); }
    void clear();

    static constexpr long keepFrames = 300;

private:
    struct Entry {
        TextImage image;
        long lastUsed = 0;
    };
    bool rasterise(const std::string& markup, const TextStyle& style, TextImage& out);

    SDL_Renderer* renderer_;
    FontCache& fonts_;
    std::unordered_map<std::string, Entry> entries_;
    long frame_ = 0;
    int rasterisations_ = 0;
    int maxTextureHeight_ = 0;
    bool loggedTooTall_ = false;
};

}  // namespace tapete::engine::sdl
