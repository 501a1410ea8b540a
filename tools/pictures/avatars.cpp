/*
 * Paints the numbered avatar portraits of one sprite sheet with cairo. An index is turned into a
 * Look, a small record of indices into the colour tables, either from a hand-picked list or by
 * arithmetic, and the drawing functions read that record and paint the portrait in layers from
 * back to front. The layers share one fixed coordinate frame centred on x = 64, so moving a part
 * of the face means checking the parts that lie over it. The sheet is handed out only after the
 * looks have been found to differ; otherwise the program ends.
 */
#include "avatars.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>

#include "paint.h"

namespace {

// The tables are read by position, both by the chosen looks and by the modulo arithmetic in
// lookFor. Inserting or reordering a colour repaints existing avatars, and a changed length also
// shifts the computed ones.
constexpr std::array kSkins = {rgb(0xf9d9bd), rgb(0xf1c48f), rgb(0xe0ac69),
                               rgb(0xc68642), rgb(0x9a6236), rgb(0x6b4226)};
constexpr std::array kHairs = {rgb(0x2b1d14), rgb(0x5a3825), rgb(0x9b4a22), rgb(0xd9b25a),
                               rgb(0x1a1a1a), rgb(0x8f8f8f), rgb(0xeae3d2), rgb(0xc23b2e),
                               rgb(0x3b6fd8)};
// Hair ties and accessories take their colour from here too, 3, 4 or 5 entries on from the shirt.
// With ten entries none of these steps comes back to the shirt's own colour.
constexpr std::array kShirts = {rgb(0xe74c3c), rgb(0x3498db), rgb(0x2ecc71), rgb(0xf1c40f),
                                rgb(0x9b59b6), rgb(0xe67e22), rgb(0x1abc9c), rgb(0xecf0f1),
                                rgb(0xe84393), rgb(0x34495e)};
constexpr std::array kBackgrounds = {rgb(0x1c2433), rgb(0x2a1f33), rgb(0x1b2e2a),
                                     rgb(0x33251d), rgb(0x262626), rgb(0x172640)};
constexpr std::array kIrises = {rgb(0x5b3a1e), rgb(0x2f7fc1), rgb(0x3f8f4a), rgb(0x8a6a2a)};

// The order counts, since lookFor computes these values as numbers, and kAccessoryCount must stay
// last. The two double names mean the first thing on a man and the second on a woman.
enum Accessory {
  kNone, kGlasses, kSunglasses, kBeanie, kCap, kHeadphones, kEarrings,
  kBeardOrFlower, kMoustacheOrBow, kHeadband, kAccessoryCount
};

// A full description of one portrait. The numbers index the tables directly, so they must stay
// within the bounds of the tables named beside them.
struct Look {
  bool female;
  int style;      // 0..5, a different set for each gender
  int hair;       // kHairs
  int skin;       // kSkins
  int shirt;      // kShirts
  int background; // kBackgrounds
  int accessory;  // Accessory
  int mouth;      // 0..3
  int iris;       // kIrises

