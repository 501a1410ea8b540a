#pragma once
// The wire form of the records: one flat JSON object, one member per field in field order,
// texts as strings ("" when unset), integers as numbers.

#include <optional>
#include <string_view>

#include "GameOnLine/LectorJson.h"
#include "GameOnLine/Registros.h"

namespace GameOnLine {

Json ToJson(const Apuesta& r);
Json ToJson(const CartaEchada& r);
Json ToJson(const Cante& r);
Json ToJson(const MiMensajeChat& r);
Json ToJson(const CodigoUnidoMesa& r);
Json ToJson(const UnirseMesaPrivada& r);
Json ToJson(const MirarMesa& r);

// Readers of the whole records (every member required), as the server reads
// what the app sends. `evento` names the event in the log line of a rejection.
std::optional<Apuesta> ReadApuesta(const Json& p, std::string_view evento = "Apuesta");
std::optional<CartaEchada> ReadCartaEchada(const Json& p,
                                           std::string_view evento = "CartaMandadaServidor");
std::optional<Cante> ReadCante(const Json& p, std::string_view evento = "Cante");
std::optional<MiMensajeChat> ReadMiMensajeChat(const Json& p,
                                               std::string_view evento = "MensajeChat");
std::optional<CodigoUnidoMesa> ReadCodigoUnidoMesa(const Json& p,
                                                   std::string_view evento = "own_UnidoMesa");
std::optional<UnirseMesaPrivada> ReadUnirseMesaPrivada(const Json& p,
                                                       std::string_view evento = "UnirseMesaPrivada");
std::optional<MirarMesa> ReadMirarMesa(const Json& p, std::string_view evento = "MirarMesa");

}  // namespace GameOnLine
