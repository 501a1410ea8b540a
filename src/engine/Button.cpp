/*
 * Invokes the click signal only while the button is interactable and active.
 */
#include "engine/Button.h"

namespace tapete::engine {

void Button::press() {
  if (interactable() && isActiveAndEnabled()) onClick.invoke();
}

}  // namespace tapete::engine
