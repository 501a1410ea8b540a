#include "cards.h"

#include <cmath>
#include <string>
#include <vector>

#include "figures.h"
#include "paint.h"
#include "suits.h"

namespace {

constexpr Rgb kCream = rgb(0xfbf4e2);
constexpr Rgb kEdge = rgb(0x8c8270);
constexpr double W = kCardWidth;
constexpr double H = kCardHeight;

// Sheet slots with a meaning of their own.
constexpr int kTrumpSlot = 49;
constexpr int kFirstSong = 50;

void cardBody(cairo_t* cr, Rgb fill) {
  roundedRect(cr, 1.5, 1.5, W - 3, H - 3, 13);
  paintPath(cr, fill, kEdge, 1.5);
}

// The frame of a Spanish card is broken once for copas, twice for espadas and three times for
// bastos (oros: unbroken), at the top and at the bottom.
void frame(cairo_t* cr, int suit, Rgb ink) {
  roundedRect(cr, 9, 9, W - 18, H - 18, 8);
  strokePath(cr, ink, 2.4);
  const int gaps = suit < 0 ? 0 : suit;
  for (int g = 0; g < gaps; ++g) {
    const double x = W / 2 + (g - (gaps - 1) / 2.0) * 16 - 4;
    cairo_rectangle(cr, x, 6, 8, 6);
    cairo_rectangle(cr, x, H - 12, 8, 6);
  }
  fillPath(cr, kCream);
}

void cornerNumbers(cairo_t* cr, int number, Rgb ink) {
  const std::string n = std::to_string(number);
  textCentred(cr, n, 31, 45, 32, true, ink);
  // Spanish court figures are single-ended, so both numbers stand upright.
  textCentred(cr, n, W - 31, H - 19, 32, true, ink);
}

struct Pip {
  double x, y;
};

// Pip positions of the number cards, also used for the slots a full deck has but this game
// never deals (2, 4 to 9).
std::vector<Pip> pipLayout(int n) {
  switch (n) {
    case 2: return {{90, 82}, {90, 188}};
    case 3: return {{90, 72}, {90, 135}, {90, 198}};
    case 4: return {{58, 82}, {122, 82}, {58, 188}, {122, 188}};
    case 5: return {{58, 78}, {122, 78}, {90, 135}, {58, 192}, {122, 192}};
    case 6: return {{58, 74}, {122, 74}, {58, 135}, {122, 135}, {58, 196}, {122, 196}};
    case 7: return {{58, 70}, {122, 70}, {90, 102}, {58, 135}, {122, 135}, {58, 200}, {122, 200}};
    case 8:
      return {{58, 70}, {122, 70}, {90, 102}, {58, 135}, {122, 135}, {90, 168}, {58, 200}, {122, 200}};
    default:
      return {{52, 72}, {90, 72}, {128, 72}, {52, 135}, {90, 135}, {128, 135},
              {52, 198}, {90, 198}, {128, 198}};
  }
}

void pips(cairo_t* cr, int suit, int n) {
  const bool round = suit == kOros || suit == kCopas;
  const double size = round ? (n <= 3 ? 56 : (n <= 8 ? 44 : 36)) : (n <= 3 ? 64 : (n <= 6 ? 56 : 50));
  for (const Pip& p : pipLayout(n)) drawSuit(cr, suit, {p.x, p.y, size, 0});
}

void ace(cairo_t* cr, int suit) {
  switch (suit) {
    case kOros:
      // The great coin with a laurel ring round it.
      cairo_new_path(cr);
      cairo_arc(cr, W / 2, H / 2, 62, 0, 2 * M_PI);
      strokePath(cr, rgb(0x6f8f2f), 5);
      for (int i = 0; i < 24; ++i) {
        const double a = i * M_PI / 12;
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, W / 2 + 62 * std::cos(a), H / 2 + 62 * std::sin(a));
        cairo_rotate(cr, a + M_PI / 2 + 0.5);
        cairo_scale(cr, 7, 3.2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        paintPath(cr, rgb(0x7fa33a), kInk, 0.8);
      }
      drawOro(cr, {W / 2, H / 2, 104, 0});
      break;
    case kCopas: drawCopa(cr, {W / 2, H / 2, 160, 0}); break;
    case kEspadas: drawEspada(cr, {W / 2, H / 2, 204, 0}); break;
    default: drawBasto(cr, {W / 2, H / 2 + 2, 196, 10}); break;
  }
}

void three(cairo_t* cr, int suit) {
  if (suit == kOros || suit == kCopas) {
    pips(cr, suit, 3);
    return;
  }
  if (suit == kEspadas) {
    // Two crossed swords and one upright over them.
    drawSuit(cr, suit, {W / 2, H / 2 + 4, 168, -36});
    drawSuit(cr, suit, {W / 2, H / 2 + 4, 168, 36});
    drawSuit(cr, suit, {W / 2, H / 2, 186, 0});
    return;
  }
  // Clubs side by side, slightly fanned: their heads stay apart and read as three.
  drawSuit(cr, suit, {W / 2 - 38, H / 2 + 2, 166, -12});
  drawSuit(cr, suit, {W / 2 + 38, H / 2 + 2, 166, 12});
  drawSuit(cr, suit, {W / 2, H / 2, 180, 0});
}

void courtBackground(cairo_t* cr, int suit) {
  // A faint wash behind the figure, in the suit's colour.
  roundedRect(cr, 16, 52, W - 32, H - 104, 6);
  fillPath(cr, suitInk(suit), 0.07);
}

// Slot 49: where the trump card will lie, before it is turned.
void trumpSlot(cairo_t* cr) {
  roundedRect(cr, 4, 4, W - 8, H - 8, 13);
  fillPath(cr, kWhite, 0.14);
  roundedRect(cr, 4, 4, W - 8, H - 8, 13);
  const double dash[] = {10, 7};
  cairo_set_dash(cr, dash, 2, 0);
  strokePath(cr, kWhite, 3, 0.75);
  cairo_set_dash(cr, nullptr, 0, 0);
  // The four suits faintly in the middle.
  cairo_push_group(cr);
  drawOro(cr, {62, 100, 44, 0});
  drawCopa(cr, {118, 100, 50, 0});
  drawEspada(cr, {62, 172, 66, 0});
  drawBasto(cr, {118, 172, 66, 0});
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.45);
}

