/*
 * Provides colour mixing, outlines, painting and text on top of Cairo. Outline helpers add to the
 * current path, and fillPath, strokePath and paintPath use it up, so callers build first and paint
 * once. paintPath leaves round joins behind, and strokePath uses whatever cap and join are set.
 */
#include "paint.h"

#include <cmath>
#include <string>

// t is not clamped: 0 gives a, 1 gives b. Lightening 0.5 by 0.4 gives 0.7.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb darker(Rgb c, double amount) { return mix(c, {0, 0, 0}, amount); }
Rgb lighter(Rgb c, double amount) { return mix(c, {1, 1, 1}, amount); }

void setSource(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Cairo links each corner arc to the previous one, which draws the straight sides. Keep r within
// half the shorter side.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  const double pi = M_PI;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
  cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // The path keeps its stretched shape after the restore, while later strokes get an even pen. A
  // zero radius would put the context into an error state.
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void fillPath(cairo_t* cr, Rgb fill, double alpha) {
  setSource(cr, fill, alpha);
  cairo_fill(cr);
}

void strokePath(cairo_t* cr, Rgb line, double width, double alpha) {
  setSource(cr, line, alpha);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void paintPath(cairo_t* cr, Rgb fill, Rgb line, double width) {
  setSource(cr, fill);
  cairo_fill_preserve(cr);
  setSource(cr, line);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// The wider stroke shows as a border of lineWidth on both sides.
static void strokeTwice(cairo_t* cr, double width, Rgb fill, Rgb line, double lineWidth) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setSource(cr, line);
  cairo_set_line_width(cr, width + 2 * lineWidth);
  cairo_stroke_preserve(cr);
  setSource(cr, fill);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void limb(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Rgb fill,
          Rgb line, double lineWidth) {
  cairo_new_path(cr);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  strokeTwice(cr, width, fill, line, lineWidth);
}

void curvedLimb(cairo_t* cr, double x1, double y1, double cx, double cy, double x2, double y2,
                double width, Rgb fill, Rgb line, double lineWidth) {
  cairo_new_path(cr);
  cairo_move_to(cr, x1, y1);
  quadTo(cr, cx, cy, x2, y2);
  strokeTwice(cr, width, fill, line, lineWidth);
}

// Needs a current point. From (0, 0) with control (3, 3) to (6, 0), the cubic controls are (2, 2)
// and (4, 2).
void quadTo(cairo_t* cr, double cx, double cy, double x, double y) {
  double x0, y0;
  cairo_get_current_point(cr, &x0, &y0);
  cairo_curve_to(cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
                 x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), x, y);
}

static void selectFont(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

void textCentred(cairo_t* cr, std::string_view text, double cx, double baseline, double size,
                 bool bold, Rgb colour) {
  // A string_view may lack the terminating null that Cairo needs.
  const std::string s(text);
  selectFont(cr, size, bold);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_move_to(cr, cx - e.x_advance / 2.0, baseline);
  setSource(cr, colour);
  cairo_show_text(cr, s.c_str());
  cairo_new_path(cr);
}

void textMiddle(cairo_t* cr, std::string_view text, double cx, double cy, double size, bool bold,
                Rgb colour) {
  const std::string s(text);
  selectFont(cr, size, bold);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Centres the visible ink, not the advance: bearing 2 and width 10 around 64 start at 57, with
  // ink from 59 to 69.
  cairo_move_to(cr, cx - e.x_bearing - e.width / 2.0, cy - e.y_bearing - e.height / 2.0);
  setSource(cr, colour);
  cairo_show_text(cr, s.c_str());
  cairo_new_path(cr);
}
