// The bit forms against the rules written card by card, on every case that can differ.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "CartasTexto.h"
#include "Reglas/Baza.h"
#include "Reglas/Cante.h"
#include "Reglas/Mascara.h"

using namespace Reglas;

namespace {

std::vector<Carta> CartasDe(Mascara m) {
  std::vector<Carta> v;
  for (int n = 0; n < 20; ++n)
    if (m & (1u << n)) v.push_back(CartaDeNumero(n));
  return v;
}

// Every hand of `k` cards, as masks.
std::vector<Mascara> Manos(int k) {
  std::vector<Mascara> out;
  for (Mascara m = 0; m <= kTodas; ++m)
    if (std::popcount(m) == k) out.push_back(m);
  return out;
}

}  // namespace

TEST(Mascara, CardNumbersRoundTrip) {
  for (int n = 0; n < 20; ++n) {
    const Carta c = CartaDeNumero(n);
    EXPECT_EQ(NumeroCarta(c), n);
    EXPECT_EQ(ValorDeNumero(n), c.valor);
    EXPECT_EQ(PaloDeNumero(n), c.palo);
    EXPECT_EQ(Mayores(n) & Bit(c), 0u);
    for (int k = 0; k < 20; ++k) {
      const Carta o = CartaDeNumero(k);
      EXPECT_EQ((Mayores(n) >> k) & 1u, o.palo == c.palo && o.valor > c.valor ? 1u : 0u);
    }
  }
  EXPECT_EQ(MascaraDe(std::vector<Carta>{C("oros", "as"), C("bastos", "rey")}), 1u | 1u << 19);
}

TEST(Mascara, TrickWinnerEqualsTheCardRule) {
  // Every ordered trick of two and three cards (four only adds a later card to the same test).
  for (int t = 0; t < 4; ++t) {
    const Palo triunfo = static_cast<Palo>(t);
    for (int a = 0; a < 20; ++a)
      for (int b = 0; b < 20; ++b)
        for (int c = 0; c < 20; ++c) {
          if (a == b || b == c || a == c) continue;
          const std::array<std::uint8_t, 3> numeros{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                                    static_cast<std::uint8_t>(c)};
          const std::array<Carta, 3> cartas{CartaDeNumero(a), CartaDeNumero(b), CartaDeNumero(c)};
          ASSERT_EQ(IndiceMejorNumero(numeros, triunfo), IndiceMejorCarta(cartas, triunfo));
          ASSERT_EQ(IndiceMejorNumero(std::span(numeros).first(2), triunfo),
                    IndiceMejorCarta(std::span(cartas).first(2), triunfo));
        }
  }
}

TEST(Mascara, AcceptanceEqualsTheCardRuleOnEveryHand) {
  // The rule reads only the led card and the best card, so tricks of one and two cards give
  // every case; hands of one to five cards, every trump suit.
  long casos = 0;
  for (int k = 1; k <= 5; ++k) {
    const std::vector<Mascara> manos = Manos(k);
    for (int t = 0; t < 4; ++t) {
      const Palo triunfo = static_cast<Palo>(t);
      for (Mascara mano : manos) {
        const std::vector<Carta> h = CartasDe(mano);
        const auto comprobar = [&](std::span<const Carta> baza) {
          Mascara esperada = 0;
          for (const Carta& c : h)
            if (AceptarCarta(c, h, baza, triunfo)) esperada |= Bit(c);
          ASSERT_EQ(AceptadasMascara(mano, baza, triunfo), esperada)
              << "hand " << mano << " trump " << t << " trick of " << baza.size();
          ++casos;
        };
        comprobar({});
        for (int a = 0; a < 20; ++a) {
          if (mano & (1u << a)) continue;
          const std::array<Carta, 1> una{CartaDeNumero(a)};
          comprobar(una);
          if (k == 1 || k == 3) continue;  // two, four and five cards already cover every shape
          for (int b = 0; b < 20; ++b) {
            if (b == a || (mano & (1u << b))) continue;
            const std::array<Carta, 2> dos{CartaDeNumero(a), CartaDeNumero(b)};
            comprobar(dos);
          }
        }
      }
    }
  }
  EXPECT_GT(casos, 1000000);
}

TEST(Mascara, SongPairEqualsTheCardRule) {
  for (int k = 0; k <= 5; ++k)
    for (Mascara mano : Manos(k))
      for (Palo p : kPalos) ASSERT_EQ(TieneCante(mano, p), ComprobarCante(CartasDe(mano), p)) << mano;
}
