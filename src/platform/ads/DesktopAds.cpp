/*
 * Plays the part of an ads and consent SDK with panels in the app's own scene and answers held
 * back by a timer thread. A request that needs an answer counts itself and queues a closure
 * through Core::later(); the timer moves it to `ready` when it is due, and deliver() runs it on
 * the UI thread, where it changes the consent state, builds ads and fires their events. Core owns
 * the queues, the consent state and one slot for each kind of panel. The ads hold Core weakly, so
 * they can outlive DesktopAds. Without regular deliver() calls no answer arrives.
 */
#include "platform/ads/DesktopAds.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Types.h"

namespace tapete::platform::ads {

using engine::Color;
using engine::Node;
using engine::NodeRef;
using Clock = std::chrono::steady_clock;

namespace {

constexpr Color kMarca{255, 196, 0, 255};       // the placeholders' warning yellow
constexpr Color kFondo{28, 28, 32, 240};
constexpr Color kTexto{250, 246, 232, 255};
constexpr Color kTextoOscuro{20, 20, 20, 255};

// Positions are offsets from the parent's centre with y growing downwards, as the banner's
// placement shows. The label is no raycast target, so it leaves the touch to the panel or button
// it lies on.
Node& texto(Node& parent, const std::string& name, const std::string& text, engine::Vec2 size, engine::Vec2 at,
            float fontSize, Color color, bool bold = false) {
    Node& n = parent.addChild(name);
    n.setSize(size);
    n.setLocalPosition(at);
    engine::Text& t = n.setText(text, fontSize, color);
    t.setBold(bold);
    n.setRaycastTarget(false);
    return n;
}

// The label is centred, 200 by 56 inside the 220 by 64 button. The Button is returned so that the
// caller can add its own onClick listener.
engine::Button& boton(Node& parent, const std::string& name, const std::string& label, engine::Vec2 at) {
    Node& n = parent.addChild(name);
    n.setSize({220, 64});
    n.setLocalPosition(at);
    n.setPanel(kMarca);
    texto(n, "Texto", label, {200, 56}, {0, 0}, 28, kTextoOscuro, true);
    return n.addBehaviour<engine::Button>();
}

}  // namespace

// Under these values consent updates, banner loads and interstitial loads answer with an error,
// while initialize() still answers normally. A failing update never copies `status`, so
// consentStatus() stays Unknown.
DesktopAdsConfig DesktopAdsConfig::withoutAds(std::string appId) {
    DesktopAdsConfig c;
    c.appId = std::move(appId);
    c.consentUpdateFails = true;
    c.formAvailable = false;
    c.status = ConsentStatus::NotRequired;
    c.bannerLoadsFail = true;
    c.interstitialLoadsFail = true;
    return c;
}

// DesktopAds holds the lasting shared_ptr; the ads keep weak ones and lock them for the length of
// a call. The fields down to the node references belong to the UI thread and take no lock.
struct DesktopAds::Core : std::enable_shared_from_this<Core> {
    Core(engine::World& w, DesktopAdsConfig c) : world(w), config(std::move(c)) {}

    // --- UI thread
    engine::World& world;
    DesktopAdsConfig config;
    Counts counts;
    bool updated = false;  // a consent update has succeeded
    // Stays Unknown until the first successful update copies the configured status; answering a
    // form sets Obtained.
    ConsentStatus status = ConsentStatus::Unknown;
    NodeRef banner, form, interstitial;  // the placeholders on screen, lowest first

    // --- shared with the timer thread
    struct Pending {
        Clock::time_point due;
        std::function<void()> answer;
    };
    // Guards `waiting`, `ready` and `stopping`. The answers themselves run with it released.
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Pending> waiting;  // by due time, first come first
    std::vector<std::function<void()>> ready;
    bool stopping = false;
    std::thread thread;

