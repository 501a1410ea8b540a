#pragma once
// The desktop stand-in for the advertising and consent SDK (AdsSdk.h). It serves no real ads: its
// banner, interstitial and consent form are placeholder panels marked as such, drawn above every
// screen. It answers as an SDK does: later, from a thread of its own (after `latency`), handed to
// the UI thread by deliver().
//
// What it answers is its configuration: the default is a desktop build without ads (the consent
// update fails, so the app shows no banner and loads no ad at start; interstitial loads fail).
// Tests choose the other answers.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/World.h"
#include "platform/ads/AdsSdk.h"

namespace tapete::platform::ads {

struct DesktopAdsConfig {
    std::string appId;
    bool consentUpdateFails = false;
    bool formAvailable = true;
    ConsentStatus status = ConsentStatus::Required;  // after an update, until a form is answered
    bool bannerLoadsFail = false;
    bool interstitialLoadsFail = false;
    std::chrono::milliseconds latency{50};

    // What the desktop app runs with.
    static DesktopAdsConfig withoutAds(std::string appId);
};

class DesktopAds final : public AdsSdk {
public:
    // Names of the placeholder panels (nodes under the root).
    static constexpr const char* kBannerNode = "AnuncioBannerDePrueba";
    static constexpr const char* kInterstitialNode = "AnuncioIntersticialDePrueba";
    static constexpr const char* kConsentFormNode = "FormularioConsentimientoDePrueba";

    // `world` must outlive this object.
    DesktopAds(engine::World& world, DesktopAdsConfig config);
    ~DesktopAds() override;

    void updateConsentInfo(std::function<void(Outcome)> done) override;
    bool consentFormAvailable() const override;
    void loadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, Outcome)> done) override;
    ConsentStatus consentStatus() const override;

    void initialize(std::function<void()> done) override;
    std::unique_ptr<Banner> createBanner(const std::string& adUnitId, BannerPosition position) override;
    void loadInterstitial(const std::string& adUnitId,
                          std::function<void(std::shared_ptr<Interstitial>, Outcome)> done) override;

    void deliver() override;

    // Changes take effect from the next request on (tests).
    DesktopAdsConfig& config();

    // What was asked, for tests.
    struct Counts {
        int consentUpdates = 0;
        int formLoads = 0;
        int formsShown = 0;
        int initializations = 0;
        int bannerLoads = 0;
        int interstitialLoads = 0;
        int interstitialsShown = 0;
    };
    const Counts& counts() const;
    // Answers not yet handed to the UI thread.
    std::size_t pending() const;

    struct Core;  // shared with the ads it made and with its timer thread

private:
    std::shared_ptr<Core> core_;
};

}  // namespace tapete::platform::ads
