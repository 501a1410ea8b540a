// The table by keys (pick a card of the hand, play it as a drop does) and the last trick shown
// while a pile is pressed.
#include <gtest/gtest.h>

#include "MesaPrueba.h"
#include "Reglas/Carta.h"

namespace tapete::prueba {
namespace {

using engine::Key;
using engine::KeyEvent;
namespace nm = nombresmesa;

class TecladoMesa : public MesaPrueba {
protected:
    // Pushes one key event and runs one frame, so the view has handled the key by the time the
    // next line checks it. A plain call is a press with no release; pass suelta = true to send the
    // release.
    void tecla(Key k, bool suelta = false) {
        world.pushEvent(KeyEvent{k, suelta});
        frames(1);
    }
};

TEST_F(TecladoMesa, ADigitPicksTheCardInThatPlaceAndEnterPlaysItAsADropWould) {
    CustomImageCard& a = cartaEnMano("oros", "as");
    CustomImageCard& b = cartaEnMano("copas", "rey");
    mesa->myhand = true;
    // With instant flights the played card lands within the two frames run after Enter; the checks
    // below count on that.
    world.setInstantFlights(true);

    tecla(Key::Num5);  // no fifth card: nothing picked
    EXPECT_EQ(vista->cartaElegida(), nullptr);
    tecla(Key::Num2);
    EXPECT_EQ(vista->cartaElegida(), &b.node());
    // The picked card keeps the default look: the choice shows by dimming the rest.
    EXPECT_EQ(b.node().look(), engine::Look{});
    EXPECT_LT(a.node().look().shade, 1.0f) << "the others dim";

    tecla(Key::Enter);
    frames(2);
    EXPECT_EQ(mesa->bloquear, 1);  // the drop area's lock, as for a drag
    EXPECT_EQ(b.node().parent(), vista->canvascard(0));
    EXPECT_EQ(mesa->endMoveCard, 1);
    EXPECT_EQ(a.node().look(), engine::Look{});
    EXPECT_EQ(vista->cartaElegida(), nullptr);
}

TEST_F(TecladoMesa, OutOfTurnThePickedCardStaysInTheHandAndTheLockIsDown) {
    CustomImageCard& a = cartaEnMano("oros", "as");
    // With myhand false, Enter must leave the card under its hand node and count no finished move.
    mesa->myhand = false;
    tecla(Key::Num1);
    tecla(Key::Enter);
    frames(1);
    EXPECT_EQ(a.node().parent(), vista->canvasplayer(0));
    EXPECT_EQ(mesa->endMoveCard, 0);
    EXPECT_FALSE(mesa->cartavolando);
}

TEST_F(TecladoMesa, PressingAPileShowsTheLastTrickUntilReleasedAndANewGameForgetsIt) {
    const char* palos[4] = {"oros", "copas", "espadas", "bastos"};
    for (int p = 0; p < 4; ++p) carta(palos[p], "rey", vista->canvascard(p)).CardFront();
    frames(1);
    vista->MostrarUltimaBaza(true);
    EXPECT_FALSE(vista->UltimaBazaVisible()) << "nothing collected yet";
    // Takes in what lies on the four trick areas. The loop below compares by p, which ties a
    // remembered card to the area it came from.
    vista->RecordarBaza();
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        engine::Node* c = vista->ultimabaza()->findChild(nm::kUltimaCarta + std::to_string(p));
        ASSERT_TRUE(c && c->image());
        EXPECT_EQ(c->image()->sprite, *Reglas::IndiceCara(palos[p], "rey"));
        EXPECT_EQ(c->position(), vista->canvascard(p)->position()) << "at its player's place";
        EXPECT_LT(c->look().fade, 1.0f);
    }
    const engine::Vec2 pila = vista->canvaswin(1)->position();
    backend.pointerDown(pila);
    frames(1);
    EXPECT_TRUE(vista->UltimaBazaVisible());
    backend.pointerUp(pila);
    frames(1);
    EXPECT_FALSE(vista->UltimaBazaVisible());

    const engine::Vec2 fuera = vista->canvasdatosjugador(0)->position();
    backend.pointerDown(fuera);
    frames(1);
    EXPECT_FALSE(vista->UltimaBazaVisible()) << "only a pile shows it";
    backend.pointerUp(fuera);

    // L is pressed with no release, so it is QuitarCartas that takes the trick off the screen.
    tecla(Key::L);
    EXPECT_TRUE(vista->UltimaBazaVisible());
    vista->QuitarCartas();
    EXPECT_FALSE(vista->UltimaBazaVisible());
    // The release ends the first press, so the next one is a fresh press and finds nothing
    // remembered.
    tecla(Key::L, true);
    tecla(Key::L);
    EXPECT_FALSE(vista->UltimaBazaVisible());
}

}  // namespace
}  // namespace tapete::prueba
