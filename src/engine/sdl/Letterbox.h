#pragma once
// Fits the 1280 x 720 design area into a window of any size, keeping its shape: the area is
// scaled uniformly and centred, and the rest of the window shows black bars. Pure math.
namespace tapete::engine::sdl {

struct DesignPoint {
    float x = 0;
    float y = 0;
};

struct PixelRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
};

class Letterbox {
public:
    static constexpr float designWidth = 1280.0f;
    static constexpr float designHeight = 720.0f;

    // A zero or negative size (a minimised window) gives a unit scale so nothing divides by 0.
    static Letterbox fit(int outputWidth, int outputHeight);

    float scale() const { return scale_; }
    // The design area inside the output, in output pixels.
    PixelRect viewport() const { return {offsetX_, offsetY_, designWidth * scale_, designHeight * scale_}; }

    DesignPoint toDesign(float px, float py) const {
        return {(px - offsetX_) / scale_, (py - offsetY_) / scale_};
    }
    PixelRect toPixels(float x, float y, float w, float h) const {
        return {offsetX_ + x * scale_, offsetY_ + y * scale_, w * scale_, h * scale_};
    }
    // Whether an output pixel lies on the design area rather than on a bar.
    bool onDesignArea(float px, float py) const;

private:
    float scale_ = 1.0f;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
};

}  // namespace tapete::engine::sdl
