/*
 * Paints the three court figures of a suit, on foot, on horseback and crowned, as flat outlined
 * shapes on a cairo context. Each entry point takes its colours from outfitFor, picks a hand
 * position, size and angle for the suit's symbol, and then paints from back to front in fixed card
 * coordinates. Later shapes cover earlier ones, so the order of calls is part of the drawing. The
 * head, hat and fur helpers take a position and a size, which lets figures share them at different
 * scales. The card itself must already be painted, since no background is drawn here.
 */
#include "figures.h"

#include <cmath>

#include "paint.h"
#include "suits.h"

namespace {

constexpr Rgb kSkin = rgb(0xf3cba5);
constexpr Rgb kCheek = rgb(0xe88a7a);
constexpr Rgb kGold = rgb(0xe9b526);
constexpr Rgb kErmine = rgb(0xfbf8f0);
constexpr Rgb kShoe = rgb(0x4a2b16);
// Outline width for the main shapes. It does not scale with a head's radius, so small and large
// heads get the same contour; finer details pass their own smaller widths.
constexpr double kLine = 1.5;

// Clothes of each suit's figures, in the bright flat colours of the traditional deck.
struct Outfit {
  // All eight fields are Rgb and are filled by position in outfitFor, so swapping two colours
  // there still compiles. The roles shift with the figure: main is the doublet on foot, the saddle
  // cloth on horseback and the king's robe. The king uses only main, second and trim, because his
  // hair has its own grey, and the horse colours matter only to drawCaballo.
  Rgb main, second, trim, hose, hat, hair, horse, horseDark;
};

Outfit outfitFor(int suit) {
  switch (suit) {
    case kOros:
      return {rgb(0xc8342b), rgb(0x2f5fae), kGold, rgb(0x2f5fae), rgb(0xc8342b), rgb(0x8a5a2b),
              rgb(0xf1ebdf), rgb(0xc9bfae)};
    case kCopas:
      return {rgb(0x2f5fae), rgb(0xc8342b), kGold, rgb(0xc8342b), rgb(0x2f5fae), rgb(0x5a3a1e),
              rgb(0xb0623a), rgb(0x83452a)};
    case kEspadas:
      // The hose repeats the value of kGold as a literal, so a change to kGold alters this suit's
      // trim but not its hose.
      return {rgb(0x3b8d3e), rgb(0xc8342b), kGold, rgb(0xe9b526), rgb(0xc8342b), rgb(0x2e2018),
              rgb(0xa3a8b0), rgb(0x767b84)};
    default:
      return {rgb(0xe39a26), rgb(0x3b8d3e), rgb(0xc8342b), rgb(0x3b8d3e), rgb(0x3b8d3e),
              rgb(0xb8732e), rgb(0x6e4528), rgb(0x4d2f1b)};
  }
}

// A hand is a small skin disc with an outline.
void hand(cairo_t* cr, double x, double y, double r = 5.0) {
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  paintPath(cr, kSkin, kInk, kLine);
}

// Face features on a head of radius r centred at (cx, cy).
void face(cairo_t* cr, double cx, double cy, double r, bool beard, Rgb hair) {
  // The offsets below are laid out for a radius of 14 and s scales them to the actual one. For the
  // rider r is 10.5, so s is 0.75: the eyes sit 3.75 either side of the centre with a radius of
  // 1.2.
  const double s = r / 14.0;
  // Cheeks.
  cairo_new_path(cr);
  cairo_arc(cr, cx - 7 * s, cy + 4 * s, 2.6 * s, 0, 2 * M_PI);
  // cairo_arc draws a line from the current point to its start, so a new sub-path keeps the two
  // discs separate.
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx + 7 * s, cy + 4 * s, 2.6 * s, 0, 2 * M_PI);
  fillPath(cr, kCheek, 0.45);
  // Eyes and brows.
  cairo_new_path(cr);
  cairo_arc(cr, cx - 5 * s, cy - 1 * s, 1.6 * s, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx + 5 * s, cy - 1 * s, 1.6 * s, 0, 2 * M_PI);
  fillPath(cr, kInk);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 8 * s, cy - 5 * s);
  cairo_line_to(cr, cx - 2.5 * s, cy - 5.5 * s);
  cairo_move_to(cr, cx + 2.5 * s, cy - 5.5 * s);
  cairo_line_to(cr, cx + 8 * s, cy - 5 * s);
  strokePath(cr, darker(hair, 0.3), 1.3 * s);
  // Nose.
  cairo_new_path(cr);
  cairo_move_to(cr, cx, cy - 0.5 * s);
  cairo_line_to(cr, cx - 1.5 * s, cy + 4 * s);
  cairo_line_to(cr, cx + 1 * s, cy + 4.5 * s);
  strokePath(cr, darker(kSkin, 0.45), 1.1 * s);
  if (beard) {
    // The outline runs from one cheek down to the chin at 28 * s and up to the other cheek. The
    // last curve returns across the face, sagging to about 7.75 * s below the centre, which leaves
    // the nose uncovered.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 12.5 * s, cy + 1 * s);
    cairo_curve_to(cr, cx - 12 * s, cy + 18 * s, cx - 5 * s, cy + 26 * s, cx, cy + 28 * s);
    cairo_curve_to(cr, cx + 5 * s, cy + 26 * s, cx + 12 * s, cy + 18 * s, cx + 12.5 * s, cy + 1 * s);
    cairo_curve_to(cr, cx + 9 * s, cy + 10 * s, cx - 9 * s, cy + 10 * s, cx - 12.5 * s, cy + 1 * s);
    cairo_close_path(cr);
    paintPath(cr, hair, kInk, kLine);
    // Moustache over the beard, with the mouth showing below it.
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy + 6 * s);
    cairo_curve_to(cr, cx - 4 * s, cy + 5 * s, cx - 8 * s, cy + 7 * s, cx - 9 * s, cy + 10 * s);
    cairo_curve_to(cr, cx - 6 * s, cy + 8.5 * s, cx - 3 * s, cy + 8.5 * s, cx, cy + 8 * s);
    cairo_curve_to(cr, cx + 3 * s, cy + 8.5 * s, cx + 6 * s, cy + 8.5 * s, cx + 9 * s, cy + 10 * s);
    cairo_curve_to(cr, cx + 8 * s, cy + 7 * s, cx + 4 * s, cy + 5 * s, cx, cy + 6 * s);
    cairo_close_path(cr);
    paintPath(cr, lighter(hair, 0.2), kInk, 1.0);
    // The mouth has to come after the beard, because at 11 * s below the centre it lies inside the
    // beard's shape.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 2.5 * s, cy + 11 * s);
    cairo_line_to(cr, cx + 2.5 * s, cy + 11 * s);
    strokePath(cr, rgb(0x9c3b32), 1.4 * s);
  } else {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 4 * s, cy + 7 * s);
    cairo_curve_to(cr, cx - 2 * s, cy + 9.5 * s, cx + 2 * s, cy + 9.5 * s, cx + 4 * s, cy + 7 * s);
    strokePath(cr, rgb(0x9c3b32), 1.5 * s);
  }
}

