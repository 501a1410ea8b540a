/*
 * Draws each suit symbol as a stack of vector shapes in a unit space centred on the origin, with y
 * pointing down and the height running from about -0.5 to 0.5. A shape's path is built inside
 * inPlace and painted after it returns, so coordinates scale with the symbol while line widths
 * stay in pixels. Later shapes cover earlier ones, so the order of the steps in a symbol is part
 * of its look. Line widths derive from the symbol's size through one shared helper.
 */
#include "suits.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Rgb kGold = rgb(0xe9b526);
constexpr Rgb kGoldLight = rgb(0xf8d86a);
constexpr Rgb kGoldDark = rgb(0xa8700c);
constexpr Rgb kCupRed = rgb(0xc62828);
constexpr Rgb kCupRedDark = rgb(0x7a1010);
constexpr Rgb kSteel = rgb(0xd7e6f4);
constexpr Rgb kSteelLine = rgb(0x1b3f74);
constexpr Rgb kHiltBlue = rgb(0x2257b0);
constexpr Rgb kWood = rgb(0x8a9a34);
constexpr Rgb kWoodLight = rgb(0xc2c96a);
constexpr Rgb kWoodCut = rgb(0xe6cf8e);
constexpr Rgb kBark = rgb(0x5e3a18);

// Line width that stays readable from the small coins of a pip card to the large ace.
double lineFor(double size) { return std::clamp(size / 55.0, 1.0, 2.2); }

}  // namespace

// Any value outside the first three suits gets the last colour, the same fallback drawSuit uses
// for its shape.
Rgb suitInk(int suit) {
  switch (suit) {
    case kOros: return rgb(0xa87408);
    case kCopas: return rgb(0xb71c1c);
    case kEspadas: return rgb(0x1d4e9e);
    default: return rgb(0x2e6b2a);
  }
}

void drawOro(cairo_t* cr, const Place& p) {
  // At size 100 this gives about 1.8 pixels; below 55 it stays at 1.0 and above 121 at 2.2. The
  // inner details use fractions of it.
  const double lw = lineFor(p.size);
  inPlace(cr, p, [&] { cairo_arc(cr, 0, 0, 0.5, 0, 2 * M_PI); });
  paintPath(cr, kGold, kInk, lw);
  inPlace(cr, p, [&] { cairo_arc(cr, 0, 0, 0.39, 0, 2 * M_PI); });
  paintPath(cr, kGoldLight, kGoldDark, lw * 0.8);
  // A ring of beads between the rims.
  if (p.size >= 24) {
    // The beads sit at radius 0.445, midway between the discs' edges at 0.39 and 0.5. At size 24 a
    // bead is only about one pixel across, so smaller coins go without them.
    inPlace(cr, p, [&] {
      for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        // Without a new sub-path, cairo would join each bead to the previous one with a straight
        // line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0.445 * std::cos(a), 0.445 * std::sin(a), 0.022, 0, 2 * M_PI);
      }
    });
    fillPath(cr, kGoldDark);
  }
  // Central rosette: an eight-pointed star with a red heart.
  inPlace(cr, p, [&] {
    for (int i = 0; i < 16; ++i) {
      // Sixteen corners, 22.5 degrees apart, alternate between the outer and inner radius. The
      // quarter turn back puts the first tip at the top: i = 0 gives (0, -0.30), i = 1 about
      // (0.05, -0.12).
      const double a = i * M_PI / 8 - M_PI / 2;
      const double r = (i % 2 == 0) ? 0.30 : 0.13;
      if (i == 0) cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
      else cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
    }
    cairo_close_path(cr);
  });
  paintPath(cr, kGold, kGoldDark, lw * 0.8);
  inPlace(cr, p, [&] { cairo_arc(cr, 0, 0, 0.085, 0, 2 * M_PI); });
  paintPath(cr, rgb(0xc0392b), kGoldDark, lw * 0.7);
}

