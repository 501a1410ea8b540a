#pragma once

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Types.h"

namespace tapete::engine {

// A horizontal bar filled from the left: a child node "Fill" (a panel in the fill colour) whose
// width is fillAmount x the bar's width. The bar's own graphic, if any, is the background.
class Bar : public Behaviour {
 public:
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);  // clamped to 0..1

  Color fillColor() const { return fillColor_; }
  void setFillColor(Color color);

  Node* fillNode() const { return fill_.get(); }

  void awake() override;
  void update() override;  // follows a change of the bar's size

 private:
  void place();

  float fillAmount_ = 1.0f;
  Color fillColor_ = kWhite;
  NodeRef fill_;
};

}  // namespace tapete::engine