// The neck's lower edge is an outlined line at cy + 1.3 * r, so each figure has to hide it with
// something painted later: a collar for the page and the rider, the beard for the king. The face
// is slightly taller than wide, and r is its half width.
void head(cairo_t* cr, double cx, double cy, double r) {
  // Neck first, under the head.
  cairo_new_path(cr);
  cairo_rectangle(cr, cx - r * 0.35, cy + r * 0.6, r * 0.7, r * 0.7);
  paintPath(cr, kSkin, kInk, kLine);
  cairo_new_path(cr);
  ellipsePath(cr, cx, cy, r, r * 1.08);
  paintPath(cr, kSkin, kInk, kLine);
}

// Page-boy hair: behind the head, falling to the jaw.
void longHairBack(cairo_t* cr, double cx, double cy, double r, Rgb hair) {
  // Wider than the head at 1.15 * r and more, so that a rim of hair still shows on both sides once
  // head() has covered the middle.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - r * 1.15, cy + r * 0.9);
  cairo_curve_to(cr, cx - r * 1.35, cy - r * 0.6, cx - r * 0.8, cy - r * 1.25, cx, cy - r * 1.2);
  cairo_curve_to(cr, cx + r * 0.8, cy - r * 1.25, cx + r * 1.35, cy - r * 0.6, cx + r * 1.15, cy + r * 0.9);
  cairo_close_path(cr);
  paintPath(cr, hair, kInk, kLine);
}