void drawCopa(cairo_t* cr, const Place& p) {
  const double lw = lineFor(p.size);
  // Foot.
  inPlace(cr, p, [&] {
    cairo_move_to(cr, -0.06, 0.28);
    cairo_curve_to(cr, -0.10, 0.38, -0.30, 0.40, -0.30, 0.47);
    cairo_line_to(cr, 0.30, 0.47);
    cairo_curve_to(cr, 0.30, 0.40, 0.10, 0.38, 0.06, 0.28);
    cairo_close_path(cr);
  });
  paintPath(cr, kGold, kInk, lw);
  // Stem with its knots.
  inPlace(cr, p, [&] { cairo_rectangle(cr, -0.045, 0.04, 0.09, 0.26); });
  paintPath(cr, kGold, kInk, lw);
  inPlace(cr, p, [&] { ellipsePath(cr, 0, 0.19, 0.10, 0.045); });
  paintPath(cr, kGoldLight, kInk, lw);
  // This upper knot spans 0.015 to 0.105 and hides the small gap between the stem's top at 0.04
  // and the bowl's bottom at 0.03. The bowl is painted over its upper edge afterwards.
  inPlace(cr, p, [&] { ellipsePath(cr, 0, 0.06, 0.12, 0.045); });
  paintPath(cr, kGold, kInk, lw);
  // Bowl.
  inPlace(cr, p, [&] {
    // Closing the path leaves a flat top edge at -0.42, which the rim ellipse of the same half
    // width, 0.37, covers later.
    cairo_move_to(cr, -0.37, -0.42);
    cairo_curve_to(cr, -0.38, -0.14, -0.22, 0.02, 0, 0.03);
    cairo_curve_to(cr, 0.22, 0.02, 0.38, -0.14, 0.37, -0.42);
    cairo_close_path(cr);
  });
  paintPath(cr, kCupRed, kInk, lw);
  // A gold band round the bowl and a shine.
  inPlace(cr, p, [&] {
    // The band's ends are placed on the bowl's outline, which is about 0.356 from the axis at y =
    // -0.27. If the bowl's curve changes, these points must move with it.
    cairo_move_to(cr, -0.355, -0.27);
    cairo_curve_to(cr, -0.2, -0.22, 0.2, -0.22, 0.355, -0.27);
    cairo_line_to(cr, 0.34, -0.19);
    cairo_curve_to(cr, 0.2, -0.14, -0.2, -0.14, -0.34, -0.19);
    cairo_close_path(cr);
  });
  paintPath(cr, kGold, kInk, lw * 0.7);
  inPlace(cr, p, [&] {
    cairo_move_to(cr, -0.26, -0.10);
    cairo_curve_to(cr, -0.22, -0.03, -0.16, 0.0, -0.10, 0.0);
  });
  strokePath(cr, lighter(kCupRed, 0.5), lw * 1.2);
  // Rim and the dark inside of the cup.
  inPlace(cr, p, [&] { ellipsePath(cr, 0, -0.42, 0.37, 0.07); });
  paintPath(cr, kGold, kInk, lw);
  // Being smaller than the rim ellipse, this leaves a gold ring showing, 0.08 wide at the sides
  // and 0.03 at front and back.
  inPlace(cr, p, [&] { ellipsePath(cr, 0, -0.42, 0.29, 0.04); });
  fillPath(cr, kCupRedDark);
}

void drawEspada(cairo_t* cr, const Place& p) {
  const double lw = lineFor(p.size);
  // Blade, point up.
  inPlace(cr, p, [&] {
    cairo_move_to(cr, 0, -0.5);
    cairo_line_to(cr, 0.052, -0.41);
    cairo_line_to(cr, 0.045, 0.19);
    cairo_line_to(cr, -0.045, 0.19);
    cairo_line_to(cr, -0.052, -0.41);
    cairo_close_path(cr);
  });
  paintPath(cr, kSteel, kSteelLine, lw);
  inPlace(cr, p, [&] {
    cairo_move_to(cr, 0, -0.42);
    cairo_line_to(cr, 0, 0.17);
  });
  strokePath(cr, rgb(0x7ea4cf), lw);
  // Cross guard with ball ends.
  inPlace(cr, p, [&] {
    cairo_move_to(cr, -0.15, 0.175);
    cairo_curve_to(cr, -0.08, 0.20, 0.08, 0.20, 0.15, 0.175);
    cairo_line_to(cr, 0.155, 0.235);
    cairo_curve_to(cr, 0.08, 0.26, -0.08, 0.26, -0.155, 0.235);
    cairo_close_path(cr);
  });
  paintPath(cr, kHiltBlue, kInk, lw);
  // The balls reach inwards to 0.135 from the axis, so they cover the guard's ends at 0.15. Both
  // go into one path and are painted together.
  inPlace(cr, p, [&] {
    cairo_new_sub_path(cr);
    cairo_arc(cr, -0.17, 0.205, 0.035, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0.17, 0.205, 0.035, 0, 2 * M_PI);
  });
  paintPath(cr, kGold, kInk, lw * 0.8);
  // Grip with gold wraps, and the pommel.
  inPlace(cr, p, [&] { cairo_rectangle(cr, -0.035, 0.25, 0.07, 0.17); });
  paintPath(cr, rgb(0x1f3f7a), kInk, lw);
  inPlace(cr, p, [&] {
    // Each wrap drops 0.02 from left to right across the grip's full width. The separate move_to
    // calls keep them as unconnected lines within a single stroke.
    for (double y = 0.29; y < 0.41; y += 0.04) {
      cairo_move_to(cr, -0.035, y);
      cairo_line_to(cr, 0.035, y + 0.02);
    }
  });
  strokePath(cr, kGold, lw);
  // The pommel spans 0.41 to 0.50, overlapping the end of the grip at 0.42, so it has to come
  // after the grip.
  inPlace(cr, p, [&] { cairo_arc(cr, 0, 0.455, 0.045, 0, 2 * M_PI); });
  paintPath(cr, kGold, kInk, lw * 0.8);
}

