/*
 * Runs the ads from consent to display. On start it asks for the consent information; an answer
 * without error initializes the SDK and loads a banner and an interstitial, while a consent form,
 * if there is one, loads alongside. An interstitial is kept ready and replaced once closed, and
 * when none can be shown a house-ad panel takes its place. The SDK is driven from the per-frame
 * step, and interstitial loads are numbered so that a late answer can be told from the current
 * one.
 */
#include "Scripts/ControladorAdmob.h"

#include <utility>

#include "Scripts/CameraMain.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using platform::logLine;
namespace ads = platform::ads;

ControladorAdmob::ControladorAdmob(std::unique_ptr<ads::AdsSdk> sdk, ads::AdSettings ajustes)
    : sdk_(std::move(sdk)), ajustes_(std::move(ajustes)) {}

ControladorAdmob::~ControladorAdmob() = default;

// While every node is still there (the SDK's placeholders may be on screen): the ads first, as they
// belong to the SDK, then the SDK.
void ControladorAdmob::onDestroy() {
    if (interstitial) interstitial->destroy();
    interstitial.reset();
    bannerView.reset();
    _consentForm.reset();
    sdk_.reset();
}

ControladorAdmob& ControladorAdmob::install(engine::World& world, std::unique_ptr<ads::AdsSdk> sdk,
                                            ads::AdSettings ajustes) {
    engine::Node& n = world.createNode(std::string(kNodeName));
    n.setTag(std::string(kTag));
    return n.addBehaviour<ControladorAdmob>(std::move(sdk), std::move(ajustes));
}

ControladorAdmob* ControladorAdmob::find(const engine::World& world) {
    engine::Node* n = world.findWithTag(kTag);
    return n ? n->getBehaviour<ControladorAdmob>() : nullptr;
}

// Looked up again at each call through the node reference, so callers must expect null.
CameraMain* ControladorAdmob::cameramain() const {
    engine::Node* n = cameramain_.get();
    return n ? n->getBehaviour<CameraMain>() : nullptr;
}

void ControladorAdmob::start() {
    reloadInterstitial = 0;
    AppID = ajustes_.appId;
    BannerViewID = ajustes_.bannerUnitId;
    InterstitialAdId = ajustes_.interstitialUnitId;
    if (CameraMain* c = CameraMain::find(world())) cameramain_ = engine::NodeRef(&c->node());
    sdk_->updateConsentInfo([this](ads::Outcome error) { OnConsentInfoUpdated(error); });
}

void ControladorAdmob::update() {
    // The SDK pointer is null once onDestroy has run.
    if (sdk_) sdk_->deliver();
}

void ControladorAdmob::OnConsentInfoUpdated(const ads::Outcome& error) {
    // An error ends the start sequence here: no form is loaded, the SDK is not initialized and no
    // banner is requested.
    if (error) {
        logLine("Publicidad: no consent information, no ads this run: " + error->message);
        return;
    }
    if (sdk_->consentFormAvailable())
        sdk_->loadConsentForm([this](std::shared_ptr<ads::ConsentForm> form, ads::Outcome e) {
            // `false`: at start the form is shown only if the consent status is Required.
            // RePedirConsentimiento passes `true`, so there it is shown whatever the status.
            OnLoadConsentForm(std::move(form), e, false);
        });
    // Without waiting for the form.
    sdk_->initialize({});
    CargarAnuncioBanner();
    CargarAnuncioInterstitial();
}

void ControladorAdmob::OnLoadConsentForm(std::shared_ptr<ads::ConsentForm> form, const ads::Outcome& error,
                                         bool mostrarSiempre) {
    if (error || !form) return;
    // Held in the member so the form outlives this callback while it is on screen.
    _consentForm = std::move(form);
    if (mostrarSiempre || sdk_->consentStatus() == ads::ConsentStatus::Required) _consentForm->show({});
}

void ControladorAdmob::RePedirConsentimiento() {
    sdk_->updateConsentInfo([this](ads::Outcome error) {
        if (error) return;
        sdk_->loadConsentForm([this](std::shared_ptr<ads::ConsentForm> form, ads::Outcome e) {
            OnLoadConsentForm(std::move(form), e, true);
        });
    });
}

void ControladorAdmob::CargarAnuncioBanner() {
    bannerView = sdk_->createBanner(BannerViewID, ads::BannerPosition::Top);
    // Its events change nothing here.
    bannerView->load();
}

void ControladorAdmob::CargarAnuncioInterstitial() {
    if (interstitial) {
        interstitial->destroy();
        interstitial.reset();
    }
    // The number ties an answer to its request. If load 1 is still pending when load 2 starts,
    // carga_ is 2, so the answer carrying 1 is discarded and its ad destroyed.
    const std::uint64_t carga = ++carga_;
    sdk_->loadInterstitial(InterstitialAdId, [this, carga](std::shared_ptr<ads::Interstitial> ad, ads::Outcome e) {
        OnInterstitialLoaded(carga, std::move(ad), e);
    });
}

void ControladorAdmob::OnInterstitialLoaded(std::uint64_t carga, std::shared_ptr<ads::Interstitial> ad,
                                            const ads::Outcome& error) {
    if (carga != carga_) {  // a newer load was asked for meanwhile
        if (ad) ad->destroy();
        return;
    }
    if (ad && !error) {
        reloadInterstitial = 0;
        interstitial = std::move(ad);
        // After a shown ad (or one that could not be shown) the next one is loaded at once.
        interstitial->events.fullScreenClosed = [this] { CargarAnuncioInterstitial(); };
        interstitial->events.failedToShowFullScreen = [this](const ads::AdError&) { CargarAnuncioInterstitial(); };
        return;
    }
    // Counts failures in a row; a successful load sets it back to 0. Were the limit 3, failures 1
    // and 2 would load again at once and failure 3 would stop, until MostrarAnuncioPatrocinado
    // starts a new round.
    ++reloadInterstitial;
    if (reloadInterstitial < kIntentosIntersticial) CargarAnuncioInterstitial();
}

void ControladorAdmob::MostrarAnuncioPatrocinado() {
    if (interstitial && interstitial->canShow()) {
        interstitial->show();
        return;
    }
    // No interstitial to show: the attempts start afresh for next time, and a house-ad panel is
    // opened now without waiting for that load.
    reloadInterstitial = 0;
    CargarAnuncioInterstitial();
    // Reports the app as in the background while the panel is up; the supervisor ignores this if
    // it is already paused.
    if (CameraMain* c = cameramain()) c->CambiarSegundoPlano(true);
    auto* services = platform::AppServices::find(world());
    // Without the app services the first panel is taken, so AutoPubli must hold at least one name.
    const int cual = services ? services->random().nextInt(static_cast<std::int32_t>(AutoPubli.size())) : 0;
    const std::string& panel = AutoPubli[static_cast<std::size_t>(cual)];
    // The panel restarts the clock when it closes; without a panel it must keep running.
    if (instantiate(panel))
        world().clock().setTimeScale(0.0);
    else
        logLine("Publicidad: the house-ad panel could not be opened: " + panel);
}

}  // namespace tapete