// The front hair goes on after head(), with the same centre and radius. Its ends at 0.98 * r meet
// the sides of the face, and the lower curve arches up to leave the forehead open.
void fringe(cairo_t* cr, double cx, double cy, double r, Rgb hair) {
  cairo_new_path(cr);
  cairo_move_to(cr, cx - r * 0.98, cy - r * 0.1);
  cairo_curve_to(cr, cx - r * 0.9, cy - r * 1.15, cx + r * 0.9, cy - r * 1.15, cx + r * 0.98, cy - r * 0.1);
  cairo_curve_to(cr, cx + r * 0.5, cy - r * 0.55, cx - r * 0.5, cy - r * 0.55, cx - r * 0.98, cy - r * 0.1);
  cairo_close_path(cr);
  paintPath(cr, hair, kInk, kLine);
}

// A flat beret with a feather, tilted over one ear.
void beret(cairo_t* cr, double cx, double cy, double r, Rgb colour, Rgb feather) {
  // The feather comes first so that the hat covers its root.
  cairo_new_path(cr);
  cairo_move_to(cr, cx + r * 0.5, cy - r * 0.7);
  cairo_curve_to(cr, cx + r * 1.1, cy - r * 1.6, cx + r * 1.7, cy - r * 1.6, cx + r * 1.9, cy - r * 2.1);
  cairo_curve_to(cr, cx + r * 1.5, cy - r * 1.2, cx + r * 1.1, cy - r * 0.9, cx + r * 0.6, cy - r * 0.55);
  cairo_close_path(cr);
  paintPath(cr, feather, kInk, 1.2);
  cairo_new_path(cr);
  // The unit circle becomes a tilted ellipse through the matrix, which is restored before
  // painting. Stroking while the scale was still active would give an outline of uneven thickness.
  cairo_save(cr);
  cairo_translate(cr, cx - r * 0.1, cy - r * 0.85);
  cairo_rotate(cr, -0.12);
  cairo_scale(cr, r * 1.35, r * 0.5);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  paintPath(cr, colour, kInk, kLine);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - r * 1.2, cy - r * 0.62);
  cairo_curve_to(cr, cx - r * 0.4, cy - r * 0.4, cx + r * 0.4, cy - r * 0.45, cx + r * 1.15, cy - r * 0.75);
  strokePath(cr, darker(colour, 0.35), 2.0);
}

// cx is the middle, top the height of the two inner points, and top + h the base line. The king's
// call with 52 and 22 puts the base at 74, while his head starts near 68, so the crown sits over
// the top of the head instead of resting on it.
void crown(cairo_t* cr, double cx, double top, double w, double h) {
  const double x0 = cx - w / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, x0, top + h);
  cairo_line_to(cr, x0 - 1, top + h * 0.2);
  cairo_line_to(cr, x0 + w * 0.22, top + h * 0.55);
  cairo_line_to(cr, x0 + w * 0.35, top);
  cairo_line_to(cr, x0 + w * 0.5, top + h * 0.5);
  cairo_line_to(cr, x0 + w * 0.65, top);
  cairo_line_to(cr, x0 + w * 0.78, top + h * 0.55);
  cairo_line_to(cr, x0 + w + 1, top + h * 0.2);
  cairo_line_to(cr, x0 + w, top + h);
  cairo_close_path(cr);
  paintPath(cr, kGold, kInk, kLine);
  // Band and jewels.
  cairo_new_path(cr);
  cairo_rectangle(cr, x0, top + h * 0.72, w, h * 0.28);
  paintPath(cr, rgb(0xf6d35c), kInk, 1.0);
  const Rgb jewels[] = {rgb(0xc0392b), rgb(0x2f5fae), rgb(0xc0392b)};
  // The factors come out as 0.22, 0.50 and 0.78 of the width, symmetrical about the middle. With
  // the king's width of 32 the jewels lie at x 79.04, 88 and 96.96.
  for (int i = 0; i < 3; ++i) {
    cairo_new_path(cr);
    cairo_arc(cr, x0 + w * (0.22 + 0.28 * i), top + h * 0.86, h * 0.1, 0, 2 * M_PI);
    paintPath(cr, jewels[i], kInk, 0.8);
  }
  // Each pair is a fraction of the width and of the height. The outer points lean 1 unit beyond
  // the base, which a plain fraction would miss, so -1 and 1.0 act as markers for x0 - 1 and x0 +
  // w + 1. These have to follow the outline above if it changes.
  const double tips[][2] = {{-1, 0.2}, {0.35, 0}, {0.65, 0}, {1.0, 0.2}};
  for (const auto& t : tips) {
    cairo_new_path(cr);
    const double x = t[0] < 0 ? x0 - 1 : (t[0] >= 1 ? x0 + w + 1 : x0 + w * t[0]);
    cairo_arc(cr, x, top + h * t[1], 2.2, 0, 2 * M_PI);
    paintPath(cr, rgb(0xf6d35c), kInk, 0.9);
  }
}

