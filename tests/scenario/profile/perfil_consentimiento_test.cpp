// The consent and store buttons of the profile screens in the app's own wiring, with its desktop
// stand-in for the ads SDK answering as each test configures it.
#include <gtest/gtest.h>

#include "Lobby.h"
#include "Scripts/ControladorAdmob.h"
#include "engine/Button.h"
#include "platform/AppStoreLink.h"
#include "platform/ads/DesktopAds.h"

using lobby_test::Arranque;
using namespace std::chrono_literals;
namespace ads = tapete::platform::ads;

namespace {

struct Abierta {
    // Declared before `app`, which is built with it: members are initialised in this order.
    lobby_test::fs::path dir = lobby_test::carpetaNueva("tapete-perfil-consentimiento-");
    // Nothing listens there: the profile needs no server for these buttons.
    Arranque app{dir, "ws://127.0.0.1:9"};
    ads::DesktopAds* sdk = nullptr;

    // Runs `configurar` once the app exists but before any profile screen is opened, so the
    // answers are set before the screen asks. `sdk` stays null when the app's ads are not the
    // desktop ones; a test has to check that before it calls abrir.
    explicit Abierta(const std::function<void(ads::DesktopAdsConfig&)>& configurar) {
        auto* admob = tapete::ControladorAdmob::find(*app.world);
        sdk = admob ? dynamic_cast<ads::DesktopAds*>(&admob->sdk()) : nullptr;
        if (sdk) configurar(sdk->config());
    }
    ~Abierta() { lobby_test::fs::remove_all(dir); }

    // Opens the screen and waits until the consent update it asked for was answered.
    bool abrir(const std::string& pantalla) {
        if (!app.stepUntil([&] { return app.shown("CanvasMain(Clone)/Menu/Perfil"); })) return false;
        // Counted before the press, so an update made earlier, at start-up for example, is not
        // taken for the screen's.
        const int antes = sdk->counts().consentUpdates;
        if (!app.click("CanvasMain(Clone)/Menu/Perfil")) return false;
        // The other screen is reached only through the first one's EditarNick button.
        if (pantalla != "CanvasNick(Clone)") {
            if (!app.stepUntil([&] { return app.shown("CanvasNick(Clone)/EditarNick"); })) return false;
            if (!app.click("CanvasNick(Clone)/EditarNick")) return false;
        }
        if (!app.stepUntil([&] { return app.shown(pantalla) && sdk->counts().consentUpdates > antes; })) return false;
        if (!app.stepUntil([&] { return sdk->pending() == 0; })) return false;
        app.step();  // handed over at the start of a frame
        app.step();
        return true;
    }
};

// `falla` and `formulario` set up the SDK's answer; `quedaBoton` and `pulsarPideConsentimiento`
// are what is expected of the button after it.
struct Caso {
    const char* nombre;
    bool falla;
    bool formulario;
    bool quedaBoton;
    bool pulsarPideConsentimiento;
};

TEST(PerfilConsentimiento, TheConsentUpdateDecidesTheButtonOnBothScreens) {
    // A failed update leaves the button in place, but pressing it asks for nothing new; only an
    // answer with a form makes the press start another update.
    const Caso casos[] = {
        {"the update fails", true, true, true, false},
        {"no form to show", false, false, false, false},
        {"a form", false, true, true, true},
    };
    for (const char* pantalla : {"CanvasNick(Clone)", "ControllerNick(Clone)"}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(pantalla) + ": " + c.nombre);
            // Every pair of screen and case gets a new app and data directory, six in all, so no
            // consent state carries over.
            Abierta a([&](ads::DesktopAdsConfig& k) {
                k.consentUpdateFails = c.falla;
                k.formAvailable = c.formulario;
                k.latency = 10ms;
            });
            ASSERT_NE(a.sdk, nullptr);
            ASSERT_TRUE(a.abrir(pantalla));
            const std::string boton = std::string(pantalla) + "/GDPR";
            ASSERT_EQ(a.app.shown(boton), c.quedaBoton);
            if (!c.quedaBoton) continue;
            const int antes = a.sdk->counts().consentUpdates;
            ASSERT_TRUE(a.app.click(boton));
            // Asking again starts with an update, at the press itself.
            EXPECT_EQ(a.sdk->counts().consentUpdates, antes + (c.pulsarPideConsentimiento ? 1 : 0));
            if (c.pulsarPideConsentimiento) {
                // The form comes only after that update's answer, so frames are stepped until its
                // node exists.
                EXPECT_TRUE(a.app.stepUntil([&] { return a.app.find(ads::DesktopAds::kConsentFormNode) != nullptr; }));
            }
        }
    }
}

// Records each command instead of running it and reports success, so no browser is opened.
class Apuntador final : public tapete::platform::Launcher {
public:
    bool launch(const std::vector<std::string>& argv) override {
        lanzados.push_back(argv);
        return true;
    }
    std::vector<std::vector<std::string>> lanzados;
};

TEST(PerfilTienda, TheStoreButtonOpensTheAppsOwnPageThroughTheOpener) {
    Abierta a([](ads::DesktopAdsConfig&) {});
    Apuntador lanzador;
    tapete::platform::AppStoreLink tienda(lanzador);
    // Put in place before the button is pressed, so the press goes to the recording launcher.
    tapete::platform::AppServices::find(*a.app.world)->setStoreLink(&tienda);
    ASSERT_TRUE(a.abrir("CanvasNick(Clone)"));
    ASSERT_TRUE(a.app.click("CanvasNick(Clone)/IrAPlayStore"));
    // Taken from the app's own settings, so the expected address follows the configured package.
    const std::string paquete = tapete::ControladorAdmob::find(*a.app.world)->ajustes().packageId;
    ASSERT_EQ(lanzador.lanzados.size(), 1u);
    // Compared argument by argument: the address must be one whole argument after the opener's
    // name.
    EXPECT_EQ(lanzador.lanzados[0],
              (std::vector<std::string>{"xdg-open", "https://play.google.com/store/apps/details?id=" + paquete}));
}

}  // namespace
