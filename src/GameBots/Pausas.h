#pragma once
// The offline table's waits, in game-clock seconds. The replay plays a trace on at this pace too.
namespace tapete::pausas {

inline constexpr double kApuesta = 1.0;         // a bid shown before the next seat speaks
inline constexpr double kCante = 1.0;           // a song card in the middle before it goes to the hand
inline constexpr double kBaza = 1.0;            // a full trick on the table before it is collected
inline constexpr double kAntesResultado = 1.0;  // the last trick scored, before the result panel
inline constexpr double kResultado = 4.5;       // the result panel
inline constexpr double kFinPartida = 3.0;      // the end of the match before the rematch offer

}  // namespace tapete::pausas