  // The value by which allDistinct compares two looks. A new field has to be added here as well,
  // or looks that differ in it alone would count as repeats.
  auto key() const {
    return std::tuple(female, style, hair, skin, shirt, background, accessory, mouth, iris);
  }
};

// The first 24 are the two sets of the nick editor: 0-11 men, 12-23 women.
constexpr Look kChosen[24] = {
    {false, 0, 1, 1, 1, 0, kNone, 0, 0},          {false, 1, 4, 0, 0, 5, kGlasses, 1, 1},
    {false, 2, 3, 1, 2, 1, kNone, 1, 1},          {false, 3, 4, 4, 5, 2, kNone, 0, 0},
    {false, 4, 5, 2, 9, 3, kBeardOrFlower, 3, 0}, {false, 5, 0, 3, 4, 0, kNone, 2, 3},
    {false, 0, 2, 0, 6, 4, kMoustacheOrBow, 0, 2},{false, 1, 1, 2, 3, 1, kCap, 1, 0},
    {false, 3, 0, 5, 0, 5, kBeardOrFlower, 0, 0}, {false, 2, 8, 1, 7, 2, kHeadphones, 1, 1},
    {false, 0, 6, 1, 1, 3, kGlasses, 3, 1},       {false, 5, 1, 4, 2, 0, kSunglasses, 2, 0},
    {true, 0, 3, 0, 8, 1, kNone, 0, 1},           {true, 1, 4, 1, 0, 0, kNone, 1, 0},
    {true, 2, 2, 0, 2, 5, kMoustacheOrBow, 0, 2}, {true, 3, 1, 3, 6, 2, kEarrings, 1, 0},
    {true, 4, 0, 5, 3, 3, kNone, 0, 0},           {true, 5, 3, 1, 1, 4, kNone, 1, 1},
    {true, 0, 4, 2, 4, 0, kBeardOrFlower, 2, 3},  {true, 1, 7, 0, 9, 1, kGlasses, 0, 2},
    {true, 2, 5, 1, 5, 5, kHeadband, 1, 1},       {true, 3, 0, 4, 7, 3, kNone, 0, 0},
    {true, 4, 2, 1, 0, 2, kSunglasses, 3, 3},     {true, 5, 8, 2, 8, 0, kHeadphones, 1, 0},
};

// Beyond the first 24: every (gender, style, accessory) once, colours spread by other strides.
Look lookFor(int index) {
  if (index < 24) return kChosen[index];
  // Index 53 gives k = 29: a woman, style 14 % 6 = 2, accessory (2 + 5) % 10 = 7, which is the
  // flower on her, skin 147 % 6 = 3 and hair 210 % 9 = 3.
  const int k = index - 24;
  Look l{};
  l.female = k % 2 == 1;
  l.style = (k / 2) % 6;
  // k % 12 fixes gender and style, and k / 12 goes up by one when the same pair comes round again,
  // so the pair meets the next accessory each time and needs 120 steps to go through all ten.
  l.accessory = (k / 12 + k % 12) % kAccessoryCount;
  // 5k repeats after six steps while a gender and style come back after twelve, so without k / 12
  // a hairstyle would keep a single skin tone; the background needs the term for the same reason.
  l.skin = (k * 5 + k / 12) % static_cast<int>(kSkins.size());
  l.hair = (k * 7 + k / 4) % static_cast<int>(kHairs.size());
  l.shirt = (k * 3 + k / 12) % static_cast<int>(kShirts.size());
  l.background = (k + k / 12) % static_cast<int>(kBackgrounds.size());
  l.mouth = (k / 2 + k / 12) % 4;
  l.iris = (k / 3) % static_cast<int>(kIrises.size());
  return l;
}

constexpr double kLw = 1.6;

void background(cairo_t* cr, const Look& l) {
  const Rgb bg = kBackgrounds[l.background];
  roundedRect(cr, 0, 0, kAvatarSize, kAvatarSize, 16);
  fillPath(cr, bg);
  // A soft light behind the head.
  cairo_pattern_t* glow = cairo_pattern_create_radial(64, 56, 8, 64, 60, 70);
  const Rgb light = lighter(bg, 0.22);
  // The glow goes from an opaque lighter tone to the background colour at zero opacity, so it
  // melts into the fill beneath with no visible rim.
  cairo_pattern_add_color_stop_rgba(glow, 0, light.r, light.g, light.b, 1);
  cairo_pattern_add_color_stop_rgba(glow, 1, bg.r, bg.g, bg.b, 0);
  roundedRect(cr, 0, 0, kAvatarSize, kAvatarSize, 16);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  // cairo_set_source holds its own reference, so this gives up the one from the create call;
  // without it a pattern would leak with each avatar.
  cairo_pattern_destroy(glow);
}

void shoulders(cairo_t* cr, const Look& l) {
  const Rgb shirt = kShirts[l.shirt];
  const Rgb skin = kSkins[l.skin];
  cairo_new_path(cr);
  cairo_move_to(cr, 14, 130);
  cairo_curve_to(cr, 16, 104, 38, 96, 64, 96);
  cairo_curve_to(cr, 90, 96, 112, 104, 114, 130);
  cairo_close_path(cr);
  paintPath(cr, shirt, kInk, kLw);
  // Neck and collar.
  cairo_new_path(cr);
  // The neck starts at y = 84, well above the chin at 94, so that the head painted later covers
  // its top edge.
  cairo_move_to(cr, 55, 84);
  cairo_line_to(cr, 55, 98);
  cairo_curve_to(cr, 58, 104, 70, 104, 73, 98);
  cairo_line_to(cr, 73, 84);
  cairo_close_path(cr);
  paintPath(cr, skin, kInk, kLw);
  cairo_new_path(cr);
  if (l.female) {
    cairo_move_to(cr, 50, 97);
    cairo_curve_to(cr, 56, 108, 72, 108, 78, 97);
  } else {
    cairo_move_to(cr, 52, 96);
    cairo_line_to(cr, 64, 110);
    cairo_line_to(cr, 76, 96);
  }
  strokePath(cr, darker(shirt, 0.35), 2.2);
}

void headShape(cairo_t* cr, const Look& l) {
  // Moves the control points of the lower cheeks: y = 77 for a woman narrows the jaw, 83 for a man
  // makes it fuller.
  const double jaw = l.female ? -3 : 3;
  const Rgb skin = kSkins[l.skin];
  // Ears.
  cairo_new_path(cr);
  // The ears come first because the face hides their inner part: the left one spans x = 32 to 42
  // and the face begins at 38.
  ellipsePath(cr, 37, 64, 5, 8);
  ellipsePath(cr, 91, 64, 5, 8);
  paintPath(cr, skin, kInk, kLw);
  cairo_new_path(cr);
  cairo_move_to(cr, 38, 60);
  cairo_curve_to(cr, 38, 24, 90, 24, 90, 60);
  cairo_curve_to(cr, 90, 80 + jaw, 78, 94, 64, 94);
  cairo_curve_to(cr, 50, 94, 38, 80 + jaw, 38, 60);
  cairo_close_path(cr);
  paintPath(cr, skin, kInk, kLw);
}

void hairBack(cairo_t* cr, const Look& l) {
  const Rgb hair = kHairs[l.hair];
  cairo_new_path(cr);
  if (!l.female) {
    if (l.style == 3) {  // afro: a round mass behind the head
      for (int i = 0; i < 11; ++i) {
        // y grows downwards, so angles from pi to two pi run over the top of the head: i = 5 puts
        // a curl at (64, 26).
        const double a = M_PI + i * M_PI / 10;
        cairo_new_sub_path(cr);
        cairo_arc(cr, 64 + 30 * std::cos(a), 52 + 26 * std::sin(a), 12, 0, 2 * M_PI);
      }
      ellipsePath(cr, 64, 48, 32, 26);
      // The overlapping circles and the ellipse must fill as one mass; the even-odd rule would
      // leave holes where they cross.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      // The outline is stroked at double width and filled over afterwards. The fill hides its
      // inner half and the lines between the curls, leaving 1.6 outside.
      setSource(cr, kInk);
      cairo_set_line_width(cr, kLw * 2);
      cairo_stroke_preserve(cr);
      fillPath(cr, hair);
    }
    return;
  }
  switch (l.style) {
    case 0:  // long straight
      cairo_move_to(cr, 32, 60);
      cairo_curve_to(cr, 28, 16, 100, 16, 96, 60);
      cairo_line_to(cr, 102, 114);
      cairo_curve_to(cr, 88, 120, 40, 120, 26, 114);
      cairo_close_path(cr);
      paintPath(cr, hair, kInk, kLw);
      break;
    case 1:  // bob
      cairo_move_to(cr, 31, 60);
      cairo_curve_to(cr, 28, 16, 100, 16, 97, 60);
      cairo_curve_to(cr, 98, 76, 102, 88, 96, 96);
      cairo_line_to(cr, 32, 96);
      cairo_curve_to(cr, 26, 88, 30, 76, 31, 60);
      cairo_close_path(cr);
      paintPath(cr, hair, kInk, kLw);
      break;
    case 2:  // ponytail to the side
      // A unit circle is stretched into a tilted ellipse of radii 10 and 26. The matrix is
      // restored before painting, or the outline would be stretched too; the path itself keeps its
      // shape.
      cairo_save(cr);
      cairo_translate(cr, 98, 72);
      cairo_rotate(cr, -0.35);
      cairo_scale(cr, 10, 26);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      paintPath(cr, hair, kInk, kLw);
      cairo_new_path(cr);
      ellipsePath(cr, 92, 50, 5, 4);
      paintPath(cr, kShirts[(l.shirt + 4) % kShirts.size()], kInk, 1.2);
      break;
    case 3:  // bun on top
      cairo_arc(cr, 64, 24, 13, 0, 2 * M_PI);
      paintPath(cr, hair, kInk, kLw);
      break;
    case 4:  // long curls
      // Nine curls a side, from y = 44 to 44 + 8 * 8.5 = 112, with the odd ones set 3 further out
      // for a wavy edge.
      for (int i = 0; i < 9; ++i) {
        const double y = 44 + i * 8.5;
        cairo_new_sub_path(cr);
        cairo_arc(cr, 30 - (i % 2) * 3, y, 9, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 98 + (i % 2) * 3, y, 9, 0, 2 * M_PI);
      }
      cairo_move_to(cr, 32, 60);
      cairo_curve_to(cr, 28, 12, 100, 12, 96, 60);
      cairo_line_to(cr, 100, 112);
      cairo_line_to(cr, 28, 112);
      cairo_close_path(cr);
      setSource(cr, kInk);
      cairo_set_line_width(cr, kLw * 2);
      cairo_stroke_preserve(cr);
      fillPath(cr, hair);
      break;
    default:  // pigtails
      cairo_arc(cr, 28, 74, 13, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 100, 74, 13, 0, 2 * M_PI);
      paintPath(cr, hair, kInk, kLw);
      cairo_new_path(cr);
      ellipsePath(cr, 35, 62, 4, 4);
      ellipsePath(cr, 93, 62, 4, 4);
      paintPath(cr, kShirts[(l.shirt + 3) % kShirts.size()], kInk, 1.2);
      break;
  }
}

// A cap of hair over the top of the head, down to a hairline.
void hairCap(cairo_t* cr, Rgb hair, double hairline) {
  // hairline is the y of the control points, not of the edge itself. The curve starts and ends at
  // 54 and its middle lies at a quarter of 54 plus three quarters of hairline: 38 gives 42, and 44
  // gives 46.5, a lower edge.
  cairo_new_path(cr);
  cairo_move_to(cr, 36, 62);
  cairo_curve_to(cr, 31, 18, 97, 18, 92, 62);
  cairo_line_to(cr, 89, 54);
  cairo_curve_to(cr, 82, hairline, 46, hairline, 39, 54);
  cairo_close_path(cr);
  paintPath(cr, hair, kInk, kLw);
}

void hairFront(cairo_t* cr, const Look& l) {
  const Rgb hair = kHairs[l.hair];
  cairo_new_path(cr);
  if (l.female) {
    if (l.style == 1) {  // straight fringe
      cairo_move_to(cr, 36, 62);
      cairo_curve_to(cr, 31, 18, 97, 18, 92, 62);
      cairo_curve_to(cr, 90, 54, 90, 50, 88, 46);
      cairo_curve_to(cr, 74, 50, 54, 50, 40, 46);
      cairo_curve_to(cr, 38, 50, 38, 54, 36, 62);
      cairo_close_path(cr);
      paintPath(cr, hair, kInk, kLw);
    } else {  // side-swept parting
      cairo_move_to(cr, 36, 66);
      cairo_curve_to(cr, 30, 18, 98, 18, 92, 66);
      cairo_curve_to(cr, 90, 52, 84, 42, 72, 38);
      cairo_curve_to(cr, 62, 48, 48, 52, 36, 66);
      cairo_close_path(cr);
      paintPath(cr, hair, kInk, kLw);
    }
    return;
  }
  switch (l.style) {
    case 0:  // short crop
      hairCap(cr, hair, 38);
      break;
    case 1:  // side part with a swoop
      hairCap(cr, hair, 40);
      cairo_new_path(cr);
      cairo_move_to(cr, 40, 52);
      cairo_curve_to(cr, 50, 30, 82, 26, 92, 46);
      cairo_curve_to(cr, 78, 38, 62, 42, 48, 56);
      cairo_close_path(cr);
      paintPath(cr, hair, kInk, kLw);
      break;
    case 2:  // spikes
      cairo_move_to(cr, 36, 62);
      for (int i = 0; i <= 8; ++i) {
        const double a = M_PI + i * M_PI / 8;
        // Nine points over the half circle alternate between radius 30 and 38; the odd ones stick
        // out and make four spikes.
        const double r = (i % 2 == 0) ? 30 : 38;
        cairo_line_to(cr, 64 + r * std::cos(a), 54 + r * 1.05 * std::sin(a));
      }
      cairo_line_to(cr, 92, 62);
      cairo_line_to(cr, 89, 52);
      cairo_curve_to(cr, 82, 40, 46, 40, 39, 52);
      cairo_close_path(cr);
      paintPath(cr, hair, kInk, kLw);
      break;
    case 3:  // the front of the afro
      cairo_move_to(cr, 38, 56);
      for (int i = 0; i < 6; ++i) {
        const double x = 42 + i * 9;
        cairo_curve_to(cr, x, 40, x + 9, 40, x + 9, 46);
      }
      cairo_line_to(cr, 90, 56);
      cairo_curve_to(cr, 92, 30, 36, 30, 38, 56);
      cairo_close_path(cr);
      paintPath(cr, hair, kInk, kLw);
      break;
    case 4:  // bald on top, hair at the sides, a shine
      cairo_move_to(cr, 37, 48);
      cairo_curve_to(cr, 42, 46, 44, 50, 44, 56);
      cairo_line_to(cr, 42, 72);
      cairo_line_to(cr, 37, 70);
      cairo_close_path(cr);
      cairo_move_to(cr, 91, 48);
      cairo_curve_to(cr, 86, 46, 84, 50, 84, 56);
      cairo_line_to(cr, 86, 72);
      cairo_line_to(cr, 91, 70);
      cairo_close_path(cr);
      paintPath(cr, hair, kInk, 1.2);
      cairo_new_path(cr);
      ellipsePath(cr, 54, 36, 7, 3.5);
      fillPath(cr, kWhite, 0.35);
      break;
    default:  // tall quiff
      hairCap(cr, hair, 44);
      cairo_new_path(cr);
      cairo_move_to(cr, 40, 48);
      cairo_curve_to(cr, 36, 18, 70, 8, 94, 26);
      cairo_curve_to(cr, 86, 30, 84, 38, 88, 50);
      cairo_curve_to(cr, 72, 40, 54, 40, 40, 48);
      cairo_close_path(cr);
      paintPath(cr, hair, kInk, kLw);
      break;
  }
}

// Called after the beard, so that the mouth lies over it. eyesHidden leaves out the eyes and
// lashes, which the dark lenses would cover anyway; the brows are still drawn.
void faceFeatures(cairo_t* cr, const Look& l, bool eyesHidden) {
  const Rgb skin = kSkins[l.skin];
  const Rgb hair = kHairs[l.hair];
  if (!eyesHidden) {
    for (double x : {52.0, 76.0}) {
      cairo_new_path(cr);
      ellipsePath(cr, x, 62, l.female ? 6 : 5.5, l.female ? 5 : 4.3);
      paintPath(cr, kWhite, kInk, 1.2);
      cairo_new_path(cr);
      cairo_arc(cr, x + 0.5, 62.5, 3.2, 0, 2 * M_PI);
      fillPath(cr, kIrises[l.iris]);
      cairo_new_path(cr);
      cairo_arc(cr, x + 0.5, 62.5, 1.5, 0, 2 * M_PI);
      fillPath(cr, rgb(0x111111));
      cairo_new_path(cr);
      cairo_arc(cr, x + 1.7, 61.2, 0.9, 0, 2 * M_PI);
      fillPath(cr, kWhite);
    }
    if (l.female) {  // lashes
      cairo_new_path(cr);
      cairo_move_to(cr, 46, 59);
      cairo_line_to(cr, 43, 56);
      cairo_move_to(cr, 82, 59);
      cairo_line_to(cr, 85, 56);
      strokePath(cr, kInk, 1.6);
    }
  }
  // Brows: heavier for men, thin arches for women.
  const Rgb brow = l.hair == 6 ? rgb(0xb8b0a0) : darker(hair, 0.25);
  cairo_new_path(cr);
  if (l.female) {
    cairo_move_to(cr, 45, 53);
    cairo_curve_to(cr, 49, 49, 55, 49, 58, 51);
    cairo_move_to(cr, 70, 51);
    cairo_curve_to(cr, 73, 49, 79, 49, 83, 53);
    strokePath(cr, brow, 1.8);
  } else {
    cairo_move_to(cr, 45, 53);
    cairo_line_to(cr, 58, 51);
    cairo_move_to(cr, 70, 51);
    cairo_line_to(cr, 83, 53);
    strokePath(cr, brow, 3.2);
  }
  // Nose.
  cairo_new_path(cr);
  cairo_move_to(cr, 64, 64);
  cairo_curve_to(cr, 62, 70, 60, 73, 63, 74);
  cairo_line_to(cr, 67, 74);
  strokePath(cr, darker(skin, 0.35), 1.5);
  // Cheeks.
  if (l.female) {
    cairo_new_path(cr);
    ellipsePath(cr, 46, 74, 5, 3);
    ellipsePath(cr, 82, 74, 5, 3);
    fillPath(cr, rgb(0xf07b7b), 0.4);
  }
  // Mouth.
  const Rgb lips = l.female ? rgb(0xc2334b) : darker(skin, 0.5);
  cairo_new_path(cr);
  switch (l.mouth) {
    case 0:  // smile
      cairo_move_to(cr, 55, 80);
      cairo_curve_to(cr, 59, 86, 69, 86, 73, 80);
      strokePath(cr, lips, 2.4);
      break;
    case 1:  // open grin
      cairo_move_to(cr, 54, 79);
      cairo_curve_to(cr, 56, 90, 72, 90, 74, 79);
      cairo_close_path(cr);
      paintPath(cr, rgb(0x7a1f26), kInk, 1.2);
      cairo_new_path(cr);
      cairo_move_to(cr, 56, 80);
      cairo_line_to(cr, 72, 80);
      cairo_line_to(cr, 71, 83);
      cairo_line_to(cr, 57, 83);
      cairo_close_path(cr);
      fillPath(cr, kWhite);
      break;
    case 2:  // half smile
      cairo_move_to(cr, 56, 82);
      cairo_curve_to(cr, 62, 84, 68, 83, 73, 78);
      strokePath(cr, lips, 2.4);
      break;
    default:  // calm
      cairo_move_to(cr, 57, 81);
      cairo_curve_to(cr, 61, 83, 67, 83, 71, 81);
      strokePath(cr, lips, 2.4);
      break;
  }
}

void beard(cairo_t* cr, const Look& l) {
  // The upper edge passes just under the nose, at y = 74.75 in the middle, so the mouths, drawn
  // from 78 down, fall on the hair.
  cairo_new_path(cr);
  cairo_move_to(cr, 38, 62);
  cairo_curve_to(cr, 38, 92, 52, 104, 64, 104);
  cairo_curve_to(cr, 76, 104, 90, 92, 90, 62);
  cairo_curve_to(cr, 86, 72, 82, 76, 74, 77);
  cairo_curve_to(cr, 68, 74, 60, 74, 54, 77);
  cairo_curve_to(cr, 46, 76, 42, 72, 38, 62);
  cairo_close_path(cr);
  paintPath(cr, kHairs[l.hair], kInk, kLw);
}

void moustache(cairo_t* cr, const Look& l) {
  cairo_new_path(cr);
  cairo_move_to(cr, 64, 76);
  cairo_curve_to(cr, 58, 74, 50, 76, 48, 82);
  cairo_curve_to(cr, 54, 79, 60, 80, 64, 79);
  cairo_curve_to(cr, 68, 80, 74, 79, 80, 82);
  cairo_curve_to(cr, 78, 76, 70, 74, 64, 76);
  cairo_close_path(cr);
  paintPath(cr, kHairs[l.hair], kInk, 1.2);
}

void accessory(cairo_t* cr, const Look& l) {
  // Half the table away, so an accessory differs from the shirt: shirt 8 gives (8 + 5) % 10 = 3.
  const Rgb tone = kShirts[(l.shirt + 5) % kShirts.size()];
  cairo_new_path(cr);
  switch (l.accessory) {
    case kGlasses:
      cairo_arc(cr, 52, 62, 9, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 76, 62, 9, 0, 2 * M_PI);
      cairo_move_to(cr, 61, 61);
      cairo_curve_to(cr, 63, 59, 65, 59, 67, 61);
      cairo_move_to(cr, 43, 60);
      cairo_line_to(cr, 37, 58);
      cairo_move_to(cr, 85, 60);
      cairo_line_to(cr, 91, 58);
      strokePath(cr, rgb(0x222222), 2.4);
      break;
    case kSunglasses:
      // The lenses cover x = 41 to 62 and 66 to 87 at y = 55 to 68, which takes in both eyes
      // whole; that is what lets faceFeatures skip them.
      roundedRect(cr, 41, 55, 21, 13, 5);
      roundedRect(cr, 66, 55, 21, 13, 5);
      paintPath(cr, rgb(0x15171c), kInk, 1.4);
      cairo_new_path(cr);
      cairo_move_to(cr, 62, 59);
      cairo_line_to(cr, 66, 59);
      cairo_move_to(cr, 41, 59);
      cairo_line_to(cr, 37, 58);
      cairo_move_to(cr, 87, 59);
      cairo_line_to(cr, 91, 58);
      strokePath(cr, rgb(0x15171c), 2.4);
      cairo_new_path(cr);
      cairo_move_to(cr, 45, 58);
      cairo_line_to(cr, 50, 58);
      cairo_move_to(cr, 70, 58);
      cairo_line_to(cr, 75, 58);
      strokePath(cr, kWhite, 1.6, 0.6);
      break;
    case kBeanie:
      cairo_move_to(cr, 34, 52);
      cairo_curve_to(cr, 32, 8, 96, 8, 94, 52);
      cairo_close_path(cr);
      paintPath(cr, tone, kInk, kLw);
      cairo_new_path(cr);
      roundedRect(cr, 32, 42, 64, 12, 5);
      paintPath(cr, darker(tone, 0.2), kInk, kLw);
      cairo_new_path(cr);
      cairo_arc(cr, 64, 15, 7, 0, 2 * M_PI);
      paintPath(cr, lighter(tone, 0.4), kInk, kLw);
      break;
    case kCap:
      cairo_move_to(cr, 36, 52);
      cairo_curve_to(cr, 36, 16, 92, 16, 92, 52);
      cairo_close_path(cr);
      paintPath(cr, tone, kInk, kLw);
      cairo_new_path(cr);
      cairo_move_to(cr, 30, 52);
      cairo_curve_to(cr, 44, 62, 84, 62, 100, 50);
      cairo_curve_to(cr, 84, 44, 44, 44, 30, 52);
      cairo_close_path(cr);
      paintPath(cr, darker(tone, 0.25), kInk, kLw);
      cairo_new_path(cr);
      cairo_arc(cr, 64, 22, 3, 0, 2 * M_PI);
      fillPath(cr, darker(tone, 0.4));
      break;
    case kHeadphones:
      // The angles stop just short of a half circle and pass over the top, leaving the ends for
      // the ear cups to cover.
      cairo_arc(cr, 64, 58, 32, M_PI * 1.02, M_PI * 1.98);
      strokePath(cr, rgb(0x2d2d2d), 6);
      cairo_new_path(cr);
      roundedRect(cr, 26, 52, 11, 24, 5);
      roundedRect(cr, 91, 52, 11, 24, 5);
      paintPath(cr, tone, kInk, kLw);
      break;
    case kEarrings:
      cairo_arc(cr, 37, 77, 4, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 91, 77, 4, 0, 2 * M_PI);
      strokePath(cr, rgb(0xe9b526), 2.2);
      break;
    case kBeardOrFlower:
      if (!l.female) break;  // the beard is drawn under the mouth
      for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5;
        cairo_new_sub_path(cr);
        cairo_arc(cr, 86 + 6 * std::cos(a), 34 + 6 * std::sin(a), 5, 0, 2 * M_PI);
      }
      paintPath(cr, tone, kInk, 1.2);
      cairo_new_path(cr);
      cairo_arc(cr, 86, 34, 3.5, 0, 2 * M_PI);
      paintPath(cr, rgb(0xf6d35c), kInk, 1.0);
      break;
    case kMoustacheOrBow:
      if (!l.female) break;
      cairo_move_to(cr, 84, 30);
      cairo_line_to(cr, 72, 22);
      cairo_line_to(cr, 73, 38);
      cairo_close_path(cr);
      cairo_move_to(cr, 84, 30);
      cairo_line_to(cr, 96, 22);
      cairo_line_to(cr, 95, 38);
      cairo_close_path(cr);
      paintPath(cr, tone, kInk, 1.3);
      cairo_new_path(cr);
      cairo_arc(cr, 84, 30, 3.5, 0, 2 * M_PI);
      paintPath(cr, darker(tone, 0.2), kInk, 1.0);
      break;
    case kHeadband:
      cairo_move_to(cr, 37, 48);
      cairo_curve_to(cr, 48, 36, 80, 36, 91, 48);
      // Ink at width 7.5 under colour at 5 leaves a border of 1.25 on both sides; the same curve
      // is laid again for the second stroke.
      strokePath(cr, kInk, 7.5);
      cairo_move_to(cr, 37, 48);
      cairo_curve_to(cr, 48, 36, 80, 36, 91, 48);
      strokePath(cr, tone, 5);
      break;
    default:
      break;
  }
}

