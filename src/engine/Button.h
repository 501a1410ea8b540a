#pragma once

#include "engine/Control.h"
#include "engine/Signal.h"

namespace tapete::engine {

// A clickable control: onClick runs on a click (press and release over it without a drag) or on
// Enter while it has the keyboard focus, while interactable and active.
class Button : public Control {
 public:
  Signal<> onClick;

  // The same as a player's click (automation uses it); nothing happens when not interactable.
  void click() { press(); }
  void press() override;
};

}  // namespace tapete::engine
