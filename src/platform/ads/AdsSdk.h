#pragma once
// What the app asks of an advertising and consent SDK, and nothing more.
//
// The seam: a phone build implements AdsSdk over the vendor's SDK (consent and ads) and hands it
// to ControladorAdmob at app start (src/app/App.cpp); the desktop has no such SDK and uses
// DesktopAds (DesktopAds.h), a stand-in with placeholder panels. Nothing else in the app talks to
// an SDK, so a new SDK means one new class here and one line in App.cpp.
//
// Threads: every call below is made on the UI thread. Answers and ad events arrive later, and an
// SDK may produce them on threads of its own, but it keeps them until deliver(), which the UI
// thread calls once per frame; every callback and event handler runs there, in the order the
// answers arrived. A callback whose owner may be gone by then must guard itself (the ads
// controller lives for the whole run and needs no guard).
//
// Errors are answers, never exceptions.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tapete::platform::ads {

struct AdError {
    int code = 0;
    std::string message;
};
using Outcome = std::optional<AdError>;  // empty: no error

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    // Answers when the user dismisses the form (or it could not be shown).
    virtual void show(std::function<void(Outcome)> dismissed) = 0;
};

// Banner events; any may be left empty.
struct BannerEvents {
    std::function<void()> loaded;
    std::function<void(const AdError&)> failedToLoad;
    std::function<void()> paid;
    std::function<void()> impression;
    std::function<void()> clicked;
    std::function<void()> fullScreenOpened;
    std::function<void()> fullScreenClosed;
};

enum class BannerPosition { Top, Bottom };

class Banner {
public:
    virtual ~Banner() = default;  // also removes it from the screen
    BannerEvents events;          // bind before load()
    virtual void load() = 0;
};

// Interstitial events; any may be left empty.
struct InterstitialEvents {
    std::function<void()> paid;
    std::function<void()> impression;
    std::function<void()> clicked;
    std::function<void()> fullScreenOpened;
    std::function<void()> fullScreenClosed;
    std::function<void(const AdError&)> failedToShowFullScreen;
};

class Interstitial {
public:
    virtual ~Interstitial() = default;
    InterstitialEvents events;
    virtual bool canShow() const = 0;
    virtual void show() = 0;
    // After destroy() the ad shows nothing and raises no event.
    virtual void destroy() = 0;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;

    // --- consent
    // A fresh look at what consent this user must give (default request parameters).
    virtual void updateConsentInfo(std::function<void(Outcome)> done) = 0;
    // Known after a successful update.
    virtual bool consentFormAvailable() const = 0;
    virtual void loadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, Outcome)> done) = 0;
    virtual ConsentStatus consentStatus() const = 0;

    // --- ads
    virtual void initialize(std::function<void()> done) = 0;
    // Standard banner size, at `position`; not loaded yet.
    virtual std::unique_ptr<Banner> createBanner(const std::string& adUnitId, BannerPosition position) = 0;
    // A fresh request each call; the answer holds the ad or an error.
    virtual void loadInterstitial(const std::string& adUnitId,
                                  std::function<void(std::shared_ptr<Interstitial>, Outcome)> done) = 0;

    // --- threads: hands the answers received since the last call to their callbacks.
    virtual void deliver() = 0;
};

}  // namespace tapete::platform::ads
