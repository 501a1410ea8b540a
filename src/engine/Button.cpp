#include "engine/Button.h"

namespace tapete::engine {

void Button::click() {
  if (interactable_ && isActiveAndEnabled()) onClick.invoke();
}

void Button::onPointerClick(PointerEvent&) { click(); }

}  // namespace tapete::engine
