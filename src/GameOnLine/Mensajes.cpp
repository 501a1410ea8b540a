/*
 * Turns the JSON payloads of the online game's events into typed structs for the lobby, the
 * rankings and the table. A public reader runs a lambda inside Leer(), which walks the payload
 * through Campo; the first member that does not fit throws, ends the reading and leaves the caller
 * with an empty optional. The helpers in the unnamed namespaces throw the same way, so they belong
 * inside such a lambda. They hold the shapes several events share: cards, seats, the roster and
 * the reconnection data. Nothing is remembered between calls except the list of table keys, built
 * once.
 */
#include "GameOnLine/Mensajes.h"

#include <algorithm>

#include "CanvasMain/OnlineTableKey.h"

#include <charconv>

namespace GameOnLine {
namespace {

// The braces evaluate left to right, so with several bad members the log names the first in this
// order: palo, then figura, then valor.
EntradaCarta LeerCarta(const Campo& c) {
  return EntradaCarta{c.miembro("palo").texto(), c.miembro("figura").texto(),
                      c.miembro("valor").entero()};
}

// Takes the first `cuantas` cards in list order. A shorter list rejects the payload, while extra
// entries are ignored: with 20 wanted, 19 reject and 22 give the first 20. Callers can therefore
// index the result up to `cuantas` - 1.
std::vector<EntradaCarta> LeerCartas(const Campo& lista, std::size_t cuantas) {
  if (lista.tamano() < cuantas)
    lista.rechazar("has " + std::to_string(lista.tamano()) + " cards, expected " +
                   std::to_string(cuantas));
  std::vector<EntradaCarta> out;
  out.reserve(cuantas);
  for (std::size_t i = 0; i < cuantas; ++i) out.push_back(LeerCarta(lista.posicion(i)));
  return out;
}

// A seat: any number is free; a taken seat is an object.
EntradaJugador LeerJugador(const Campo& c, bool completo) {
  EntradaJugador e;
  // The number's value is not looked at, so 0 and 7 both mean a free seat and the entry goes back
  // untouched.
  if (c.esNumero()) return e;
  c.debeSerObjeto();
  e.libre = false;
  e.name = c.miembro("name").texto();
  // The lobby asks for the name alone. Requiring type, idavatar and voz there too would reject a
  // whole table list over members that reader does not ask for.
  if (completo) {
    e.type = c.miembro("type").texto();
    e.idavatar = c.miembro("idavatar").texto();
    e.voz = c.miembro("voz").entero();
  }
  return e;
}

// Seat s of "jugadores": the member at position s, which must be the one named "s".
Campo Asiento(const Campo& lista, std::size_t s) {
  // The index is not checked, so s must stay within 0 to 3.
  static constexpr std::array<std::string_view, 4> nombres{"0", "1", "2", "3"};
  return lista.miembroEn(s, nombres[s]);
}

// The four seats of "jugadores", in seat order.
Jugadores LeerJugadores(const Campo& lista, bool todosOcupados, bool completo) {
  Jugadores js;
  for (std::size_t s = 0; s < 4; ++s) {
    const Campo p = Asiento(lista, s);
    if (todosOcupados) p.debeSerObjeto();
    js[s] = LeerJugador(p, completo);
  }
  return js;
}

// Shared by the roster event and by the "message" of the joined-table event. The seats are handed
// on twice, parsed and as the received JSON; both come from the same member, so they agree.
DatosJugadores LeerRoster(const Campo& c) {
  DatosJugadores r;
  const Campo js = c.miembro("jugadores");
  r.jugadores = LeerJugadores(js, false, true);
  r.jugadoresJson = js.valor();
  r.juegosequiporojo = c.miembro("juegosequiporojo").entero();
  r.juegosequipoazul = c.miembro("juegosequipoazul").entero();
  return r;
}

// Pile and trick entries of the reconnection data.
CartaEchada LeerEntradaMonton(const Campo& c) {
  CartaEchada e;
  e.figura = c.miembro("figura").texto();
  e.palo = c.miembro("palo").texto();
  // An entry with figura "cantar" is a song, not a card, and means nothing without its value and
  // singer, so both are required. For other entries valor is not read, and a jugador that is
  // absent or not a number is passed over without rejecting.
  if (e.figura == "cantar") {
    e.valor = c.miembro("valor").entero();
    e.jugador = c.miembro("jugador").entero();
  } else if (c.tiene("jugador") && c.miembro("jugador").esNumero()) {
    e.jugador = c.miembro("jugador").entero();  // who played a won card: its picture may be hidden
  }
  return e;
}

// palo and figura; valor and jugador taken when present as numbers.
CartaEchada LeerCartaJugada(const Campo& c) {
  CartaEchada e;
  e.palo = c.miembro("palo").texto();
  e.figura = c.miembro("figura").texto();
  // The type is tested before reading because entero() would reject a text; a valor of "10" sent
  // as text is thus skipped and the card is still accepted.
  if (c.tiene("valor") && c.miembro("valor").esNumero()) e.valor = c.miembro("valor").entero();
  if (c.tiene("jugador") && c.miembro("jugador").esNumero())
    e.jugador = c.miembro("jugador").entero();
  return e;
}

// `leer` decides which entry shape applies, so won piles and the current trick share this loop. An
// empty list gives an empty vector, but one bad entry rejects the whole payload.
std::vector<CartaEchada> LeerMonton(const Campo& lista, CartaEchada (*leer)(const Campo&)) {
  std::vector<CartaEchada> out;
  const std::size_t n = lista.tamano();
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(leer(lista.posicion(i)));
  return out;
}

template <class Linea, class F>
std::vector<Linea> LeerUsers(const Json& p, F&& linea) {
  const Campo users = Campo(p).miembro("users");
  std::vector<Linea> out;
  const std::size_t n = users.tamano();
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(linea(users.posicion(i)));
  return out;
}

// Key of table m sits at index m - 1. Campo keeps member names as views, and these strings live
// until the program ends, so such a view cannot dangle.
const std::array<std::string, 35>& ClavesMesas() {
  static const std::array<std::string, 35> claves = [] {
    std::array<std::string, 35> k;
    for (int m = 1; m <= 35; ++m) k[m - 1] = tapete::onlineTableKey(m);
    return k;
  }();
  return claves;
}

}  // namespace

std::optional<Identidad> ReadSincronizarDatos(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    Identidad r;
    r.id = c.miembro("id").texto();
    r.name = c.miembro("name").texto();
    r.token = c.miembro("token").texto();
    // Stored and sent back later: only whole numbers are taken.
    r.idavatar = c.miembro("idavatar").enteroExacto();
    r.voz = c.miembro("voz").enteroExacto();
    r.puntos = c.miembro("puntos").enteroExacto();
    return r;
  });
}

