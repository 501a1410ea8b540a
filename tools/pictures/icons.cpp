/*
 * Builds the table of icon and emoji sheets, each row pairing a name and cell size with a function
 * that paints one cell through Cairo. The painters work from back to front with fixed coordinates,
 * so later shapes hide the joints of earlier ones and a changed cell size doesn't rescale the
 * artwork. Path helpers only append outlines, while the paint helpers consume them; a fresh path
 * between shapes stops Cairo from linking them with a line. Cap and dash settings persist in the
 * shared context, so code that changes them sets them back after its stroke. Emoji alone choose
 * their picture from the index.
 */
#include "icons.h"

#include <cmath>

#include "avatars.h"
#include "paint.h"

namespace {

constexpr int kIcon = kAvatarSize;  // shown where an avatar would be
constexpr Rgb kDark = rgb(0x23272e);

// Appends to whatever path is current, so call it first, while the path is empty. It covers the
// whole cell, which means anything drawn earlier would be hidden.
void darkTile(cairo_t* cr, Rgb bg = kDark) {
  roundedRect(cr, 0, 0, kIcon, kIcon, 16);
  fillPath(cr, bg);
}

void anonimo(cairo_t* cr, int) {
  darkTile(cr);
  const Rgb grey = rgb(0x8e939b);
  cairo_new_path(cr);
  cairo_arc(cr, 64, 50, 23, 0, 2 * M_PI);
  fillPath(cr, grey);
  cairo_new_path(cr);
  cairo_move_to(cr, 18, 128);
  cairo_curve_to(cr, 18, 96, 40, 82, 64, 82);
  cairo_curve_to(cr, 88, 82, 110, 96, 110, 128);
  cairo_close_path(cr);
  fillPath(cr, grey);
}

void robot(cairo_t* cr, int) {
  darkTile(cr, rgb(0x1c2433));
  const Rgb steel = rgb(0xb9c3cd);
  const Rgb steelDark = rgb(0x7d8894);
  // Shoulders and neck.
  cairo_new_path(cr);
  // Shoulders, neck, antenna and ears come before the head because they run slightly under it. The
  // antenna starts at y 28 and the head's top is at 26, so no gap shows.
  cairo_move_to(cr, 20, 128);
  cairo_curve_to(cr, 22, 108, 36, 102, 64, 102);
  cairo_curve_to(cr, 92, 102, 106, 108, 108, 128);
  cairo_close_path(cr);
  paintPath(cr, steelDark, kInk, 1.6);
  cairo_new_path(cr);
  cairo_rectangle(cr, 54, 88, 20, 16);
  paintPath(cr, steelDark, kInk, 1.6);
  // Antenna.
  cairo_new_path(cr);
  cairo_move_to(cr, 64, 28);
  cairo_line_to(cr, 64, 14);
  strokePath(cr, kInk, 3);
  cairo_new_path(cr);
  cairo_arc(cr, 64, 12, 5, 0, 2 * M_PI);
  paintPath(cr, rgb(0xe74c3c), kInk, 1.4);
  // Ears.
  cairo_new_path(cr);
  // Both ears share one path and one paint call; roundedRect opens its own subpath, so no line
  // joins them. The head, starting at x 30, later covers the inner edge of the left ear, which
  // ends at 32.
  roundedRect(cr, 22, 48, 10, 22, 3);
  roundedRect(cr, 96, 48, 10, 22, 3);
  paintPath(cr, steelDark, kInk, 1.6);
  // Head.
  cairo_new_path(cr);
  roundedRect(cr, 30, 26, 68, 64, 14);
  paintPath(cr, steel, kInk, 2);
  cairo_new_path(cr);
  roundedRect(cr, 36, 32, 56, 52, 10);
  strokePath(cr, lighter(steel, 0.4), 1.5);
  // Eyes glowing cyan.
  for (double x : {50.0, 78.0}) {
    cairo_new_path(cr);
    cairo_arc(cr, x, 52, 10, 0, 2 * M_PI);
    paintPath(cr, rgb(0x0e1a24), kInk, 1.4);
    cairo_new_path(cr);
    cairo_arc(cr, x, 52, 6, 0, 2 * M_PI);
    fillPath(cr, rgb(0x3de0ff));
    cairo_new_path(cr);
    cairo_arc(cr, x + 2, 50, 2, 0, 2 * M_PI);
    fillPath(cr, kWhite);
  }
  // Grille mouth.
  cairo_new_path(cr);
  roundedRect(cr, 44, 68, 40, 12, 4);
  paintPath(cr, rgb(0x2b3440), kInk, 1.4);
  cairo_new_path(cr);
  // Gives six bars, at x 50, 56, 62, 68, 74 and 80, inside the mouth's span of 44 to 84. They are
  // gathered in one path and stroked together after the loop.
  for (double x = 50; x < 84; x += 6) {
    cairo_move_to(cr, x, 69);
    cairo_line_to(cr, x, 79);
  }
  strokePath(cr, rgb(0x6cf0a0), 1.6);
  // Bolts.
  cairo_new_path(cr);
  // The bolts sit on the corners of the pale inner frame: 36 + 56 = 92 across and 32 + 52 = 84
  // down.
  for (double x : {36.0, 92.0})
    for (double y : {32.0, 84.0}) {
      // Without a new subpath, cairo_arc would draw a line from the previous bolt to this one, and
      // the fill would include the area between them.
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, 2, 0, 2 * M_PI);
    }
  fillPath(cr, steelDark);
}

