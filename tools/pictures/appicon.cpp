/*
 * Draws one card face, tilted on a rounded green square, into an in-memory cairo surface and saves
 * it as a PNG, reporting failure through the return value.
 */
#include "appicon.h"

#include <cstdio>
#include <system_error>

#include "cards.h"
#include "paint.h"

bool writeAppIcon(const std::filesystem::path& file) {
  constexpr double S = kAppIconSize;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kAppIconSize, kAppIconSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  roundedRect(cr, 8, 8, S - 16, S - 16, 40);
  paintPath(cr, rgb(0x1f6b3a), rgb(0x12401f), 4);
  // The ace of oros, a little turned, filling most of the cloth.
  const double scale = (S - 56) / kCardHeight;
  // Transforms apply to the drawing in reverse order: the card is centred on the origin, scaled by
  // 200 / 270, turned, then moved to the icon's middle.
  cairo_save(cr);
  cairo_translate(cr, S / 2, S / 2);
  cairo_rotate(cr, -0.14);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -kCardWidth / 2.0, -kCardHeight / 2.0);
  drawCardFace(cr, 0, 1);
  cairo_restore(cr);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // Writing beside the target and renaming afterwards keeps an existing icon intact when the PNG
  // cannot be written.
  const auto tmp = std::filesystem::path(file.string() + ".tmp");
  if (ok && cairo_surface_write_to_png(surface, tmp.c_str()) != CAIRO_STATUS_SUCCESS) ok = false;
  cairo_surface_destroy(surface);
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, file, ec);
  if (!ok || ec) std::fprintf(stderr, "cannot write %s\n", file.c_str());
  return ok && !ec;
}