MesaLobby LeerMesaLobby(const Campo& t) {
  MesaLobby mesa;
  mesa.njugadores = t.miembro("njugadores").entero();
  // Scores are demanded only from a full table. The count is cut before the test, so 3.9 becomes 3
  // and the scores stay at their initial values.
  if (mesa.njugadores >= 4) {
    mesa.juegosequiporojo = t.miembro("juegosequiporojo").entero();
    mesa.juegosequipoazul = t.miembro("juegosequipoazul").entero();
  }
  mesa.jugadores = LeerJugadores(t.miembro("jugadores"), false, false);
  // A table without "nivel" is simply not expert, and so is one with any other text; a "nivel"
  // that is not text rejects the list.
  mesa.experto = t.tiene("nivel") && t.miembro("nivel").texto() == "experto";
  if (t.tiene("espectadores")) mesa.espectadores = t.miembro("espectadores").entero();
  return mesa;
}

std::optional<ListaMesas> ReadMesas(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo lista = Campo(p).miembro("Mesas");
    ListaMesas r;
    // All 35 tables must be present: a single missing or malformed one rejects the entire list.
    for (std::size_t m = 0; m < 35; ++m) r.mesas[m] = LeerMesaLobby(lista.miembro(ClavesMesas()[m]));
    return r;
  });
}

// Reads a partial list holding only the tables that changed, in the order received. An empty
// object gives an empty vector, which is a valid answer and differs from the empty optional of a
// rejection.
std::optional<std::vector<MesaCambiada>> ReadMesasCambiadas(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo lista = Campo(p).miembro("Mesas");
    lista.debeSerObjeto();
    std::vector<MesaCambiada> r;
    for (const auto& [clave, v] : lista.valor().items()) {
      const auto& claves = ClavesMesas();
      const auto it = std::find(claves.begin(), claves.end(), clave);
      // An unknown key rejects the update instead of being skipped. The key is cut to 40
      // characters to bound the log line.
      if (it == claves.end()) lista.rechazar("has a member \"" + clave.substr(0, 40) + "\" that is no table");
      // Position back to table number: a key found at index 4 is table 5.
      r.push_back({static_cast<int>(it - claves.begin()) + 1, LeerMesaLobby(lista.miembro(clave))});
    }
    return r;
  });
}