// White fur with black tails.
void ermineSpots(cairo_t* cr, double x, double y, double w, double h, double step) {
  // Odd rows start half a step further right, which staggers the spots. The limits test only the
  // centre of a spot and nothing is clipped, so the box must be chosen to suit the fur beneath.
  // The king's hem, 68 by 11 with step 8, gets one row of eight: the next row would be at 220,
  // past the limit of 219. step must be positive or the loops would not end.
  cairo_new_path(cr);
  int row = 0;
  for (double yy = y + step / 2; yy < y + h; yy += step, ++row) {
    for (double xx = x + (row % 2 ? step : step / 2); xx < x + w; xx += step) {
      cairo_move_to(cr, xx, yy - 1.6);
      cairo_line_to(cr, xx + 1.1, yy + 1.6);
      cairo_line_to(cr, xx - 1.1, yy + 1.6);
      cairo_close_path(cr);
    }
  }
  fillPath(cr, kInk);
}

// Where the symbol's centre goes so that a hand at (hx, hy) grips it by its handle.
Place gripPlace(int suit, double hx, double hy, double size, double angle) {
  // Distance from the symbol's centre down to the grip, as a fraction of its size, so the hand
  // stays on the same part of the symbol at any size.
  double gy = 0.30;  // club: low on the handle
  switch (suit) {
    case kOros: gy = 0.42; break;     // coin: by its lower rim
    case kCopas: gy = 0.14; break;    // cup: by the stem
    case kEspadas: gy = 0.34; break;  // sword: by the grip
    default: break;
  }
  // The grip lies at (0, gy * size) before turning, and a turn by a moves it to (-sin a, cos a)
  // times that length; subtracting this from the hand gives the centre. The page's sword has hand
  // (128, 140), size 124 and angle 8: the length is 42.16 and the centre lands near (133.9, 98.3),
  // above the hand and slightly to its right.
  const double a = angle * M_PI / 180.0;
  return {hx + gy * std::sin(a) * size, hy - gy * std::cos(a) * size, size, angle};
}

// The hand follows the symbol so that it closes over the handle. Call this after the arm, whose
// end the symbol and hand then cover.
void heldSymbol(cairo_t* cr, int suit, double hx, double hy, double size, double angle) {
  drawSuit(cr, suit, gripPlace(suit, hx, hy, size, angle));
  hand(cr, hx, hy);
}

}  // namespace

