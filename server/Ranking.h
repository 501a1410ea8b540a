#pragma once
// The match points the server adds to a person's "puntos" and to the month, from its own
// record of the match (never from the figures an app reports): 10 for a won match, plus the
// contract's value (Solo 2, Varnela 4, Quintola 5) for every game the person won as declarer.

namespace tapete::server {

inline constexpr int kPuntosPartidaGanada = 10;

// `juegosDeclarados`: the contract values of the games won as declarer in the match.
constexpr int PuntosPartida(bool partidaGanada, int juegosDeclarados) {
  return (partidaGanada ? kPuntosPartidaGanada : 0) + juegosDeclarados;
}

}  // namespace tapete::server
