/*
 * Checks the deck, the deal and the picture indices against exact numbers. BarajaOrdenada gives
 * the known order that shuffled and dealt decks are compared with. AzarGuion stands in for the
 * random source, so a test can write out the positions Barajar draws and work out the resulting
 * order by hand, while a seeded source serves where only completeness matters. Unused draws are
 * counted too, which shows where a shuffle stops.
 */
#include <gtest/gtest.h>

#include <deque>
#include <utility>

#include "CartasTexto.h"
#include "Reglas/Azar.h"
#include "Reglas/Baraja.h"
#include "Reglas/Resultado.h"

using namespace Reglas;

namespace {

// Hands out a fixed list of draws and checks every draw asks for a deck position.
class AzarGuion : public FuenteAzar {
 public:
  explicit AzarGuion(std::deque<int> valores) : valores_(std::move(valores)) {}
  int Rango(int desde, int hasta) override {
    EXPECT_EQ(desde, 0);
    EXPECT_EQ(hasta, limite_);
    if (valores_.empty()) {
      ADD_FAILURE() << "more draws than scripted";
      return 0;
    }
    ++llamadas;
    int v = valores_.front();
    valores_.pop_front();
    return v;
  }
  // The upper bound the next draws must ask for; a test that draws a seat sets it to 4 first.
  int limite_ = 20;
  int llamadas = 0;
  std::size_t restantes() const { return valores_.size(); }

 private:
  std::deque<int> valores_;
};

// Repeats the whole list, so Repetir({3, 17}, 21) gives 42 draws: 3, 17, 3, 17 and so on.
std::deque<int> Repetir(std::initializer_list<int> par, int veces) {
  std::deque<int> d;
  for (int i = 0; i < veces; ++i) d.insert(d.end(), par);
  return d;
}

}  // namespace

TEST(Baraja, RefilledDeckIsSuitMajorInRefillOrder) {
  const Baraja b = BarajaOrdenada();
  const char* palos[] = {"oros", "copas", "espadas", "bastos"};
  const char* figuras[] = {"as", "tres", "sota", "caballo", "rey"};
  const int valores[] = {11, 10, 2, 3, 4};
  for (int p = 0; p < 4; ++p)
    for (int f = 0; f < 5; ++f) {
      const Carta& c = b[5 * p + f];
      EXPECT_EQ(NombrePalo(c.palo), palos[p]) << 5 * p + f;
      EXPECT_EQ(NombreFigura(c.figura), figuras[f]) << 5 * p + f;
      EXPECT_EQ(c.valor, valores[f]) << 5 * p + f;
    }
  int total = 0;
  // Each suit is worth 11 + 10 + 2 + 3 + 4 = 30, so four suits give 120.
  for (const Carta& c : b) total += c.valor;
  EXPECT_EQ(total, 120);
}

TEST(Baraja, NamesAndNumbersOfFigures) {
  struct Caso { const char* nombre; int numero; int valor; };
  const Caso casos[] = {{"as", 1, 11}, {"tres", 3, 10}, {"rey", 12, 4}, {"caballo", 11, 3}, {"sota", 10, 2}};
  for (const Caso& k : casos) {
    auto f = FiguraDeNombre(k.nombre);
    ASSERT_TRUE(f) << k.nombre;
    EXPECT_EQ(NumeroFigura(*f), k.numero) << k.nombre;
    EXPECT_EQ(ValorFigura(*f), k.valor) << k.nombre;
    EXPECT_EQ(NombreFigura(*f), k.nombre);
  }
  // Names are matched by exact case, and a figure the deck lacks, such as siete, gives no card.
  EXPECT_FALSE(FiguraDeNombre("Cantar"));
  EXPECT_FALSE(PaloDeNombre("monte"));
  EXPECT_FALSE(PaloDeNombre("Oros"));
  EXPECT_FALSE(CartaDeNombres("oros", "siete"));
}

TEST(Baraja, ShuffleRedrawsSecondPositionUntilItDiffers) {
  // 5,5 is redrawn twice before 6; then twenty exchanges of 0 and 1.
  std::deque<int> guion{5, 5, 5, 6};
  auto resto = Repetir({0, 1}, 20);
  guion.insert(guion.end(), resto.begin(), resto.end());
  AzarGuion azar(guion);
  Baraja b;
  Barajar(b, azar);
  EXPECT_EQ(azar.restantes(), 0u);
  // 4 draws for the first exchange and 2 for each of the other twenty.
  EXPECT_EQ(azar.llamadas, 44);
  Baraja esperada = BarajaOrdenada();
  std::swap(esperada[5], esperada[6]);  // 20 swaps of 0 and 1 undo each other
  EXPECT_EQ(b, esperada);
}

TEST(Baraja, ShuffleMakesExactlyTwentyOneExchangesEvenWhenTheyUndoEachOther) {
  AzarGuion azar(Repetir({3, 17}, 21));
  Baraja b;
  Barajar(b, azar);
  EXPECT_EQ(azar.restantes(), 0u);
  Baraja esperada = BarajaOrdenada();
  // An odd number of equal swaps leaves one standing; 20 or 22 would give back the refilled deck.
  std::swap(esperada[3], esperada[17]);
  EXPECT_EQ(b, esperada);
}

