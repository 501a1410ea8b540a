#pragma once
// The advertising identifiers of the app: configuration, not code. A phone build puts its
// vendor-issued values here; the desktop values name nothing outside this app.
#include <string>

namespace tapete::platform::ads {

struct AdSettings {
    std::string appId;               // the SDK's own configuration carries it
    std::string bannerUnitId;
    std::string interstitialUnitId;
    std::string packageId;           // this app in the app store
};

inline AdSettings desktopAdSettings() {
    return {.appId = "tapete-escritorio",
            .bannerUnitId = "tapete-escritorio-banner",
            .interstitialUnitId = "tapete-escritorio-intersticial",
            .packageId = "es.tapete.juego"};
}

}  // namespace tapete::platform::ads
