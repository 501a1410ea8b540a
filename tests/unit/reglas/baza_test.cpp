/*
 * Checks the play of a trick from tables: which card wins, who plays next and whether a card may
 * be played from a given hand. Cards are built by name through the helpers C and P, and a trick is
 * listed in playing order, so its first card sets the led suit. The first test asks for the winner
 * both as an index and as a seat, and the last passes hand, trick and trump to AceptarCarta. The
 * rows together imply the rank order sota, caballo, rey, tres, as, from low to high.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CartasTexto.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Baza.h"

using namespace Reglas;

TEST(Baza, WinnerOfTheTrick) {
  // mejor is a position within baza, not a seat; the loop below derives the seat from it.
  struct Caso { const char* nombre; const char* triunfo; std::vector<Carta> baza; int mejor; };
  // Any trump beats the led suit, a higher trump beats a lower one, and a card that is neither
  // trump nor of the led suit cannot win. With bastos led and copas as trump, the as of espadas
  // therefore loses to the tres of bastos.
  const Caso casos[] = {
      {"first trump beats the led suit", "oros",
       {C("copas", "sota"), C("oros", "sota"), C("copas", "as")}, 1},
      {"a third suit never wins", "copas", {C("bastos", "tres"), C("espadas", "as")}, 0},
      {"greater value in the led suit", "oros",
       {C("copas", "rey"), C("copas", "as"), C("copas", "tres")}, 1},
      {"overtrump", "oros", {C("copas", "as"), C("oros", "sota"), C("oros", "caballo"), C("oros", "rey")}, 3},
      {"lower trump after a trump", "oros", {C("copas", "as"), C("oros", "rey"), C("oros", "sota")}, 1},
      {"trump led", "oros", {C("oros", "sota"), C("copas", "as"), C("bastos", "as")}, 0},
      {"led card alone", "oros", {C("espadas", "sota")}, 0},
      {"rey over caballo and sota", "bastos",
       {C("espadas", "caballo"), C("espadas", "sota"), C("espadas", "rey")}, 2},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    EXPECT_EQ(IndiceMejorCarta(k.baza, P(k.triunfo)), k.mejor);
    std::vector<Jugada> jugadas;
    // The lead is given to seat 2, so positions 0, 1, 2 and 3 belong to seats 2, 3, 0 and 1. Index
    // and seat always differ, and returning one for the other fails: in the overtrump row the
    // winner is position 3 but seat 1.
    for (std::size_t i = 0; i < k.baza.size(); ++i) jugadas.push_back({static_cast<int>(i + 2) % 4, k.baza[i]});
    EXPECT_EQ(GanadorBaza(jugadas, P(k.triunfo)), (k.mejor + 2) % 4);
  }
  // An empty trick has no best card, and -1 lies outside every valid index.
  EXPECT_EQ(IndiceMejorCarta(std::vector<Carta>{}, P("oros")), -1);
}

TEST(Baza, NextPlayerSkipsTheDeclarersPartner) {
  struct Caso { int contrato, declarante, j, siguiente; };
  // The seat left out is two places from the declarer. In Varnela by seat 0, seat 2 is out, so
  // seat 1 is followed by 3; in Quintola by seat 3, seat 1 is out, so seat 0 is followed by 2. A
  // pass leaves the plain cycle of four.
  const Caso casos[] = {
      {2, 1, 0, 1}, {2, 1, 1, 2}, {2, 1, 2, 0},  // Solo by seat 1: seat 3 sits out
      {1, 2, 3, 0}, {1, 2, 0, 1}, {1, 2, 1, 2},  // pass: everybody plays
      {4, 0, 1, 3}, {4, 0, 3, 0}, {5, 3, 0, 2},
  };
  for (const Caso& k : casos)
    EXPECT_EQ(SiguienteJugador(k.j, k.contrato, k.declarante), k.siguiente)
        << "contract " << k.contrato << " by " << k.declarante << " after " << k.j;
}

TEST(Baza, AcceptanceOfTheLocalPlayersCard) {
  struct Caso {
    const char* nombre;
    const char* triunfo;
    std::vector<Carta> mano;  // includes the card
    std::vector<Carta> baza;
    Carta carta;
    bool aceptada;
  };
  // Two cards of copas and nothing else, so with copas led the choice is only between a lower and
  // a higher card of that suit.
  const std::vector<Carta> reyAs{C("copas", "rey"), C("copas", "as")};
  // No copas at all, so a copas lead leaves the hand free of the led suit, with two low trumps and
  // one card that is not a trump.
  const std::vector<Carta> dosTriunfos{C("oros", "sota"), C("oros", "caballo"), C("espadas", "as")};
  // Following suit is measured against the led card, not the best one: the rey is accepted over a
  // led sota even though a tres lies on the table. Once the trick is trumped, any card of the led
  // suit will do. Without the led suit, a trump must be played if the trick has none or if one
  // held would overtrump; with oros rey down, a hand with sota and as must give the as. If no
  // trump held can win, any card goes.
  const Caso casos[] = {
      // 1. last card or leading
      {"last card always goes", "oros", {C("bastos", "sota")}, {C("copas", "as")}, C("bastos", "sota"), true},
      {"leading: anything", "oros", {C("copas", "as"), C("oros", "sota")}, {}, C("oros", "sota"), true},
      // 2. one card of the led suit
      {"only card of the led suit", "oros", {C("copas", "sota"), C("oros", "as")}, {C("copas", "as")},
       C("copas", "sota"), true},
      {"another card while holding one of the led suit", "oros", {C("copas", "sota"), C("oros", "as")},
       {C("copas", "as")}, C("oros", "as"), false},
      // 3. two or more of the led suit
      {"beats the led card although not the best", "oros", reyAs, {C("copas", "sota"), C("copas", "tres")},
       C("copas", "rey"), true},
      {"the as over sota, tres", "oros", reyAs, {C("copas", "sota"), C("copas", "tres")}, C("copas", "as"), true},
      {"lower than the led card while the as beats it", "oros", reyAs, {C("copas", "tres")}, C("copas", "rey"),
       false},
      {"the as over a led tres", "oros", reyAs, {C("copas", "tres")}, C("copas", "as"), true},
      {"off suit while holding two of the led suit", "oros",
       {C("copas", "sota"), C("copas", "rey"), C("oros", "as")}, {C("copas", "caballo")}, C("oros", "as"), false},
      {"lower card once the trick is trumped", "oros", {C("copas", "sota"), C("copas", "rey")},
       {C("copas", "caballo"), C("oros", "sota")}, C("copas", "sota"), true},
      {"lower card when none beats the best", "oros", {C("copas", "sota"), C("copas", "caballo")},
       {C("copas", "rey"), C("copas", "as")}, C("copas", "sota"), true},
      {"equal to the led card is not greater", "oros", {C("copas", "sota"), C("copas", "as")},
       {C("copas", "rey")}, C("copas", "sota"), false},
      // 4. none of the led suit
      {"no led suit, no trump: anything", "oros", {C("espadas", "as"), C("bastos", "sota")}, {C("copas", "as")},
       C("bastos", "sota"), true},
      {"the single trump", "oros", {C("oros", "sota"), C("espadas", "as")}, {C("copas", "as")},
       C("oros", "sota"), true},
      {"single trump held back, trick not trumped", "oros", {C("oros", "sota"), C("espadas", "as")},
       {C("copas", "as")}, C("espadas", "as"), false},
      {"single trump lower than a trump played: anything", "oros", {C("oros", "sota"), C("espadas", "as")},
       {C("copas", "as"), C("oros", "caballo")}, C("espadas", "as"), true},
      {"single trump that could overtrump held back", "oros", {C("oros", "caballo"), C("espadas", "as")},
       {C("copas", "as"), C("oros", "sota")}, C("espadas", "as"), false},
      {"trump on an untrumped trick", "oros", dosTriunfos, {C("copas", "as")}, C("oros", "sota"), true},
      {"two trumps, trick not trumped: non-trump refused", "oros", dosTriunfos, {C("copas", "as")},
       C("espadas", "as"), false},
      {"two trumps, neither overtrumps: non-trump goes", "oros", dosTriunfos,
       {C("copas", "as"), C("oros", "rey")}, C("espadas", "as"), true},
      {"two trumps, neither overtrumps: low trump goes", "oros", dosTriunfos,
       {C("copas", "as"), C("oros", "rey")}, C("oros", "sota"), true},
      {"two trumps, one overtrumps: non-trump refused", "oros", dosTriunfos,
       {C("copas", "as"), C("oros", "sota")}, C("espadas", "as"), false},
      {"under-trump refused while the as overtrumps", "oros",
       {C("oros", "sota"), C("oros", "as"), C("espadas", "as")}, {C("copas", "as"), C("oros", "rey")},
       C("oros", "sota"), false},
      {"overtrump", "oros", {C("oros", "sota"), C("oros", "as"), C("espadas", "as")},
       {C("copas", "as"), C("oros", "rey")}, C("oros", "as"), true},
      {"trump led and none held: anything", "oros", {C("copas", "sota"), C("espadas", "as")},
       {C("oros", "rey")}, C("copas", "sota"), true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    // The refused rows matter as much as the accepted ones, since a function that accepted
    // everything would pass the others. The card's text identifies it when a row fails.
    EXPECT_EQ(AceptarCarta(k.carta, k.mano, k.baza, P(k.triunfo)), k.aceptada) << Texto(k.carta);
  }
}