TEST(Baraja, ShuffleStartsFromTheRefilledDeckWhateverWasThere) {
  Baraja b;
  b.fill(C("bastos", "rey"));
  AzarGuion azar(Repetir({0, 19}, 22));  // 21 exchanges of 0 and 19: one net swap
  Barajar(b, azar);
  Baraja esperada = BarajaOrdenada();
  std::swap(esperada[0], esperada[19]);
  EXPECT_EQ(b, esperada);
  // 22 pairs are 44 draws and the shuffle takes 42; the pair left over shows that it stops at 21
  // exchanges.
  EXPECT_EQ(azar.restantes(), 2u);
}

TEST(Baraja, SeededShuffleKeepsEveryCardOnce) {
  AzarSemilla azar(42);
  Baraja b;
  for (int i = 0; i < 1000; ++i) {
    Barajar(b, azar);
    ASSERT_TRUE(BarajaCompleta(b));
  }
  Baraja copia = b;
  // Still 20 cards, but one is now there twice and another is gone.
  copia[0] = copia[1];
  EXPECT_FALSE(BarajaCompleta(copia));
}

TEST(Reparto, ManoTwoReceivesEveryFourthCardAndDealerHoldsTrump) {
  Baraja b = BarajaOrdenada();
  for (int pos : {0, 4, 8, 12, 16}) EXPECT_EQ(AsientoDeCarta(pos, 2), 2) << pos;
  // The seat is (mano + position) % 4, here (2 + 19) % 4 = 1, so the last card, which sets the
  // trump, falls to the dealer, the seat just before the mano.
  EXPECT_EQ(AsientoDeCarta(19, 2), 1);
  EXPECT_EQ(Repartidor(2), 1);
  EXPECT_EQ(PaloTriunfo(b), P("bastos"));
  EXPECT_EQ(CartaTriunfo(b), C("bastos", "rey"));

  const auto mano2 = CartasDeAsiento(b, 2, 2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(mano2[i], b[4 * i]) << i;
  const auto dealer = CartasDeAsiento(b, 1, 2);
  EXPECT_EQ(dealer[4], b[19]);
}

TEST(Reparto, EverySeatGetsFiveDistinctPositions) {
  for (int mano = 0; mano < 4; ++mano) {
    int veces[20] = {};
    for (int s = 0; s < 4; ++s)
      for (int i = 0; i < 5; ++i) {
        const int pos = PosicionDeCarta(s, mano, i);
        ASSERT_GE(pos, 0);
        ASSERT_LT(pos, 20);
        // PosicionDeCarta and AsientoDeCarta must undo each other; with mano 2, the fifth card of
        // seat 1 is position 4 * 4 + 3 = 19.
        EXPECT_EQ(AsientoDeCarta(pos, mano), s);
        ++veces[pos];
      }
    for (int v : veces) EXPECT_EQ(v, 1);
  }
}

TEST(Reparto, ManoIsDrawnForANewMatchThenRotates) {
  AzarGuion azar({3});
  azar.limite_ = 4;
  // -1 means there is no earlier mano, and only this call draws; the others add 1 modulo 4, so 3
  // goes to 0.
  EXPECT_EQ(SiguienteMano(-1, azar), 3);
  EXPECT_EQ(SiguienteMano(3, azar), 0);
  EXPECT_EQ(SiguienteMano(1, azar), 2);
  EXPECT_EQ(azar.llamadas, 1);
}

TEST(Caras, FaceAndSongPictureIndices) {
  struct Caso { const char* palo; const char* figura; int indice; };
  // The index is 12 * suit + number - 1: the caballo of espadas is 12 * 2 + 11 - 1 = 34. Numbers
  // this deck lacks leave gaps.
  const Caso casos[] = {
      {"oros", "as", 0},       {"oros", "rey", 11},    {"copas", "as", 12},
      {"bastos", "rey", 47},   {"espadas", "caballo", 34}, {"bastos", "sota", 45},
      {"copas", "tres", 14},
  };
  for (const Caso& k : casos) {
    EXPECT_EQ(IndiceCara(k.palo, k.figura), k.indice) << k.palo << " " << k.figura;
    EXPECT_EQ(IndiceCara(C(k.palo, k.figura)), k.indice);
  }
  EXPECT_FALSE(IndiceCara("cante", "Cantar"));
  EXPECT_EQ(kCaraTriunfoVacio, 49);
  EXPECT_EQ(IndiceCante(P("oros")), 50);
  EXPECT_EQ(IndiceCante(P("copas")), 51);
  EXPECT_EQ(IndiceCante(P("espadas")), 52);
  EXPECT_EQ(IndiceCante(P("bastos")), 53);
}

TEST(Pila, MonteAloneIsWorthTen) {
  const EntradaPila pila[] = {EntradaPila::Monte()};
  // The monte adds 10 with no card behind it, which lifts the 120 of the cards to 130.
  EXPECT_EQ(PuntosPila(pila), 10);
}
