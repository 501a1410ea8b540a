#pragma once
// The measures of the app's fonts (DejaVu Sans and Sans Bold), for laying texts out also where
// nothing is drawn (headless runs measure what a window would show).
#include <memory>
#include <string_view>

#include "engine/Resources.h"
#include "engine/TextLayout.h"
#include "engine/sdl/FontCache.h"

namespace tapete::engine::sdl {

class TtfTextMetrics final : public TextMetrics {
public:
    // Null when there are no font files (a run without assets), or, with a log line, when the font
    // library cannot start.
    static std::unique_ptr<TtfTextMetrics> open(Resources& resources);
    ~TtfTextMetrics() override;

    int width(std::string_view utf8, bool bold, int pixelSize) override;
    int height(int pixelSize) override;
    int lineSkip(int pixelSize) override;

private:
    explicit TtfTextMetrics(Resources& resources) : fonts_(std::make_unique<FontCache>(resources)) {}
    TTF_Font* font(bool bold, int pixelSize);
    std::unique_ptr<FontCache> fonts_;  // closed before the font library ends
};

}  // namespace tapete::engine::sdl
