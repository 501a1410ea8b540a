#pragma once

#include "engine/Types.h"

namespace tapete::engine {

enum class LayoutKind { None, Horizontal, Vertical, Grid };
enum class LayoutAlign { Start, Center, End };  // Start = left / top

// Automatic placement of a container's children (a hand of cards, a list of rows). Active children
// without ignoreLayout are placed, in sibling order, centred on the cross axis; the result is their
// resting place. Placement is applied at once whenever the set, order or size of the children, the
// container's size or the layout changes; moving a placed child by hand sticks until the next such
// change. Inactive children take no room.
struct Layout {
  LayoutKind kind = LayoutKind::None;
  float spacing = 0.0f;        // Horizontal/Vertical: gap between children (negative overlaps)
  float padding = 0.0f;        // room kept free at both ends of the main axis (Grid: all sides)
  LayoutAlign align = LayoutAlign::Center;
  Vec2 cellSize{100.0f, 100.0f};  // Grid: every child gets this size
  Vec2 cellSpacing{0.0f, 0.0f};   // Grid
  int columns = 1;                // Grid: cells per row, filled left to right, top to bottom
  bool fitContent = false;  // the container's main-axis size follows its children (scroll content)
};

}  // namespace tapete::engine
