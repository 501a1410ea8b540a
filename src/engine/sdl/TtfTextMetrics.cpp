/*
 * Measures text with fonts opened through a FontCache, without needing a renderer or window. One
 * TTF_Init in open() is paired with the TTF_Quit in the destructor, so the object is made only
 * after the library has started. Each measure falls back to the other weight, and to 0 when
 * neither opens.
 */
#include "engine/sdl/TtfTextMetrics.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Log.h"

namespace tapete::engine::sdl {

std::unique_ptr<TtfTextMetrics> TtfTextMetrics::open(Resources& resources) {
    std::error_code ec;
    if (!std::filesystem::exists(resources.fontPath(false), ec)) return nullptr;  // no assets: nothing drawn
    if (TTF_Init() != 0) {
        logLine(std::string("Texts are not measured: ") + TTF_GetError());
        return nullptr;
    }
    std::unique_ptr<TtfTextMetrics> m(new TtfTextMetrics(resources));
    if (!m->fonts_->get(false, 24)) return nullptr;  // the destructor ends the library's use
    return m;
}

TtfTextMetrics::~TtfTextMetrics() {
    // Reset by hand because members are destroyed after this body, when TTF_Quit would already
    // have run.
    fonts_.reset();
    TTF_Quit();
}

TTF_Font* TtfTextMetrics::font(bool bold, int pixelSize) {
    TTF_Font* f = fonts_->get(bold, pixelSize);
    return f ? f : fonts_->get(!bold, pixelSize);
}

int TtfTextMetrics::width(std::string_view utf8, bool bold, int pixelSize) {
    TTF_Font* f = font(bold, pixelSize);
    int w = 0;
    // Copied to a string because a string_view need not end in a zero byte.
    if (f) TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, nullptr);
    return w;
}

int TtfTextMetrics::height(int pixelSize) {
    TTF_Font* r = font(false, pixelSize);
    TTF_Font* b = font(true, pixelSize);
    return std::max(r ? TTF_FontHeight(r) : 0, b ? TTF_FontHeight(b) : 0);
}

int TtfTextMetrics::lineSkip(int pixelSize) {
    TTF_Font* r = font(false, pixelSize);
    TTF_Font* b = font(true, pixelSize);
    return std::max(r ? TTF_FontLineSkip(r) : 0, b ? TTF_FontLineSkip(b) : 0);
}

}  // namespace tapete::engine::sdl