void drawSota(cairo_t* cr, int suit) {
  const Outfit o = outfitFor(suit);
  const double cx = 86;

  // The suit's symbol: how big and where the page holds it.
  struct Hold {
    // The front arm bends at elbowY - 6, not at elbowY: for coins the stored 128 becomes 122, a
    // little above the hand at 126.
    double hx, hy, size, angle, elbowX, elbowY;
  } hold;
  switch (suit) {
    case kOros: hold = {122, 126, 44, 0, 122, 128}; break;
    case kCopas: hold = {124, 118, 50, 0, 124, 130}; break;
    case kEspadas: hold = {128, 140, 124, 8, 124, 130}; break;
    default: hold = {128, 132, 124, 4, 124, 124}; break;
  }
  // A club or sword stands behind the arm; coin and cup are shown in front of the body.
  const bool longSymbol = suit == kEspadas || suit == kBastos;

  // Back arm resting on the hip.
  curvedLimb(cr, cx - 18, 104, cx - 32, 126, cx - 20, 146, 10, o.second);
  hand(cr, cx - 20, 146);

  // Legs and shoes.
  limb(cr, cx - 10, 160, cx - 12, 216, 11, o.hose);
  // Both legs start at 160, above the skirt's hem, and the skirt painted later hides their tops.
  limb(cr, cx + 10, 160, cx + 13, 216, 11, o.hose);
  cairo_new_path(cr);
  ellipsePath(cr, cx - 16, 221, 10, 5);
  paintPath(cr, kShoe, kInk, kLine);
  cairo_new_path(cr);
  ellipsePath(cr, cx + 17, 221, 10, 5);
  paintPath(cr, kShoe, kInk, kLine);

  // Only the symbol is drawn here, so that skirt, doublet and sleeve can cover it. Its hand
  // follows after the front arm, at the same hold point, which is why heldSymbol cannot be used
  // for these suits.
  if (longSymbol) drawSuit(cr, suit, gripPlace(suit, hold.hx, hold.hy, hold.size, hold.angle));

  // Skirt, then doublet and belt.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 22, 138);
  cairo_line_to(cr, cx + 22, 138);
  cairo_line_to(cr, cx + 32, 172);
  cairo_curve_to(cr, cx + 10, 177, cx - 10, 177, cx - 32, 172);
  cairo_close_path(cr);
  paintPath(cr, o.second, kInk, kLine);
  cairo_new_path(cr);
  // Five pleats that fan out with the skirt, the outermost going from 14 off the centre at the
  // waist to 22 at the hem.
  for (int i = -2; i <= 2; ++i) {
    cairo_move_to(cr, cx + i * 7, 142);
    cairo_line_to(cr, cx + i * 11, 174);
  }
  strokePath(cr, darker(o.second, 0.35), 1.0);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 20, 100);
  cairo_line_to(cr, cx + 20, 100);
  cairo_curve_to(cr, cx + 23, 115, cx + 23, 128, cx + 22, 140);
  cairo_line_to(cr, cx - 22, 140);
  cairo_curve_to(cr, cx - 23, 128, cx - 23, 115, cx - 20, 100);
  cairo_close_path(cr);
  paintPath(cr, o.main, kInk, kLine);
  cairo_new_path(cr);
  cairo_move_to(cr, cx, 102);
  cairo_line_to(cr, cx, 136);
  strokePath(cr, o.trim, 3.0);
  cairo_new_path(cr);
  // Four buttons, at 108, 116, 124 and 132. The sub-path opened after each one keeps the next from
  // being joined to it.
  for (double y = 108; y < 136; y += 8) {
    cairo_arc(cr, cx, y, 1.4, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
  }
  fillPath(cr, kInk);
  cairo_new_path(cr);
  cairo_rectangle(cr, cx - 23, 136, 46, 6);
  paintPath(cr, o.trim, kInk, 1.2);

  // Head with page-boy hair, ruff collar and beret.
  longHairBack(cr, cx, 82, 14, o.hair);
  // This order matters: back hair, head, fringe, features, collar, hat. The neck ends at 100.2 and
  // the collar spans 95 to 105, so it hides the join with the doublet.
  head(cr, cx, 82, 14);
  fringe(cr, cx, 82, 14, o.hair);
  face(cr, cx, 84, 13, false, o.hair);
  cairo_new_path(cr);
  ellipsePath(cr, cx, 100, 15, 5);
  paintPath(cr, kErmine, kInk, 1.2);
  beret(cr, cx, 82, 14, o.hat, suit == kOros ? rgb(0xffffff) : o.trim);

  // Front arm holding the symbol.
  curvedLimb(cr, cx + 18, 104, hold.elbowX, hold.elbowY - 6, hold.hx, hold.hy, 10, o.second);
  if (longSymbol) {
    hand(cr, hold.hx, hold.hy);
  } else {
    heldSymbol(cr, suit, hold.hx, hold.hy, hold.size, hold.angle);
  }
}

