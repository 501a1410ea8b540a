#pragma once
// A computer player: reads its dealt hand into a book play and a bid, chooses every card,
// sings. It knows only its own cards and what is public at the table.
//
// How a host drives a Bot (offline host, simulator, game server alike; one thread, every
// call answered before it returns):
//
//   Bot bot("Nombre", "id", "1", host);        // host implements AnfitrionBots; seat as text
//   bot.idavatar = "7";                         // optional, the host's own choice
//   bot.njuegosganar = 11;                      // games that win the match (11 is the default)
//
//   Each game, after the shuffle (mias = the bot's five cards in the order dealt, e.g.
//   Reglas::CartasDeAsiento(baraja, seat, mano); pinta = the face-up card, deck position 19;
//   puntos = games its team has won so far):
//     bot.DatosPartida(mias, pinta, mano, puntos);
//   Its turn to speak:        int bid = bot.PedirApuesta();
//   End of the bidding:       bot.RecibirApuesta(contract);   (or write bot.apuestaencurso)
//   Its turn to play:         bot.HandheldManoCliente();
//       -> at most one host.CantarBots(song record), then exactly one
//          host.FIFOCartaMandadaCliente(card record), both before the call returns.
//          The host must treat CantarBots as a song at the table (below) and process the
//          song before the card; it may call CanteOtros on every bot, the singer included,
//          from inside CantarBots.
//   Every card played at the table, the bot's own included, in play order:
//                             bot.CartaMandadaCliente(cartaEchada)   (or a Reglas::Jugada)
//   Every completed trick:    bot.RecogerMano(winnerSeat);
//   Any song at the table (its own, another bot's, a person's): bot.CanteOtros() on every
//   bot. It withdraws the right to sing, which only a trick won by its team gives back.
//
// Before each bid and turn a host that keeps a Juego::EstadoJuego may hand it the game's events
// (bot.EventosDelJuego(juego.Eventos())): the book ignores them, the expert (BotExperto, seated
// through CrearBot) decides from them.
// A bot whose partner declared a contract sits out and is simply never asked to play.
// The bot draws no random numbers: the same hand and the same events give the same answers.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "CanvasMain/DataPlayer.h"
#include "Reglas/ListaFija.h"
#include "GameBots/CartaBaraja.h"
#include "Juego/EstadoJuego.h"
#include "Reglas/Baza.h"

namespace tapete {

// The two answer channels of a bot. The host implements them; the bot keeps a reference.
class AnfitrionBots {
 public:
  // The bot plays this card (`jugador` = its seat).
  virtual void FIFOCartaMandadaCliente(const CartaEchada& carta) = 0;
  // The bot sings: `palo` the suit, `figura` "Cantar", `valor` 40 or 20. Comes before the card
  // of the same turn.
  virtual void CantarBots(const CartaEchada& cante) = 0;

  // The same two answers as plain values. A host that reads values overrides these and skips
  // the records' names; by default they become the records above.
  virtual void JugarCarta(const Reglas::Jugada& jugada) {
    FIFOCartaMandadaCliente(EchadaDeCarta(jugada.carta, jugada.jugador));
  }
  virtual void CantarPalo(Reglas::Palo palo, int valor, int jugador) {
    CantarBots(EchadaDeCante(palo, valor, jugador));
  }

 protected:
  ~AnfitrionBots() = default;
};

class Bot {
 public:
  Bot(std::string nick, std::string id, std::string asiento, AnfitrionBots& player);
  virtual ~Bot() = default;
  Bot(const Bot&) = default;
  Bot& operator=(const Bot&) = default;

  // --- operations called by the host ---

  // A new game: its five cards in deal order, the face-up trump card, the mano's seat, the
  // games its team has won. Resets every per-game field and prepares the book play and bid.
  virtual void DatosPartida(std::span<const CartaBaraja, 5> mias, CartaBaraja pinta, int mano,
                            int puntos);
  // The game's events so far (Juego::EstadoJuego::Eventos), given before each of its
  // decisions by a host that keeps them. The book reads none; another kind of player may.
  virtual void EventosDelJuego(std::span<const Juego::Evento> eventos) { (void)eventos; }
  // The bot's bid (1, 2, 4 or 5), kept within the games its team still needs.
  virtual int PedirApuesta();
  // The contract that ended the bidding.
  virtual void RecibirApuesta(int a);
  // Its turn to play: may sing, then plays one card, both through `player`. Leading with
  // only trumps and no book play no rule names a card: it logs "Error, no hay carta
  // elegida" and leads its last card in hand order, its lowest trump.
  virtual void HandheldManoCliente();
  // A card played at the table (the bot's own included). A record that names no real card
  // is logged and ignored.
  void CartaMandadaCliente(const CartaEchada& carta);
  void CartaMandadaCliente(const Reglas::Jugada& jugada);
  // A trick is over; a trick won by its team gives it the right to sing.
  virtual void RecogerMano(int ganador);
  // Somebody sang: the right to sing is gone.
  virtual void CanteOtros();

  // --- the pieces of a decision, public so a host or a test can ask them directly ---

  // The hand holds the "caballo" and the "rey" of `palo`.
  bool ComprobarCante(Reglas::Palo palo) const;
  // The book play's card among `cartasposibles`; `codigo` true when the bot leads.
  std::optional<CartaBaraja> JugadaDeLibro(std::span<const CartaBaraja> cartasposibles,
                                           bool codigo);
  // The general choice in situation `codigo` (1 to 5); `cartaganadora` unset when leading.
  std::optional<CartaBaraja> ElegirCarta(std::span<const CartaBaraja> cartasposibles, int codigo,
                                         std::optional<CartaBaraja> cartaganadora) const;

  // The seat, `yo.asiento` read as a number.
  int Asiento() const { return asiento_; }
  // The no-card case happened in this game (leading with only trumps and no book play).
  bool sincarta() const { return sincarta_; }

  // --- state (the host reads nick and idavatar and may write apuestaencurso) ---

  std::string nick;
  std::string id;
  std::string idavatar;
  std::string asiento;
  AnfitrionBots* player;
  DataPlayer yo;  // its identity record, as a person's: name, id, idavatar, asiento
  std::int32_t njuegosganar = 11;
  std::int32_t apuestaencurso = 1;
  Reglas::ListaFija<CartaBaraja, 5> miscartas;       // hand order; a card leaves when played
  CartaBaraja pinta;                         // the face-up card; its suit is trumps
  Reglas::ListaFija<Reglas::Jugada, 4> cartasmano;   // the current trick, in play order
  std::int32_t mispuntos = 0;
  std::int32_t myapuesta = 1;
  std::int32_t ronda = 0;                    // times asked to play in this game
  std::int32_t JL_NJugada = 0;               // book play 1..31, 0 for none
  Reglas::ListaFija<CartaBaraja, 5> JL_CartasJugada; // the book play's order of preference
  std::optional<CartaBaraja> JL_CartaArrastre;
  std::optional<CartaBaraja> JL_CartaArrastre2;
  bool puedocantar = false;
  std::array<bool, 4> listapaloscantados{};  // by suit index

 private:
  void Cantar();
  std::optional<CartaBaraja> ElegirSalida(std::span<const CartaBaraja> mano) const;

  int asiento_ = 0;
  bool sincarta_ = false;
};

// Puts five cards in hand order with the exchange passes bots use (plans name positions).
void OrdenarMano(std::span<CartaBaraja, 5> cartas, Reglas::Palo triunfo);

}  // namespace tapete
