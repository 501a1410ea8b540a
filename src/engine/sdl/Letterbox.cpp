/*
 * Works out the scale and bar sizes that fit the design area into an output, and tests points
 * against that area.
 */
#include "engine/sdl/Letterbox.h"

#include <algorithm>

namespace tapete::engine::sdl {

Letterbox Letterbox::fit(int outputWidth, int outputHeight) {
    Letterbox box;
    if (outputWidth <= 0 || outputHeight <= 0) return box;
    // 1920 x 1200 gives min(1.5, 1.67) = 1.5, leaving bars of 60 pixels above and below.
    box.scale_ = std::min(outputWidth / designWidth, outputHeight / designHeight);
    box.offsetX_ = (outputWidth - designWidth * box.scale_) * 0.5f;
    box.offsetY_ = (outputHeight - designHeight * box.scale_) * 0.5f;
    return box;
}

bool Letterbox::onDesignArea(float px, float py) const {
    const DesignPoint p = toDesign(px, py);
    return p.x >= 0 && p.y >= 0 && p.x < designWidth && p.y < designHeight;
}

}  // namespace tapete::engine::sdl