    void later(std::function<void()> answer) {
        const Pending p{Clock::now() + config.latency, std::move(answer)};
        {
            std::lock_guard lock(mutex);
            // upper_bound finds the place after entries with the same due time, so equal times
            // keep the order of the requests. If the latency drops from 50 to 10 ms between
            // requests made at 0 and 5 ms, the second is due at 15 and goes ahead of the first,
            // due at 50.
            auto at = std::upper_bound(waiting.begin(), waiting.end(), p.due,
                                       [](Clock::time_point t, const Pending& q) { return t < q.due; });
            waiting.insert(at, p);
        }
        // The new entry may be due before the one the timer sleeps for, so the timer has to look
        // at the front again.
        wake.notify_one();
    }

    // The timer thread: moves each answer to `ready` when it is due.
    void timer() {
        // The lock is held except while waiting, and after each wake, spurious or not, the loop
        // tests everything again. Answers still queued when `stopping` is seen are never run.
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (waiting.empty()) {
                wake.wait(lock);
                continue;
            }
            const auto due = waiting.front().due;
            if (Clock::now() < due) {
                wake.wait_until(lock, due);
                continue;
            }
            ready.push_back(std::move(waiting.front().answer));
            waiting.pop_front();
        }
    }

    void deliver() {
        // Taking the batch out under the lock lets a callback make new requests: later() can lock
        // the mutex again, and the new answers come with a later deliver() instead of prolonging
        // this one.
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mutex);
            now.swap(ready);
        }
        for (auto& answer : now) answer();
        // Needed even when no answer was ready, since the app may have opened a screen over the
        // panels since the last call.
        keepOnTop();
    }

    // Counts answers that are not due yet as well as the ready ones. A batch that deliver() has
    // taken out no longer counts, even while its callbacks run.
    std::size_t pending() const {
        std::lock_guard lock(mutex);
        return waiting.size() + ready.size();
    }

    // A native SDK draws above the whole app: so do the placeholders, above screens opened later.
    void keepOnTop() {
        std::array<Node*, 3> shown{};
        std::size_t n = 0;
        for (Node* p : {banner.get(), form.get(), interstitial.get()})
            if (p) shown[n++] = p;
        if (n == 0) return;
        Node& root = world.root();
        const std::size_t count = root.childCount();
        // The panels are in place when they are the root's last n children in slot order: with a
        // banner and an interstitial among five children, children 3 and 4 must be those two.
        // Testing count >= n first keeps the unsigned count - n from wrapping.
        bool inPlace = count >= n;
        for (std::size_t i = 0; inPlace && i < n; ++i) inPlace = root.child(count - n + i) == shown[i];
        // Moving each panel to the end in slot order leaves the last one moved on top. When the
        // order already holds, the tree is left untouched.
        if (!inPlace)
            for (std::size_t i = 0; i < n; ++i) shown[i]->setAsLastSibling();
    }

    // Clears the reference even when its node no longer exists, so a repeated call does nothing.
    void remove(NodeRef& ref) {
        if (Node* n = ref.get()) world.destroy(*n);
        ref = {};
    }

    Node& overlay(const char* name, Color veil) {
        Node& n = world.createNode(name);
        n.setSize({engine::kDesignWidth, engine::kDesignHeight});
        n.setLocalPosition({0, 0});
        n.setPanel(veil);  // takes the touches meant for the app beneath
        return n;
    }
};

namespace {

class DesktopForm final : public ConsentForm {
public:
    explicit DesktopForm(std::weak_ptr<DesktopAds::Core> core) : core_(std::move(core)) {}

