/*
 * Turns the server's seats, tables, cards, scores and rankings into the JSON it sends, and reads
 * the one player record it receives. The writers keep no state and build on each other: the seat
 * writer feeds the roster and the table lists, the card writer feeds the deal. Key names and value
 * types are a contract with the app's readers, so a change here needs the same change there. In
 * the two-element arrays, index 0 is the red team and index 1 the blue one.
 */
#include "Cargas.h"

#include "GameOnLine/RegistrosJson.h"

namespace tapete::server {

using GameOnLine::Campo;

// The record is filled inside the lambda, so a member that is rejected makes the whole result
// empty and the caller never gets a half-filled record.
std::optional<RegistroJugador> LeerRegistroJugador(const Json& p, std::string_view evento) {
  return GameOnLine::Leer(evento, [&] {
    const Campo c(p);
    c.debeSerObjeto();
    RegistroJugador r;
    r.id = c.miembro("id").texto();
    r.name = c.miembro("name").texto();
    r.token = c.miembro("token").texto();
    r.idavatar = c.miembro("idavatar").texto();
    r.voz = c.miembro("voz").entero();
    r.mesa = c.miembro("mesa").texto();
    r.asiento = c.miembro("asiento").texto();
    r.myposicion = c.miembro("myposicion").entero();
    return r;
  });
}

Json JsonJugadores(const Asientos& a) {
  Json j = Json::object();
  for (int s = 0; s < 4; ++s) {
    const Asiento& x = a[static_cast<std::size_t>(s)];
    if (x.libre) {
      // The plain number 0 stands where a taken seat has an object. The keys are the seat numbers
      // as text, "0" to "3", and all four are present.
      j[std::to_string(s)] = 0;
      continue;
    }
    Json e = Json::object();
    e["name"] = x.name;
    e["type"] = x.persona ? "person" : "bot";
    // Text here, while JsonSincronizarDatos sends the same value as a number; a reader of either
    // has to expect that type.
    e["idavatar"] = std::to_string(x.idavatar);
    e["voz"] = x.voz;
    j[std::to_string(s)] = std::move(e);
  }
  return j;
}

Json JsonRoster(const Asientos& a, std::array<int, 2> juegos) {
  Json j = Json::object();
  j["jugadores"] = JsonJugadores(a);
  j["juegosequiporojo"] = juegos[0];
  j["juegosequipoazul"] = juegos[1];
  return j;
}

Json JsonCarta(Reglas::Carta c) {
  Json j = Json::object();
  j["palo"] = std::string(Reglas::NombrePalo(c.palo));
  j["figura"] = std::string(Reglas::NombreFigura(c.figura));
  j["valor"] = c.valor;
  return j;
}

Json JsonCartaOculta() {
  Json j = Json::object();
  // The three keys of JsonCarta stay, with the same types, so a reader needs no special case for a
  // hidden card.
  j["palo"] = "";
  j["figura"] = "";
  j["valor"] = 0;
  return j;
}

Json JsonCartas(const Juego::RepartoDeAsiento& reparto) {
  Json cartas = Json::array();
  // An empty entry is a card this seat may not see. It is written in its place, not skipped, so
  // the positions still match the deal.
  for (const auto& c : reparto) cartas.push_back(c ? JsonCarta(*c) : JsonCartaOculta());
  return cartas;
}

// Goes through the shared CartaEchada type and its ToJson, which leaves the key names in one place
// for both directions.
Json JsonCartaEchada(std::string_view mesa, Reglas::Carta c, int jugador) {
  return GameOnLine::ToJson(GameOnLine::CartaEchada{std::string(mesa), std::string(Reglas::NombrePalo(c.palo)),
                                                    std::string(Reglas::NombreFigura(c.figura)), c.valor, jugador});
}

Json JsonSincronizarDatos(const std::string& id, const std::string& nick, const std::string& token,
                          std::int32_t idavatar, std::int32_t voz, std::int64_t puntos) {
  Json j = Json::object();
  j["id"] = id;
  j["name"] = nick;
  j["token"] = token;
  j["idavatar"] = idavatar;
  j["voz"] = voz;
  j["puntos"] = puntos;
  return j;
}

namespace {
Json JsonMesaListada(const MesaListada& m) {
  Json t = Json::object();
  int n = 0;
  // People and server players both count; only free seats do not.
  for (const Asiento& a : m.asientos) n += a.libre ? 0 : 1;
  t["njugadores"] = n;
  t["juegosequiporojo"] = m.juegos[0];
  t["juegosequipoazul"] = m.juegos[1];
  t["jugadores"] = JsonJugadores(m.asientos);
  // The key is left out at an ordinary table, so its absence is the normal level.
  if (m.experto) t["nivel"] = "experto";
  t["espectadores"] = m.espectadores;
  return t;
}
}  // namespace

// Pairs each table with its index and hands over to JsonMesasCambiadas, so the full list and the
// list of changes cannot differ in form.
Json JsonMesas(const std::vector<MesaListada>& mesas) {
  std::vector<std::pair<int, MesaListada>> todas;
  for (std::size_t i = 0; i < mesas.size(); ++i) todas.emplace_back(static_cast<int>(i), mesas[i]);
  return JsonMesasCambiadas(todas);
}

Json JsonMesasCambiadas(const std::vector<std::pair<int, MesaListada>>& cambiadas) {
  Json todas = Json::object();
  // Indexes count from 0 and keys from 1: index 4 becomes "M-5".
  for (const auto& [i, m] : cambiadas) todas["M-" + std::to_string(i + 1)] = JsonMesaListada(m);
  Json j = Json::object();
  j["Mesas"] = std::move(todas);
  return j;
}

Json JsonUnidoMesa(std::string_view cod, const Json& roster, std::string_view mesa) {
  Json j = Json::object();
  j["cod"] = std::string(cod);
  j["message"] = roster;
  if (!mesa.empty()) j["mesa"] = std::string(mesa);
  return j;
}

Json JsonMesaPrivadaCreada(std::string_view codigo, std::string_view mesa) {
  Json j = Json::object();
  j["codigo"] = std::string(codigo);
  j["mesa"] = std::string(mesa);
  return j;
}

Json JsonDatosEspectador(std::string_view mesa, int espectadores, Json partida) {
  Json j = Json::object();
  j["mesa"] = std::string(mesa);
  j["espectadores"] = espectadores;
  j["message"] = std::move(partida);
  return j;
}

Json JsonMensajeError(int cod, std::string_view texto) {
  Json j = Json::object();
  // The code travels as text, as "cod" does in JsonUnidoMesa.
  j["cod"] = std::to_string(cod);
  j["message"] = std::string(texto);
  return j;
}

Json JsonMensaje(std::string_view texto) {
  Json j = Json::object();
  j["message"] = std::string(texto);
  return j;
}

Json JsonMano(int asiento) {
  Json j = Json::object();
  j["mano"] = asiento;
  return j;
}

Json JsonMostrarApuesta(int jugador, int apuesta) {
  Json j = Json::object();
  j["jugador"] = jugador;
  j["apuesta"] = apuesta;
  return j;
}

Json JsonCante(int jugador, Reglas::Palo palo, int valor) {
  Json j = Json::object();
  j["jugador"] = jugador;
  j["palo"] = std::string(Reglas::NombrePalo(palo));
  // A song has the keys of a card, and this fixed word in "figura" tells it from one.
  j["figura"] = "cantar";
  j["valor"] = valor;
  return j;
}

Json JsonGanadorJuego(std::string_view ganador, std::array<int, 4> bazas, std::array<int, 2> puntos,
                      std::array<int, 2> juegos) {
  Json j = Json::object();
  j["ganador"] = std::string(ganador);
  // Four entries in the order given, while points and games have one value for each team.
  j["bazas"] = Json::array({bazas[0], bazas[1], bazas[2], bazas[3]});
  j["puntosequiporojo"] = puntos[0];
  j["puntosequipoazul"] = puntos[1];
  j["juegosequiporojo"] = juegos[0];
  j["juegosequipoazul"] = juegos[1];
  return j;
}

// Here "mesa" is an object with the final games, not the table's key as in the other payloads.
Json JsonFinPartida(std::array<int, 2> juegos) {
  Json m = Json::object();
  m["juegosequiporojo"] = juegos[0];
  m["juegosequipoazul"] = juegos[1];
  Json j = Json::object();
  j["mesa"] = std::move(m);
  return j;
}

Json JsonChat(std::string_view nombre, std::string_view mensaje) {
  return GameOnLine::ToJson(GameOnLine::MiMensajeChat{std::string(nombre), std::string(mensaje)});
}

Json JsonRankingMensual(const std::vector<LineaMes>& lineas) {
  Json users = Json::array();
  for (const auto& l : lineas) {
    Json e = Json::object();
    e["id"] = l.id;
    e["nick"] = l.nick;
    e["puntosmes"] = l.puntosmes;
    users.push_back(std::move(e));
  }
  Json j = Json::object();
  j["users"] = std::move(users);
  return j;
}

Json JsonMiPosicion(std::int64_t posicion, std::int64_t puntosmes) {
  Json e = Json::object();
  e["posicion"] = posicion;
  e["puntosmes"] = puntosmes;
  Json j = Json::object();
  // A list of one entry, so the player's own position has the same "users" shape as the monthly
  // ranking.
  j["users"] = Json::array({std::move(e)});
  return j;
}

Json JsonRankingGanadores(const std::vector<LineaGanador>& lineas) {
  Json users = Json::array();
  for (const auto& l : lineas) {
    Json e = Json::object();
    e["id"] = l.id;
    e["nick"] = l.nick;
    e["mes"] = l.mes;
    users.push_back(std::move(e));
  }
  Json j = Json::object();
  j["users"] = std::move(users);
  return j;
}

}  // namespace tapete::server
