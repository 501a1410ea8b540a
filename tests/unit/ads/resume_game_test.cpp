// The house-ad panels: the countdown on real time, the close button, the game clock, the store
// button and the autoplay press.
#include "Anuncios.h"
#include "platform/Log.h"

namespace tapete::prueba {
namespace {

// Fixture for an open house panel. Abrir() leaves the panel one frame old; Cerrar() and Cuenta()
// look their nodes up afresh on each call, because the countdown node goes away while a test runs.
struct PanelCasa : Anuncios {
    engine::Node* Abrir() {
        auto c = Config();
        c.consentUpdateFails = true;
        Arrancar(c);
        EXPECT_TRUE(Tranquilo());
        publicidad->MostrarAnuncioPatrocinado();
        // Hidden from the moment it opens, not only once its first frame has run.
        if (engine::Node* p = Panel()) {
            EXPECT_FALSE(Cerrar(p)->activeInHierarchy());
        }
        Paso();  // the panel starts
        return Panel();
    }
    engine::Node* Cerrar(engine::Node* panel) { return panel->findDescendant("Salir"); }
    // A removed node and a node without text both give "", so a comparison with a digit fails
    // instead of dereferencing null.
    std::string Cuenta(engine::Node* panel) {
        engine::Node* t = panel->findDescendant("CuentaAtras");
        return t && t->text() ? t->text()->text() : "";
    }
};

TEST_F(PanelCasa, TheCountdownFollowsRealTimeAndTheCloseButtonComesAfterSevenSeconds) {
    dt = 0.25;
    engine::Node* panel = Abrir();
    ASSERT_NE(panel, nullptr);
    auto* rg = panel->getBehaviour<ResumeGame>();
    ASSERT_NE(rg, nullptr);
    // Taken once the panel is open; the exact comparison at the end allows no drift of the game
    // clock.
    const double juego = world.clock().time();
    // Frames of 0.25 s of real time: the count shown at each moment since the panel opened.
    bool ceroVisto = false;
    // The tolerance keeps the 7 s moment out of the loop even if the subtraction rounds to just
    // under 7.0, when the button is already due.
    while (world.clock().realtimeSinceStartup() - rg->timestart < 7.0 - 1e-9) {
        const double t = world.clock().realtimeSinceStartup() - rg->timestart;
        // The cast truncates: 0 to 0.75 s expects "6", 1.0 s expects "5", and 6.0 to 6.75 s
        // expects "0".
        EXPECT_EQ(Cuenta(panel), std::to_string(6 - static_cast<int>(t))) << t;
        EXPECT_FALSE(Cerrar(panel)->activeSelf()) << t;
        EXPECT_TRUE(rg->mostarcuentaatras);
        ceroVisto = ceroVisto || Cuenta(panel) == "0";
        Paso();
    }
    EXPECT_TRUE(ceroVisto);
    // 7 s after it opened.
    EXPECT_TRUE(Cerrar(panel)->activeInHierarchy());
    EXPECT_FALSE(rg->mostarcuentaatras);
    // The lookup also finds inactive nodes, as it did the hidden Salir button above, so null here
    // means gone and not just hidden.
    EXPECT_EQ(panel->findDescendant("CuentaAtras"), nullptr) << "the countdown is removed";
    EXPECT_EQ(world.clock().time(), juego) << "the game clock stood still";
    for (int i = 0; i < 8; ++i) Paso();
    EXPECT_TRUE(Cerrar(panel)->activeInHierarchy()) << "it stays shown";
}

TEST_F(PanelCasa, SalirTellsTheSupervisorAndRestartsTheGameClock) {
    dt = 0.5;
    // Capturing starts before the panel opens, so that both lines counted below can fall inside
    // it.
    platform::LogCapture log;
    engine::Node* panel = Abrir();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(camera->pausado());
    // 16 frames of 0.5 s are 8 s, past the 7 s at which the close button can be clicked.
    for (int i = 0; i < 16; ++i) Paso();
    Click(Cerrar(panel));
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(world.clock().timeScale(), 1.0);
    EXPECT_FALSE(camera->pausado());
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "EntrarSegundoPlano"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SalirSegundoPlano"), 1);
    // A time scale of 1 is only a setting; one more frame shows that game time really advances.
    const double antes = world.clock().time();
    Paso();
    EXPECT_GT(world.clock().time(), antes);
}

TEST_F(PanelCasa, APanelClosedAnyOtherWayRestartsTheClockToo) {
    engine::Node* panel = Abrir();
    ASSERT_NE(panel, nullptr);
    // Destroys the node directly, so the Salir handler plays no part in restoring the time scale.
    world.destroy(*panel);
    Paso();
    EXPECT_EQ(world.clock().timeScale(), 1.0);
}

TEST_F(PanelCasa, TheTableBeneathGetsNoTouchWhileItIsOpen) {
    engine::Node& debajo = world.createNode("GameBots(Clone)");
    debajo.setSize({1280, 720});
    debajo.setLocalPosition({0, 0});
    int pulsado = 0;
    debajo.setPanel({0, 90, 0, 255});
    debajo.addBehaviour<engine::Button>().onClick.addListener([&] { ++pulsado; });
    // First among its siblings, so the panel opened next lies above it.
    debajo.setAsFirstSibling();
    ASSERT_NE(Abrir(), nullptr);
    backend.click({100, 650}, dt);
    EXPECT_EQ(pulsado, 0);
}

TEST_F(PanelCasa, TheStoreButtonsOpenThePackagePageThroughTheLink) {
    for (int cual : {0, 1}) {
        SCOPED_TRACE(cual);
        lanzador.lanzados.clear();
        if (!publicidad) {
            auto c = Config();
            c.consentUpdateFails = true;
            Arrancar(c);
        }
        // The scripted random number picks the panel: 0 gives ResumeGame1 and 1 gives ResumeGame2.
        azar.pushInt(cual);
        publicidad->MostrarAnuncioPatrocinado();
        Paso();
        engine::Node* panel = Panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->name(), cual == 0 ? "ResumeGame1(Clone)" : "ResumeGame2(Clone)");
        Click(panel->findDescendant("Tienda"));
        ASSERT_EQ(lanzador.lanzados.size(), 1u);
        EXPECT_EQ(lanzador.lanzados[0],
                  (std::vector<std::string>{"xdg-open", "https://play.google.com/store/apps/details?id=es.tapete.juego"}));
        EXPECT_NE(Panel(), nullptr) << "the panel stays open";
        // The store button leaves the panel open, so it is removed by hand before the next pass
        // looks for its own.
        world.destroy(*panel);
        Paso();
    }
}

TEST_F(PanelCasa, AutoplayPressesTheCloseButtonOnceItIsShown) {
    options.autoplay = true;
    dt = 0.5;
    engine::Node* panel = Abrir();
    ASSERT_NE(panel, nullptr);
    // The raw pointer would dangle once autoplay closes the panel; the reference turns false
    // instead.
    engine::NodeRef ref(panel);
    for (int i = 0; i < 13 && ref; ++i) {  // up to 6.5 s: still counting
        Paso();
        EXPECT_TRUE(ref) << "closed before its close button was shown, at frame " << i;
    }
    ASSERT_TRUE(Hasta([&] { return !ref; }));
    EXPECT_GE(world.clock().realtimeSinceStartup(), 7.0);
    EXPECT_EQ(world.clock().timeScale(), 1.0);
    EXPECT_FALSE(camera->pausado());
}

}  // namespace
}  // namespace tapete::prueba