    // Each call builds a new panel in Core's form slot, replacing one still open. If DesktopAds is
    // gone, it returns without ever calling `dismissed`.
    void show(std::function<void(Outcome)> dismissed) override {
        auto core = core_.lock();
        if (!core) return;
        ++core->counts.formsShown;
        core->remove(core->form);
        Node& velo = core->overlay(DesktopAds::kConsentFormNode, {0, 0, 0, 150});
        Node& panel = velo.addChild("Panel");
        // The yellow panel shows as a border of 12 units round the dark one: (820 - 796) / 2 = 12
        // and (420 - 396) / 2 = 12.
        panel.setSize({820, 420});
        panel.setPanel(kMarca);
        Node& fondo = panel.addChild("Fondo");
        fondo.setSize({796, 396});
        fondo.setPanel(kFondo);
        fondo.setRaycastTarget(false);
        texto(panel, "Titulo", "CONSENTIMIENTO · FORMULARIO DE PRUEBA", {780, 60}, {0, -150}, 28, kMarca, true);
        texto(panel, "Mensaje",
              "Sustituto de escritorio del formulario de la plataforma: no se pide ni se guarda ningún dato.",
              {740, 120}, {0, -40}, 26, kTexto);
        // Both buttons get a copy of this listener, and the shared_ptr lets the copies share one
        // callback. Accepting and rejecting both end in Obtained: the status records that the form
        // was answered, not which way.
        auto answer = [weak = core_, cb = std::make_shared<std::function<void(Outcome)>>(std::move(dismissed))] {
            auto c = weak.lock();
            if (!c) return;
            c->remove(c->form);
            c->status = ConsentStatus::Obtained;
            // The status has changed by now but the callback goes through later(), so
            // consentStatus() already says Obtained when `dismissed` runs.
            c->later([cb] {
                if (*cb) (*cb)(std::nullopt);
            });
        };
        boton(panel, "Aceptar", "Aceptar", {-140, 120}).onClick.addListener(answer);
        boton(panel, "Rechazar", "Rechazar", {140, 120}).onClick.addListener(answer);
        core->form = NodeRef(&velo);
        core->keepOnTop();
    }

private:
    std::weak_ptr<DesktopAds::Core> core_;
};

class DesktopBanner final : public Banner {
public:
    DesktopBanner(std::weak_ptr<DesktopAds::Core> core, std::string unit, BannerPosition position)
        : core_(std::move(core)), unit_(std::move(unit)), position_(position) {}

    ~DesktopBanner() override {
        if (auto core = core_.lock()) core->remove(core->banner);
    }

    void load() override {
        auto core = core_.lock();
        if (!core) return;
        ++core->counts.bannerLoads;
        const bool fails = core->config.bannerLoadsFail;
        // The banner may be destroyed during the latency, so the answer tests the weak copy of
        // alive_ before it uses `this`. The failure flag was read at the request; changing the
        // configuration afterwards affects the next load.
        core->later([this, weak = core_, alive = std::weak_ptr<int>(alive_), fails] {
            auto c = weak.lock();
            if (!c || alive.expired()) return;
            if (fails) {
                if (events.failedToLoad) events.failedToLoad({3, "no ad to show (desktop build)"});
                return;
            }
            // The panel is put up before `loaded` fires, so that handler already finds it on
            // screen.
            place(*c);
            if (events.loaded) events.loaded();
            if (events.impression) events.impression();
        });
    }

private:
    void place(DesktopAds::Core& core) {
        core.remove(core.banner);
        Node& n = core.world.createNode(DesktopAds::kBannerNode);
        n.setSize({728, 90});
        // Distance between the banner's centre and the screen's. For a design height of 1080 it
        // would be (1080 - 90) / 2 = 495, and 495 + 45 = 540 puts the banner's outer edge on the
        // screen's edge.
        const float y = (engine::kDesignHeight - 90.0f) / 2.0f;
        n.setLocalPosition({0, position_ == BannerPosition::Top ? -y : y});
        n.setPanel(kMarca);
        Node& fondo = n.addChild("Fondo");
        fondo.setSize({716, 78});
        fondo.setPanel(kFondo);
        fondo.setRaycastTarget(false);
        texto(n, "Titulo", "ANUNCIO DE PRUEBA · banner", {700, 40}, {0, -16}, 24, kMarca, true);
        texto(n, "Unidad", "sustituto de escritorio · " + unit_, {700, 30}, {0, 20}, 18, kTexto);
        // The listener belongs to the node, not to this object, so it tests the same guard as the
        // load answer.
        n.addBehaviour<engine::Button>().onClick.addListener([this, alive = std::weak_ptr<int>(alive_)] {
            if (!alive.expired() && events.clicked) events.clicked();
        });
        core.banner = NodeRef(&n);
        core.keepOnTop();
    }

