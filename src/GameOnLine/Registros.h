#pragma once
// Records sent to the game server (and read back by it), as plain values. Their wire
// form is in RegistrosJson.h.

#include <cstddef>
#include <cstdint>
#include <string>

namespace GameOnLine {

// A bid.
struct Apuesta {
  std::string id;            // table key, "M-7"
  std::int32_t jugador = 0;  // bidder's seat
  std::int32_t apuesta = 0;  // 1 Paso, 2 Solo, 4 Varnela, 5 Quintola
  bool operator==(const Apuesta&) const = default;
};

// A played card, or a song of a computer player.
struct CartaEchada {
  std::string id;  // table key online, "" offline
  std::string palo;
  std::string figura;
  std::int32_t valor = 0;
  std::int32_t jugador = 0;  // seat
  bool operator==(const CartaEchada&) const = default;
};

// A song sent to the server.
struct Cante {
  std::string id;
  std::int32_t jugador = 0;
  std::string palo;
  std::string figura = "cantar";
  std::int32_t valor = 0;  // 20 or 40
  bool operator==(const Cante&) const = default;
};

// The longest chat message the server relays, in 16-bit units (a longer one is cut); the chat
// input takes as many.
inline constexpr std::size_t kLargoMensajeChat = 200;

// A chat message.
struct MiMensajeChat {
  std::string nombre;
  std::string mensaje;
  bool operator==(const MiMensajeChat&) const = default;
};

// The join code confirmed with "own_UnidoMesa".
struct CodigoUnidoMesa {
  std::string cod;
  bool operator==(const CodigoUnidoMesa&) const = default;
};

// Sitting down at a private table by its code.
struct UnirseMesaPrivada {
  std::string codigo;
  std::int32_t asiento = 0;  // 0-3
  bool operator==(const UnirseMesaPrivada&) const = default;
};

// Watching a table of the lobby.
struct MirarMesa {
  std::string mesa;  // "M-7"
  bool operator==(const MirarMesa&) const = default;
};

}  // namespace GameOnLine
