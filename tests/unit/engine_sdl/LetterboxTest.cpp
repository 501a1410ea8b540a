/*
 * Checks how a 1280 x 720 design area is scaled and centred in a window of another shape, and how
 * points convert between the two. Each window size in the table goes through all the parameterised
 * tests, which compare scale and bars with worked values and use toDesign() to undo toPixels().
 * Sizes with no area are tested apart, since no scale can be derived from them.
 */
#include "engine/sdl/Letterbox.h"

#include <gtest/gtest.h>

namespace tapete::engine::sdl {
namespace {

// The scale is the smaller of width / 1280 and height / 720, so at most one of barX and barY is
// non-zero.
struct FitCase {
    int width;
    int height;
    float scale;
    float barX;  // width of each side bar
    float barY;  // height of each top / bottom bar
};

class LetterboxFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(LetterboxFit, CentreOfTheWindowIsTheCentreOfTheDesignArea) {
    const FitCase c = GetParam();
    const Letterbox box = Letterbox::fit(c.width, c.height);
    // Dividing by 2.0f keeps the half pixel of an odd size: 1281 gives 640.5, not 640.
    const DesignPoint centre = box.toDesign(c.width / 2.0f, c.height / 2.0f);
    EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
}

TEST_P(LetterboxFit, DesignAreaFillsOneAxisAndBarsShareTheRest) {
    const FitCase c = GetParam();
    const Letterbox box = Letterbox::fit(c.width, c.height);
    EXPECT_NEAR(box.scale(), c.scale, 1e-5f);
    const PixelRect v = box.viewport();
    EXPECT_NEAR(v.x, c.barX, 1e-3f);
    EXPECT_NEAR(v.y, c.barY, 1e-3f);
    EXPECT_NEAR(v.x * 2 + v.w, static_cast<float>(c.width), 1e-3f);
    EXPECT_NEAR(v.y * 2 + v.h, static_cast<float>(c.height), 1e-3f);

    // The design corners land on the viewport corners; a pixel on a bar is off the design area.
    const DesignPoint topLeft = box.toDesign(v.x, v.y);
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, 0.0f, 1e-3f);
    const DesignPoint bottomRight = box.toDesign(v.x + v.w, v.y + v.h);
    EXPECT_NEAR(bottomRight.x, 1280.0f, 1e-2f);
    EXPECT_NEAR(bottomRight.y, 720.0f, 1e-2f);
    // With no bar, half its width would be 0, which is the edge of the design area and not a point
    // outside it.
    if (c.barX >= 1) {
        EXPECT_FALSE(box.onDesignArea(c.barX / 2, c.height / 2.0f));
    }
    if (c.barY >= 1) {
        EXPECT_FALSE(box.onDesignArea(c.width / 2.0f, c.barY / 2));
    }
    EXPECT_TRUE(box.onDesignArea(c.width / 2.0f, c.height / 2.0f));
}

TEST_P(LetterboxFit, PixelsAndDesignUnitsRoundTrip) {
    const FitCase c = GetParam();
    const Letterbox box = Letterbox::fit(c.width, c.height);
    const PixelRect r = box.toPixels(100, 50, 90, 135);
    const DesignPoint back = box.toDesign(r.x, r.y);
    EXPECT_NEAR(back.x, 100.0f, 1e-3f);
    EXPECT_NEAR(back.y, 50.0f, 1e-3f);
    // Sizes are only scaled, while positions also shift by the bar: at 800 x 600, y = 50 becomes
    // 50 * 0.625 + 75 = 106.25, but the width 90 becomes 56.25.
    EXPECT_NEAR(r.w, 90 * c.scale, 1e-3f);
    EXPECT_NEAR(r.h, 135 * c.scale, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, LetterboxFit,
    ::testing::Values(FitCase{1280, 720, 1.0f, 0, 0},          // the design size
                      FitCase{1920, 1080, 1.5f, 0, 0},         // same shape, larger
                      FitCase{640, 360, 0.5f, 0, 0},           // same shape, smaller
                      FitCase{1000, 1000, 0.78125f, 0, 218.75f},  // square: bars top and bottom
                      FitCase{800, 600, 0.625f, 0, 75},        // 4:3
                      FitCase{2560, 1080, 1.5f, 320, 0},       // ultra-wide: bars at the sides
                      FitCase{720, 1280, 0.5625f, 0, 437.5f},  // a phone held upright
                      FitCase{1281, 719, 719 / 720.0f, (1281 - 1280 * (719 / 720.0f)) / 2, 0}));

TEST(Letterbox, MinimisedWindowGivesAUsableBox) {
    // One side of zero or less is enough for the fallback of scale 1 without offset, so pixel 10
    // maps to exactly 10.
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 720}, std::pair{-5, 10}}) {
        const Letterbox box = Letterbox::fit(w, h);
        EXPECT_EQ(box.scale(), 1.0f);
        const DesignPoint p = box.toDesign(10, 10);
        EXPECT_EQ(p.x, 10.0f);
        EXPECT_EQ(p.y, 10.0f);
    }
}

}  // namespace
}  // namespace tapete::engine::sdl