// Slots 50..53: the caballo and rey of a suit side by side, the pair that is sung.
void songPicture(cairo_t* cr, int suit) {
  const double scale = 0.52;
  const struct {
    int number;
    double x, y, angle;
  } cards[] = {{11, 58, 104, -8}, {12, 122, 104, 8}};
  for (const auto& c : cards) {
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, c.angle * M_PI / 180);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -W / 2, -H / 2);
    // Soft shadow.
    roundedRect(cr, 4, 5, W, H, 13);
    fillPath(cr, {0, 0, 0}, 0.25);
    drawCardFace(cr, suit, c.number);
    cairo_restore(cr);
  }
  // A medallion of the suit below the pair.
  cairo_new_path(cr);
  cairo_arc(cr, W / 2, 222, 30, 0, 2 * M_PI);
  paintPath(cr, kCream, suitInk(suit), 4);
  drawSuit(cr, suit, {W / 2, 222, suit == kOros ? 40.0 : 46.0, suit >= kEspadas ? 30.0 : 0.0});
}

// Slots a full deck would use for its jokers: a plain, blank card.
void blankCard(cairo_t* cr) {
  cardBody(cr, kCream);
  frame(cr, -1, rgb(0xb0a890));
}

}  // namespace

void drawCardFace(cairo_t* cr, int suit, int number) {
  const Rgb ink = suitInk(suit);
  cardBody(cr, kCream);
  frame(cr, suit, ink);
  if (number >= 10) courtBackground(cr, suit);
  cornerNumbers(cr, number, ink);
  switch (number) {
    case 1: ace(cr, suit); break;
    case 3: three(cr, suit); break;
    case 10: drawSota(cr, suit); break;
    case 11: drawCaballo(cr, suit); break;
    case 12: drawRey(cr, suit); break;
    default: pips(cr, suit, number); break;
  }
}

SheetDef cardSheet() {
  return {"Baraja_espanhola_completa", 60, kCardWidth, kCardHeight, 10, [](cairo_t* cr, int i) {
            if (i < 48) drawCardFace(cr, i / 12, i % 12 + 1);
            else if (i == kTrumpSlot) trumpSlot(cr);
            else if (i >= kFirstSong && i < kFirstSong + 4) songPicture(cr, i - kFirstSong);
            else blankCard(cr);
          }};
}

SheetDef cardBack() {
  return {"card_back", 1, kCardWidth, kCardHeight, 1, [](cairo_t* cr, int) {
            const Rgb red = rgb(0x8e1b22);
            cardBody(cr, rgb(0xfbf7ee));
            roundedRect(cr, 10, 10, W - 20, H - 20, 8);
            paintPath(cr, red, darker(red, 0.4), 1.5);
            // Diamond lattice, clipped to the red field.
            cairo_save(cr);
            roundedRect(cr, 10, 10, W - 20, H - 20, 8);
            cairo_clip(cr);
            cairo_new_path(cr);
            for (double d = -H; d < W + H; d += 16) {
              cairo_move_to(cr, d, 0);
              cairo_line_to(cr, d + H, H);
              cairo_move_to(cr, d, H);
              cairo_line_to(cr, d + H, 0);
            }
            strokePath(cr, rgb(0xc8464c), 1.6);
            cairo_new_path(cr);
            for (double y = 10; y < H; y += 16)
              for (double x = 10 + (static_cast<int>(y) / 16 % 2) * 8; x < W; x += 16) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x + 8 - 8, y + 8 - 8 + 0, 1.6, 0, 2 * M_PI);
              }
            fillPath(cr, rgb(0xe8b0a0));
            cairo_restore(cr);
            roundedRect(cr, 17, 17, W - 34, H - 34, 5);
            strokePath(cr, rgb(0xf1d79a), 2);
            // Central medallion with the four suits.
            cairo_new_path(cr);
            ellipsePath(cr, W / 2, H / 2, 50, 66);
            paintPath(cr, rgb(0xfbf4e2), rgb(0xd9a72c), 4);
            cairo_new_path(cr);
            ellipsePath(cr, W / 2, H / 2, 43, 59);
            strokePath(cr, red, 1.5);
            drawOro(cr, {W / 2, H / 2 - 30, 28, 0});
            drawCopa(cr, {W / 2 - 22, H / 2, 30, 0});
            drawEspada(cr, {W / 2 + 22, H / 2, 36, 0});
            drawBasto(cr, {W / 2, H / 2 + 30, 34, 90});
          }};
}