std::optional<std::vector<LineaRankingMensual>> ReadRecibirRankingMensual(
    const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    return LeerUsers<LineaRankingMensual>(p, [](const Campo& u) {
      return LineaRankingMensual{u.miembro("id").texto(), u.miembro("nick").texto(),
                                 u.miembro("puntosmes").entero()};
    });
  });
}

std::optional<std::vector<LineaMiPosicion>> ReadRecibirMiPosicionRanking(
    const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    return LeerUsers<LineaMiPosicion>(p, [](const Campo& u) {
      return LineaMiPosicion{u.miembro("posicion").entero(), u.miembro("puntosmes").entero()};
    });
  });
}

std::optional<std::vector<LineaRankingGanadores>> ReadRecibirRankingGanadores(
    const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    return LeerUsers<LineaRankingGanadores>(p, [](const Campo& u) {
      return LineaRankingGanadores{u.miembro("id").texto(), u.miembro("nick").texto(),
                                   u.miembro("mes").texto()};
    });
  });
}

std::optional<DatosJugadores> ReadDatosJugadores(const Json& p, std::string_view evento) {
  return Leer(evento, [&] { return LeerRoster(Campo(p)); });
}

std::optional<UnidoMesa> ReadUnidoMesa(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    UnidoMesa r;
    r.cod = c.miembro("cod").texto();
    // Only the codes "0" and "1" need a roster; with another code "message" is not read, so
    // callers must check cod before using it.
    if (r.cod == "0" || r.cod == "1") r.message = LeerRoster(c.miembro("message"));
    if (c.tiene("mesa")) r.mesa = c.miembro("mesa").texto();
    return r;
  });
}

std::optional<MensajeError> ReadMensajeError(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    MensajeError r;
    r.cod = c.miembro("cod").texto();
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(r.cod.data(), r.cod.data() + r.cod.size(), v);
    // The code counts as a number only if the whole text was consumed: "12" gives 12, while "12a",
    // an empty text or a value beyond 32 bits leaves codigo as it was initialised.
    if (ec == std::errc{} && end == r.cod.data() + r.cod.size()) r.codigo = v;
    if (r.codigo > 0) r.message = c.miembro("message").texto();  // shown only then
    return r;
  });
}

std::optional<std::string> ReadComenzarPartida(const Json& p, std::string_view evento) {
  return Leer(evento, [&] { return Campo(p).miembro("message").texto(); });
}

std::optional<DatosPartida> ReadDatosPartida(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    DatosPartida r;
    const Campo js = c.miembro("jugadores");
    // A deal needs four taken seats, so one free seat rejects it, unlike in the roster events.
    r.jugadores = LeerJugadores(js, true, true);
    r.jugadoresJson = js.valor();
    r.njuegosganar = c.miembro("njuegosganar").entero();
    r.juegosequiporojo = c.miembro("juegosequiporojo").entero();
    r.juegosequipoazul = c.miembro("juegosequipoazul").entero();
    r.mano = c.miembro("mano").entero();
    r.cartas = LeerCartas(c.miembro("juego").miembro("cartas"), 20);
    return r;
  });
}

