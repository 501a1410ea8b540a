/*
 * Plays whole games between four bots and fills a record of each. Jugar() deals the hands, then
 * asks the seat in turn for a bid or, through Turno(), for a card. During a turn the bot answers
 * by calling back into this object; those calls only queue a Pendiente, and Turno() applies them
 * to the game state after the bot returns. The first error stops the game.
 */
#include "sim/MesaSimulada.h"

#include <string>
#include <time.h>

#include "Reglas/Apuesta.h"
#include "Reglas/Cante.h"

namespace tapete::sim {

using namespace Reglas;

namespace {
// CPU time of this thread only, so waiting and the work of other threads do not count towards a
// bot's decision time.
double SegundosDeHilo() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr Juego::Controles kCuatroBots{Juego::Control::computadora, Juego::Control::computadora,
                                       Juego::Control::computadora, Juego::Control::computadora};
}  // namespace

MesaSimulada::MesaSimulada(std::array<NivelBot, 2> niveles, Experto::Ajustes ajustes) {
  // Each player knows which seats play by the book: every seat here is a computer player.
  Experto::Perfiles perfiles;
  // Seats 0 and 2 take niveles[0], seats 1 and 3 take niveles[1]: partners sit opposite each
  // other.
  for (int s = 0; s < 4; ++s)
    perfiles[s] = niveles[s % 2] == NivelBot::experto ? Experto::Perfil::experto : Experto::Perfil::libro;
  for (int s = 0; s < 4; ++s) {
    const std::string n = std::to_string(s);
    bots_[s] = CrearBot(niveles[s % 2], "Bot " + n, "bot" + n, n, *this, perfiles, ajustes);
  }
}

void MesaSimulada::Encolar(const Pendiente& p) {
  // The capacity is the limit of answers per turn. An answer past it is dropped, but the flag
  // makes Turno() fail the game instead of playing on with a partial list.
  if (pendientes_.size() == pendientes_.capacity()) {
    desbordado_ = true;
    return;
  }
  pendientes_.push_back(p);
}

void MesaSimulada::FIFOCartaMandadaCliente(const CartaEchada& carta) {
  Pendiente p;
  // An answer that names no card is queued all the same, with its default tipo, so that Turno()
  // gets to judge it.
  if (const auto c = CartaDeEchada(carta)) {
    p.tipo = Pendiente::Tipo::carta;
    p.carta = *c;
  }
  Encolar(p);
}

void MesaSimulada::JugarCarta(const Jugada& jugada) {
  Pendiente p;
  p.tipo = Pendiente::Tipo::carta;
  p.carta = jugada.carta;
  Encolar(p);
}

void MesaSimulada::CantarBots(const CartaEchada& cante) {
  const auto palo = PaloDeNombre(cante.palo);
  // With a known suit CantarPalo() does the rest; otherwise the bots are still told and a default
  // entry is queued, as for a song of an unknown value.
  if (palo) return CantarPalo(*palo, cante.valor, cante.jugador);
  for (auto& b : bots_) b->CanteOtros();
  Encolar(Pendiente{});
}

void MesaSimulada::CantarPalo(Palo palo, int valor, int jugador) {
  // A song withdraws the right to sing from everybody at once, the singer included.
  for (auto& b : bots_) b->CanteOtros();
  Pendiente p;
  if (valor == kValorLas20 || valor == kValorLas40) {
    p.tipo = Pendiente::Tipo::cante;
    p.canto = {jugador, palo, valor, 0};
  }
  Encolar(p);
}

void MesaSimulada::Fallo(const char* texto) {
  // Keeps the first error, the one nearest the cause. reg_ is set only while Jugar() runs.
  if (!reg_->error) reg_->error = texto;
}

// One turn: the bot answers through the queue; the song goes before the card. What the
// state accepts goes into the record and to the bots.
void MesaSimulada::Turno(int seat) {
  // Answers left from an earlier turn must not count for this seat.
  pendientes_.clear();
  desbordado_ = false;
  bots_[seat]->EventosDelJuego(juego_->Eventos());
  if (alDecidir) {
    const double t0 = SegundosDeHilo();
    bots_[seat]->HandheldManoCliente();
    alDecidir(seat, false, SegundosDeHilo() - t0);
  } else {
    bots_[seat]->HandheldManoCliente();
  }
  if (desbordado_) return Fallo("a bot sent more answers than a turn allows");

  RegistroJuego& r = *reg_;
  bool jugada = false;
  for (const Pendiente& p : pendientes_) {
    if (p.tipo == Pendiente::Tipo::invalida) return Fallo("a bot answered with a record that names no card or song");
    if (p.tipo == Pendiente::Tipo::cante) {
      // Uses the seat whose turn it is, not the player number the bot gave in the song.
      if (!juego_->CantarComputadora(seat, p.canto.palo, p.canto.valor).ok())
        return Fallo("a bot sang out of its turn or without the right to sing");
      // The last member is how many cards had been played before the song: one sung just before
      // the fifth card gets 4.
      r.songs.push_back({seat, p.canto.palo, p.canto.valor, static_cast<int>(r.plays.size())});
      continue;
    }
    if (jugada) return Fallo("a bot played two cards in one turn");
    jugada = true;
    if (!juego_->Jugar(seat, p.carta).ok()) return Fallo("a bot played a card that is not in its hand");
    const Jugada j{seat, p.carta};
    r.plays.push_back(j);
    // Every bot hears of the card, the one that played it included, and before RecogerMano() tells
    // them who took the trick.
    for (auto& b : bots_) b->CartaMandadaCliente(j);
    if (juego_->Baza().empty()) {  // the card completed the trick
      const int ganador = juego_->GanadorUltimaBaza();
      r.tricks.push_back(ganador);
      for (auto& b : bots_) b->RecogerMano(ganador);
    }
  }
  if (!jugada) Fallo("a bot did not play a card");
}

void MesaSimulada::Jugar(const EntradaJuego& e, RegistroJuego& r) {
  Juego::EstadoJuego juego(e.deck, e.mano, e.juegos, kJuegosGanarOffline, kCuatroBots);
  Jugar(juego, r);
}

void MesaSimulada::Jugar(Juego::EstadoJuego& juego, RegistroJuego& r) {
  r = RegistroJuego{};
  reg_ = &r;
  juego_ = &juego;

  for (int s = 0; s < 4; ++s) {
    // The span has a fixed size of five, so a state passed in must still have all five cards in
    // each hand.
    const std::span<const Carta, 5> mias(juego.Cartas(s).data(), 5);
    bots_[s]->DatosPartida(mias, juego.CartaTriunfo(), juego.Mano(),
                           juego.JuegosAntes()[IndiceEquipo(EquipoDe(s))]);
    r.bots[s] = {bots_[s]->JL_NJugada, bots_[s]->myapuesta};
  }

  while (!juego.Terminado()) {
    const int seat = juego.Turno();
    if (!juego.Pujando()) {
      Turno(seat);
    } else {
      bots_[seat]->EventosDelJuego(juego.Eventos());
      // The clock is read only when somebody listens. The flag given to alDecidir is true for a
      // bid and false for a card.
      const double t0 = alDecidir ? SegundosDeHilo() : 0.0;
      const int bid = bots_[seat]->PedirApuesta();
      if (alDecidir) alDecidir(seat, true, SegundosDeHilo() - t0);
      if (!juego.Apostar(seat, bid).ok()) Fallo("a bot made a bid the table refused");
      // A refused bid is recorded too, next to its error; the check at the end of the loop then
      // stops the game.
      r.bids.push_back({seat, bid});
      // The bid just made closed the auction, so this runs once, and Turno() is now the seat that
      // leads the first trick.
      if (!juego.Pujando()) {
        r.contract = juego.Contrato();
        r.declarer = juego.Declarante();
        r.leader = juego.Turno();
        for (auto& b : bots_) b->RecibirApuesta(r.contract);
      }
    }
    if (r.error) break;
  }
  // After an error the result members keep the defaults set at the start, while the bids, songs
  // and plays made so far stay in the record.
  if (!r.error) {
    const ResultadoJuego& res = juego.Resultado();
    r.bazas = juego.Bazas();
    r.points = res.puntos;
    r.winner = res.ganador;
    r.games = res.juegos;
    for (const auto& b : bots_) r.nocard = r.nocard || b->sincarta();
  }
  // Both point at objects of the caller, which may be gone after the return.
  juego_ = nullptr;
  reg_ = nullptr;
}

}  // namespace tapete::sim