    std::weak_ptr<DesktopAds::Core> core_;
    std::string unit_;
    BannerPosition position_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // the answers' guard: gone with this banner
};

// Must be owned by a shared_ptr, because its button and its events reach it through
// weak_from_this(). An ad is good for one showing: shown_ never returns to false.
class DesktopInterstitial final : public Interstitial, public std::enable_shared_from_this<DesktopInterstitial> {
public:
    DesktopInterstitial(std::weak_ptr<DesktopAds::Core> core, std::string unit)
        : core_(std::move(core)), unit_(std::move(unit)) {}

    ~DesktopInterstitial() override { destroy(); }

    bool canShow() const override { return !destroyed_ && !shown_; }

    void show() override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        if (shown_) {
            // A second show() is answered with an event, delivered later like the others, and
            // leaves the screen as it is.
            raise([](InterstitialEvents& e) {
                if (e.failedToShowFullScreen) e.failedToShowFullScreen({1, "this ad was shown already"});
            });
            return;
        }
        shown_ = true;
        ++core->counts.interstitialsShown;
        core->remove(core->interstitial);
        Node& n = core->overlay(DesktopAds::kInterstitialNode, {kFondo.r, kFondo.g, kFondo.b, 255});
        Node& marco = n.addChild("Marco");
        marco.setSize({1000, 420});
        marco.setPanel(kMarca);
        marco.setRaycastTarget(false);
        Node& fondo = marco.addChild("Fondo");
        fondo.setSize({976, 396});
        fondo.setPanel(kFondo);
        fondo.setRaycastTarget(false);
        texto(marco, "Titulo", "ANUNCIO DE PRUEBA", {940, 90}, {0, -90}, 64, kMarca, true);
        texto(marco, "Mensaje", "Intersticial sustituto de escritorio: aquí iría un anuncio a pantalla completa.",
              {900, 90}, {0, 20}, 28, kTexto);
        texto(marco, "Unidad", unit_, {900, 40}, {0, 110}, 20, kTexto);
        // Half the button is 110 by 32, so a centre 140 in from the right and 60 down from the top
        // leaves margins of 30 and 28.
        boton(n, "Cerrar", "Cerrar", {engine::kDesignWidth / 2 - 140, -engine::kDesignHeight / 2 + 60})
            .onClick.addListener([weak = weak_from_this()] {
                if (auto self = weak.lock()) self->closed();
            });
        core->interstitial = NodeRef(&n);
        core->keepOnTop();
        // Both events travel in one answer, so they arrive in the same deliver(), opened before
        // impression.
        raise([](InterstitialEvents& e) {
            if (e.fullScreenOpened) e.fullScreenOpened();
            if (e.impression) e.impression();
        });
    }

    void destroy() override {
        if (destroyed_) return;
        // From here on raise() drops events, including those queued before this call. An ad that
        // was never shown leaves Core's slot alone.
        destroyed_ = true;
        if (auto core = core_.lock(); core && shown_) core->remove(core->interstitial);
    }

private:
    void closed() {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        core->remove(core->interstitial);
        raise([](InterstitialEvents& e) {
            if (e.fullScreenClosed) e.fullScreenClosed();
        });
    }

