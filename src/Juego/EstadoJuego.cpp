/*
 * Runs one game from the deal to the score: bidding, five tricks, result. A request names its
 * seat, is checked first, and is then either applied or answered with the reason of the refusal,
 * leaving the state as it was. Apostar settles the contract, Jugar fills the trick, and
 * CompletarBaza gives it to the winner's side and calls Puntuar after the fifth. Songs go into the
 * same piles the score is counted from, so they are refused once the game has ended. Each step
 * applied is also appended to eventos_ in the order it happened.
 */
#include "Juego/EstadoJuego.h"

#include <algorithm>
#include <cstring>

#include "Reglas/Apuesta.h"
#include "Reglas/Mascara.h"

namespace Juego {

using namespace Reglas;

std::string_view MensajeRechazo(Rechazo r) {
  switch (r) {
    case Rechazo::cartaNoEnMano:
    case Rechazo::cartaNoValida: return "Carta no valida.";
    case Rechazo::canteContrato: return MensajeCante(FalloCante::contrato);
    case Rechazo::canteTurno: return MensajeCante(FalloCante::turno);
    case Rechazo::canteDerecho: return MensajeCante(FalloCante::derecho);
    case Rechazo::canteYa40: return MensajeCante(FalloCante::ya40);
    case Rechazo::canteSin40: return MensajeCante(FalloCante::sin40);
    case Rechazo::canteSinCante: return MensajeCante(FalloCante::sinCante);
    // The other refusals, such as a wrong turn or a bid not on offer, have no text: the caller
    // gets an empty view.
    default: return {};
  }
}

Rechazo RechazoDeCante(FalloCante f) {
  switch (f) {
    case FalloCante::ninguno: return Rechazo::ninguno;
    case FalloCante::contrato: return Rechazo::canteContrato;
    case FalloCante::turno: return Rechazo::canteTurno;
    case FalloCante::derecho: return Rechazo::canteDerecho;
    case FalloCante::ya40: return Rechazo::canteYa40;
    case FalloCante::sin40: return Rechazo::canteSin40;
    case FalloCante::sinCante: return Rechazo::canteSinCante;
  }
  // Reached only by a value that matches no case; with no default above, the compiler can warn of
  // an enumerator left out.
  return Rechazo::canteNoValido;
}

EstadoJuego::EstadoJuego(const Reglas::Baraja& deck, int mano, std::array<int, 2> juegos,
                         int njuegosganar, Controles controles)
    : deck_(deck),
      mano_(mano),
      juegos_(juegos),
      njuegosganar_(njuegosganar),
      controles_(controles),
      triunfo_(PaloTriunfo(deck)),
      turno_(mano) {
  Evento& r = Nuevo(Evento::Tipo::reparto, mano_);
  r.carta = CartaTriunfo();
  r.juegos = {static_cast<std::int8_t>(juegos_[0]), static_cast<std::int8_t>(juegos_[1])};
  // Card by card from the deck into the hand and its event: a copy of a whole hand just
  // written would wait on its own stores.
  for (int s = 0; s < 4; ++s) {
    Evento& e = Nuevo(Evento::Tipo::cartasPropias, s);
    for (int i = 0; i < 5; ++i) {
      const Carta c = deck_[PosicionDeCarta(s, mano_, i)];
      manos_[s][i] = c;
      e.cartas[i] = c;
    }
    nmanos_[s] = 5;
  }
}

Evento& EstadoJuego::Nuevo(Evento::Tipo t, int asiento) {
  Evento& e = eventos_.emplace_back();
  e.tipo = t;
  e.asiento = static_cast<std::int8_t>(asiento);
  return e;
}

// At most one seat has a decision at a time, and none once the game has ended.
Decision EstadoJuego::DecisionDe(int asiento) const {
  if (Terminado() || asiento != turno_) return Decision::ninguna;
  return Pujando() ? Decision::apuesta : Decision::carta;
}

int EstadoJuego::Necesidad(int asiento) const {
  return Reglas::Necesidad(njuegosganar_, juegos_[IndiceEquipo(EquipoDe(asiento))]);
}

// A view of the seat's slots, not a copy: a play shifts the cards under it, so fetch it again
// after Jugar.
std::span<const Carta> EstadoJuego::Cartas(int asiento) const {
  return {manos_[asiento].data(), nmanos_[asiento]};
}

std::span<const Palo> EstadoJuego::Cantados(int asiento) const {
  return {cantados_[asiento].data(), ncantados_[asiento]};
}

std::span<const EntradaPila> EstadoJuego::Pila(Equipo e) const {
  const int i = IndiceEquipo(e);
  return pilas_[i].span();
}

// False for every seat during the bidding, since contrato_ and declarante_ are settled when it
// closes.
bool EstadoJuego::SeQuedaFuera(int asiento) const {
  return !Pujando() && Reglas::SeQuedaFuera(asiento, contrato_, declarante_);
}

bool EstadoJuego::PartidaTerminada() const {
  return Terminado() && Reglas::PartidaTerminada(resultado_.juegos, njuegosganar_);
}

// ---------------------------------------------------------------- bidding

Rechazo EstadoJuego::PuedeApostar(int asiento, int apuesta) const {
  // Asked first because DecisionDe also answers ninguna after the end, which would come out as
  // fueraDeTurno.
  if (Terminado()) return Rechazo::terminado;
  if (DecisionDe(asiento) != Decision::apuesta) return Rechazo::fueraDeTurno;
  if (!EsApuesta(apuesta)) return Rechazo::noEsApuesta;
  if (!ApuestaOfrecida(apuesta, Necesidad(asiento))) return Rechazo::apuestaNoOfrecida;
  return Rechazo::ninguno;
}

std::vector<int> EstadoJuego::ApuestasPosibles(int asiento) const {
  std::vector<int> out;
  for (int a : {kPaso, kSolo, kVarnela, kQuintola})
    if (PuedeApostar(asiento, a) == Rechazo::ninguno) out.push_back(a);
  return out;
}

Respuesta EstadoJuego::Apostar(int asiento, int apuesta) {
  if (const Rechazo r = PuedeApostar(asiento, apuesta); r != Rechazo::ninguno) return {r};
  Nuevo(Evento::Tipo::apuesta, asiento).valor = static_cast<std::int16_t>(apuesta);
  // While another seat has to speak the bidding goes on; otherwise this bid was the last and alone
  // decides the contract.
  if (const auto siguiente = SiguienteQueHabla(mano_, asiento, apuesta)) {
    turno_ = *siguiente;
    return {};
  }
  // A closing bid that is no contract makes the game a kPaso one, and declarante_ is then simply
  // the last seat that spoke.
  contrato_ = EsContrato(apuesta) ? apuesta : kPaso;
  declarante_ = asiento;
  Nuevo(Evento::Tipo::contrato, asiento).valor = static_cast<std::int16_t>(contrato_);
  fase_ = Fase::juego;
  turno_ = PrimerLider(mano_, contrato_, declarante_);
  return {};
}

// ---------------------------------------------------------------- cards

// The hand has at most five cards: every slot is compared without an early exit, which
// keeps the loop free of branches the bots' play makes unpredictable.
inline int EstadoJuego::IndiceEnMano(int asiento, Carta c) const {
  // Slots past the hand hold cards already played (copies left by the closing up), never a
  // card still in hand at a lower slot: the lowest match is the card's place, if below n.
  const auto& mano = manos_[asiento];
  // 5 means no match and is never below the hand's size. Example: playing B from A B C D E leaves
  // A C D E E with four cards; E is found at 3, not 4. Once that E is played too, its lowest copy
  // is at 3, no longer below the size of 3, and the answer is -1.
  int indice = 5;
  for (int i = 4; i >= 0; --i) indice = mano[i] == c ? i : indice;
  return indice < nmanos_[asiento] ? indice : -1;
}

inline Rechazo EstadoJuego::Comprobar(int asiento, Carta c, int& indice) const {
  if (Terminado()) return Rechazo::terminado;
  if (fase_ != Fase::juego || asiento != turno_) return Rechazo::fueraDeTurno;
  // Written only once phase and turn are right; on an earlier refusal the caller's variable keeps
  // what it had.
  indice = IndiceEnMano(asiento, c);
  if (indice < 0) return Rechazo::cartaNoEnMano;
  // A computer player's card only has to be in its hand; the rules of following are applied to
  // persons alone.
  if (controles_[asiento] == Control::computadora) return Rechazo::ninguno;
  return (Aceptadas(asiento) & Bit(c)) ? Rechazo::ninguno : Rechazo::cartaNoValida;
}

Mascara EstadoJuego::Aceptadas(int asiento) const {
  const Mascara mano = MascaraDe(Cartas(asiento));
  // Whoever leads may play any card of the hand.
  if (nbaza_ == 0) return mano;
  const auto& baza = bazasEnMesa_[actual_];
  // Finds the card winning the trick so far, starting from the one led; what may be played depends
  // on both.
  int mejor = 0;
  for (std::size_t i = 1; i < nbaza_; ++i)
    if (SuperaNumero(NumeroCarta(baza[i].carta), NumeroCarta(baza[mejor].carta), triunfo_))
      mejor = static_cast<int>(i);
  return AceptadasMascara(mano, NumeroCarta(baza[0].carta), NumeroCarta(baza[mejor].carta), triunfo_);
}

Rechazo EstadoJuego::PuedeJugar(int asiento, Carta c) const {
  int indice;
  return Comprobar(asiento, c, indice);
}

// Empty for a seat out of turn; for a computer player in turn, the whole hand.
std::vector<Carta> EstadoJuego::CartasPosibles(int asiento) const {
  std::vector<Carta> out;
  for (const Carta& c : Cartas(asiento))
    if (PuedeJugar(asiento, c) == Rechazo::ninguno) out.push_back(c);
  return out;
}

Respuesta EstadoJuego::Jugar(int asiento, Carta c) {
  int i = -1;
  if (const Rechazo r = Comprobar(asiento, c, i); r != Rechazo::ninguno) return {r};
  auto& mano = manos_[asiento];
  auto& n = nmanos_[asiento];
  // The rest close up in hand order: four masked moves of the cards' bytes, for the same
  // reason (a branch per slot would miss on half the plays).
  for (int k = 0; k < 4; ++k) {
    // The moves below copy a card as one 64-bit word, so a Carta of another size must not compile.
    static_assert(sizeof(Carta) == sizeof(std::uint64_t));
    std::uint64_t actual, siguiente;
    std::memcpy(&actual, &mano[k], sizeof actual);
    std::memcpy(&siguiente, &mano[k + 1], sizeof siguiente);
    // All ones from the played slot on, zero before it. With i = 2, slots 0 and 1 keep their card
    // and slots 2 and 3 take those of 3 and 4; slot 4 keeps its old copy, which the smaller count
    // hides.
    const std::uint64_t mover = -static_cast<std::uint64_t>(k >= i);
    const std::uint64_t nueva = (siguiente & mover) | (actual & ~mover);
    std::memcpy(static_cast<void*>(&mano[k]), &nueva, sizeof nueva);
  }
  --n;
  // The card must be on the table before CompletarBaza, which reads the whole trick from there.
  bazasEnMesa_[actual_][nbaza_++] = {asiento, c};
  Nuevo(Evento::Tipo::carta, asiento).carta = c;
  if (static_cast<int>(nbaza_) == CartasPorBaza(contrato_))
    CompletarBaza();
  else
    turno_ = SiguienteJugador(asiento, contrato_, declarante_);
  return {};
}

void EstadoJuego::CompletarBaza() {
  // Taken before actual_ and nbaza_ change below, because it views the trick still on the table.
  const std::span<const Jugada> baza = Baza();
  const int g = GanadorBaza(baza, triunfo_);
  const int e = IndiceEquipo(EquipoDe(g));
  for (const Jugada& j : baza) pilas_[e].push_back(EntradaPila::DeCarta(j.carta));
  // Two buffers take turns: the finished trick stays whole in one, with its size in nultima_,
  // while the next is laid in the other.
  actual_ ^= 1;
  nultima_ = nbaza_;
  ganadorUltima_ = g;
  nbaza_ = 0;
  ++ronda_;
  ++bazas_[g];
  Nuevo(Evento::Tipo::baza, g);
  // The winners take the right to sing; a person of the other side loses it, a computer
  // player keeps what its side won until somebody sings.
  for (int s = 0; s < 4; ++s) {
    const bool ganan = EquipoDe(s) == EquipoDe(g);
    const bool persona = controles_[s] == Control::persona;
    derecho_[s] = ganan | (derecho_[s] & !persona);
  }
  turno_ = g;
  if (ronda_ < 5) return;
  // The fifth trick also earns its side the Monte entry, which has to be in the pile before
  // Puntuar counts it.
  pilas_[e].push_back(EntradaPila::Monte());
  Puntuar();
}

void EstadoJuego::Puntuar() {
  // juegos_ goes in as it stood before this game and is not changed; the new totals are in
  // resultado_.juegos.
  resultado_ = PuntuarJuego(contrato_, declarante_, mano_, Pila(Equipo::Rojo), Pila(Equipo::Azul),
                            bazas_, juegos_);
  // Must come before the PartidaTerminada() check below, which is false until the game has ended.
  fase_ = Fase::terminado;
  // Seat -1: the result belongs to a side, not to a player.
  Evento& r = Nuevo(Evento::Tipo::resultado, -1);
  r.equipo = resultado_.ganador;
  for (int i = 0; i < 2; ++i) {
    r.puntos[i] = static_cast<std::int16_t>(resultado_.puntos[i]);
    r.juegos[i] = static_cast<std::int8_t>(resultado_.juegos[i]);
  }
  for (int s = 0; s < 4; ++s) r.bazas[s] = static_cast<std::int8_t>(bazas_[s]);
  if (!PartidaTerminada()) return;
  Evento& f = Nuevo(Evento::Tipo::finPartida, -1);
  f.equipo = resultado_.ganador;
  f.juegos = r.juegos;
}

// ---------------------------------------------------------------- songs

Respuesta EstadoJuego::ComprobarCante(int asiento, int valorPedido, bool aTiempo) const {
  if (Terminado()) return {Rechazo::terminado};
  // Being out of turn is folded into the on-time flag, so the refusal for it comes from
  // ComprobarCanteLocal like the others.
  const ResultadoCante r =
      ComprobarCanteLocal(valorPedido, contrato_, aTiempo && DecisionDe(asiento) != Decision::ninguna,
                          derecho_[asiento], Cartas(asiento), triunfo_, Cantados(asiento));
  return {RechazoDeCante(r.fallo), r.palo, r.valor};
}

std::vector<Palo> EstadoJuego::CantesPosibles(int asiento) const {
  std::vector<Palo> out;
  // The right is shared by all suits, so without it no suit needs looking at.
  if (DecisionDe(asiento) == Decision::ninguna || !SeCanta(contrato_) || !derecho_[asiento]) return out;
  const auto cantados = Cantados(asiento);
  const Mascara mano = MascaraDe(Cartas(asiento));
  for (Palo p : kPalos)
    if (TieneCante(mano, p) &&
        std::find(cantados.begin(), cantados.end(), p) == cantados.end())
      out.push_back(p);
  return out;
}

Respuesta EstadoJuego::Cantar(int asiento, int valorPedido) {
  const Respuesta r = ComprobarCante(asiento, valorPedido);
  if (r.ok()) AnotarCante(asiento, r.palo, r.valor);
  return r;
}

// Checks the turn and the right to sing but not the hand: palo and valor are recorded as the
// caller gives them.
Respuesta EstadoJuego::CantarComputadora(int asiento, Palo palo, int valor) {
  if (Terminado()) return {Rechazo::terminado};
  if (controles_[asiento] != Control::computadora) return {Rechazo::canteNoValido};
  if (DecisionDe(asiento) != Decision::carta) return {Rechazo::fueraDeTurno};
  if (!derecho_[asiento]) return {Rechazo::canteDerecho};
  return Anunciar(asiento, palo, valor);
}

// Asks for neither turn nor right, only for a running game and a value of kValorLas20 or
// kValorLas40; the caller answers for the rest.
Respuesta EstadoJuego::Anunciar(int asiento, Palo palo, int valor) {
  if (Terminado()) return {Rechazo::terminado};
  if (valor != kValorLas20 && valor != kValorLas40) return {Rechazo::canteNoValido};
  AnotarCante(asiento, palo, valor);
  return {Rechazo::ninguno, palo, valor};
}

// Applies a song already accepted. The right it clears comes back when CompletarBaza next gives a
// trick to a side.
void EstadoJuego::AnotarCante(int asiento, Palo palo, int valor) {
  const int e = IndiceEquipo(EquipoDe(asiento));
  pilas_[e].push_back(EntradaPila::Cante(valor));
  derecho_.fill(false);  // any song withdraws the right from everybody
  // Room for one entry per suit; past four the suit is not noted, though the pile and the event
  // still get the song.
  if (ncantados_[asiento] < 4) cantados_[asiento][ncantados_[asiento]++] = palo;
  Evento& ev = Nuevo(Evento::Tipo::cante, asiento);
  ev.palo = palo;
  ev.valor = static_cast<std::int16_t>(valor);
}

}  // namespace Juego