void drawBasto(cairo_t* cr, const Place& p) {
  const double lw = lineFor(p.size);
  // Cut-off branches first, so the club covers their roots.
  const struct { double y, side, len; } knots[] = {
      {-0.24, -1, 0.08}, {-0.06, 1, 0.075}, {0.14, -1, 0.065}, {0.30, 1, 0.05}};
  // Straight-line estimate of the club's half width at a given height, used to root the branches:
  // 0.105 at y = -0.4, about 0.07 at y = 0.14. It has to be kept in step with the curves of the
  // cudgel below.
  auto halfWidth = [](double y) { return 0.105 - (y + 0.4) * 0.065; };
  for (const auto& k : knots) {
    // Side is -1 for left and 1 for right. The root is pulled in by 0.01 so it ends under the
    // club: the first branch starts at x = -0.085 and ends at -0.165.
    const double x = k.side * (halfWidth(k.y) - 0.01);
    inPlace(cr, p, [&] {
      cairo_move_to(cr, x, k.y - 0.02);
      cairo_line_to(cr, x + k.side * k.len, k.y - 0.055);
      cairo_line_to(cr, x + k.side * k.len, k.y - 0.005);
      cairo_line_to(cr, x, k.y + 0.03);
      cairo_close_path(cr);
    });
    paintPath(cr, kWood, kInk, lw);
    // The cut face is centred on the branch's end edge, which runs from 0.055 to 0.005 above k.y.
    inPlace(cr, p, [&] { ellipsePath(cr, x + k.side * k.len, k.y - 0.03, 0.014, 0.026); });
    paintPath(cr, kWoodCut, kBark, lw * 0.6);
  }
  // The cudgel: a knobbed head at the top, tapering to the handle.
  inPlace(cr, p, [&] {
    // The outline goes up the left side, over three bumps at the head and down the right side,
    // with the right half mirroring the left.
    cairo_move_to(cr, -0.045, 0.49);
    cairo_curve_to(cr, -0.05, 0.2, -0.09, -0.2, -0.11, -0.36);
    cairo_curve_to(cr, -0.135, -0.44, -0.09, -0.505, -0.04, -0.495);
    cairo_curve_to(cr, -0.02, -0.515, 0.02, -0.515, 0.04, -0.495);
    cairo_curve_to(cr, 0.09, -0.505, 0.135, -0.44, 0.11, -0.36);
    cairo_curve_to(cr, 0.09, -0.2, 0.05, 0.2, 0.045, 0.49);
    cairo_close_path(cr);
  });
  paintPath(cr, kWood, kInk, lw);
  // Light side and bark marks.
  inPlace(cr, p, [&] {
    cairo_move_to(cr, -0.055, -0.42);
    cairo_curve_to(cr, -0.07, -0.2, -0.035, 0.15, -0.022, 0.46);
  });
  strokePath(cr, kWoodLight, lw * 1.4);
  // Three separate marks share this path, each begun by its own move_to, so one stroke draws them
  // all.
  inPlace(cr, p, [&] {
    cairo_move_to(cr, 0.04, -0.40);
    cairo_curve_to(cr, 0.05, -0.3, 0.04, -0.2, 0.03, -0.12);
    cairo_move_to(cr, 0.025, 0.05);
    cairo_line_to(cr, 0.018, 0.22);
    cairo_move_to(cr, -0.03, -0.12);
    cairo_line_to(cr, -0.005, -0.16);
  });
  strokePath(cr, kBark, lw * 0.8);
  // Cut end at the bottom.
  inPlace(cr, p, [&] { ellipsePath(cr, 0, 0.49, 0.045, 0.012); });
  paintPath(cr, kWoodCut, kBark, lw * 0.6);
}

void drawSuit(cairo_t* cr, int suit, const Place& p) {
  switch (suit) {
    case kOros: drawOro(cr, p); break;
    case kCopas: drawCopa(cr, p); break;
    case kEspadas: drawEspada(cr, p); break;
    default: drawBasto(cr, p); break;
  }
}