    // An event, handed over as the SDK's answers are; none after destroy().
    void raise(std::function<void(InterstitialEvents&)> fire) {
        auto core = core_.lock();
        if (!core) return;
        // The weak reference means that an ad the app has let go raises nothing. Handlers are
        // looked up at delivery, so one bound after show() but before the next deliver() is still
        // called.
        core->later([weak = weak_from_this(), fire = std::move(fire)] {
            auto self = weak.lock();
            if (self && !self->destroyed_) fire(self->events);
        });
    }

    std::weak_ptr<DesktopAds::Core> core_;
    std::string unit_;
    bool shown_ = false;
    bool destroyed_ = false;
};

}  // namespace

DesktopAds::DesktopAds(engine::World& world, DesktopAdsConfig config)
    : core_(std::make_shared<Core>(world, std::move(config))) {
    // Started once Core is complete. The raw pointer is enough because the destructor joins this
    // thread before it releases Core.
    core_->thread = std::thread([core = core_.get()] { core->timer(); });
}

DesktopAds::~DesktopAds() {
    {
        // Setting the flag under the lock keeps the timer from testing it, missing the change and
        // then sleeping through the notify.
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
    }
    core_->wake.notify_one();
    core_->thread.join();
    core_->remove(core_->form);
    core_->remove(core_->interstitial);
}

void DesktopAds::updateConsentInfo(std::function<void(Outcome)> done) {
    ++core_->counts.consentUpdates;
    const bool fails = core_->config.consentUpdateFails;
    // The closure sits in Core's own queues, so it takes a raw pointer: a shared_ptr would make
    // Core own itself. `done` is called without a test and must not be empty.
    core_->later([core = core_.get(), fails, done = std::move(done)] {
        if (fails) {
            done(AdError{2, "consent information cannot be updated (desktop build without ads)"});
            return;
        }
        core->updated = true;
        // Only an Unknown status is replaced, so an Obtained from a form survives later updates.
        if (core->status == ConsentStatus::Unknown) core->status = core->config.status;
        done(std::nullopt);
    });
}

bool DesktopAds::consentFormAvailable() const { return core_->updated && core_->config.formAvailable; }

void DesktopAds::loadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, Outcome)> done) {
    ++core_->counts.formLoads;
    core_->later([core = core_.get(), done = std::move(done)] {
        // `updated` is read at delivery, not at the request. With equal latency, an update and a
        // form load asked for back to back work, because the update's answer runs first.
        if (!core->updated || !core->config.formAvailable) {
            done(nullptr, AdError{4, "no consent form is available"});
            return;
        }
        done(std::make_shared<DesktopForm>(core->weak_from_this()), std::nullopt);
    });
}

ConsentStatus DesktopAds::consentStatus() const { return core_->status; }

void DesktopAds::initialize(std::function<void()> done) {
    ++core_->counts.initializations;
    core_->later([done = std::move(done)] {
        if (done) done();
    });
}

std::unique_ptr<Banner> DesktopAds::createBanner(const std::string& adUnitId, BannerPosition position) {
    return std::make_unique<DesktopBanner>(core_, adUnitId, position);
}

void DesktopAds::loadInterstitial(const std::string& adUnitId,
                                  std::function<void(std::shared_ptr<Interstitial>, Outcome)> done) {
    ++core_->counts.interstitialLoads;
    const bool fails = core_->config.interstitialLoadsFail;
    // The unit id is copied into the closure, since the caller's string may be gone when the
    // answer runs.
    core_->later([core = core_.get(), fails, adUnitId, done = std::move(done)] {
        if (fails) {
            done(nullptr, AdError{3, "no ad to show (desktop build)"});
            return;
        }
        done(std::make_shared<DesktopInterstitial>(core->weak_from_this(), adUnitId), std::nullopt);
    });
}

void DesktopAds::deliver() { core_->deliver(); }

DesktopAdsConfig& DesktopAds::config() { return core_->config; }

const DesktopAds::Counts& DesktopAds::counts() const { return core_->counts; }

std::size_t DesktopAds::pending() const { return core_->pending(); }

}  // namespace tapete::platform::ads
