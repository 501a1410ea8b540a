#pragma once
// The profile screens' consent button: when the screen opens it asks the consent SDK (through the
// ads controller, tag "admodcontroller") for a fresh consent-information update. On the answer:
// an error leaves the button in place doing nothing; no consent form removes the button; a form
// makes a press ask the controller for consent again (RePedirConsentimiento).
#include <memory>

#include "engine/Behaviour.h"

namespace tapete {

class BotonConsentimiento final : public engine::Behaviour {
public:
    void start() override;
    void onDestroy() override;

private:
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);  // the answer may come after the screen closed
};

}  // namespace tapete
