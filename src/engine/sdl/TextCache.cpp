/*
 * Turns marked-up text into one texture plus a list of sprite boxes, and keeps the result under a
 * key built from the text and its style. A request looks the key up; on a miss the text is parsed,
 * broken into lines, rendered in runs and uploaded as one picture. Each request stamps its entry
 * with the current frame number, and the end-of-frame sweep compares that stamp to find unused
 * entries. The cache owns its textures, so the renderer has to outlive it.
 */
#include "engine/sdl/TextCache.h"

#include <algorithm>

#include "engine/TextLayout.h"
#include "engine/TextMarkup.h"
#include "engine/Log.h"

namespace tapete::engine::sdl {
namespace {

// White 24-pixel regular rich text wrapped at 300 and centred ends in "24,16777215,rm,3001" after
// the zero byte. The alignment needs no separator because it is always the last single digit. A
// new style field that changes the pixels must be added here, or two looks would share one entry.
std::string cacheKey(const std::string& markup, const TextStyle& s) {
    std::string key;
    key.reserve(markup.size() + 24);
    key += markup;
    key += '\0';
    key += std::to_string(s.pixelSize);
    key += ',';
    key += std::to_string((s.colour.r << 16) | (s.colour.g << 8) | s.colour.b);
    key += s.bold ? ",b" : ",r";
    key += s.richText ? "m," : "p,";
    key += std::to_string(s.wrapWidth);
    key += static_cast<char>('0' + static_cast<int>(s.align));
    return key;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontCache& fonts) : renderer_(renderer), fonts_(fonts) {
    SDL_RendererInfo info{};
    // On failure the limit stays 0, which rasterise takes as no limit.
    if (SDL_GetRendererInfo(renderer_, &info) == 0) maxTextureHeight_ = info.max_texture_height;
}

TextCache::~TextCache() { clear(); }

void TextCache::clear() {
    for (auto& [key, entry] : entries_) {
        if (entry.image.texture) SDL_DestroyTexture(entry.image.texture);
    }
    entries_.clear();
}

// The pointer leads into the map's own node, so later insertions leave it valid, but clear() or
// the sweep in endFrame() ends it. A failed rasterise stores nothing, and the next call tries the
// fonts again.
const TextImage* TextCache::get(const std::string& markup, const TextStyle& style) {
    std::string key = cacheKey(markup, style);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        Entry entry;
        if (!rasterise(markup, style, entry.image)) return nullptr;
        it = entries_.emplace(std::move(key), std::move(entry)).first;
    }
    it->second.lastUsed = frame_;
    return &it->second.image;
}

void TextCache::endFrame() {
    ++frame_;
    // Sweeping only every 60th frame means an entry goes 301 to 360 frames after its last use: one
    // stamped 10 survives the sweep at 300 and goes at 360.
    if (frame_ % 60 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > keepFrames) {
            if (it->second.image.texture) SDL_DestroyTexture(it->second.image.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

bool TextCache::rasterise(const std::string& markup, const TextStyle& style, TextImage& out) {
    TTF_Font* regular = fonts_.get(false, style.pixelSize);
    TTF_Font* bold = fonts_.get(true, style.pixelSize);
    if (!regular && !bold) return false;
    if (!regular) regular = bold;
    if (!bold) bold = regular;
    ++rasterisations_;

    std::vector<TextAtom> atoms = atomiseText(parseMarkup(markup, style.bold, style.richText));
    const int fontHeight = std::max(TTF_FontHeight(regular), TTF_FontHeight(bold));
    const int lineSkip = std::max({TTF_FontLineSkip(regular), TTF_FontLineSkip(bold), fontHeight});
    // The larger ascent sets the shared baseline: with 18 for regular and 20 for bold, regular
    // pieces are placed 2 pixels lower.
    const int ascent = std::max(TTF_FontAscent(regular), TTF_FontAscent(bold));
    const int spriteSize = fontHeight;

    const std::vector<TextLine> lines = breakLines(atoms, style.wrapWidth, [&](const TextAtom& a) {
        if (a.kind == TextAtom::Kind::Sprite) return spriteSize;
        int w = 0;
        TTF_SizeUTF8(a.bold ? bold : regular, a.text.c_str(), &w, nullptr);
        return w;
    });

    // Neighbouring pieces of one weight are rasterised as one string, keeping their kerning; the
    // rendered widths (not the per-word estimates used for breaking) place the pieces.
    struct Segment {
        // Null marks a sprite. Otherwise the segment holds the surface until the paint loop below
        // frees it, so a return added in between would leak it.
        SDL_Surface* glyphs = nullptr;
        int sprite = -1;
        int x = 0;
        int y = 0;
    };
    const SDL_Color colour{style.colour.r, style.colour.g, style.colour.b, 255};
    std::vector<std::vector<Segment>> segments(lines.size());
    std::vector<int> lineWidths(lines.size(), 0);
    for (size_t li = 0; li < lines.size(); ++li) {
        const TextLine& line = lines[li];
        int x = 0;
        size_t i = 0;
        while (i < line.size()) {
            const TextAtom& first = atoms[line[i].atom];
            if (first.kind == TextAtom::Kind::Sprite) {
                segments[li].push_back({nullptr, first.sprite, x, 0});
                x += spriteSize;
                ++i;
                continue;
            }
            std::string text;
            size_t j = i;
            while (j < line.size() && atoms[line[j].atom].kind != TextAtom::Kind::Sprite &&
                   atoms[line[j].atom].bold == first.bold) {
                text += atoms[line[j].atom].text;
                ++j;
            }
            TTF_Font* font = first.bold ? bold : regular;
            if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), colour)) {
                segments[li].push_back({glyphs, -1, x, ascent - TTF_FontAscent(font)});
                x += glyphs->w;
            }
            i = j;
        }
        lineWidths[li] = x;
    }

    int blockWidth = 0;
    for (int w : lineWidths) blockWidth = std::max(blockWidth, w);
    // The last line adds its glyph height, not a full skip: three lines at skip 28 and height 26
    // give 82.
    int blockHeight = static_cast<int>(lines.size() - 1) * lineSkip + fontHeight;
    if (maxTextureHeight_ > 0 && blockHeight > maxTextureHeight_) {
        if (!loggedTooTall_) logLine("Text taller than the largest texture; cut at the bottom");
        loggedTooTall_ = true;
        blockHeight = maxTextureHeight_;
    }
    out.width = blockWidth;
    out.height = blockHeight;
    out.texture = nullptr;
    out.sprites.clear();

    SDL_Surface* surface = nullptr;
    if (blockWidth > 0) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, blockWidth, blockHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        // Transparent pixels carry the text colour, so blended glyph edges keep it instead of
        // darkening towards black.
        if (surface) {
            SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, style.colour.r, style.colour.g,
                                                       style.colour.b, 0));
        }
    }
    for (size_t li = 0; li < lines.size(); ++li) {
        const int top = static_cast<int>(li) * lineSkip;
        int shift = 0;
        // Alignment is within the widest line, not the wrap width: a 120-pixel line in a 200-pixel
        // block shifts 40 when centred, 80 when right-aligned.
        if (style.align == LineAlign::Centre) shift = (blockWidth - lineWidths[li]) / 2;
        if (style.align == LineAlign::Right) shift = blockWidth - lineWidths[li];
        for (Segment& s : segments[li]) {
            if (!s.glyphs) {
                if (top < blockHeight) out.sprites.push_back({s.sprite, {shift + s.x, top, spriteSize, spriteSize}});
                continue;
            }
            if (surface && top < blockHeight) {
                SDL_SetSurfaceBlendMode(s.glyphs, SDL_BLENDMODE_BLEND);
                SDL_Rect dst{shift + s.x, top + s.y, s.glyphs->w, s.glyphs->h};
                SDL_BlitSurface(s.glyphs, nullptr, surface, &dst);
            }
            // Freed even when the line fell below the cut and was not drawn.
            SDL_FreeSurface(s.glyphs);
        }
    }

    if (surface) {
        out.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        SDL_FreeSurface(surface);
        if (out.texture) {
            SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
            // Drawn at its own pixel size on whole pixels: no filtering, no blur.
            SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeNearest);
        }
    }
    return true;
}

}  // namespace tapete::engine::sdl
