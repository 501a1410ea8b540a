#pragma once
// Where a seat is drawn. The local player is always at the bottom (screen position 0).
namespace tapete {

// Hand area, trick area, pile and card `jugador` of seat s: 0 local, 1 next seat, 2 partner,
// 3 the seat before.
constexpr int PosicionPantalla(int asiento, int myposicion) { return ((asiento - myposicion) % 4 + 4) % 4; }
// Player panel of seat s: 3 local, 0 next seat, 1 partner, 2 the seat before.
constexpr int PanelJugador(int asiento, int myposicion) { return ((asiento - myposicion + 3) % 4 + 4) % 4; }
// Screen position of the seat shown on panel q.
constexpr int PosicionDePanel(int panel) { return (panel + 1) % 4; }
// Seat drawn at screen position p.
constexpr int AsientoDePosicion(int posicion, int myposicion) { return (posicion + myposicion) % 4; }

// A computer player's voice follows its avatar: 12 and above female (1), otherwise male (0).
constexpr int VozDeAvatar(int avatar) { return avatar > 11 ? 1 : 0; }

}  // namespace tapete
