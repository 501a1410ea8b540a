// Small cairo helpers shared by every picture: colours, paths, outlined shapes.
#pragma once

#include <cairo.h>

#include <string_view>

struct Rgb {
  double r, g, b;
};

constexpr Rgb rgb(unsigned v) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

Rgb mix(Rgb a, Rgb b, double t);
Rgb darker(Rgb c, double amount);
Rgb lighter(Rgb c, double amount);

// The dark line every shape of the cards is outlined with.
constexpr Rgb kInk = rgb(0x2a1c12);
constexpr Rgb kWhite = rgb(0xffffff);

void setSource(cairo_t* cr, Rgb c, double alpha = 1.0);

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);

// Each consumes the current path.
void fillPath(cairo_t* cr, Rgb fill, double alpha = 1.0);
void strokePath(cairo_t* cr, Rgb line, double width, double alpha = 1.0);
void paintPath(cairo_t* cr, Rgb fill, Rgb line, double width);

// A thick outlined stroke with round ends: arms, legs, sticks.
void limb(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Rgb fill,
          Rgb line = kInk, double lineWidth = 1.5);
// Same along a quadratic curve through a control point.
void curvedLimb(cairo_t* cr, double x1, double y1, double cx, double cy, double x2, double y2,
                double width, Rgb fill, Rgb line = kInk, double lineWidth = 1.5);

void quadTo(cairo_t* cr, double cx, double cy, double x, double y);

// Text centred horizontally on cx with its baseline at y.
void textCentred(cairo_t* cr, std::string_view text, double cx, double baseline, double size,
                 bool bold, Rgb colour);
// Text centred on both axes (by its ink extents).
void textMiddle(cairo_t* cr, std::string_view text, double cx, double cy, double size, bool bold,
                Rgb colour);

// Where a unit-sized symbol goes: centre, size (its height) and rotation in degrees.
struct Place {
  double x, y, size, angle = 0.0;
};

// Builds a path in the symbol's own unit space; stroking after the call keeps line widths in
// picture pixels, since cairo stores the path already transformed.
template <class Build>
void inPlace(cairo_t* cr, const Place& p, Build&& build) {
  cairo_save(cr);
  cairo_translate(cr, p.x, p.y);
  cairo_rotate(cr, p.angle * 3.14159265358979323846 / 180.0);
  cairo_scale(cr, p.size, p.size);
  build();
  cairo_restore(cr);
}
