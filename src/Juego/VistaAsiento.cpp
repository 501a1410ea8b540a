/*
 * Folds what the table reports into one seat's picture of the game and answers what that seat may
 * do next. Aplicar filters an event and passes it to the same methods a wire source calls
 * directly, so both leave the same state. Repartir starts from a blank view, the bids end in
 * Cerrar, Carta fills the trick on the table and Baza empties it, so Baza has to come between the
 * last card of one trick and the first of the next. The queries read this state and never change
 * it.
 */
#include "Juego/VistaAsiento.h"

#include <algorithm>

#include "Reglas/Apuesta.h"
#include "Reglas/Cante.h"
#include "Reglas/Mascara.h"
#include "Reglas/Mesa.h"

namespace Juego {

using namespace Reglas;

namespace {

// The remainder keeps the sign of a negative number in C++, hence the second step: -1 gives -1,
// then 3.
int Asiento4(int s) { return ((s % 4) + 4) % 4; }

}  // namespace

bool VistaAsiento::Aplicar(const Evento& e) {
  if (!VisiblePara(e, asiento_)) return false;
  switch (e.tipo) {
    case Evento::Tipo::reparto:
      // The own cards follow in their own event; the deal opens the game without them.
      Repartir(e.asiento, e.carta, {}, {e.juegos[0], e.juegos[1]}, njuegosganar_);
      break;
    case Evento::Tipo::cartasPropias:
      // Counting from zero makes the event replace the hand rather than add to it.
      nmano_ = 0;
      for (const Reglas::Carta& c : e.cartas) {
        mano_propia_[nmano_++] = c;
        vistas_ |= Bit(c);
      }
      break;
    case Evento::Tipo::apuesta: Apuesta(e.asiento, e.valor); break;
    case Evento::Tipo::contrato: FinApuestas(e.asiento, e.valor); break;
    case Evento::Tipo::carta: Carta(e.asiento, e.carta); break;
    case Evento::Tipo::cante: Cante(e.asiento, e.palo, e.valor); break;
    case Evento::Tipo::baza: Baza(e.asiento); break;
    case Evento::Tipo::resultado: Terminar(); break;
    case Evento::Tipo::finPartida: break;
  }
  return true;
}

// Assigning a fresh view clears the previous game's tricks, songs and suits not followed in one
// go; only the seat is carried over. The span must not point into this view's own Cartas(), which
// is wiped before the cards are read.
void VistaAsiento::Repartir(int mano, Reglas::Carta triunfo, std::span<const Reglas::Carta> mias,
                            std::array<int, 2> juegos, int njuegosganar) {
  *this = VistaAsiento(asiento_, njuegosganar);
  fase_ = Fase::apuestas;
  mano_ = Asiento4(mano);
  turno_ = mano_;
  triunfo_ = triunfo;
  juegos_ = juegos;
  quedan_.fill(5);
  vistas_ = Bit(triunfo);
  // A rejoining seat may pass fewer than five cards; more than five would overrun the hand.
  for (const Reglas::Carta& c : mias.first(std::min<std::size_t>(mias.size(), 5))) {
    mano_propia_[nmano_++] = c;
    vistas_ |= Bit(c);
  }
}

void VistaAsiento::Apuesta(int asiento, int valor) {
  asiento = Asiento4(asiento);
  apuestas_.push_back({asiento, valor});
  if (EsContrato(valor)) contrato_ = valor;
  if (!Pujando()) return;
  if (const auto siguiente = SiguienteQueHabla(mano_, asiento, valor)) {
    turno_ = *siguiente;
    return;
  }
  // Nobody is left to speak, so this speaker becomes the declarer: with its contract, or under
  // kPaso after the passes.
  Cerrar(asiento, EsContrato(valor) ? valor : kPaso);
}

void VistaAsiento::FinApuestas(int declarante, int contrato) {
  if (fase_ != Fase::apuestas && fase_ != Fase::juego) return;
  // The bids may already have closed the bidding with this same result. Returning here keeps a
  // turn that FijarTurno has set since, which Cerrar would overwrite.
  if (Jugando() && nbaza_ == 0 && ronda_ == 0 && contrato == contrato_ && declarante == declarante_) return;
  Cerrar(Asiento4(declarante), EsContrato(contrato) ? contrato : kPaso);
}

void VistaAsiento::Cerrar(int declarante, int contrato) {
  contrato_ = contrato;
  declarante_ = declarante;
  fase_ = Fase::juego;
  turno_ = PrimerLider(mano_, contrato_, declarante_);
}

void VistaAsiento::Carta(int asiento, Reglas::Carta c) {
  asiento = Asiento4(asiento);
  // A card during the bidding means the source never announced its end, so it is closed here with
  // the highest contract heard and the dealer as declarer. The trick size and turn order below
  // depend on both.
  if (Pujando()) Cerrar(declarante_ < 0 ? Repartidor() : declarante_, contrato_);
  if (asiento == asiento_) {
    for (std::size_t i = 0; i < nmano_; ++i)
      if (mano_propia_[i] == c) {
        // Shifting the later cards down keeps the deal order: playing index 1 of five moves 2, 3
        // and 4 to 1, 2 and 3.
        std::copy(mano_propia_.begin() + static_cast<long>(i) + 1, mano_propia_.begin() + static_cast<long>(nmano_),
                  mano_propia_.begin() + static_cast<long>(i));
        --nmano_;
        break;
      }
  }
  if (quedan_[asiento] > 0) --quedan_[asiento];
  vistas_ |= Bit(c);
  // Tested before the card joins the trick: with nbaza_ at 0 this card is the lead itself and has
  // no suit to follow.
  if (nbaza_ > 0 && c.palo != baza_[0].carta.palo) nosiguio_[asiento] |= 1u << IndicePalo(baza_[0].carta.palo);
  if (nbaza_ < baza_.size()) baza_[nbaza_++] = {asiento, c};
  // A full trick stays on the table and the turn goes to its winner by the rules, until Baza
  // brings the table's own word.
  turno_ = static_cast<int>(nbaza_) == CartasPorBaza(contrato_) ? GanadorBaza(Baza(), Triunfo())
                                                                 : SiguienteJugador(asiento, contrato_, declarante_);
}

void VistaAsiento::Cante(int asiento, Reglas::Palo palo, int valor) {
  asiento = Asiento4(asiento);
  cantes_.push_back({asiento, palo, valor});
  if (asiento == asiento_ && ncantados_ < cantados_.size()) cantados_[ncantados_++] = palo;
  derecho_ = false;  // any song withdraws the right from everybody
}

void VistaAsiento::Baza(int ganador) {
  ganador = Asiento4(ganador);
  // Saved before the count is reset, since UltimaBaza() needs both the cards and their number.
  ultima_ = baza_;
  nultima_ = nbaza_;
  nbaza_ = 0;
  ganadorUltima_ = ganador;
  ++ronda_;
  ++bazas_[ganador];
  derecho_ = EquipoDe(ganador) == EquipoDe(asiento_);
  // ronda_ already counts this trick, so the fifth makes it 5 and nobody is left to play.
  turno_ = ronda_ < 5 ? ganador : kNadie;
}

void VistaAsiento::Terminar() {
  if (!Repartido()) return;
  fase_ = Fase::terminado;
  turno_ = kNadie;
}

void VistaAsiento::Reanudar(std::span<const Reglas::Jugada> ganadas, std::span<const CanteVista> cantes) {
  for (const Reglas::Jugada& j : ganadas) {
    vistas_ |= Bit(j.carta);
    if (j.jugador >= 0 && j.jugador < 4 && quedan_[j.jugador] > 0) --quedan_[j.jugador];
  }
  // Needs the contract from FinApuestas, which sets the trick size: with four cards to a trick, 8
  // cards make 2 tricks.
  ronda_ = static_cast<int>(ganadas.size()) / CartasPorBaza(contrato_);
  for (const CanteVista& c : cantes) Cante(c.asiento, c.palo, c.valor);
}

void VistaAsiento::FijarTurno(int asiento) { turno_ = asiento < 0 ? kNadie : Asiento4(asiento); }

Decision VistaAsiento::MiDecision() const {
  if (!MiTurno()) return Decision::ninguna;
  return Pujando() ? Decision::apuesta : Decision::carta;
}

int VistaAsiento::Necesidad() const {
  return Reglas::Necesidad(njuegosganar_, juegos_[IndiceEquipo(EquipoDe(asiento_))]);
}

bool VistaAsiento::TengoCarta(Reglas::Carta c) const {
  const auto mias = Cartas();
  return std::find(mias.begin(), mias.end(), c) != mias.end();
}

bool VistaAsiento::SeQuedaFuera(int asiento) const {
  // contrato_ is still provisional while bids are coming in, so nobody sits out before the
  // declarer is known.
  return !Pujando() && declarante_ >= 0 && Reglas::SeQuedaFuera(Asiento4(asiento), contrato_, declarante_);
}

int VistaAsiento::ApuestaDe(int asiento) const {
  for (const ApuestaVista& a : apuestas_)
    if (a.asiento == asiento) return a.valor;
  return 0;
}

bool VistaAsiento::Vista(Reglas::Carta c) const { return (vistas_ & Bit(c)) != 0; }

bool VistaAsiento::NoSiguio(int asiento, Reglas::Palo palo) const {
  return (nosiguio_[Asiento4(asiento)] >> IndicePalo(palo)) & 1u;
}

// ---------------------------------------------------------------- own moves

Rechazo VistaAsiento::PuedeApostar(int apuesta) const {
  // The first failed check gives the reason; a view with no deal yet also answers terminado.
  if (Terminado() || !Repartido()) return Rechazo::terminado;
  if (MiDecision() != Decision::apuesta) return Rechazo::fueraDeTurno;
  if (!EsApuesta(apuesta)) return Rechazo::noEsApuesta;
  if (!ApuestaOfrecida(apuesta, Necesidad())) return Rechazo::apuestaNoOfrecida;
  return Rechazo::ninguno;
}

std::vector<int> VistaAsiento::ApuestasPosibles() const {
  std::vector<int> out;
  for (int a : {kPaso, kSolo, kVarnela, kQuintola})
    if (PuedeApostar(a) == Rechazo::ninguno) out.push_back(a);
  return out;
}

Rechazo VistaAsiento::PuedeJugar(Reglas::Carta c) const {
  if (Terminado() || !Repartido()) return Rechazo::terminado;
  if (MiDecision() != Decision::carta) return Rechazo::fueraDeTurno;
  if (!TengoCarta(c)) return Rechazo::cartaNoEnMano;
  std::array<Reglas::Carta, 4> baza;
  for (std::size_t i = 0; i < nbaza_; ++i) baza[i] = baza_[i].carta;
  if (!AceptarCarta(c, Cartas(), std::span<const Reglas::Carta>(baza.data(), nbaza_), Triunfo()))
    return Rechazo::cartaNoValida;
  return Rechazo::ninguno;
}

std::vector<Reglas::Carta> VistaAsiento::CartasPosibles() const {
  std::vector<Reglas::Carta> out;
  for (const Reglas::Carta& c : Cartas())
    if (PuedeJugar(c) == Rechazo::ninguno) out.push_back(c);
  return out;
}

Respuesta VistaAsiento::ComprobarCante(int valorPedido, bool aTiempo) const {
  if (Terminado() || !Repartido()) return {Rechazo::terminado};
  // An early press and a press out of turn are merged into one flag, so both fail the same turn
  // check.
  const ResultadoCante r = ComprobarCanteLocal(valorPedido, contrato_, aTiempo && MiTurno(), derecho_, Cartas(),
                                               Triunfo(), Cantados());
  return {RechazoDeCante(r.fallo), r.palo, r.valor};
}

}  // namespace Juego
