/*
 * Lays the sprites out on a padded grid in one in-memory image and collects each cell's rectangle
 * as JSON in the same loop, so the two outputs describe the same layout. The draw callback runs
 * once per index, in rising order, on a shared cairo context. Both results go to temporary files
 * first, and the renames start only after both writes succeeded.
 */
#include "sheet.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace {

// Transparent gap between cells so a scaled sprite never picks up its neighbour.
constexpr int kPad = 2;

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::rename(from, to, ec);
  if (ec) {
    std::fprintf(stderr, "cannot write %s: %s\n", to.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

bool writeSheet(const std::filesystem::path& dir, const SheetDef& sheet) {
  // Rounds up so a partly filled last row still gets its height: 10 sprites in 4 columns give 13 /
  // 4 = 3 rows. The column count must not be zero.
  const int rows = (sheet.count + sheet.columns - 1) / sheet.columns;
  const int width = kPad + sheet.columns * (sheet.cellWidth + kPad);
  const int height = kPad + rows * (sheet.cellHeight + kPad);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);

  std::string json = "{\"sprites\": [";
  for (int i = 0; i < sheet.count; ++i) {
    const int x = kPad + (i % sheet.columns) * (sheet.cellWidth + kPad);
    const int y = kPad + (i / sheet.columns) * (sheet.cellHeight + kPad);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, sheet.cellWidth, sheet.cellHeight);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_new_path(cr);
    sheet.draw(cr, i);
    cairo_restore(cr);
    if (i > 0) json += ", ";
    json += "[" + std::to_string(x) + ", " + std::to_string(y) + ", " +
            std::to_string(sheet.cellWidth) + ", " + std::to_string(sheet.cellHeight) + "]";
  }
  json += "]}\n";

  // A cairo context keeps its first error and ignores later drawing, so one check here covers the
  // whole loop.
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  if (!ok) std::fprintf(stderr, "%s: %s\n", sheet.name.c_str(), cairo_status_to_string(cairo_status(cr)));
  cairo_destroy(cr);

  // Written beside the target and renamed, so a failed run never leaves a half file behind.
  const auto png = dir / (sheet.name + ".png");
  const auto pngTmp = dir / (sheet.name + ".png.tmp");
  if (ok) {
    const cairo_status_t st = cairo_surface_write_to_png(surface, pngTmp.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "%s: %s\n", png.c_str(), cairo_status_to_string(st));
      ok = false;
    }
  }
  cairo_surface_destroy(surface);
  if (!ok) return false;

  const auto js = dir / (sheet.name + ".json");
  const auto jsTmp = dir / (sheet.name + ".json.tmp");
  {
    std::ofstream out(jsTmp, std::ios::binary);
    out << json;
    if (!out.flush()) {
      std::fprintf(stderr, "cannot write %s\n", jsTmp.c_str());
      return false;
    }
  }
  // The inner block above has closed the JSON stream before this rename. The JSON is replaced only
  // if the PNG was.
  return replaceFile(pngTmp, png) && replaceFile(jsTmp, js);
}