// The calls go in painting order: back hair, shoulders, the head over the neck, front hair, beard
// and face, with moustache and accessory on top. Swapping two of them can hide one part behind
// another.
void drawAvatar(cairo_t* cr, int index) {
  const Look l = lookFor(index);
  background(cr, l);
  // Save and restore keep the rounded clip from reaching whatever is drawn next on the same
  // context.
  cairo_save(cr);
  roundedRect(cr, 0, 0, kAvatarSize, kAvatarSize, 16);
  cairo_clip(cr);
  hairBack(cr, l);
  shoulders(cr, l);
  headShape(cr, l);
  // A man's front hair is left out under a hat, as tall styles would poke out: the quiff reaches
  // (94, 26), outside both hats. A woman's front hair stays, and the hat is painted over it.
  const bool hatOn = l.accessory == kBeanie || l.accessory == kCap;
  if (!hatOn || l.female) hairFront(cr, l);
  if (!l.female && l.accessory == kBeardOrFlower) beard(cr, l);
  faceFeatures(cr, l, l.accessory == kSunglasses);
  if (!l.female && l.accessory == kMoustacheOrBow) moustache(cr, l);
  accessory(cr, l);
  cairo_restore(cr);
}

// Two avatars that look the same would be a wasted choice: refuse to draw the sheet.
bool allDistinct() {
  // insert reports false when an equal key is already in the set, so the index printed is the
  // later of the two.
  std::set<decltype(Look{}.key())> seen;
  for (int i = 0; i < kAvatarCount; ++i) {
    if (!seen.insert(lookFor(i).key()).second) {
      std::fprintf(stderr, "avatar %d repeats an earlier one\n", i);
      return false;
    }
  }
  return true;
}

}  // namespace

SheetDef avatarSheet() {
  // The check runs before the definition is returned, so a repeated look ends the tool with status
  // 1 and no sheet comes out of this function. drawAvatar is passed on, not called here.
  if (!allDistinct()) std::exit(1);
  return {"AvataresBlack", kAvatarCount, kAvatarSize, kAvatarSize, 12, drawAvatar};
}
