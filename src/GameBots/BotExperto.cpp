/*
 * Puts the expert thinker behind the ordinary Bot interface and creates bots by level.
 * DatosPartida drops the previous game's events and EventosDelJuego stores the current ones; bids
 * and card turns both decide from that stored copy. While no events have arrived since the deal,
 * each decision falls back to the base Bot. A turn runs as Empezar, Pensar until true, then
 * Responder, either in slices or in one call.
 */
#include "GameBots/BotExperto.h"

#include <array>
#include <climits>

#include "GameBots/BotLibro.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Cante.h"

namespace tapete {

std::string_view NombreNivel(NivelBot n) { return n == NivelBot::experto ? "experto" : "libro"; }

// Exact, case-sensitive match; an empty or unknown name gives nullopt, so the caller picks the
// default.
std::optional<NivelBot> NivelDeNombre(std::string_view s) {
  if (s == "libro") return NivelBot::libro;
  if (s == "experto") return NivelBot::experto;
  return std::nullopt;
}

int ApuestaDelLibro(std::span<const CartaBaraja, 5> cartas, CartaBaraja pinta, int asiento, int mano,
                    int juegosEquipo, int njuegosganar) {
  std::array<CartaBaraja, 5> orden{cartas[0], cartas[1], cartas[2], cartas[3], cartas[4]};
  OrdenarMano(orden, pinta.palo);
  // The book needs hand order, hence the sorted copy. Seat 3 with mano 1 gives 2 % 2 == 0, the
  // partner; seat 0 with mano 3 gives -1, an opponent.
  const JugadaLibro j = ElegirJugadaLibro(orden, pinta, RelacionConMano(asiento, mano));
  return Reglas::LimitarApuesta(j.apuesta, Reglas::Necesidad(njuegosganar, juegosEquipo));
}

BotExperto::BotExperto(std::string nick_, std::string id_, std::string asiento_texto, AnfitrionBots& host,
                       Experto::Perfiles perfiles, Experto::Ajustes ajustes)
    : Bot(std::move(nick_), std::move(id_), std::move(asiento_texto), host),
      pensador_(Asiento(), perfiles, ApuestaDelLibro, ajustes) {}

void BotExperto::DatosPartida(std::span<const CartaBaraja, 5> mias, CartaBaraja pinta_, int mano, int puntos) {
  Bot::DatosPartida(mias, pinta_, mano, puntos);
  eventos_.clear();
  conEventos_ = false;
}

// Copied because a span owns nothing and the thinking may spread over several later calls.
void BotExperto::EventosDelJuego(std::span<const Juego::Evento> eventos) {
  eventos_.assign(eventos.begin(), eventos.end());
  conEventos_ = true;
}

int BotExperto::PedirApuesta() {
  if (!conEventos_) return Bot::PedirApuesta();
  myapuesta = pensador_.DecidirApuesta(eventos_, njuegosganar);
  return myapuesta;
}

bool BotExperto::Empezar() { return conEventos_ && pensador_.Empezar(eventos_, njuegosganar); }

bool BotExperto::Pensar(int muestras) { return pensador_.Pensar(muestras); }

int BotExperto::Responder() {
  if (pensador_.EsApuesta()) {
    myapuesta = pensador_.Apuesta();
    return myapuesta;
  }
  // A card turn: any song goes to the host before the card, and 0 is returned because the answer
  // has already gone out through player.
  ++ronda;
  if (const auto palo = Experto::CanteDe(pensador_.vista())) {
    listapaloscantados[Reglas::IndicePalo(*palo)] = true;
    player->CantarPalo(*palo, Reglas::ValorCante(*palo, pinta.palo), Asiento());
  }
  const CartaBaraja c = pensador_.Carta();
  miscartas.remove(c);
  player->JugarCarta(Reglas::Jugada{Asiento(), c});
  return 0;
}

void BotExperto::HandheldManoCliente() {
  if (!Empezar()) return Bot::HandheldManoCliente();
  // INT_MAX lifts the slice limit.
  Pensar(INT_MAX);
  Responder();
}

std::unique_ptr<Bot> CrearBot(NivelBot nivel, std::string nick, std::string id, std::string asiento,
                              AnfitrionBots& player, const Experto::Perfiles& perfiles,
                              Experto::Ajustes ajustes) {
  if (nivel == NivelBot::experto)
    return std::make_unique<BotExperto>(std::move(nick), std::move(id), std::move(asiento), player, perfiles, ajustes);
  return std::make_unique<Bot>(std::move(nick), std::move(id), std::move(asiento), player);
}

}  // namespace tapete
