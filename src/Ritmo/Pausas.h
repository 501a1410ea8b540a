#pragma once
// The pacing table: every wait of the two tables, in game-clock seconds. The offline host, the
// online table, the replay and the game server's clocks all read them here, so the server knows
// when an app shows a turn or a countdown.
namespace tapete::pausas {

// Both tables.
inline constexpr double kApuesta = 1.0;   // a bid shown before the next seat speaks
inline constexpr double kCante = 1.0;     // a song card in the middle before it goes to the hand
inline constexpr double kBaza = 1.0;      // a full trick on the table before it is collected
inline constexpr double kError = 2.5;     // a refused card's or song's message
inline constexpr double kDevolver = 0.1;  // a refused card, before it flies back to the hand

// Card flights: no flight takes longer than kVuelo, or kVueloLento once the card is slowed (the
// cards of a game after its bidding, a song card). A large screen flies faster than that.
inline constexpr double kLentitud = 0.6;  // a slowed card's speed, as a share of its first one
inline constexpr double kVuelo = 0.3;
inline constexpr double kVueloLento = kVuelo / kLentitud;
inline constexpr int kCartasReparto = 20;  // a deal is this many flights, one after the other

// The offline host.
inline constexpr double kAntesResultado = 1.0;  // the last trick scored, before the result panel
inline constexpr double kResultado = 4.5;       // the result panel
inline constexpr double kFinPartida = 3.0;      // the end of the match before the rematch offer

// The online table.
inline constexpr double kTurno = 10.0;            // the turn bar: then the app moves for the player
inline constexpr double kEsperaEmpezar = 30.0;    // the start wait before asking for the server's players
inline constexpr double kResultadoOnline = 3.5;   // the result panel
inline constexpr double kPanelFinOnline = 2.5;    // the end-of-match panel, then the points summary
inline constexpr double kRevancha = 10.0;         // the rematch countdown
inline constexpr double kRechazo = 3.0;           // a refusal shown before the table is left
inline constexpr double kFinMesa = 5.0;           // the end of a table shown before it is left

// The house-ad panel before every sixth deal of an online match: the game clock stands still
// while it is open, and its close button appears kAnuncio real seconds after it opened.
inline constexpr int kCadaAnuncio = 6;
inline constexpr double kAnuncio = 7.0;

}  // namespace tapete::pausas