namespace {

// Shared by the player's reconnection and the spectator's entry. It can succeed partly filled, so
// callers must look at njugadores and at whether cartas is empty before using the rest.
DatosReconectarPartida LeerReconectar(const Campo& m) {
  DatosReconectarPartida r;
  r.njugadores = m.miembro("njugadores").entero();
  // Without four players only the count is returned, and none of the other members is required.
  if (r.njugadores != 4) return r;
  r.jugadores = LeerJugadores(m.miembro("jugadores"), true, true);
  r.njuegosganar = m.miembro("njuegosganar").entero();
  r.juegosequiporojo = m.miembro("juegosequiporojo").entero();
  r.juegosequipoazul = m.miembro("juegosequipoazul").entero();
  r.mano = m.miembro("mano").entero();
  r.apostando = m.miembro("apostando").bandera();
  r.ultimojugadorrecibetokenjugar = m.miembro("ultimojugadorrecibetokenjugar").entero();
  const Campo j = m.miembro("juego");
  const Campo cartas = j.miembro("cartas");
  if (j.tiene("apuesta")) r.apuesta = j.miembro("apuesta").entero();
  // No cards dealt yet is valid: the bid, if sent, is already stored, and the piles are not
  // required. From 1 to 19 cards, however, the payload is rejected just below.
  if (cartas.tamano() == 0) return r;
  r.cartas = LeerCartas(cartas, 20);
  // The declarer is required only for a bid above 1; with 0 or 1 jugadorapuesta keeps its initial
  // value.
  if (r.apuesta > 1) r.jugadorapuesta = j.miembro("jugadorapuesta").entero();
  r.cartasrojo = LeerMonton(j.miembro("cartasrojo"), LeerEntradaMonton);
  r.cartasazul = LeerMonton(j.miembro("cartasazul"), LeerEntradaMonton);
  // The trick uses the played-card reader, which gives "cantar" no special treatment and takes
  // valor when it is a number.
  r.cartasmano = LeerMonton(j.miembro("cartasmano"), LeerCartaJugada);
  return r;
}

}  // namespace

std::optional<DatosReconectarPartida> ReadDatosReconectarPartida(const Json& p,
                                                                 std::string_view evento) {
  return Leer(evento, [&] { return LeerReconectar(Campo(p).miembro("message")); });
}

std::optional<MesaPrivadaCreada> ReadMesaPrivadaCreada(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    return MesaPrivadaCreada{c.miembro("codigo").texto(), c.miembro("mesa").texto()};
  });
}

std::optional<DatosEspectador> ReadDatosEspectador(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    DatosEspectador r;
    r.mesa = c.miembro("mesa").texto();
    r.espectadores = c.miembro("espectadores").entero();
    r.partida = LeerReconectar(c.miembro("message"));
    return r;
  });
}

std::optional<std::int32_t> ReadMano(const Json& p, std::string_view evento) {
  return Leer(evento, [&] { return Campo(p).miembro("mano").entero(); });
}

std::optional<MostrarApuesta> ReadMostrarApuesta(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    return MostrarApuesta{c.miembro("jugador").entero(), c.miembro("apuesta").entero()};
  });
}

std::optional<CartaEchada> ReadCartaMandadaCliente(const Json& p, std::string_view evento) {
  return Leer(evento, [&] { return LeerCartaJugada(Campo(p)); });
}

std::optional<CanteRecibido> ReadCanteRecibido(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    return CanteRecibido{c.miembro("jugador").entero(), c.miembro("palo").texto(),
                         c.miembro("valor").entero()};
  });
}

std::optional<GanadorJuegoCliente> ReadGanadorJuegoCliente(const Json& p,
                                                           std::string_view evento) {
  return Leer(evento, [&] {
    const Campo c(p);
    GanadorJuegoCliente r;
    r.ganador = c.miembro("ganador").texto();
    const Campo bazas = c.miembro("bazas");
    // posicion() also accepts objects, so without this check an object with four numbers would
    // pass as the trick counts by seat.
    bazas.debeSerLista();
    for (std::size_t s = 0; s < 4; ++s) r.bazas[s] = bazas.posicion(s).entero();
    r.puntosequiporojo = c.miembro("puntosequiporojo").entero();
    r.puntosequipoazul = c.miembro("puntosequipoazul").entero();
    r.juegosequiporojo = c.miembro("juegosequiporojo").entero();
    r.juegosequipoazul = c.miembro("juegosequipoazul").entero();
    return r;
  });
}

std::optional<FinPartida> ReadFinPartida(const Json& p, std::string_view evento) {
  return Leer(evento, [&] {
    // The final scores sit inside "mesa", not at the top level as in the end-of-game event.
    const Campo m = Campo(p).miembro("mesa");
    return FinPartida{m.miembro("juegosequiporojo").entero(), m.miembro("juegosequipoazul").entero()};
  });
}

std::optional<MiMensajeChat> ReadMensajeChat(const Json& p, std::string_view evento) {
  return ReadMiMensajeChat(p, evento);
}

}  // namespace GameOnLine
