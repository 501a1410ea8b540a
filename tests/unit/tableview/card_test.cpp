// Card pieces: speed, flights on the game clock, landings, forced flights, the local player's
// requests, the card sound; and the two small pieces TiempoDeVida and Rotar.
#include <gtest/gtest.h>

#include <cmath>

#include "MesaPrueba.h"
#include "Publi/Rotar.h"
#include "Scripts/TiempoDeVida.h"

namespace tapete::prueba {
namespace {

using engine::Node;
using engine::Vec2;

// Drives Card flights through the table screen that MesaPrueba builds and reads the result from
// the fake controller's counters and the card's parent node. A test places a card and a target,
// starts a flight, and then steps frames, since movement and landing calls happen in frames and
// not in the call that starts the flight. The counters belong to one test's fixture and add up
// over its flights, so a check after a second flight includes the first. The last two tests build
// a bare world, without a table.
class CardTest : public MesaPrueba {
protected:
    // A card lying in the main area at `desde` and an empty area at `hasta`.
    Card& preparar(Vec2 desde, Vec2 hasta, bool mia = false) {
        CustomImageCard& c = carta("oros", "as", nullptr, mia);
        c.node().setPosition(desde);
        destino = &vista->maincanvas()->addChild("Destino");
        destino->setPosition(hasta);
        return piezaDe(c);
    }
    // Null until preparar() runs, so a test calls that before it uses the target. The node is a
    // child of the main area.
    Node* destino = nullptr;
};

// From 1280x720 to 1920x1080 both sides grow by 1.5, and so does the speed: 1.7833333 x 1.5 =
// 2.675. The upright 480x800 screen has its own expected value, 1.0, which that proportion doesn't
// give.
TEST(Velocidad, FollowsTheScreenSizeInPixels) {
    struct Caso {
        int w, h;
        float v;
    };
    const Caso casos[] = {{1280, 720, 1.7833333f}, {1920, 1080, 2.675f}, {480, 800, 1.0f}};
    for (const Caso& c : casos) EXPECT_NEAR(Card::VelocidadPara(c.w, c.h), c.v, 1e-5f) << c.w << "x" << c.h;
}

class Pantalla1080 : public CardTest {
protected:
    // Replaces the base SetUp instead of calling it: the base would build the table before the
    // size is set, and a second construir() would add another screen to the world.
    void SetUp() override {
        world.setScreenSize(1920, 1080);
        construir();
    }
};

TEST_F(Pantalla1080, CardCrosses2675UnitsPerSecondAnd1605AfterSlowingDown) {
    // Short enough for that speed to be within the pacing table's longest flight.
    Card& c = preparar({100, 100}, {700, 100});
    EXPECT_NEAR(c.velocidad, 2.675f, 1e-5f);
    c.MoveToCanvas(*destino);
    const float x0 = c.node().position().x;
    frames(1, 0.01);
    EXPECT_NEAR(c.node().position().x - x0, 26.75f, 0.01f);

    c.DisminuirVelocidad();
    EXPECT_NEAR(c.velocidad, 1.605f, 1e-5f);
    const float x1 = c.node().position().x;
    frames(1, 0.01);
    EXPECT_NEAR(c.node().position().x - x1, 16.05f, 0.01f);
}

// On a small screen a long flight is as fast as it must be to land within the pacing table's time,
// its landing frame included; slowed, within the slower time.
TEST_F(CardTest, AFlightNeverTakesLongerThanThePacingTableSays) {
    struct Caso {
        bool lenta;
        double segundos;
    };
    for (const Caso caso : {Caso{false, pausas::kVuelo}, Caso{true, pausas::kVueloLento}}) {
        mesa->endMoveCard = 0;
        Card& c = preparar({0, 300}, {1200, 300});
        c.velocidad = 0.5f;  // 2.4 s for these 1200 units at its own speed
        if (caso.lenta) c.DisminuirVelocidad();
        c.MoveToCanvas(*destino);
        int n = 0;
        while (mesa->endMoveCard == 0 && n < 600) {
            frames(1, 1.0 / 60);
            ++n;
        }
        const int limite = static_cast<int>(std::lround(caso.segundos * 60));
        // One frame left for the next flight to start in; not much faster than it must be.
        EXPECT_LE(n, limite - 1) << (caso.lenta ? "slowed" : "at its first speed");
        EXPECT_GE(n, limite - 3) << (caso.lenta ? "slowed" : "at its first speed");
    }
}

TEST_F(CardTest, FlightStartLiftsTheCardToTheMainAreaWhereItWasAndPlaysTheCardSound) {
    Node* mano = vista->canvasplayer(0);
    CustomImageCard& c = carta("oros", "as", mano, true);
    frames(1);
    const Vec2 antes = c.node().position();
    // Empties the record, so the count of one below belongs to this flight alone.
    backend.clearPlayedSounds();
    piezaDe(c).MoveToCanvas(*vista->canvascard(0));
    EXPECT_EQ(c.node().parent(), vista->maincanvas());
    EXPECT_EQ(vista->maincanvas()->child(vista->maincanvas()->childCount() - 1), &c.node());  // on top
    EXPECT_NEAR(distance(c.node().position(), antes), 0.0f, 1e-3f);
    EXPECT_TRUE(piezaDe(c).moving);
    frames(1);
    ASSERT_EQ(backend.playedSounds().size(), 1u);
    EXPECT_EQ(backend.playedSounds()[0].clip, "carta");
    // A new sound object for every flight, gone after its time.
    piezaDe(c).MoveToCanvas(*vista->canvascard(1));
    frames(1);
    EXPECT_EQ(backend.playedSounds().size(), 2u);
    // 120 frames of 1/60 s are 2 seconds, by which time both sound objects must be gone.
    frames(120);
    EXPECT_EQ(world.find("SonidoCarta(Clone)"), nullptr);
}

struct Vuelo {
    bool forzado;
    float distancia;
    int frames;  // frames of 0.01 s at velocidad 1 (10 units each) until the landing call
};

// Joins the card fixture with a Vuelo parameter, so normal and forced flights go through the same
// checks.
class VueloTest : public CardTest, public ::testing::WithParamInterface<Vuelo> {};

TEST_P(VueloTest, LandsInTheTargetAreaAndCallsTheControllerOnce) {
    const Vuelo v = GetParam();
    // The card must be the local player's, because MoveMyCardToCanvasForzar ignores other cards.
    Card& c = preparar({200, 200}, {200 + v.distancia, 200}, /*mia=*/true);
    // Overrides the speed taken from the screen size, so the frame counts in the table hold on any
    // screen.
    c.velocidad = 1.0f;
    // Starts turned, so the zero rotation checked after landing shows that the landing
    // straightened the card.
    c.node().setRotation(30);
    // myhand stays false here: a forced flight goes ahead outside the player's turn, where
    // MoveMyCardToCanvas would send the card back.
    if (v.forzado)
        c.MoveMyCardToCanvasForzar(*destino);
    else
        c.MoveToCanvas(*destino);
    // Stops one frame short, so a landing that comes too early fails here and one that comes too
    // late fails after the next frame. With one expected frame this runs none.
    frames(v.frames - 1, 0.01);
    EXPECT_EQ(mesa->endMoveCard + mesa->endMoveCardForzado, 0) << "landed early";
    frames(1, 0.01);
    EXPECT_EQ(mesa->endMoveCard, v.forzado ? 0 : 1);
    EXPECT_EQ(mesa->endMoveCardForzado, v.forzado ? 1 : 0);
    EXPECT_EQ(c.node().parent(), destino);
    EXPECT_EQ(c.node().localPosition(), Vec2(0, 0));
    EXPECT_EQ(c.node().rotation(), 0.0f);
    EXPECT_FALSE(c.moving);
    EXPECT_FALSE(c.movingForzado);
    // Further frames after the landing must not report it again.
    frames(10, 0.01);
    EXPECT_EQ(mesa->endMoveCard + mesa->endMoveCardForzado, 1);
}

// At 100.0 units the tenth step of 10 reaches the target exactly, so both kinds land together. At
// 0.5 the first step is longer than the way left, and the card must end on the target and not
// beyond it.
INSTANTIATE_TEST_SUITE_P(Distancias, VueloTest,
                         ::testing::Values(
                             // below 1 unit left after 10 steps: a normal flight lands, a forced one
                             // needs the last half unit
                             Vuelo{false, 100.5f, 10}, Vuelo{true, 100.5f, 11},
                             Vuelo{false, 100.0f, 10}, Vuelo{true, 100.0f, 10},
                             Vuelo{false, 0.5f, 1}, Vuelo{true, 0.5f, 1}));

// Frames still run at time scale 0 but bring no game time, so the card keeps its place. Back at
// scale 1 the same flight goes on and lands, without a new MoveToCanvas.
TEST_F(CardTest, FlightsStandStillWhileTheGameClockIsStopped) {
    Card& c = preparar({200, 200}, {900, 200});
    c.MoveToCanvas(*destino);
    frames(1);
    const Vec2 p = c.node().position();
    world.clock().setTimeScale(0);
    frames(60);
    EXPECT_EQ(c.node().position(), p);
    world.clock().setTimeScale(1);
    frames(60);
    EXPECT_EQ(mesa->endMoveCard, 1);
}

// The second call replaces the target while the card is in the air. A landing count of one shows
// that the abandoned target reports nothing.
TEST_F(CardTest, NewTargetDuringAFlightRetargetsIt) {
    Card& c = preparar({200, 200}, {900, 200});
    Node& otro = vista->maincanvas()->addChild("Otro");
    otro.setPosition({200, 600});
    c.MoveToCanvas(*destino);
    frames(5);
    c.MoveToCanvas(otro);
    frames(120);
    EXPECT_EQ(c.node().parent(), &otro);
    EXPECT_EQ(mesa->endMoveCard, 1);
}

// Even an instant flight doesn't land inside MoveToCanvas: the controller is called in the
// following frame, so a caller must step once before relying on the new parent.
TEST_F(CardTest, InstantFlightsLandInTheNextFrame) {
    world.setInstantFlights(true);
    Card& c = preparar({0, 0}, {1200, 700});
    c.MoveToCanvas(*destino);
    EXPECT_EQ(mesa->endMoveCard, 0);
    frames(1);
    EXPECT_EQ(mesa->endMoveCard, 1);
    EXPECT_EQ(c.node().parent(), destino);
}

TEST_F(CardTest, LandingInAScaledTurnedAreaTakesItsLook) {
    // The card turns and shrinks on the way, so it arrives as the hand shows it.
    Card& c = preparar({640, 300}, {0, 0});
    Node* izquierda = vista->canvasplayer(3);
    c.MoveToCanvas(*izquierda);
    frames(3);
    ASSERT_TRUE(c.moving);
    EXPECT_GT(c.node().rotation(), 0.0f);
    EXPECT_LT(c.node().rotation(), izquierda->worldRotation());
    EXPECT_LT(c.node().scale().x, 1.0f);
    EXPECT_GT(c.node().scale().x, izquierda->worldScale().x);
    frames(120);
    EXPECT_EQ(c.node().parent(), izquierda);
    // World values are compared because the card is now a child of the area, and its own rotation
    // and scale are relative to that parent.
    EXPECT_NEAR(c.node().worldRotation(), izquierda->worldRotation(), 1e-3f);
    EXPECT_NEAR(c.node().worldScale().x, izquierda->worldScale().x, 1e-4f);
}

// Y grows downwards on screen, so 90 units below is +90. The card is placed directly, with no
// flight to wait for.
TEST_F(CardTest, CanvasCardPutsTheCardNinetyUnitsBelowTheAreasRestingPlace) {
    CustomImageCard& c = carta();
    piezaDe(c).CanvasCard(*vista->maincanvas());
    EXPECT_EQ(c.node().parent(), vista->maincanvas());
    const Vec2 esperado = vista->maincanvas()->position() + Vec2{0, 90};
    EXPECT_NEAR(c.node().position().x, esperado.x, 1e-3f);
    EXPECT_NEAR(c.node().position().y, esperado.y, 1e-3f);
    EXPECT_FALSE(piezaDe(c).moving);
}

TEST_F(CardTest, MyCardFliesOnlyWhenThePlayerMustAct) {
    // Not the player's turn: straight back into the hand, lock lowered, no landing ever.
    CustomImageCard& c = cartaEnMano();
    // Recreates by hand the state of a drop: the lock is up and the card has left the hand for the
    // main area.
    mesa->cartavolando = true;
    mesa->myhand = false;
    piezaDe(c).node().setParent(vista->maincanvas(), true);
    piezaDe(c).MoveMyCardToCanvas(*vista->canvascard(0));
    // Checked before any frame has run, because the return to the hand is immediate.
    EXPECT_EQ(c.node().parent(), vista->canvasplayer(0));
    EXPECT_FALSE(mesa->cartavolando);
    EXPECT_EQ(mesa->desbloquear, 1);
    frames(120);
    EXPECT_EQ(mesa->endMoveCard, 0);

    // The player's turn: a normal flight and its landing.
    mesa->myhand = true;
    // Uses the same card, now back in the hand, so a refused request must not stop a later one.
    piezaDe(c).MoveMyCardToCanvas(*vista->canvascard(0));
    EXPECT_TRUE(piezaDe(c).moving);
    frames(120);
    EXPECT_EQ(c.node().parent(), vista->canvascard(0));
    EXPECT_EQ(mesa->endMoveCard, 1);
}

TEST_F(CardTest, RequestsForTheLocalPlayerAreIgnoredOnOtherCards) {
    // With the turn granted, ownership is the only reason left to refuse the two requests below.
    mesa->myhand = true;
    CustomImageCard& c = carta("oros", "as", vista->canvasplayer(1), false);
    frames(1);
    piezaDe(c).MoveMyCardToCanvas(*vista->canvascard(0));
    piezaDe(c).MoveMyCardToCanvasForzar(*vista->canvascard(0));
    EXPECT_FALSE(piezaDe(c).moving);
    EXPECT_FALSE(piezaDe(c).movingForzado);
    EXPECT_EQ(c.node().parent(), vista->canvasplayer(1));
    frames(120);
    // The refusal doesn't lower the lock either, unlike the refusal of the player's own card
    // outside the turn.
    EXPECT_EQ(mesa->endMoveCard + mesa->endMoveCardForzado + mesa->desbloquear, 0);
}

// The first controller stays on the screen's node, so its zero count shows that the card reports
// to the one last handed to the view.
TEST_F(CardTest, OnlineClientIsTheControllerWhenBothExist) {
    auto& online = otroControlador(true);
    Card& c = preparar({100, 100}, {300, 100});
    c.MoveToCanvas(*destino);
    frames(60);
    EXPECT_EQ(online.endMoveCard, 1);
    EXPECT_EQ(mesa->endMoveCard, 0);
    EXPECT_EQ(c.controlador(), &online);
}

TEST(TiempoDeVida, RemovesItsObjectAfterItsTimeOnTheGameClock) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    Node& n = world.createNode("Efimero");
    n.addBehaviour<TiempoDeVida>(1.0f);
    backend.run(50, 0.02);  // t = 1.0 minus the first frame's start
    EXPECT_NE(world.find("Efimero"), nullptr);
    // Three more frames bring the total to 1.06 s, past the one-second life.
    backend.run(3, 0.02);
    EXPECT_EQ(world.find("Efimero"), nullptr);
}

TEST(Rotar, TurnsNinetyDegreesPerRealSecondEvenWithTheGameClockStopped) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    Node& n = world.createNode("Rueda");
    n.addBehaviour<Rotar>();
    world.clock().setTimeScale(0);
    backend.run(1, 0.5);  // start and first turn
    // Read after the first frame, so its half second doesn't count. The ten frames of 0.1 s that
    // follow make 1 s, hence 90 degrees, negative for this direction.
    const float r0 = n.rotation();
    backend.run(10, 0.1);
    EXPECT_NEAR(n.rotation() - r0, -90.0f, 1e-3f);  // counterclockwise on screen
}

}  // namespace
}  // namespace tapete::prueba
