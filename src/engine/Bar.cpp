/*
 * Sizes and places a child panel as the filled part of a bar, again on every update.
 */
#include "engine/Bar.h"

#include <algorithm>
#include <cmath>

namespace tapete::engine {

void Bar::awake() {
  Node* fill = node().findChild("Fill");
  if (!fill) {
    fill = &node().addChild("Fill");
    fill->setPanel(fillColor_);
    fill->setRaycastTarget(false);
  }
  fill_ = NodeRef(fill);
  place();
}

void Bar::setFillAmount(float amount) {
  // Clamping would let NaN through, so it counts as empty.
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
  place();
}

void Bar::setFillColor(Color color) {
  fillColor_ = color;
  // Before awake() there is no fill node; the stored colour is then used if awake() creates one.
  if (Node* f = fill_.get())
    if (Color* c = f->color()) *c = color;
}

void Bar::update() { place(); }

void Bar::place() {
  Node* f = fill_.get();
  if (!f) return;
  const Vec2 size = node().size();
  const float w = size.x * fillAmount_;
  f->setSize({w, size.y});
  // Positions are relative to the bar's centre: width 200 at 0.25 gives w 50 and x -75, so the
  // left edges meet at -100.
  f->setLocalPosition({-size.x * 0.5f + w * 0.5f, 0.0f});
}

}  // namespace tapete::engine
