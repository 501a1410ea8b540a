#pragma once
// The ads controller: a behaviour on the node "Publicidad" (tag "admodcontroller"), created at app
// start with the connection supervisor and kept for the whole run. It asks for consent, keeps a
// banner at the top and an interstitial loaded, and when a table asks for an ad shows the
// interstitial, or, when none is ready, one of the two house-ad panels (which stop the game clock).
//
// The SDK's answers reach it on the UI thread: its update() hands them over (AdsSdk::deliver)
// before any screen updates, so no answer touches `interstitial`, `reloadInterstitial` or
// `_consentForm` from another thread.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/World.h"
#include "platform/AnunciosPatrocinados.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/AdsSdk.h"

namespace tapete {

class CameraMain;

class ControladorAdmob final : public engine::Behaviour, public platform::AnunciosPatrocinados {
public:
    static constexpr std::string_view kTag = "admodcontroller";
    // An interstitial load is tried at most this many times in a row.
    static constexpr int kIntentosIntersticial = 3;

    ControladorAdmob(std::unique_ptr<platform::ads::AdsSdk> sdk, platform::ads::AdSettings ajustes);
    ~ControladorAdmob() override;

    // Makes the node "Publicidad" under the root and returns its controller.
    static ControladorAdmob& install(engine::World& world, std::unique_ptr<platform::ads::AdsSdk> sdk,
                                     platform::ads::AdSettings ajustes);
    // By the tag, as the profile screens look for it.
    static ControladorAdmob* find(const engine::World& world);

    // The house-ad panel templates; one of the two is opened, each with the same chance.
    std::array<std::string, 2> AutoPubli{"ResumeGame1", "ResumeGame2"};

    std::string AppID;
    std::string BannerViewID;
    std::string InterstitialAdId;
    int reloadInterstitial = 0;  // failed interstitial loads in a row
    std::shared_ptr<platform::ads::ConsentForm> _consentForm;
    std::unique_ptr<platform::ads::Banner> bannerView;
    std::shared_ptr<platform::ads::Interstitial> interstitial;

    void start() override;
    void update() override;
    void onDestroy() override;

    // The profile's consent button: the form again, whatever the consent status.
    void RePedirConsentimiento();
    // A table asks for the full-screen ad.
    void MostrarAnuncioPatrocinado() override;

    // The profile screens ask the same SDK for their consent update.
    platform::ads::AdsSdk& sdk() { return *sdk_; }
    const platform::ads::AdSettings& ajustes() const { return ajustes_; }

private:
    void OnConsentInfoUpdated(const platform::ads::Outcome& error);
    void OnLoadConsentForm(std::shared_ptr<platform::ads::ConsentForm> form, const platform::ads::Outcome& error,
                           bool mostrarSiempre);
    void CargarAnuncioBanner();
    void CargarAnuncioInterstitial();
    void OnInterstitialLoaded(std::uint64_t carga, std::shared_ptr<platform::ads::Interstitial> ad,
                              const platform::ads::Outcome& error);
    CameraMain* cameramain() const;

    std::unique_ptr<platform::ads::AdsSdk> sdk_;  // outlives the ads above (onDestroy drops them first)
    platform::ads::AdSettings ajustes_;
    engine::NodeRef cameramain_;
    std::uint64_t carga_ = 0;  // the interstitial load whose answer counts; older answers are dropped
};

}  // namespace tapete