void drawCaballo(cairo_t* cr, int suit) {
  const Outfit o = outfitFor(suit);
  const Rgb horse = o.horse;
  const Rgb far = o.horseDark;
  const Rgb mane = suit == kOros ? rgb(0xb9ad98) : darker(o.horse, 0.55);

  // Far legs, a shade darker; the far foreleg is lifted.
  curvedLimb(cr, 62, 176, 52, 198, 56, 221, 9, far);
  // This leg ends at 206 instead of 221, and its hoof is therefore placed apart from the other
  // three below.
  curvedLimb(cr, 114, 176, 130, 186, 128, 206, 9, far);
  // Tail.
  curvedLimb(cr, 42, 156, 24, 172, 34, 208, 8, mane);
  // Body.
  cairo_new_path(cr);
  ellipsePath(cr, 84, 164, 46, 22);
  paintPath(cr, horse, kInk, kLine);
  // Near legs.
  curvedLimb(cr, 72, 178, 64, 200, 70, 221, 10, horse);
  curvedLimb(cr, 108, 178, 110, 200, 108, 221, 10, horse);
  cairo_new_path(cr);
  // One hoof for each leg that ends at 221; these x values must match the ends of the leg curves.
  for (double x : {56.0, 70.0, 108.0}) cairo_rectangle(cr, x - 6, 219, 12, 5);
  cairo_rectangle(cr, 128 - 5.5, 205, 11, 5);
  paintPath(cr, rgb(0x3a2a20), kInk, 1.0);
  // Neck and head, facing right.
  cairo_new_path(cr);
  cairo_move_to(cr, 100, 162);
  cairo_curve_to(cr, 106, 140, 116, 118, 124, 100);
  cairo_line_to(cr, 146, 110);
  cairo_curve_to(cr, 142, 130, 136, 156, 128, 176);
  cairo_close_path(cr);
  paintPath(cr, horse, kInk, kLine);
  cairo_new_path(cr);
  cairo_move_to(cr, 122, 98);
  cairo_curve_to(cr, 130, 88, 144, 92, 150, 102);
  cairo_line_to(cr, 165, 127);
  cairo_curve_to(cr, 168, 136, 159, 141, 152, 138);
  cairo_line_to(cr, 133, 125);
  cairo_curve_to(cr, 124, 119, 116, 108, 122, 98);
  cairo_close_path(cr);
  paintPath(cr, horse, kInk, kLine);
  // Ears, eye, nostril, bridle and reins.
  cairo_new_path(cr);
  cairo_move_to(cr, 126, 95);
  cairo_line_to(cr, 126, 82);
  cairo_line_to(cr, 134, 93);
  cairo_close_path(cr);
  paintPath(cr, horse, kInk, 1.2);
  cairo_new_path(cr);
  cairo_arc(cr, 139, 104, 2.1, 0, 2 * M_PI);
  fillPath(cr, kInk);
  cairo_new_path(cr);
  cairo_arc(cr, 159, 132, 1.6, 0, 2 * M_PI);
  fillPath(cr, kInk);
  cairo_new_path(cr);
  cairo_move_to(cr, 131, 97);
  cairo_line_to(cr, 150, 125);
  cairo_line_to(cr, 159, 123);
  cairo_move_to(cr, 150, 125);
  // The reins run on to x 88, under the rider's body, which is painted later and hides their end.
  cairo_line_to(cr, 88, 136);
  strokePath(cr, o.trim, 2.0);
  // Mane along the neck.
  cairo_new_path(cr);
  cairo_move_to(cr, 122, 94);
  cairo_curve_to(cr, 112, 108, 102, 128, 98, 156);
  cairo_curve_to(cr, 106, 142, 110, 130, 116, 120);
  cairo_curve_to(cr, 118, 112, 122, 104, 128, 100);
  cairo_close_path(cr);
  paintPath(cr, mane, kInk, 1.2);

  // The rider sits back on the saddle.
  cairo_save(cr);
  // Everything up to the restore, including the hold points, is in coordinates shifted by (-10,
  // -2). The coin hand at (118, 96) thus lands at (108, 94) on the card. Horse parts belong before
  // this line.
  cairo_translate(cr, -10, -2);

  // Saddle cloth with a trimmed, fringed edge.
  cairo_new_path(cr);
  cairo_move_to(cr, 66, 150);
  cairo_line_to(cr, 104, 150);
  cairo_line_to(cr, 108, 186);
  cairo_curve_to(cr, 92, 192, 78, 192, 62, 186);
  cairo_close_path(cr);
  paintPath(cr, o.main, kInk, kLine);
  cairo_new_path(cr);
  cairo_move_to(cr, 64, 180);
  cairo_curve_to(cr, 78, 186, 92, 186, 107, 180);
  strokePath(cr, o.trim, 3.0);

  // Rider: far arm, leg, body, head.
  curvedLimb(cr, 78, 112, 70, 128, 84, 138, 9, o.second);
  hand(cr, 86, 138, 4.5);
  // Thigh and shin share the knee at (98, 168). They come after the saddle cloth to hang over it,
  // and before the doublet, which covers the top of the thigh.
  limb(cr, 88, 146, 98, 168, 11, o.hose);
  limb(cr, 98, 168, 94, 190, 10, o.hose);
  cairo_new_path(cr);
  ellipsePath(cr, 99, 193, 8, 4.5);
  paintPath(cr, kShoe, kInk, kLine);
  cairo_new_path(cr);
  cairo_move_to(cr, 74, 108);
  cairo_line_to(cr, 100, 108);
  cairo_curve_to(cr, 104, 124, 104, 138, 102, 150);
  cairo_line_to(cr, 72, 150);
  cairo_curve_to(cr, 70, 138, 70, 124, 74, 108);
  cairo_close_path(cr);
  paintPath(cr, o.second, kInk, kLine);
  cairo_new_path(cr);
  cairo_rectangle(cr, 71, 140, 33, 5);
  paintPath(cr, o.trim, kInk, 1.1);
  longHairBack(cr, 87, 92, 11, o.hair);
  head(cr, 87, 92, 11);
  fringe(cr, 87, 92, 11, o.hair);
  face(cr, 87, 94, 10.5, false, o.hair);
  cairo_new_path(cr);
  ellipsePath(cr, 87, 107, 12, 4);
  paintPath(cr, kErmine, kInk, 1.1);
  beret(cr, 87, 92, 11, o.hat, o.trim);

  // Front arm raising the symbol.
  struct Hold {
    double hx, hy, size, angle;
  } hold;
  // Hand positions in the shifted space. Sword and club lean to the right, by 32 and 28 degrees.
  switch (suit) {
    case kOros: hold = {118, 96, 36, 0}; break;
    case kCopas: hold = {118, 96, 42, 0}; break;
    case kEspadas: hold = {116, 98, 92, 32}; break;
    default: hold = {114, 100, 96, 28}; break;
  }
  curvedLimb(cr, 100, 114, 112, 116, hold.hx, hold.hy, 9, o.second);
  // Unlike on foot, sword and club are also drawn over the arm here, so one call serves all four
  // suits.
  heldSymbol(cr, suit, hold.hx, hold.hy, hold.size, hold.angle);
  // Undoes the rider's shift, so that the caller gets its own coordinates back.
  cairo_restore(cr);
}

