/*
 * Places a content node inside its viewport from one clamped offset. Setters, drags, the wheel and
 * the per-frame update all end in place(), which clamps first and then moves the node. Without
 * content the range is zero, so the offset falls back to 0.
 */
#include "engine/ScrollList.h"

#include <algorithm>

namespace tapete::engine {

void ScrollList::awake() {
  node().setClipChildren(true);
  Node* c = node().findChild("Content");
  if (!c) {
    c = &node().addChild("Content");
    c->setSize({node().size().x, 0.0f});
    Layout l;
    l.kind = LayoutKind::Vertical;
    l.align = LayoutAlign::Start;
    l.fitContent = true;
    c->setLayout(l);
  }
  content_ = NodeRef(c);
  place();
}

void ScrollList::setContent(Node* content) {
  content_ = NodeRef(content);
  place();
}

float ScrollList::maxScrollOffset() const {
  const Node* c = content_.get();
  if (!c) return 0.0f;
  return std::max(0.0f, c->size().y - node().size().y);
}

void ScrollList::setScrollOffset(float offset) {
  offset_ = offset;
  place();
}

float ScrollList::normalizedPosition() const {
  const float max = maxScrollOffset();
  // Content that fits counts as being at the top, which also avoids a division by zero.
  return max <= 0.0f ? 1.0f : 1.0f - offset_ / max;
}

void ScrollList::setNormalizedPosition(float position) {
  setScrollOffset((1.0f - std::clamp(position, 0.0f, 1.0f)) * maxScrollOffset());
}

void ScrollList::update() { place(); }

void ScrollList::place() {
  offset_ = std::clamp(offset_, 0.0f, maxScrollOffset());
  Node* c = content_.get();
  if (!c) return;
  // Viewport 200 high, content 500, offset 50: -100 + 250 - 50 = 100, so the content's top lies at
  // -150, 50 above the viewport's.
  const float top = -node().size().y * 0.5f;
  c->setLocalPosition({c->localPosition().x, top + c->size().y * 0.5f + offset_ * -1.0f});
}

void ScrollList::onBeginDrag(PointerEvent&) {}

void ScrollList::onDrag(PointerEvent& e) { setScrollOffset(offset_ - e.designDelta().y); }

void ScrollList::onEndDrag(PointerEvent&) {}

void ScrollList::onScroll(PointerEvent& e) { setScrollOffset(offset_ - e.scrollDelta * wheelStep_); }

}  // namespace tapete::engine
