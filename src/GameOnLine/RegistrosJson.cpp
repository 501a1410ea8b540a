/*
 * Turns the records into JSON objects and back, with a writer and a reader for each record type.
 * The two sides share nothing but the member names, written out in both, so a renamed or added
 * field has to change in the two together. A reader builds its record inside the lambda it gives
 * to Leer and returns the optional that comes out. Meaning is not checked here: a bid of 3 or a
 * seat of 9 is read as sent, and is left to the user of the record.
 */
#include "GameOnLine/RegistrosJson.h"

namespace GameOnLine {

Json ToJson(const Apuesta& r) {
  Json j = Json::object();
  j["id"] = r.id;
  j["jugador"] = r.jugador;
  j["apuesta"] = r.apuesta;
  return j;
}

Json ToJson(const CartaEchada& r) {
  Json j = Json::object();
  j["id"] = r.id;
  j["palo"] = r.palo;
  j["figura"] = r.figura;
  j["valor"] = r.valor;
  j["jugador"] = r.jugador;
  return j;
}

// Same five members as a CartaEchada, figura included, so the two forms differ only in member
// order.
Json ToJson(const Cante& r) {
  Json j = Json::object();
  j["id"] = r.id;
  j["jugador"] = r.jugador;
  j["palo"] = r.palo;
  j["figura"] = r.figura;
  j["valor"] = r.valor;
  return j;
}

Json ToJson(const MiMensajeChat& r) {
  Json j = Json::object();
  j["nombre"] = r.nombre;
  j["mensaje"] = r.mensaje;
  return j;
}

Json ToJson(const CodigoUnidoMesa& r) {
  Json j = Json::object();
  j["cod"] = r.cod;
  return j;
}

Json ToJson(const UnirseMesaPrivada& r) {
  Json j = Json::object();
  j["codigo"] = r.codigo;
  j["asiento"] = r.asiento;
  return j;
}

Json ToJson(const MirarMesa& r) {
  Json j = Json::object();
  j["mesa"] = r.mesa;
  return j;
}

std::optional<Apuesta> ReadApuesta(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    // Filled by position: jugador and apuesta are both 32-bit integers, so swapping them would
    // still compile.
    return Apuesta{c.miembro("id").texto(), c.miembro("jugador").entero(),
                   c.miembro("apuesta").entero()};
  });
}

std::optional<CartaEchada> ReadCartaEchada(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    CartaEchada r;
    r.id = c.miembro("id").texto();
    r.palo = c.miembro("palo").texto();
    r.figura = c.miembro("figura").texto();
    r.valor = c.miembro("valor").entero();
    r.jugador = c.miembro("jugador").entero();
    return r;
  });
}

std::optional<Cante> ReadCante(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    Cante r;
    r.id = c.miembro("id").texto();
    r.jugador = c.miembro("jugador").entero();
    r.palo = c.miembro("palo").texto();
    // Taken as sent, not compared with "cantar".
    r.figura = c.miembro("figura").texto();
    r.valor = c.miembro("valor").entero();
    return r;
  });
}

std::optional<MiMensajeChat> ReadMiMensajeChat(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    // The text keeps its full length: kLargoMensajeChat is not applied here.
    return MiMensajeChat{c.miembro("nombre").texto(), c.miembro("mensaje").texto()};
  });
}

std::optional<CodigoUnidoMesa> ReadCodigoUnidoMesa(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    return CodigoUnidoMesa{c.miembro("cod").texto()};
  });
}

std::optional<UnirseMesaPrivada> ReadUnirseMesaPrivada(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    return UnirseMesaPrivada{c.miembro("codigo").texto(), c.miembro("asiento").entero()};
  });
}

std::optional<MirarMesa> ReadMirarMesa(const Json& p, std::string_view evento) {
  return Leer(evento, [&] { return MirarMesa{Campo(p).miembro("mesa").texto()}; });
}

}  // namespace GameOnLine
