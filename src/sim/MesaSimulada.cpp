#include "sim/MesaSimulada.h"

#include <string>

#include "Reglas/Apuesta.h"
#include "Reglas/Cante.h"

namespace tapete::sim {

using namespace Reglas;

MesaSimulada::MesaSimulada() {
  for (int s = 0; s < 4; ++s) {
    const std::string n = std::to_string(s);
    bots_[s].emplace("Bot " + n, "bot" + n, n, *this);
  }
}

void MesaSimulada::FIFOCartaMandadaCliente(const CartaEchada& carta) {
  if (pendientes_.size() == pendientes_.capacity()) {
    desbordado_ = true;
    return;
  }
  Pendiente p;
  if (const auto c = CartaDeEchada(carta)) {
    p.tipo = Pendiente::Tipo::carta;
    p.carta = *c;
  }
  pendientes_.push_back(p);
}

void MesaSimulada::CantarBots(const CartaEchada& cante) {
  // A song withdraws the right to sing from everybody at once, the singer included.
  for (auto& b : bots_) b->CanteOtros();
  if (pendientes_.size() == pendientes_.capacity()) {
    desbordado_ = true;
    return;
  }
  Pendiente p;
  const auto palo = PaloDeNombre(cante.palo);
  if (palo && (cante.valor == kValorLas20 || cante.valor == kValorLas40)) {
    p.tipo = Pendiente::Tipo::cante;
    p.canto = {cante.jugador, *palo, cante.valor, 0};
  }
  pendientes_.push_back(p);
}

void MesaSimulada::Fallo(const char* texto) {
  if (!reg_->error) reg_->error = texto;
}

// One turn: the bot answers through the queue; the song goes before the card.
void MesaSimulada::Turno(int seat) {
  pendientes_.clear();
  desbordado_ = false;
  bots_[seat]->HandheldManoCliente();
  if (desbordado_) return Fallo("a bot sent more answers than a turn allows");

  bool jugada = false;
  for (const Pendiente& p : pendientes_) {
    if (p.tipo == Pendiente::Tipo::invalida) return Fallo("a bot answered with a record that names no card or song");
    if (p.tipo == Pendiente::Tipo::cante) {
      Canto canto = p.canto;
      canto.antesDe = static_cast<int>(reg_->plays.size());
      reg_->songs.push_back(canto);
      pilas_[IndiceEquipo(EquipoDe(canto.seat))].push_back(EntradaPila::Cante(canto.valor));
      continue;
    }
    if (jugada) return Fallo("a bot played two cards in one turn");
    jugada = true;
    const Jugada j{seat, p.carta};
    baza_.push_back(j);
    reg_->plays.push_back(j);
    for (auto& b : bots_) b->CartaMandadaCliente(j);
  }
  if (!jugada) Fallo("a bot did not play a card");
}

void MesaSimulada::Jugar(const EntradaJuego& e, RegistroJuego& r) {
  r = RegistroJuego{};
  reg_ = &r;
  triunfo_ = PaloTriunfo(e.deck);
  baza_.clear();
  pilas_[0].clear();
  pilas_[1].clear();

  // Deal.
  for (int s = 0; s < 4; ++s) {
    const auto mias = CartasDeAsiento(e.deck, s, e.mano);
    bots_[s]->DatosPartida(mias, CartaTriunfo(e.deck), e.mano, e.juegos[IndiceEquipo(EquipoDe(s))]);
    r.bots[s] = {bots_[s]->JL_NJugada, bots_[s]->myapuesta};
  }

  // Bidding from the mano; the first contract ends it.
  int seat = e.mano;
  for (;;) {
    const int bid = bots_[seat]->PedirApuesta();
    r.bids.push_back({seat, bid});
    const auto next = SiguienteQueHabla(e.mano, seat, bid);
    if (!next) {
      r.contract = EsContrato(bid) ? bid : kPaso;
      r.declarer = seat;
      break;
    }
    seat = *next;
  }
  for (auto& b : bots_) b->RecibirApuesta(r.contract);

  // Five tricks.
  r.leader = PrimerLider(e.mano, r.contract, r.declarer);
  const int porBaza = CartasPorBaza(r.contract);
  int turno = r.leader;
  for (int ronda = 0; ronda < 5; ++ronda) {
    baza_.clear();
    for (int k = 0; k < porBaza; ++k) {
      Turno(turno);
      if (r.error) return;
      if (k + 1 < porBaza) turno = SiguienteJugador(turno, r.contract, r.declarer);
    }
    const int ganador = GanadorBaza(baza_, triunfo_);
    auto& pila = pilas_[IndiceEquipo(EquipoDe(ganador))];
    for (const Jugada& j : baza_) pila.push_back(EntradaPila::DeCarta(j.carta));
    r.tricks.push_back(ganador);
    ++r.bazas[ganador];
    for (auto& b : bots_) b->RecogerMano(ganador);
    if (ronda == 4) pila.push_back(EntradaPila::Monte());
    turno = ganador;
  }

  for (const auto& b : bots_) r.nocard = r.nocard || b->sincarta();
  const ResultadoJuego res =
      PuntuarJuego(r.contract, r.declarer, e.mano, pilas_[0], pilas_[1], r.bazas, e.juegos);
  r.points = res.puntos;
  r.winner = res.ganador;
  r.games = res.juegos;
  reg_ = nullptr;
}

}  // namespace tapete::sim