void question(cairo_t* cr, int) {
  darkTile(cr);
  cairo_new_path(cr);
  cairo_arc(cr, 64, 64, 46, 0, 2 * M_PI);
  const double dash[] = {8, 6};
  cairo_set_dash(cr, dash, 2, 0);
  strokePath(cr, rgb(0x8e939b), 3);
  // The dash pattern belongs to the context and not to the path, so it must be cleared or later
  // strokes would be dashed too.
  cairo_set_dash(cr, nullptr, 0, 0);
  textMiddle(cr, "?", 64, 64, 72, true, rgb(0xf1c40f));
}

// Expects an empty path and a 320 x 100 cell, the size repeated in the sheet table. The outer
// border is 5 wide on a line inset by 3, so its edge lies 0.5 inside the cell and isn't clipped.
void teamFrame(cairo_t* cr, Rgb colour) {
  const double w = 320, h = 100;
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
  const Rgb top = lighter(colour, 0.25), bottom = darker(colour, 0.35);
  cairo_pattern_add_color_stop_rgb(fill, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(fill, 1, bottom.r, bottom.g, bottom.b);
  roundedRect(cr, 3, 3, w - 6, h - 6, 18);
  cairo_set_source(cr, fill);
  cairo_fill_preserve(cr);
  // cairo_set_source holds its own reference to the gradient, so this one can be released at once.
  // The filled path is still there for the border stroke.
  cairo_pattern_destroy(fill);
  strokePath(cr, lighter(colour, 0.45), 5);
  roundedRect(cr, 10, 10, w - 20, h - 20, 12);
  strokePath(cr, rgb(0xe9c46a), 1.8);
}

void trophy(cairo_t* cr, int) {
  const Rgb gold = rgb(0xf2c230), goldDark = rgb(0xb47f12), goldLight = rgb(0xffe48a);
  // Handles.
  cairo_new_path(cr);
  // Angles grow clockwise on screen because y points down: this arc runs from the bottom through
  // the left to the top. The right handle uses the negative direction to pass through angle 0
  // instead.
  cairo_arc(cr, 62, 82, 30, M_PI * 0.5, M_PI * 1.5);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, 194, 82, 30, M_PI * 0.5, -M_PI * 0.5);
  setSource(cr, kInk);
  // Stroking the same path 16 wide in ink and then 10 wide in gold leaves a 3-unit outline on each
  // side. The first stroke must preserve the path for the second.
  cairo_set_line_width(cr, 16);
  cairo_stroke_preserve(cr);
  setSource(cr, gold);
  cairo_set_line_width(cr, 10);
  cairo_stroke(cr);
  // Bowl.
  cairo_new_path(cr);
  cairo_move_to(cr, 58, 40);
  cairo_line_to(cr, 198, 40);
  cairo_curve_to(cr, 198, 110, 170, 146, 128, 150);
  cairo_curve_to(cr, 86, 146, 58, 110, 58, 40);
  cairo_close_path(cr);
  paintPath(cr, gold, kInk, 3);
  cairo_new_path(cr);
  cairo_move_to(cr, 76, 54);
  cairo_curve_to(cr, 78, 96, 92, 124, 112, 136);
  strokePath(cr, goldLight, 7, 0.8);
  cairo_new_path(cr);
  // The rim is as wide as the bowl's top edge (58 to 198, hence radius 70) and is painted over it
  // to look like the opening.
  ellipsePath(cr, 128, 40, 70, 10);
  paintPath(cr, goldLight, kInk, 3);
  // Star on the bowl.
  cairo_new_path(cr);
  // Ten points, 36 degrees apart, alternate between outer radius 24 and inner radius 10. Starting
  // at -90 degrees puts the first tip straight up, at (128, 64); the next, inner point is near
  // (133.9, 79.9).
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? 24 : 10;
    const double x = 128 + r * std::cos(a), y = 88 + r * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  paintPath(cr, goldLight, goldDark, 2);
  // Stem and base.
  cairo_new_path(cr);
  cairo_move_to(cr, 116, 148);
  cairo_line_to(cr, 140, 148);
  cairo_line_to(cr, 136, 186);
  cairo_line_to(cr, 120, 186);
  cairo_close_path(cr);
  paintPath(cr, goldDark, kInk, 3);
  cairo_new_path(cr);
  ellipsePath(cr, 128, 188, 30, 8);
  paintPath(cr, gold, kInk, 3);
  cairo_new_path(cr);
  roundedRect(cr, 78, 198, 100, 44, 6);
  paintPath(cr, rgb(0x6b3f1f), kInk, 3);
  cairo_new_path(cr);
  roundedRect(cr, 98, 210, 60, 20, 3);
  paintPath(cr, gold, goldDark, 2);
}

