#pragma once

#include "engine/Behaviour.h"
#include "engine/Input.h"

namespace tapete::engine {

// What a button and a toggle share: whether they act, and the look of their state, drawn as the
// node's Look over the control and everything under it (label included). The world tells a
// control when the pointer comes over it, presses it, leaves it, or the keyboard focus moves.
class Control : public Behaviour, public PointerClickHandler {
 public:
  enum class State { Normal, Hovered, Pressed, Focused, Unavailable };

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // Drawn as unavailable while still taking presses: an action the host refuses now, with its own
  // message, shows that it cannot act before the player tries.
  bool looksAvailable() const { return looksAvailable_; }
  void setLooksAvailable(bool on);

  State state() const;
  // What a click does (keyboard Enter, automation); nothing when not interactable or inactive.
  virtual void press() = 0;

  void onPointerClick(PointerEvent& e) override;
  void start() override { refreshLook(); }
  void refreshLook();

 private:
  bool interactable_ = true;
  bool looksAvailable_ = true;
};

}  // namespace tapete::engine
