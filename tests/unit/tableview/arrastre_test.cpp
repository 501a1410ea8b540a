// Dragging cards with the pointer onto the two drop areas, as a player does it.
#include <gtest/gtest.h>

#include "MesaPrueba.h"
#include "Scripts/CanvasTapete.h"

namespace tapete::prueba {
namespace {

using engine::Node;
using engine::Vec2;

class ArrastreTest : public MesaPrueba {
protected:
    // Middle of the table, over the local trick area's drop zone.
    Vec2 centro() const { return vista->canvastapete()->position(); }
    // Table cloth away from every other element.
    static constexpr Vec2 kPano{330, 420};
};

TEST_F(ArrastreTest, DropOnTheTrickAreaOutsideMyTurnSnapsBackWithoutALanding) {
    CustomImageCard& c = cartaEnMano();
    mesa->myhand = false;
    backend.drag(c.node().position(), centro());
    EXPECT_EQ(c.node().parent(), vista->canvasplayer(0));  // back at once, in the drop's frame
    EXPECT_EQ(mesa->bloquear, 1);
    EXPECT_EQ(mesa->desbloquear, 1);
    EXPECT_FALSE(mesa->cartavolando);
    EXPECT_TRUE(c.node().raycastTarget());
    frames(120);
    EXPECT_EQ(mesa->endMoveCard, 0);
    EXPECT_EQ(c.node().parent(), vista->canvasplayer(0));
}

TEST_F(ArrastreTest, DropOnTheTrickAreaInMyTurnFliesThereWithTheLockUp) {
    CustomImageCard& c = cartaEnMano();
    mesa->myhand = true;
    backend.drag(c.node().position(), centro() + Vec2{60, -40});
    EXPECT_TRUE(mesa->cartavolando);
    EXPECT_TRUE(piezaDe(c).moving);
    frames(120);
    EXPECT_EQ(c.node().parent(), vista->canvascard(0));
    EXPECT_EQ(mesa->endMoveCard, 1);
    EXPECT_TRUE(mesa->cartavolando);  // the landing handler lowers it, not the card
    EXPECT_EQ(mesa->desbloquear, 0);
}

TEST_F(ArrastreTest, DropTalksToTheOnlineClientWhenTheScreenHasOne) {
    auto& online = otroControlador(true);
    mesa->myhand = true;  // the offline one would let the card fly
    frames(1);
    CustomImageCard& c = cartaEnMano();
    backend.drag(c.node().position(), centro());
    EXPECT_EQ(online.bloquear, 1);
    EXPECT_EQ(online.desbloquear, 1);
    EXPECT_EQ(mesa->bloquear + mesa->desbloquear, 0);
    EXPECT_EQ(c.node().parent(), vista->canvasplayer(0));
}

// Drops that are refused: the card snaps back into the hand without a flight or a landing, and
// a lock raised for another card in the air stays up for that card's landing.
TEST_F(ArrastreTest, RefusedDropsSnapBackAndLeaveTheLockOfTheCardInTheAir) {
    struct Caso {
        const char* que;
        bool enTapete;
        bool apostando;
        bool otraVolando;
        int bloquear, desbloquear;
    };
    const Caso casos[] = {
        {"trick area while bidding", true, true, false, 1, 1},
        {"trick area while another card flies", true, false, true, 0, 0},
        {"cloth while another card flies", false, false, true, 0, 0},
    };
    for (const Caso& caso : casos) {
        CustomImageCard& c = cartaEnMano();
        mesa->myhand = true;
        mesa->apostando = caso.apostando;
        mesa->cartavolando = caso.otraVolando;
        mesa->bloquear = mesa->desbloquear = mesa->endMoveCard = 0;
        backend.drag(c.node().position(), caso.enTapete ? centro() : kPano);
        EXPECT_FALSE(piezaDe(c).moving) << caso.que;
        EXPECT_EQ(c.node().parent(), vista->canvasplayer(0)) << caso.que;
        EXPECT_EQ(mesa->bloquear, caso.bloquear) << caso.que;
        EXPECT_EQ(mesa->desbloquear, caso.desbloquear) << caso.que;
        EXPECT_EQ(mesa->cartavolando, caso.otraVolando) << caso.que;
        frames(60);
        EXPECT_EQ(mesa->endMoveCard, 0) << caso.que;
    }
}

TEST_F(ArrastreTest, ACardInTheAirCannotBeTakenByThePointer) {
    CustomImageCard& c = cartaEnMano();
    mesa->myhand = true;
    piezaDe(c).MoveToCanvas(*vista->canvascard(0));
    frames(1);
    ASSERT_TRUE(piezaDe(c).moving);
    const Vec2 p = c.node().position();
    backend.drag(p, kPano);
    frames(120);
    EXPECT_EQ(c.node().parent(), vista->canvascard(0));
    EXPECT_EQ(mesa->endMoveCard, 1);
}

TEST_F(ArrastreTest, DropElsewhereReturnsTheCardToTheHand) {
    struct Caso {
        bool myhand;
        int aterrizajes;
    };
    for (Caso caso : {Caso{true, 1}, Caso{false, 0}}) {
        CustomImageCard& c = cartaEnMano();
        mesa->myhand = caso.myhand;
        mesa->endMoveCard = 0;
        backend.drag(c.node().position(), kPano);
        EXPECT_EQ(mesa->bloquear, 0);  // only the trick area raises the lock
        frames(120);
        EXPECT_EQ(c.node().parent(), vista->canvasplayer(0)) << "myhand " << caso.myhand;
        EXPECT_EQ(mesa->endMoveCard, caso.aterrizajes) << "myhand " << caso.myhand;
    }
}

TEST_F(ArrastreTest, DragFollowsThePointerAtAnyWindowScale) {
    world.setScreenSize(1920, 1080);
    CustomImageCard& c = cartaEnMano();
    mesa->myhand = true;
    const Vec2 desde = c.node().position();
    backend.pointerDown(desde);
    frames(1);
    backend.pointerMove(desde + Vec2{0, -30});
    frames(1);
    backend.pointerMove(desde + Vec2{-50, -130});
    frames(1);
    EXPECT_NEAR(c.node().position().x, desde.x - 50, 0.01f);
    EXPECT_NEAR(c.node().position().y, desde.y - 130, 0.01f);
    EXPECT_FALSE(c.node().raycastTarget());  // the area under the pointer takes the drop
    backend.pointerUp(desde + Vec2{-50, -130});
    frames(1);
    EXPECT_TRUE(c.node().raycastTarget());
}

TEST_F(ArrastreTest, CardOfAnotherPlayerCannotBeDragged) {
    mesa->myhand = true;
    CustomImageCard& c = carta("copas", "tres", vista->canvasplayer(2), false);
    frames(1);
    const Vec2 antes = c.node().position();
    backend.drag(antes, centro());
    EXPECT_EQ(c.node().parent(), vista->canvasplayer(2));
    EXPECT_EQ(c.node().position(), antes);
    frames(60);
    EXPECT_EQ(mesa->bloquear + mesa->desbloquear + mesa->endMoveCard, 0);
    EXPECT_FALSE(mesa->cartavolando);
}

TEST_F(ArrastreTest, PressWithoutADragLeavesTheCardInTheHand) {
    CustomImageCard& c = cartaEnMano();
    cartaEnMano("copas", "rey");
    backend.click(c.node().position());
    EXPECT_EQ(c.node().parent(), vista->canvasplayer(0));
    EXPECT_EQ(vista->canvasplayer(0)->childCount(), 2u);
}

TEST_F(ArrastreTest, CardComingBackToTheHandTakesItsOldPlace) {
    CustomImageCard& a = cartaEnMano("oros", "as");
    CustomImageCard& b = cartaEnMano("copas", "rey");
    CustomImageCard& c = cartaEnMano("bastos", "sota");
    Node* mano = vista->canvasplayer(0);
    // Snapped back outside the player's turn, and flown back after a drop on the cloth.
    mesa->myhand = false;
    backend.drag(b.node().position(), centro());
    EXPECT_EQ(b.node().siblingIndex(), 1);
    mesa->myhand = true;
    backend.drag(a.node().position(), kPano);
    frames(120);
    ASSERT_EQ(mano->childCount(), 3u);
    EXPECT_EQ(mano->child(0), &a.node());
    EXPECT_EQ(mano->child(1), &b.node());
    EXPECT_EQ(mano->child(2), &c.node());
    EXPECT_LT(a.node().position().x, b.node().position().x);
}

TEST_F(ArrastreTest, ChatObjectsAreIgnoredByBothDropAreas) {
    mesa->myhand = true;
    for (const char* nombre : {"ChatBox", "ChatEmoji", "ChatBox(Clone)", "ChatEmoji(Clone)"}) {
        for (Vec2 suelta : {centro(), kPano}) {
            // Even dressed as one of the player's cards, a chat object is left where it is dropped.
            CustomImageCard& c = cartaEnMano();
            c.node().setName(nombre);
            mesa->bloquear = mesa->endMoveCard = 0;
            backend.drag(c.node().position(), suelta);
            frames(60);
            EXPECT_EQ(mesa->bloquear, 0) << nombre;
            EXPECT_EQ(mesa->endMoveCard, 0) << nombre;
            EXPECT_FALSE(piezaDe(c).moving) << nombre;
            EXPECT_EQ(c.node().parent(), vista->maincanvas()) << nombre;
            world.destroy(c.node());
            frames(1);
        }
    }
    EXPECT_TRUE(EsObjetoDeChat("ChatBox"));
    EXPECT_FALSE(EsObjetoDeChat("ChatBoxes"));
    EXPECT_FALSE(EsObjetoDeChat("Card(Clone)"));
}

}  // namespace
}  // namespace tapete::prueba