void cryingFace(cairo_t* cr, int) {
  // The gradient starts from a small circle up and to the left, which places the highlight there.
  // Its outer radius of 120 exceeds the face's 112, so the colour change spans the whole disc.
  cairo_pattern_t* fill = cairo_pattern_create_radial(104, 90, 20, 128, 128, 120);
  cairo_pattern_add_color_stop_rgb(fill, 0, 1.0, 0.89, 0.42);
  cairo_pattern_add_color_stop_rgb(fill, 1, 0.96, 0.68, 0.12);
  cairo_new_path(cr);
  cairo_arc(cr, 128, 128, 112, 0, 2 * M_PI);
  cairo_set_source(cr, fill);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  strokePath(cr, rgb(0xa86a00), 5);
  // Sad brows and shut eyes.
  cairo_new_path(cr);
  // The inner ends of the brows are higher (y 60) than the outer ends (y 74), which makes the look
  // sad; the angry emoji slopes them the other way.
  cairo_move_to(cr, 62, 74);
  cairo_line_to(cr, 100, 60);
  cairo_move_to(cr, 194, 74);
  cairo_line_to(cr, 156, 60);
  strokePath(cr, rgb(0x6b4300), 7);
  cairo_new_path(cr);
  // Going backwards from 0.95 pi to 0.05 pi passes through the bottom of the circle, so the lids
  // sag to y 124. A plain cairo_arc would take the long way over the top.
  cairo_arc_negative(cr, 88, 104, 20, M_PI * 0.95, M_PI * 0.05);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, 168, 104, 20, M_PI * 0.95, M_PI * 0.05);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  strokePath(cr, rgb(0x4a2e00), 7);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // Wailing mouth.
  cairo_new_path(cr);
  cairo_move_to(cr, 86, 196);
  cairo_curve_to(cr, 90, 150, 166, 150, 170, 196);
  cairo_curve_to(cr, 150, 188, 106, 188, 86, 196);
  cairo_close_path(cr);
  paintPath(cr, rgb(0x7a1f26), rgb(0x4a2e00), 4);
  cairo_new_path(cr);
  ellipsePath(cr, 128, 184, 22, 6);
  fillPath(cr, rgb(0xe86a7a));
  // Streams of tears.
  const Rgb tear = rgb(0x4fb3ff);
  for (double side : {-1.0, 1.0}) {
    // Gives x 88 and 168, the centres of the two eyes. The side terms below push the lower end of
    // a stream outwards: the right one ends between 176 and 194.
    const double x = 128 + side * 40;
    cairo_new_path(cr);
    cairo_move_to(cr, x - 10, 110);
    cairo_curve_to(cr, x - 14, 150, x - 10 + side * 4, 190, x - 4 + side * 12, 230);
    cairo_line_to(cr, x + 14 + side * 12, 230);
    cairo_curve_to(cr, x + 10 + side * 4, 190, x + 14, 150, x + 10, 110);
    cairo_close_path(cr);
    paintPath(cr, tear, rgb(0x1f6fb5), 2.5);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 3, 122);
    cairo_curve_to(cr, x - 5, 150, x - 2, 180, x + side * 6, 214);
    strokePath(cr, kWhite, 3, 0.6);
  }
}

