/*
 * Settles the button's fate from the SDK's answer, which may arrive after the behaviour is gone; a
 * shared flag, released on destruction, tells the callback so.
 */
#include "Scripts/BotonConsentimiento.h"

#include "Scripts/ControladorAdmob.h"
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/World.h"

namespace tapete {

void BotonConsentimiento::start() {
    ControladorAdmob* ads = ControladorAdmob::find(world());
    if (!ads) return;  // no ads controller in this run: the button stays without an action
    std::weak_ptr<bool> vivo = vivo_;
    ads->sdk().updateConsentInfo([this, vivo, ads](platform::ads::Outcome error) {
        // Tested before node() or destroy() is reached, since both go through `this`.
        if (vivo.expired() || error) return;
        if (!ads->sdk().consentFormAvailable()) {
            destroy(node());
            return;
        }
        if (auto* b = node().getBehaviour<engine::Button>())
            b->onClick.addListener([ads] { ads->RePedirConsentimiento(); });
    });
}

void BotonConsentimiento::onDestroy() { vivo_.reset(); }

}  // namespace tapete
