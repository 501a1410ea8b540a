#pragma once

#include "engine/Behaviour.h"
#include "engine/Input.h"
#include "engine/Signal.h"

namespace tapete::engine {

// A clickable control: onClick runs on a click (press and release over it without a drag) while
// interactable and active.
class Button : public Behaviour, public PointerClickHandler {
 public:
  Signal<> onClick;

  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }

  // The same as a player's click (automation uses it); nothing happens when not interactable.
  void click();

  void onPointerClick(PointerEvent& e) override;

 private:
  bool interactable_ = true;
};

}  // namespace tapete::engine
