#include "engine/Control.h"

#include "engine/Node.h"
#include "engine/World.h"

namespace tapete::engine {

namespace {
// A shade darker under the pointer or the focus (faces are mostly light), darker still while held,
// dim and see-through when it cannot act.
constexpr Look kHovered{0.88f, 1.0f};
constexpr Look kPressed{0.7f, 1.0f};
constexpr Look kUnavailable{0.6f, 0.5f};
}  // namespace

void Control::setInteractable(bool on) {
  if (on == interactable_) return;
  interactable_ = on;
  refreshLook();
}

void Control::setLooksAvailable(bool on) {
  if (on == looksAvailable_) return;
  looksAvailable_ = on;
  refreshLook();
}

Control::State Control::state() const {
  if (!interactable_ || !looksAvailable_) return State::Unavailable;
  const World& w = world();
  if (w.pressedControl() == &node()) return State::Pressed;
  if (w.hoveredControl() == &node()) return State::Hovered;
  if (w.focusedControl() == this) return State::Focused;
  return State::Normal;
}

void Control::refreshLook() {
  switch (state()) {
    case State::Normal: node().setLook({}); break;
    case State::Hovered:
    case State::Focused: node().setLook(kHovered); break;
    case State::Pressed: node().setLook(kPressed); break;
    case State::Unavailable: node().setLook(kUnavailable); break;
  }
}

void Control::onPointerClick(PointerEvent&) { press(); }

}  // namespace tapete::engine
