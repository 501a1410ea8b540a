// A sprite sheet: equal cells on a grid, written as <Name>.png and <Name>.json.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <functional>
#include <string>

// Draws sprite `index` with the origin at the top-left of its cell, clipped to the cell.
using DrawSprite = std::function<void(cairo_t* cr, int index)>;

struct SheetDef {
  std::string name;
  int count;
  int cellWidth;
  int cellHeight;
  int columns;
  DrawSprite draw;
};

// Writes the PNG and its JSON ({"sprites": [[x, y, w, h], ...]}); false with a message on stderr.
bool writeSheet(const std::filesystem::path& dir, const SheetDef& sheet);
