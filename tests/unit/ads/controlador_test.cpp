// The ads controller over the desktop stand-in: the consent flow at start, the banner, the
// interstitial with its retries, and the fallback to a house-ad panel.
#include "Anuncios.h"
#include "CanvasNick/CanvasNickNew.h"

namespace tapete::prueba {
namespace {

TEST_F(Anuncios, TheControllerIsFoundByNameAndByTag) {
    Arrancar(Config());
    EXPECT_EQ(world.find("Publicidad"), &publicidad->node());
    EXPECT_EQ(ControladorAdmob::find(world), publicidad);
    EXPECT_EQ(publicidad->node().getBehaviour<platform::AnunciosPatrocinados>(), publicidad);
    EXPECT_EQ(publicidad->BannerViewID, ads::desktopAdSettings().bannerUnitId);
    EXPECT_EQ(publicidad->InterstitialAdId, ads::desktopAdSettings().interstitialUnitId);
    EXPECT_EQ(publicidad->AppID, ads::desktopAdSettings().appId);
}

// A failed consent update stops the start sequence before initialisation, so the counters behind
// it stay at 0. A request for an ad still works: with no interstitial at hand it opens a panel,
// stops the clock and asks for a load, which succeeds because only the consent update is set to
// fail.
TEST_F(Anuncios, AConsentErrorShowsNoBannerLoadsNoAdAndARequestFallsBackToAHousePanel) {
    auto c = Config();
    c.consentUpdateFails = true;
    Arrancar(c);
    ASSERT_TRUE(Tranquilo());
    // Bound as a reference, so the same n shows 0 interstitial loads here and 1 after the request
    // below.
    const auto& n = sdk->counts();
    EXPECT_EQ(n.consentUpdates, 1);
    EXPECT_EQ(n.formLoads, 0);
    EXPECT_EQ(n.initializations, 0);
    EXPECT_EQ(n.bannerLoads, 0);
    EXPECT_EQ(n.interstitialLoads, 0);
    EXPECT_EQ(publicidad->bannerView, nullptr);
    EXPECT_EQ(world.find(ads::DesktopAds::kBannerNode), nullptr);

    // Scripts the next draw: 1 picks the second panel, counting from 0.
    azar.pushInt(1);
    publicidad->MostrarAnuncioPatrocinado();
    EXPECT_NE(world.find("ResumeGame2(Clone)"), nullptr) << "the second panel, as the draw said";
    EXPECT_EQ(world.clock().timeScale(), 0.0);
    EXPECT_TRUE(camera->pausado());
    EXPECT_EQ(n.interstitialLoads, 1) << "a load for the next time";
    ASSERT_TRUE(Hasta([&] { return publicidad->interstitial != nullptr; }));
    EXPECT_EQ(publicidad->reloadInterstitial, 0);
}

// The counter rises with each failure and a retry follows while it is below 3: load 1 fails (1),
// load 2 fails (2), load 3 fails (3), stop. The request asks for load 4 at once and counts afresh,
// so loads 4, 5 and 6 fail before it reaches 3 again.
TEST_F(Anuncios, ThreeFailedLoadsInARowStopUntilTheNextRequest) {
    auto c = Config();
    c.status = ads::ConsentStatus::NotRequired;
    c.interstitialLoadsFail = true;
    Arrancar(c);
    ASSERT_TRUE(Hasta([&] { return publicidad->reloadInterstitial == 3; }));
    // A retry is asked for inside the answer that failed: none is waiting, so none comes.
    EXPECT_EQ(sdk->pending(), 0u);
    EXPECT_EQ(sdk->counts().interstitialLoads, 3);
    EXPECT_EQ(publicidad->interstitial, nullptr);

    publicidad->MostrarAnuncioPatrocinado();
    EXPECT_NE(Panel(), nullptr);
    EXPECT_EQ(sdk->counts().interstitialLoads, 4) << "the request starts over";
    // This wait relies on the request having reset the counter; a value left at 3 would end it at
    // once, with 4 loads instead of 6.
    ASSERT_TRUE(Hasta([&] { return publicidad->reloadInterstitial == 3; }));
    EXPECT_EQ(sdk->pending(), 0u);
    EXPECT_EQ(sdk->counts().interstitialLoads, 6);
}

// The consent status after the update decides whether the form shows at start; the profile's
// button shows it whatever the status.
TEST_F(Anuncios, TheFormShowsAtStartOnlyWhenConsentIsRequiredAndAlwaysWhenAskedAgain) {
    struct Caso {
        ads::ConsentStatus status;
        bool mostradoAlEmpezar;
    };
    for (const Caso caso : {Caso{ads::ConsentStatus::Required, true}, Caso{ads::ConsentStatus::NotRequired, false},
                            Caso{ads::ConsentStatus::Obtained, false}, Caso{ads::ConsentStatus::Unknown, false}}) {
        SCOPED_TRACE(static_cast<int>(caso.status));
        // A new world for each status, so counters and open forms start from nothing; the
        // fixture's own world is not stepped here.
        engine::World otro;
        engine::HeadlessBackend b(otro);
        auto c = Config();
        c.status = caso.status;
        ads::DesktopAds* s = nullptr;
        {
            auto owned = std::make_unique<ads::DesktopAds>(otro, c);
            // Taken before the move below, after which owned is empty.
            s = owned.get();
            ControladorAdmob::install(otro, std::move(owned), ads::desktopAdSettings());
        }
        auto* p = ControladorAdmob::find(otro);
        // The fixture's Hasta steps the fixture's backend, so this world needs its own loop; 20000
        // rounds of at least 300 microseconds give it 6 seconds or more.
        auto hasta = [&](const std::function<bool()>& listo) {
            for (int i = 0; i < 20000 && !listo(); ++i) {
                b.step(dt);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            return listo();
        };
        // Waits for the empty queue as well as the form, so that the exact counts below are not
        // read halfway through the start.
        ASSERT_TRUE(hasta([&] { return p->_consentForm != nullptr && s->pending() == 0; }));
        EXPECT_EQ(s->counts().formLoads, 1);
        EXPECT_EQ(s->counts().formsShown, caso.mostradoAlEmpezar ? 1 : 0);
        EXPECT_EQ(otro.find(ads::DesktopAds::kConsentFormNode) != nullptr, caso.mostradoAlEmpezar);
        // The ads do not wait for the form.
        EXPECT_EQ(s->counts().initializations, 1);
        EXPECT_EQ(s->counts().bannerLoads, 1);
        EXPECT_GE(s->counts().interstitialLoads, 1);
        EXPECT_NE(otro.find(ads::DesktopAds::kBannerNode), nullptr);

        p->RePedirConsentimiento();
        // Counts on from the start: Required goes from 1 to 2, the other statuses from 0 to 1.
        ASSERT_TRUE(hasta([&] { return s->counts().formsShown == (caso.mostradoAlEmpezar ? 2 : 1); }));
        EXPECT_EQ(s->counts().consentUpdates, 2);
        EXPECT_NE(otro.find(ads::DesktopAds::kConsentFormNode), nullptr);
    }
}

// At start an unavailable form is not even loaded (0 loads), while asking again does try one load
// and gets an error. That error leaves _consentForm null, so there is nothing to show.
TEST_F(Anuncios, WithoutAFormTheAdsStillStartAndAskingAgainShowsNothing) {
    auto c = Config();
    c.formAvailable = false;
    Arrancar(c);
    ASSERT_TRUE(Hasta([&] { return publicidad->interstitial != nullptr && sdk->pending() == 0; }));
    EXPECT_EQ(sdk->counts().formLoads, 0);
    EXPECT_EQ(sdk->counts().bannerLoads, 1);
    publicidad->RePedirConsentimiento();
    ASSERT_TRUE(Hasta([&] { return sdk->counts().formLoads == 1 && sdk->pending() == 0; }));
    EXPECT_EQ(publicidad->_consentForm, nullptr) << "the load error is ignored";
    EXPECT_EQ(sdk->counts().formsShown, 0);
}

TEST_F(Anuncios, TheBannerSitsAtTheTopAboveScreensOpenedLater) {
    Arrancar(Config());
    ASSERT_TRUE(Hasta([&] { return world.find(ads::DesktopAds::kBannerNode) != nullptr; }));
    engine::Node* banner = world.find(ads::DesktopAds::kBannerNode);
    EXPECT_LT(banner->worldRect().y, 1.0f);
    EXPECT_NEAR(banner->position().x, engine::kDesignWidth / 2, 0.5f);
    // Created while the banner is already up; the order is checked after one frame, by which time
    // the banner must be above it.
    engine::Node& mesa = world.createNode("GameBots(Clone)");
    Paso();
    EXPECT_GT(banner->siblingIndex(), mesa.siblingIndex());
}

TEST_F(Anuncios, AReadyInterstitialIsShownInsteadOfAPanelAndTheNextOneLoadsWhenItCloses) {
    auto c = Config();
    c.status = ads::ConsentStatus::NotRequired;
    Arrancar(c);
    ASSERT_TRUE(Hasta([&] { return publicidad->interstitial != nullptr; }));
    // Keeps the first ad to compare with: it can no longer be shown once used, and the next one
    // must be a different object.
    auto primero = publicidad->interstitial;

    publicidad->MostrarAnuncioPatrocinado();
    EXPECT_EQ(sdk->counts().interstitialsShown, 1);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(world.clock().timeScale(), 1.0);
    EXPECT_FALSE(camera->pausado());
    engine::Node* anuncio = world.find(ads::DesktopAds::kInterstitialNode);
    ASSERT_NE(anuncio, nullptr);
    EXPECT_FALSE(primero->canShow());

    Click(anuncio->findChild("Cerrar"));
    // Not null alone would not prove a new load, since the old ad could still be in place.
    ASSERT_TRUE(Hasta([&] { return publicidad->interstitial != nullptr && publicidad->interstitial != primero; }));
    EXPECT_EQ(sdk->counts().interstitialLoads, 2);
    EXPECT_EQ(world.find(ads::DesktopAds::kInterstitialNode), nullptr);
    EXPECT_TRUE(publicidad->interstitial->canShow());
}

// The consent error keeps the start from loading, so the 2 loads counted are the two requests. A
// retry after the first one's failure would make 3, and that failure must neither raise the
// counter nor clear the ad from the second.
TEST_F(Anuncios, AFailedLoadThatANewerRequestSupersededStartsNoRetry) {
    auto c = Config();
    c.consentUpdateFails = true;
    c.interstitialLoadsFail = true;
    Arrancar(c);
    ASSERT_TRUE(Tranquilo());
    // No frame between the two requests: no answer can come in between.
    publicidad->MostrarAnuncioPatrocinado();  // this load will fail...
    // Changed between the requests: the outcome of a load is settled when it is asked for, so the
    // first still fails.
    sdk->config().interstitialLoadsFail = false;
    publicidad->MostrarAnuncioPatrocinado();  // ...after this one was asked for
    ASSERT_TRUE(Tranquilo());
    EXPECT_EQ(sdk->counts().interstitialLoads, 2);
    EXPECT_NE(publicidad->interstitial, nullptr);
    EXPECT_EQ(publicidad->reloadInterstitial, 0);
}

}  // namespace
}  // namespace tapete::prueba

namespace tapete::prueba {
namespace {

// The profile screen's consent button, by the answer to the screen's own consent update.
TEST_F(Anuncios, TheProfileConsentButtonFollowsTheConsentUpdate) {
    struct Caso {
        const char* nombre;
        bool falla;
        bool formulario;
    };
    for (const Caso caso : {Caso{"update error: stays, does nothing", true, true},
                            Caso{"no form: removed", false, false}, Caso{"a form: asks again", false, true}}) {
        SCOPED_TRACE(caso.nombre);
        engine::World w;
        engine::HeadlessBackend b(w);
        platform::AppServices::install(w, store, reloj, azar, options);
        registerCanvasNickTemplates(w);
        auto c = Config();
        c.consentUpdateFails = caso.falla;
        c.formAvailable = caso.formulario;
        // With this status the controller shows no form at start, so a form shown later comes from
        // the click.
        c.status = ads::ConsentStatus::NotRequired;
        auto owned = std::make_unique<ads::DesktopAds>(w, c);
        ads::DesktopAds* s = owned.get();
        ControladorAdmob::install(w, std::move(owned), ads::desktopAdSettings());
        auto hasta = [&](const std::function<bool()>& listo) {
            for (int i = 0; i < 20000 && !listo(); ++i) {
                b.step(dt);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            return listo();
        };
        b.step(dt);
        ASSERT_NE(w.instantiate("CanvasNick"), nullptr);
        // Two updates: one by the controller at start, one by the screen when it opens.
        ASSERT_TRUE(hasta([&] { return s->counts().consentUpdates == 2 && s->pending() == 0; }));
        engine::Node* gdpr = w.find("CanvasNick(Clone)/GDPR");
        EXPECT_EQ(gdpr != nullptr, caso.formulario) << "only a form keeps the button";
        if (!gdpr) continue;
        const int mostrados = s->counts().formsShown;
        b.click(gdpr->position(), dt);
        ASSERT_TRUE(hasta([&] { return s->pending() == 0; }));
        // A working button asks for a third update; after an update error the click sends nothing
        // and the count stays at 2.
        EXPECT_EQ(s->counts().consentUpdates, caso.falla ? 2 : 3);
        ASSERT_TRUE(hasta([&] { return s->counts().formsShown == mostrados + (caso.falla ? 0 : 1); }));
    }
}

TEST_F(Anuncios, AConsentAnswerAfterTheProfileClosedTouchesNothing) {
    auto c = Config();
    c.status = ads::ConsentStatus::NotRequired;
    // Chosen because this answer would remove the screen's button, so it is the one that would
    // reach into the destroyed screen.
    c.formAvailable = false;
    Arrancar(c);
    registerCanvasNickTemplates(world);
    engine::Node* perfil = world.instantiate("CanvasNick");
    ASSERT_NE(perfil, nullptr);
    Paso();  // the screen asks
    world.destroy(*perfil);
    Paso();
    ASSERT_TRUE(Tranquilo());  // the answer ("no form: remove the button") finds no screen
    EXPECT_EQ(world.find("CanvasNick(Clone)"), nullptr);
}

}  // namespace
}  // namespace tapete::prueba
