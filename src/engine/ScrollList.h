#pragma once

#include "engine/Behaviour.h"
#include "engine/Input.h"
#include "engine/Node.h"

namespace tapete::engine {

// A vertical scroll view on its node (the viewport, which clips its children). Its content node
// (a child "Content" made in awake, with a vertical layout that fits its children, or one set with
// setContent) is kept with its top at the viewport's top minus scrollOffset(). Pointer drags and the
// wheel scroll it; the offset stays within 0 .. max(0, content height - viewport height).
class ScrollList : public Behaviour, public BeginDragHandler, public DragHandler, public EndDragHandler,
                   public ScrollHandler {
 public:
  Node* content() const { return content_.get(); }
  void setContent(Node* content);

  float scrollOffset() const { return offset_; }
  void setScrollOffset(float offset);
  float maxScrollOffset() const;
  // 1 = top, 0 = bottom.
  float normalizedPosition() const;
  void setNormalizedPosition(float position);

  float wheelStep() const { return wheelStep_; }
  void setWheelStep(float units) { wheelStep_ = units; }

  void awake() override;
  void update() override;  // keeps the content placed as it grows or shrinks

  void onBeginDrag(PointerEvent& e) override;
  void onDrag(PointerEvent& e) override;
  void onEndDrag(PointerEvent& e) override;
  void onScroll(PointerEvent& e) override;

 private:
  void place();

  NodeRef content_;
  float offset_ = 0.0f;
  float wheelStep_ = 40.0f;
};

}  // namespace tapete::engine
