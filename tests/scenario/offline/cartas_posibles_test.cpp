// The cards the rules refuse are dimmed at the local player's card turn, exactly those, through
// whole games of several deals (hands and tricks as they come); a setting turns it off.
#include <gtest/gtest.h>

#include <algorithm>

#include "CanvasMain/StoredKeys.h"
#include "MesaOffline.h"

namespace tapete::prueba {
namespace {

struct Turnos {
    int vistos = 0;
    int conAtenuadas = 0;
};

// Plays `juegos` games as a person: passes every bid, and at each card turn checks the marks and
// drops the first card the rules accept.
Turnos Jugar(MesaPrueba& m, int juegos, bool mostrar) {
    Turnos t;
    int repartos = 0;
    engine::Subscription reparto = m.host().eventos.onDatosPartida.subscribe([&](auto&&...) { ++repartos; });
    const bool acabado = m.Hasta([&] {
        if (repartos > juegos) return true;
        if (m.vista().PanelApuestaVisible() && m.host().IsMyHand()) {
            m.Click(m.vista().botonApuesta(Reglas::kPaso));
            return false;
        }
        if (!m.host().PuedoJugarCarta() || m.CartasVolando() > 0 || m.host().IsCartaVolando()) return false;
        m.Paso();  // the view shows the turn from the frame after it began
        if (!m.host().PuedoJugarCarta()) return false;
        const std::vector<Reglas::Carta> aceptables = m.Aceptables();
        int atenuadas = 0;
        for (const auto& c : m.host().CartasMias()) {
            CustomImageCard* img = m.CartaEnMano(c);
            if (!img) continue;
            const bool rechazada = std::find(aceptables.begin(), aceptables.end(), c) == aceptables.end();
            EXPECT_EQ(m.vista().CartaAtenuada(img->node()), mostrar && rechazada)
                << Reglas::NombrePalo(c.palo) << " " << Reglas::NombreFigura(c.figura) << " at turn " << t.vistos;
            atenuadas += m.vista().CartaAtenuada(img->node());
        }
        ++t.vistos;
        t.conAtenuadas += atenuadas > 0;
        if (CustomImageCard* c = aceptables.empty() ? nullptr : m.CartaEnMano(aceptables.front()))
            m.ArrastrarAlTapete(*c);
        return false;
    }, 400000);
    EXPECT_TRUE(acabado) << "the games did not end";
    return t;
}

class CartasPosibles : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(CartasPosibles, AtEveryCardTurnExactlyTheRefusedCardsAreDimmed) {
    MesaPrueba m(GetParam());
    m.Abrir(false);
    const Turnos t = Jugar(m, 3, true);
    EXPECT_GE(t.vistos, 10);
}

INSTANTIATE_TEST_SUITE_P(Semillas, CartasPosibles, ::testing::Values(7u, 11u, 23u, 101u));

TEST(CartasPosiblesAjuste, TurnedOffNothingIsDimmedAndTheMarksComeBackWhenOn) {
    MesaPrueba m(11);
    m.store.setInt(storedkey::MostrarJugables, 0);
    m.Abrir(false);
    EXPECT_GE(Jugar(m, 2, false).vistos, 5);
    m.store.setInt(storedkey::MostrarJugables, 1);
    // Some turn of the next games has a card the rules refuse, and it is dimmed.
    EXPECT_GT(Jugar(m, 4, true).conAtenuadas, 0);
}

}  // namespace
}  // namespace tapete::prueba