void drawRey(cairo_t* cr, int suit) {
  const Outfit o = outfitFor(suit);
  const double cx = 88;
  // Used for hair and beard in all suits, in place of the outfit's hair colour.
  const Rgb beard = rgb(0xd9d4c8);

  struct Hold {
    double hx, hy, size, angle;
  } hold;
  switch (suit) {
    case kOros: hold = {126, 132, 44, 0}; break;
    case kCopas: hold = {126, 128, 52, 0}; break;
    case kEspadas: hold = {128, 150, 136, 0}; break;
    default: hold = {126, 150, 126, 12}; break;
  }

  // Cape behind the robe.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 26, 104);
  cairo_curve_to(cr, cx - 44, 150, cx - 48, 196, cx - 46, 222);
  cairo_line_to(cr, cx + 46, 222);
  cairo_curve_to(cr, cx + 48, 196, cx + 44, 150, cx + 26, 104);
  cairo_close_path(cr);
  paintPath(cr, o.second, kInk, kLine);
  // Shoes under the hem.
  cairo_new_path(cr);
  // The shoes start at 218.5 and the robe, painted next, ends at 219, so nearly all of them shows
  // below the hem.
  ellipsePath(cr, cx - 10, 223, 9, 4.5);
  paintPath(cr, kShoe, kInk, kLine);
  cairo_new_path(cr);
  ellipsePath(cr, cx + 10, 223, 9, 4.5);
  paintPath(cr, kShoe, kInk, kLine);
  // Robe.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 20, 104);
  cairo_line_to(cr, cx + 20, 104);
  cairo_curve_to(cr, cx + 28, 150, cx + 34, 190, cx + 36, 219);
  cairo_line_to(cr, cx - 36, 219);
  cairo_curve_to(cr, cx - 34, 190, cx - 28, 150, cx - 20, 104);
  cairo_close_path(cr);
  paintPath(cr, o.main, kInk, kLine);
  // Ermine down the front and along the hem.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 6, 110);
  cairo_line_to(cr, cx + 6, 110);
  cairo_line_to(cr, cx + 9, 210);
  cairo_line_to(cr, cx - 9, 210);
  cairo_close_path(cr);
  paintPath(cr, kErmine, kInk, 1.1);
  // Two spots and one spot alternate across this narrow strip, at x 85.5 and 94.5 and then at 90.
  ermineSpots(cr, cx - 7, 112, 14, 96, 9);
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 35, 208);
  cairo_line_to(cr, cx + 35, 208);
  cairo_line_to(cr, cx + 36, 219);
  cairo_line_to(cr, cx - 36, 219);
  cairo_close_path(cr);
  paintPath(cr, kErmine, kInk, 1.1);
  ermineSpots(cr, cx - 34, 208, 68, 11, 8);
  // Belt.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 25, 150);
  cairo_line_to(cr, cx + 25, 150);
  cairo_line_to(cr, cx + 26, 157);
  cairo_line_to(cr, cx - 26, 157);
  cairo_close_path(cr);
  paintPath(cr, o.trim, kInk, 1.1);

  // The sword or club stands behind the arm.
  const bool longSymbol = suit == kEspadas || suit == kBastos;
  // Drawn over the robe and belt, whereas the page's goes behind his clothes; only the shoulder
  // cape and arm still cover it. The sword's hand at (128, 150) with size 136 puts its centre at
  // about (128, 103.8).
  if (longSymbol) drawSuit(cr, suit, gripPlace(suit, hold.hx, hold.hy, hold.size, hold.angle));

  // Ermine shoulder cape.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - 26, 108);
  cairo_curve_to(cr, cx - 12, 96, cx + 12, 96, cx + 26, 108);
  cairo_curve_to(cr, cx + 30, 116, cx + 30, 122, cx + 28, 126);
  cairo_curve_to(cr, cx + 10, 132, cx - 10, 132, cx - 28, 126);
  cairo_curve_to(cr, cx - 30, 122, cx - 30, 116, cx - 26, 108);
  cairo_close_path(cr);
  paintPath(cr, kErmine, kInk, 1.2);
  ermineSpots(cr, cx - 26, 106, 52, 22, 10);

  // Head: grey hair, beard, crown.
  longHairBack(cr, cx, 84, 15, beard);
  // The neck is painted over the ermine cape and ends at 103.5. The beard reaches down to 114 and
  // covers that edge, so no collar is needed.
  head(cr, cx, 84, 15);
  face(cr, cx, 86, 14, true, beard);
  crown(cr, cx, 52, 32, 22);

  // Arms: one on the belt, one holding the symbol.
  curvedLimb(cr, cx - 22, 112, cx - 34, 136, cx - 18, 150, 10, o.main);
  // The hand rests at the belt's top edge, so it moves with the belt if that is shifted.
  hand(cr, cx - 18, 150);
  curvedLimb(cr, cx + 22, 112, cx + 36, 130, hold.hx, hold.hy, 10, o.main);
  // The long symbols are already in place behind the arm and need only the hand; calling
  // heldSymbol for them would paint them a second time, over the sleeve.
  if (longSymbol) hand(cr, hold.hx, hold.hy);
  else heldSymbol(cr, suit, hold.hx, hold.hy, hold.size, hold.angle);
}