void genderSymbol(cairo_t* cr, bool female) {
  const Rgb bg = female ? rgb(0xe0508c) : rgb(0x2f6fd6);
  cairo_new_path(cr);
  cairo_arc(cr, 64, 64, 60, 0, 2 * M_PI);
  paintPath(cr, bg, darker(bg, 0.35), 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_new_path(cr);
  if (female) {
    cairo_arc(cr, 64, 52, 22, 0, 2 * M_PI);
    cairo_move_to(cr, 64, 74);
    cairo_line_to(cr, 64, 106);
    cairo_move_to(cr, 50, 92);
    cairo_line_to(cr, 78, 92);
  } else {
    cairo_arc(cr, 56, 72, 22, 0, 2 * M_PI);
    // The shaft starts on the ring itself: 22 units at 45 degrees from (56, 72) is about (71.6,
    // 56.4). Shaft and arrowhead both meet at (94, 34).
    cairo_move_to(cr, 72, 56);
    cairo_line_to(cr, 94, 34);
    cairo_move_to(cr, 74, 34);
    cairo_line_to(cr, 94, 34);
    cairo_line_to(cr, 94, 54);
  }
  strokePath(cr, kWhite, 9);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// ---- Chat emoji: 64 x 64 cells, numbered as in the README.

constexpr int kEmoji = 64;
// Indices 0 to 12 are faces and 13 to 15 are standalone pictures. A new emoji needs both a higher
// count and its own case, because unmatched indices are drawn as the kiss.
constexpr int kEmojiCount = 16;
constexpr Rgb kEmojiInk = rgb(0x4a2e00);

// Paints the disc that the features go on, so it must run before them. With its outline it reaches
// 29 units from the centre, leaving a margin of 3 in the cell.
void emojiFace(cairo_t* cr) {
  cairo_pattern_t* fill = cairo_pattern_create_radial(26, 24, 4, 32, 32, 32);
  cairo_pattern_add_color_stop_rgb(fill, 0, 1.0, 0.9, 0.45);
  cairo_pattern_add_color_stop_rgb(fill, 1, 0.97, 0.7, 0.15);
  cairo_new_path(cr);
  cairo_arc(cr, 32, 32, 28, 0, 2 * M_PI);
  cairo_set_source(cr, fill);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  strokePath(cr, rgb(0xa86a00), 2);
}

void dotEyes(cairo_t* cr, double y = 26, double r = 3.2) {
  cairo_new_path(cr);
  ellipsePath(cr, 23, y, r * 0.8, r * 1.15);
  ellipsePath(cr, 41, y, r * 0.8, r * 1.15);
  fillPath(cr, kEmojiInk);
}

// The angles decide the expression: 0.2 pi to 0.8 pi crosses the bottom and smiles, 1.25 pi to
// 1.75 pi crosses the top and frowns. A smile centred at y 32 with radius 15 bottoms out at y 47.
void arcLine(cairo_t* cr, double cx, double cy, double r, double a0, double a1, double width,
             Rgb c = kEmojiInk) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, a0, a1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  strokePath(cr, c, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// The curve drops only three quarters of depth, so 16 opens the mouth by 12. The teeth are a fixed
// strip down to 4 below top; a much smaller depth would let them stick out of the mouth.
void openSmile(cairo_t* cr, double top, double depth) {
  cairo_new_path(cr);
  cairo_move_to(cr, 17, top);
  cairo_curve_to(cr, 20, top + depth, 44, top + depth, 47, top);
  cairo_close_path(cr);
  paintPath(cr, rgb(0x7a1f26), kEmojiInk, 1.6);
  cairo_new_path(cr);
  cairo_move_to(cr, 19, top + 0.5);
  cairo_line_to(cr, 45, top + 0.5);
  cairo_line_to(cr, 44, top + 4);
  cairo_line_to(cr, 20, top + 4);
  cairo_close_path(cr);
  fillPath(cr, kWhite);
}

// Only appends the outline, so the caller clears the path first and can put several hearts into
// one paint call. For s 24 at (32, 32) the tip is at y 53.6 and the notch at 23.6.
void heartPath(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx, cy + s * 0.9);
  cairo_curve_to(cr, cx - s * 1.4, cy - s * 0.1, cx - s * 0.7, cy - s * 1.1, cx, cy - s * 0.35);
  cairo_curve_to(cr, cx + s * 0.7, cy - s * 1.1, cx + s * 1.4, cy - s * 0.1, cx, cy + s * 0.9);
  cairo_close_path(cr);
}

// s is half the height: at y 34 with s 5 the drop runs from 29 to 39.
void tear(cairo_t* cr, double x, double y, double s) {
  cairo_new_path(cr);
  cairo_move_to(cr, x, y - s);
  cairo_curve_to(cr, x + s * 0.9, y, x + s * 0.8, y + s, x, y + s);
  cairo_curve_to(cr, x - s * 0.8, y + s, x - s * 0.9, y, x, y - s);
  cairo_close_path(cr);
  paintPath(cr, rgb(0x4fb3ff), rgb(0x1f6fb5), 1.2);
}

// Works in two passes. Pictures without a face are painted and return from the first switch; the
// remaining indices fall through to the yellow disc, and the second switch adds their features.
void emoji(cairo_t* cr, int index) {
  const Rgb red = rgb(0xe53935);
  switch (index) {
    case 13:  // heart
      cairo_new_path(cr);
      heartPath(cr, 32, 32, 24);
      paintPath(cr, red, rgb(0x8e1b1b), 2);
      return;
    case 14: {  // thumbs up
      const Rgb skin = rgb(0xffc94d);
      cairo_new_path(cr);
      cairo_move_to(cr, 22, 28);
      cairo_line_to(cr, 30, 14);
      cairo_curve_to(cr, 32, 8, 40, 8, 39, 16);
      cairo_line_to(cr, 37, 26);
      cairo_line_to(cr, 50, 26);
      // From here four curves, each starting where the last one ended, step down the right side as
      // the folded fingers.
      cairo_curve_to(cr, 56, 26, 57, 33, 52, 35);
      cairo_curve_to(cr, 56, 37, 55, 43, 50, 44);
      cairo_curve_to(cr, 54, 46, 52, 52, 48, 52);
      cairo_curve_to(cr, 50, 56, 47, 58, 43, 58);
      cairo_line_to(cr, 22, 58);
      cairo_close_path(cr);
      paintPath(cr, skin, rgb(0xa86a00), 2);
      cairo_new_path(cr);
      roundedRect(cr, 8, 26, 14, 34, 3);
      paintPath(cr, rgb(0x3498db), rgb(0x1f5f8b), 2);
      return;
    }
    case 15: {  // star
      cairo_new_path(cr);
      for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? 28 : 12;
        // The centre is at y 34, not 32, because a star reaches further up than down: this one
        // spans about 6 to 56.7, which looks centred in the cell.
        const double x = 32 + r * std::cos(a), y = 34 + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
      }
      cairo_close_path(cr);
      paintPath(cr, rgb(0xffd23f), rgb(0xb47f12), 2);
      return;
    }
    default:
      break;
  }
  emojiFace(cr);
  switch (index) {
    case 0:  // smile
      dotEyes(cr);
      arcLine(cr, 32, 32, 15, 0.2 * M_PI, 0.8 * M_PI, 3);
      break;
    case 1:  // big grin
      dotEyes(cr);
      openSmile(cr, 37, 16);
      break;
    case 2:  // tears of joy
      arcLine(cr, 23, 28, 5, 1.1 * M_PI, 1.9 * M_PI, 3);
      arcLine(cr, 41, 28, 5, 1.1 * M_PI, 1.9 * M_PI, 3);
      openSmile(cr, 36, 17);
      tear(cr, 13, 34, 5);
      tear(cr, 51, 34, 5);
      break;
    case 3:  // wink
      cairo_new_path(cr);
      // Nearly the same size as a default dotEyes eye (2.56 by 3.68), so the open eye matches the
      // other faces.
      ellipsePath(cr, 23, 26, 2.6, 3.7);
      fillPath(cr, kEmojiInk);
      arcLine(cr, 41, 24, 5, 0.15 * M_PI, 0.85 * M_PI, 3);
      arcLine(cr, 32, 32, 15, 0.2 * M_PI, 0.8 * M_PI, 3);
      break;
    case 4:  // heart eyes
      cairo_new_path(cr);
      heartPath(cr, 22, 26, 7);
      heartPath(cr, 42, 26, 7);
      paintPath(cr, red, rgb(0x8e1b1b), 1.2);
      openSmile(cr, 38, 12);
      break;
    case 5:  // cool
      cairo_new_path(cr);
      roundedRect(cr, 12, 20, 18, 11, 4);
      roundedRect(cr, 34, 20, 18, 11, 4);
      fillPath(cr, rgb(0x1a1a1a));
      cairo_new_path(cr);
      cairo_move_to(cr, 30, 23);
      cairo_line_to(cr, 34, 23);
      strokePath(cr, rgb(0x1a1a1a), 2.5);
      // The uneven angles make a smirk: the right end stops at about y 41.3 and the left end at
      // 42.9.
      arcLine(cr, 32, 30, 16, 0.25 * M_PI, 0.7 * M_PI, 3);
      break;
    case 6:  // surprised
      dotEyes(cr, 25, 3.6);
      cairo_new_path(cr);
      ellipsePath(cr, 32, 44, 6, 7.5);
      fillPath(cr, rgb(0x7a1f26));
      break;
    case 7:  // neutral
      dotEyes(cr);
      cairo_new_path(cr);
      cairo_move_to(cr, 22, 43);
      cairo_line_to(cr, 42, 43);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      strokePath(cr, kEmojiInk, 3);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      break;
    case 8:  // sad
      dotEyes(cr);
      arcLine(cr, 32, 54, 13, 1.25 * M_PI, 1.75 * M_PI, 3);
      break;
    case 9:  // crying
      dotEyes(cr);
      arcLine(cr, 32, 54, 13, 1.25 * M_PI, 1.75 * M_PI, 3);
      tear(cr, 20, 38, 5);
      break;
    case 10:  // angry, red-faced
      cairo_new_path(cr);
      cairo_arc(cr, 32, 32, 27, 0, 2 * M_PI);
      // The translucent red goes on before the features so that they keep their dark ink. Its
      // radius of 27 stays inside the face's 28, leaving most of the outline untinted.
      fillPath(cr, rgb(0xf0603a), 0.55);
      cairo_new_path(cr);
      cairo_move_to(cr, 15, 18);
      cairo_line_to(cr, 28, 23);
      cairo_move_to(cr, 49, 18);
      cairo_line_to(cr, 36, 23);
      strokePath(cr, kEmojiInk, 3);
      // The eyes are lower and smaller than usual to stay clear of the slanted brows.
      dotEyes(cr, 28, 3);
      arcLine(cr, 32, 54, 12, 1.25 * M_PI, 1.75 * M_PI, 3);
      break;
    case 11:  // tongue out
      dotEyes(cr);
      cairo_new_path(cr);
      cairo_move_to(cr, 20, 39);
      cairo_curve_to(cr, 26, 44, 38, 44, 44, 39);
      strokePath(cr, kEmojiInk, 3);
      cairo_new_path(cr);
      // The tongue starts at y 42, near the lowest point of the mouth line (42.75), and is painted
      // after it to hang over the lip.
      cairo_move_to(cr, 28, 42);
      cairo_line_to(cr, 28, 48);
      cairo_curve_to(cr, 28, 54, 40, 54, 40, 48);
      cairo_line_to(cr, 40, 42);
      cairo_close_path(cr);
      paintPath(cr, rgb(0xf06292), rgb(0x8e1b4b), 1.5);
      break;
    default:  // 12: kiss with a heart
      arcLine(cr, 23, 28, 4.5, 1.1 * M_PI, 1.9 * M_PI, 3);
      cairo_new_path(cr);
      ellipsePath(cr, 41, 26, 2.6, 3.7);
      fillPath(cr, kEmojiInk);
      cairo_new_path(cr);
      cairo_move_to(cr, 30, 38);
      // Two bulges meeting at (32, 44) form puckered lips in the shape of a 3.
      cairo_curve_to(cr, 38, 38, 38, 44, 32, 44);
      cairo_curve_to(cr, 38, 44, 38, 50, 30, 50);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      strokePath(cr, kEmojiInk, 3);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      cairo_new_path(cr);
      heartPath(cr, 50, 44, 7);
      paintPath(cr, red, rgb(0x8e1b1b), 1.2);
      break;
  }
}

}  // namespace

std::vector<SheetDef> iconSheets() {
  // The lambdas capture nothing; they fix the colour or flag that a shared drawing needs, so it
  // fits the same context-and-index signature as the others.
  return {
      {"Anonimo", 1, kIcon, kIcon, 1, anonimo},
      {"Robot", 1, kIcon, kIcon, 1, robot},
      {"quetion", 1, kIcon, kIcon, 1, question},
      {"rectangle-red", 1, 320, 100, 1, [](cairo_t* cr, int) { teamFrame(cr, rgb(0xa00000)); }},
      {"rectangle-blue", 1, 320, 100, 1, [](cairo_t* cr, int) { teamFrame(cr, rgb(0x003264)); }},
      {"Copa", 1, 256, 256, 1, trophy},
      {"crying-emoji", 1, 256, 256, 1, cryingFace},
      {"male", 1, kIcon, kIcon, 1, [](cairo_t* cr, int) { genderSymbol(cr, false); }},
      {"female", 1, kIcon, kIcon, 1, [](cairo_t* cr, int) { genderSymbol(cr, true); }},
      {"Emoji", kEmojiCount, kEmoji, kEmoji, 8, emoji},
  };
}
