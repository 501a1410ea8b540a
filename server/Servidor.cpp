/*
 * Binds connections to players and players to tables, and routes what the apps send. An event
 * enters at AlEvento, which takes the sender's identity from its connection and passes it to a
 * handler here or to the MesaServidor where the player sits; answers go out through the socket,
 * and the tables call back through methods such as AsientoLiberado, MesaVacia and PuntosDePartida.
 * Two maps carry the state: conexiones_ names the player of each connection, jugadores_ names the
 * connection, seat and watched table of each player, and both directions must change together. The
 * maps have no lock, so everything here belongs on the io_context's thread. Arrancar hooks up the
 * socket after construction, and Parar ends all of it.
 */
#include "Servidor.h"

#include <sodium.h>

#include <boost/asio/post.hpp>

#include "CanvasMain/Avatares.h"
#include "CanvasMain/DataPlayer.h"
#include "CanvasMain/OnlineTableKey.h"
#include "GameOnLine/RegistrosJson.h"
#include "AzarFlujo.h"
#include "Nick.h"
#include "platform/Log.h"

namespace tapete::server {

using platform::logLine;
using platform::forLog;
namespace {

constexpr auto kMinuto = std::chrono::minutes(1);

constexpr auto kCadaMes = std::chrono::seconds(30);  // how often the month is looked at

AzarFlujo gAzar;

// From a table key to an index in mesas_: tables are numbered from 1, so table 1 gives index 0.
// Numbers above kNumeroMesas give nothing.
std::optional<int> NumeroDeMesa(std::string_view clave) {
  if (const auto n = numeroMesaOnline(clave); n && *n <= kNumeroMesas) return *n - 1;
  return std::nullopt;
}

Persona PersonaDe(const StoredPlayer& d) { return Persona{d.id, d.nick, d.idavatar, d.voz}; }

// Six symbols of the code alphabet, each drawn on its own from the CSPRNG.
std::string CodigoNuevo() {
  std::string c;
  // randombytes_uniform gives each symbol the same chance, which a plain remainder would not for
  // an alphabet whose size is not a power of two.
  for (std::size_t i = 0; i < GameOnLine::kLargoCodigo; ++i)
    c.push_back(GameOnLine::kAlfabetoCodigo[randombytes_uniform(
        static_cast<std::uint32_t>(GameOnLine::kAlfabetoCodigo.size()))]);
  return c;
}

// The number and the text reach the app through Rechazar; the English reason passed beside them
// goes to the log alone.
constexpr GameOnLine::Negativa kMesaNoExiste{1, "La mesa no existe."};
constexpr GameOnLine::Negativa kAsientoNoExiste{2, "El asiento no existe."};
constexpr GameOnLine::Negativa kEnOtraMesa{3, "Ya estás sentado en otra mesa."};
constexpr GameOnLine::Negativa kAsientoOcupado{4, "El asiento está ocupado."};
constexpr GameOnLine::Negativa kMuchosAsientos{5, "Demasiados cambios de asiento: espera un minuto."};

}  // namespace

// One set per connection, each with a window of a minute. The limit on new identities is not here:
// it belongs to an address and lives in identidadesPorDireccion_.
Servidor::Cupos::Cupos(const Opciones& o)
    : identidades(o.identitiesPerMinute, kMinuto),
      forjados(o.forgedTokensPerMinute, kMinuto),
      nicks(o.nickChangesPerMinute, kMinuto),
      asientos(o.seatChangesPerMinute, kMinuto),
      bots(o.botsPerMinute, kMinuto) {}

// False means the caller must drop or refuse the request. Only the log hears of it here; whether
// the app gets an answer is up to the caller.
bool Servidor::Cabe(Limite& limite, std::string_view que, const std::string& quien) {
  if (limite.Admitir(std::chrono::steady_clock::now())) return true;
  avisos_.log(que, std::string(que) + " of " + quien + ": over its limit per minute, refused");
  return false;
}

// The lobby's callback reads mesas_ when it is called, not now: the tables are made in the body,
// after vestibulo_, so the callback must not run before the constructor ends.
Servidor::Servidor(boost::asio::io_context& ioc, sio::Server& socket, PlayerStore& store,
                   const Opciones& opciones, const platform::Clock& reloj, platform::Trace* trace)
    : ioc_(ioc),
      socket_(socket),
      store_(store),
      opciones_(opciones),
      temporada_(store, reloj),
      relojMes_(ioc),
      vestibulo_(ioc, socket, [this](int i) { return mesas_[static_cast<std::size_t>(i)]->Listado(); }, kNumeroMesas),
      trace_(trace) {
  // Filled in before the first table is made, and kept as a member because CrearMesaPrivada passes
  // it to later tables. The pause follows the bots' delay: 0.8 s gives 6.4 s, and a delay of 0
  // gives no pause.
  ConfigMesa& cm = configMesa_;
  cm.juegosGanar = opciones.gamesToWin;
  cm.botDelay = opciones.botDelay;
  cm.turnTime = opciones.turnTime;
  cm.turnGrace = opciones.turnGrace;
  cm.pausaJuego = 8 * opciones.botDelay;
  cm.nivelBot = opciones.botLevel;
  for (int i = 0; i < kNumeroMesas; ++i)
    mesas_[static_cast<std::size_t>(i)] =
        std::make_unique<MesaServidor>(onlineTableKey(i + 1), false, ioc, *this, cm, gAzar, trace);
}

Servidor::~Servidor() { Parar(); }

// Only the address is kept, so m must outlive the server and its tables.
void Servidor::MedirEn(Metricas& m) {
  metricas_ = &m;
  for (auto& mesa : mesas_) mesa->MedirEn(&m);
}

// Walks the maps without a lock and so runs on the game thread; the metrics thread sees only the
// stored results. Connections come from the socket layer's count, identities from those that have
// got through PlayerData, and the two table figures from mesas_, the numbered public tables.
void Servidor::Publicar(Metricas& m) const {
  std::int64_t vinculadas = 0, esperando = 0, jugando = 0;
  for (const auto& [id, c] : conexiones_) vinculadas += c.jugador.empty() ? 0 : 1;
  for (const auto& mesa : mesas_) {
    jugando += mesa->Jugando() ? 1 : 0;
    esperando += mesa->Esperando() ? 1 : 0;
  }
  m.conexiones.store(static_cast<std::int64_t>(socket_.connectedCount()), std::memory_order_relaxed);
  m.identidades.store(vinculadas, std::memory_order_relaxed);
  m.mesasEsperando.store(esperando, std::memory_order_relaxed);
  m.mesasJugando.store(jugando, std::memory_order_relaxed);
}

void Servidor::Arrancar() {
  socket_.onConnect([this](sio::ConnId id) { AlConectar(id); });
  socket_.onEvent([this](sio::ConnId id, const sio::Event& e) { AlEvento(id, e); });
  socket_.onDisconnect([this](sio::ConnId id, const std::string&) { AlDesconectar(id); });
  ComprobarMes();
}

// parado_ goes up first, so that whatever the steps below set off (a table reporting a change, a
// timer handler already queued and past cancelling) finds it and does nothing. It also makes a
// second call, such as the destructor's, return at once.
void Servidor::Parar() {
  if (parado_) return;
  parado_ = true;
  relojMes_.cancel();
  vestibulo_.Parar();
  for (auto& m : mesas_) m->Parar();
  for (auto& [k, x] : privadas_) x.mesa->Parar();
  for (auto& [id, c] : conexiones_)
    if (c.segundoPlano) c.segundoPlano->cancel();
}

// The periodic housekeeping: the month, the summary of held-back log lines, and the addresses
// whose window has emptied, which would otherwise pile up for every address ever seen. It sets its
// own timer again, so one call from Arrancar keeps it going.
void Servidor::ComprobarMes() {
  temporada_.Comprobar();
  avisos_.summarise();
  const auto ahora = std::chrono::steady_clock::now();
  for (auto it = identidadesPorDireccion_.begin(); it != identidadesPorDireccion_.end();)
    it = it->second.Vacio(ahora) ? identidadesPorDireccion_.erase(it) : std::next(it);
  relojMes_.expires_after(kCadaMes);
  relojMes_.async_wait([this](const boost::system::error_code& ec) {
    if (!ec && !parado_) ComprobarMes();
  });
}

// ---------------------------------------------------------------- connections

// The connections per address are counted, and refused, by the socket layer from the accept.
void Servidor::AlConectar(sio::ConnId id) {
  // The connection has no player yet; until PlayerData binds one, AlEvento ignores its other
  // events.
  Conexion c(opciones_);
  c.direccion = socket_.remoteAddress(id);
  conexiones_.emplace(id, std::move(c));
}

void Servidor::AlDesconectar(sio::ConnId id) {
  auto it = conexiones_.find(id);
  if (it == conexiones_.end()) return;
  Conexion& c = it->second;
  if (c.segundoPlano) c.segundoPlano->cancel();
  // Copied because c dies with the erase on the next line.
  const std::string jugador = c.jugador;
  conexiones_.erase(it);
  vestibulo_.Dejar(id);
  if (jugador.empty()) return;
  auto j = jugadores_.find(jugador);
  // A player already bound to another connection is not gone, so the end of this one must not mark
  // it absent.
  if (j == jugadores_.end() || j->second.conexion != id) return;
  // Cleared before the table hears of it: EnviarA and EnviarTrama then skip this player, and
  // Olvidar may drop the entry once the seat is free.
  j->second.conexion = 0;
  logLine("player " + forLog(j->second.datos.nick) + " disconnected");
  DejarDeMirar(j->second);
  if (j->second.mesa) j->second.mesa->Ausente(jugador);
  // From here on the copied id is used and not j, since AsientoLiberado can erase the entry when a
  // table gives up the seat.
  BorrarPrivadasVacias(jugador);
  Olvidar(jugador);
}

// An entry stays while a connection, a seat or a watched table still refers to it. That is how a
// player who drops out of a match is found again, seat included, by the next PlayerData.
void Servidor::Olvidar(const std::string& jugador) {
  auto j = jugadores_.find(jugador);
  if (j != jugadores_.end() && j->second.conexion == 0 && !j->second.mesa && !j->second.espectador)
    jugadores_.erase(j);
}

// For a frame that is already encoded, so that a table can send the same one to several people. A
// player without a connection is skipped silently, as in EnviarA.
void Servidor::EnviarTrama(const std::string& jugador, const sio::Server::Frame& trama) {
  auto j = jugadores_.find(jugador);
  if (j != jugadores_.end() && j->second.conexion != 0) socket_.send(j->second.conexion, trama);
}

void Servidor::EnviarA(const std::string& jugador, std::string_view evento, const Json& payload) {
  auto j = jugadores_.find(jugador);
  if (j == jugadores_.end() || j->second.conexion == 0) return;
  socket_.emit(j->second.conexion, evento, payload);
}

// ---------------------------------------------------------------- events

void Servidor::AlEvento(sio::ConnId id, const sio::Event& e) {
  if (parado_) return;
  auto it = conexiones_.find(id);
  if (it == conexiones_.end()) return;
  Conexion& c = it->second;
  const std::string& nombre = e.name;
  const Json& p = e.payload;

  // Handled ahead of the test below because it is the event that gives a connection its player.
  if (nombre == "PlayerData") return PlayerData(id, c, p);
  if (c.jugador.empty()) {
    avisos_.log("before PlayerData", forLog(nombre) + " before \"PlayerData\": ignored");
    return;
  }
  // at() finds the entry because a bound connection has one: Olvidar erases only players whose
  // conexion is 0, and Vincular clears the name from a connection that loses its player.
  Jugador& j = jugadores_.at(c.jugador);
  MesaServidor* mesa = j.mesa;

  if (nombre == "ShowMesas") {
    vestibulo_.Mirar(id);
  } else if (nombre == "ChangeNick") {
    if (Cabe(c.cupos.nicks, "ChangeNick", forLog(j.datos.nick)))
      ChangeNick(j, p);
    else
      socket_.emit(id, "ChangeNickError");
  } else if (nombre == "ChangeAvatar") {
    ChangeAvatar(j, p);
  } else if (nombre == "ChangeVoz") {
    ChangeVoz(j, p);
  } else if (nombre == "PedirRankingMensual" || nombre == "PedirMiPosicionRanking" ||
             nombre == "PedirRankingGanadores") {
    Rankings(j, nombre);
  } else if (nombre == "PlayerMesa") {
    PlayerMesa(c, j, p);
  } else if (nombre == "CrearMesaPrivada") {
    CrearMesaPrivada(j);
  } else if (nombre == "UnirseMesaPrivada") {
    UnirseMesaPrivada(c, j, p);
  } else if (nombre == "MirarMesa") {
    MirarMesa(c, j, p);
  } else if (nombre == "DejarDeMirar") {
    DejarDeMirar(j);
  } else if (nombre == "EntrarSegundoPlano") {
    EntrarSegundoPlano(id, c);
    if (mesa) mesa->SegundoPlano(j.datos.id, true);
  } else if (nombre == "SalirSegundoPlano") {
    // Cancelling and dropping the timer calls off the closing that EntrarSegundoPlano had set.
    if (c.segundoPlano) c.segundoPlano->cancel();
    c.segundoPlano.reset();
    if (mesa) mesa->SegundoPlano(j.datos.id, false);
  } else if (nombre == "MensajeChat") {
    Chat(j, p);
  } else if (nombre == "own_UnidoMesa") {
    GameOnLine::ReadCodigoUnidoMesa(p);  // a confirmation only: nothing follows from it
  } else if (nombre == "Ranking") {
    // The figures are the client's: the match points come from the server's own record.
    logLine("\"Ranking\" of " + forLog(j.datos.nick) + ": the client's figures are not used");
  } else if (nombre == "PreguntarRevancha") {
    // Nothing to answer; the app's rematch countdown follows its end panels.
    if (mesa) mesa->PreguntarRevancha(j.datos.id);
  } else if (!mesa) {
    // The branches after this one use mesa without testing it, so an event that needs a seat
    // belongs below and one that does not belongs above.
    avisos_.log("at no table", forLog(nombre) + " of " + forLog(j.datos.nick) + ", who sits at no table: ignored");
  } else if (nombre == "AbandonarMesa") {
    mesa->Abandonar(j.datos.id);
  } else if (nombre == "LevantarBots") {
    if (!p.is_object()) {
      logLine("\"LevantarBots\": payload is not an object (jugadores): dropped");
      return;
    }
    if (Cabe(c.cupos.bots, "LevantarBots", forLog(j.datos.nick))) mesa->LevantarBots(j.datos.id);
  } else if (nombre == "Apuesta") {
    // A payload the reader refuses yields nothing and the bid is dropped. The sender's id comes
    // from the connection, so the table can compare it with any seat the payload claims.
    if (auto a = GameOnLine::ReadApuesta(p)) mesa->Apuesta(j.datos.id, *a);
  } else if (nombre == "CartaMandadaServidor") {
    if (auto x = GameOnLine::ReadCartaEchada(p)) mesa->Carta(j.datos.id, *x);
  } else if (nombre == "Cante") {
    if (auto x = GameOnLine::ReadCante(p)) mesa->Cante(j.datos.id, *x);
  } else if (nombre == "Revancha") {
    mesa->Revancha(j.datos.id);
  } else {
    avisos_.log("unknown event", "unknown event " + forLog(nombre) + ": ignored");
  }
}

// Three ways through: an id and token that verify bind the known player; an id that does not
// verify, or none at all, leads to a new identity; a limit reached or a store that fails ends the
// request without binding anyone.
void Servidor::PlayerData(sio::ConnId id, Conexion& c, const Json& p) {
  const std::string quien = "connection " + std::to_string(id) + " from " + c.direccion;
  if (!Cabe(c.cupos.identidades, "PlayerData", quien)) return;
  auto r = LeerRegistroJugador(p, "PlayerData");
  if (!r) return;
  if (!r->id.empty()) {
    auto v = store_.verifyPlayer(r->id, r->token);
    if (v) return Vincular(id, c, v.value(), r->token);
    // An unreachable store says nothing about the token. Going on would hand a known player a
    // fresh identity in place of its own, so the request ends here.
    if (v.error() == StoreError::unavailable) {
      logLine("PlayerData: store unavailable: " + v.failure().message);
      return;
    }
    if (!Cabe(c.cupos.forjados, "PlayerData with a token that does not verify", quien)) return;
    logLine("PlayerData: id and token do not verify: a new identity");
  }
  // Makes the address's window the first time it asks and finds the same one afterwards, whichever
  // connection asks. ComprobarMes removes it once it is empty.
  auto [d, nueva] = identidadesPorDireccion_.try_emplace(c.direccion, opciones_.newIdentitiesPerAddress, kMinuto);
  if (!Cabe(d->second, "new identity", "address " + c.direccion)) return;
  auto n = store_.createPlayer();
  if (!n) {
    logLine("PlayerData: no new identity: " + n.failure().message);
    return;
  }
  logLine("new player " + n->player.nick);
  Vincular(id, c, n->player, n->token);
}

// Joins a connection and a player in both maps and sends the app its record. It also undoes
// whatever either was bound to before, so that one connection speaks for one player and one player
// has one connection.
void Servidor::Vincular(sio::ConnId id, Conexion& c, StoredPlayer datos, const std::string& token) {
  const std::string pid = datos.id;
  if (!c.jugador.empty() && c.jugador != pid) {
    // This connection spoke for another player before: one identity per connection, so
    // that player loses it and its seat (a server player takes a running match's seat).
    auto viejo = jugadores_.find(c.jugador);
    if (viejo != jugadores_.end() && viejo->second.conexion == id) {
      // Unbound before the calls below, so that nothing they cause is sent to this connection as
      // the old player, and Olvidar is free to drop the entry.
      viejo->second.conexion = 0;
      const std::string dejado = c.jugador;
      DejarDeMirar(viejo->second);
      if (viejo->second.mesa) viejo->second.mesa->Abandonar(dejado);
      BorrarPrivadasVacias(dejado);
      Olvidar(dejado);
    }
  }
  // An entry that is still there keeps its seat, watched table and chat limit; only the stored
  // data and the connection are renewed.
  auto [it, nuevo] = jugadores_.try_emplace(pid);
  Jugador& j = it->second;
  j.datos = datos;
  if (!nuevo && j.conexion != 0 && j.conexion != id) {
    // The same player from a second connection: the newer one takes over.
    logLine("player " + forLog(datos.nick) + " connected again: the older connection is closed");
    // Must come before the close: AlDesconectar then finds no player on the old connection and
    // does not mark the newly bound one absent.
    if (auto o = conexiones_.find(j.conexion); o != conexiones_.end()) o->second.jugador.clear();
    socket_.close(j.conexion);
  }
  j.conexion = id;
  c.jugador = pid;
  logLine("player " + forLog(datos.nick) + " bound (Datos Sincronizados)");
  // For a new identity this is how the app learns the id and token it has to send next time.
  socket_.emit(id, "SincronizarDatos",
                 JsonSincronizarDatos(datos.id, datos.nick, token, datos.idavatar, datos.voz, datos.puntos));
}

// Nick and avatar go to the store first and to memory only if that succeeds, so the two do not
// drift apart. Once the record has been read, the app gets ChangeNickOK or ChangeNickError; an
// unreadable one ends without an answer.
void Servidor::ChangeNick(Jugador& j, const Json& p) {
  auto r = LeerRegistroJugador(p, "ChangeNick");
  if (!r) return;
  auto nick = NickValido(r->name);
  // The nick editor's record carries the avatar chosen with the nick: an allowed one is kept with it.
  auto avatar = parseWholeNumber(r->idavatar);
  // An unchanged avatar is treated as none, which leads to the plain changeNick below.
  if (avatar && *avatar == j.datos.idavatar) avatar.reset();
  if (avatar && !avatarPermitido(*avatar, j.datos.puntos)) {
    logLine("ChangeNick of " + forLog(j.datos.nick) + ": avatar " + forLog(r->idavatar) + " is not allowed with " +
            std::to_string(j.datos.puntos) + " points; the nick alone is changed");
    avatar.reset();
  }
  bool ok = false;
  if (!nick) {
    logLine("ChangeNick of " + forLog(j.datos.nick) + ": not a usable nick");
  } else if (auto s = avatar ? store_.changeNickAndAvatar(j.datos.id, *nick, *avatar)
                             : store_.changeNick(j.datos.id, *nick);
             !s) {
    logLine("ChangeNick of " + forLog(j.datos.nick) + ": " + s.failure().message);
  } else {
    ok = true;
    logLine("player " + forLog(j.datos.nick) + " is now " + forLog(*nick));
    j.datos.nick = *nick;
    if (avatar) j.datos.idavatar = *avatar;
  }
  if (j.conexion) socket_.emit(j.conexion, ok ? "ChangeNickOK" : "ChangeNickError");
  // Last, so that the people at the table see the nick as stored.
  if (ok && j.mesa) j.mesa->PerfilCambiado(PersonaDe(j.datos));
}

// What is allowed depends on the player's points as held in memory, which PuntosDePartida keeps
// current. The app gets no direct answer either way; a change shows through the table, if the
// player sits at one.
void Servidor::ChangeAvatar(Jugador& j, const Json& p) {
  auto r = LeerRegistroJugador(p, "ChangeAvatar");
  if (!r) return;
  auto n = parseWholeNumber(r->idavatar);
  if (!n || !avatarPermitido(*n, j.datos.puntos)) {
    logLine("ChangeAvatar of " + forLog(j.datos.nick) + ": " + forLog(r->idavatar) + " is not allowed with " +
            std::to_string(j.datos.puntos) + " points");
    return;
  }
  if (auto s = store_.changeAvatar(j.datos.id, *n); !s) {
    logLine("ChangeAvatar: " + s.failure().message);
    return;
  }
  j.datos.idavatar = *n;
  if (j.mesa) j.mesa->PerfilCambiado(PersonaDe(j.datos));
}

void Servidor::ChangeVoz(Jugador& j, const Json& p) {
  auto r = LeerRegistroJugador(p, "ChangeVoz");
  if (!r) return;
  if (r->voz != 0 && r->voz != 1) {
    logLine("ChangeVoz of " + forLog(j.datos.nick) + ": " + std::to_string(r->voz) + " is not 0 or 1");
    return;
  }
  if (auto s = store_.changeVoz(j.datos.id, r->voz); !s) {
    logLine("ChangeVoz: " + s.failure().message);
    return;
  }
  j.datos.voz = r->voz;
  if (j.mesa) j.mesa->PerfilCambiado(PersonaDe(j.datos));
}

// ---------------------------------------------------------------- lobby and tables

void Servidor::MesaCambiada() {
  // Parar stops the lobby before the tables, so a table that reports a change while stopping must
  // not wake it.
  if (!parado_) vestibulo_.Cambio();
}

// Null for a key that names no public table, private keys included. PlayerMesa and MirarMesa both
// rely on this to keep private tables from being reached by key.
MesaServidor* Servidor::MesaPublica(std::string_view clave) const {
  const auto n = NumeroDeMesa(clave);
  return n ? mesas_[static_cast<std::size_t>(*n)].get() : nullptr;
}

// porque is written to the log as it comes, so callers pass text from the app through forLog
// first.
void Servidor::Rechazar(const Jugador& j, std::string_view evento, GameOnLine::Negativa n, const std::string& porque) {
  avisos_.log(std::string(evento) + " refused", std::string(evento) + " of " + forLog(j.datos.nick) + " refused: " + porque);
  if (j.conexion) socket_.emit(j.conexion, "MensajeError", JsonMensajeError(n.cod, n.texto));
}

void Servidor::PlayerMesa(Conexion& c, Jugador& j, const Json& p) {
  auto r = LeerRegistroJugador(p, "PlayerMesa");
  if (!r) return;
  MesaServidor* mesa = MesaPublica(r->mesa);
  // A private table by its key only for who sits there already (coming back after a drop):
  // the key is no secret, the code is.
  if (!mesa && j.mesa && j.mesa->Clave() == r->mesa) mesa = j.mesa;
  if (!mesa) return Rechazar(j, "PlayerMesa", kMesaNoExiste, "no table " + forLog(r->mesa));
  const auto asiento = parseWholeNumber(r->asiento);
  if (!asiento || *asiento < 0 || *asiento > 3)
    return Rechazar(j, "PlayerMesa", kAsientoNoExiste, "no seat " + forLog(r->asiento));
  Sentarse(c, j, *mesa, static_cast<int>(*asiento), "PlayerMesa");
}

// The common end of PlayerMesa and UnirseMesaPrivada. A player already at this table may ask
// again, to come back or to try another seat, without using up the limit on seat changes; a seat
// at another table has to be left first.
void Servidor::Sentarse(Conexion& c, Jugador& j, MesaServidor& mesa, int asiento, std::string_view evento) {
  if (j.mesa && j.mesa != &mesa) return Rechazar(j, evento, kEnOtraMesa, "seated at " + j.mesa->Clave());
  const bool estaba = j.mesa == &mesa;
  if (!estaba && !Cabe(c.cupos.asientos, evento, forLog(j.datos.nick)))
    return Rechazar(j, evento, kMuchosAsientos, "too many seats taken");
  j.mesa = &mesa;  // the table may send to the player while it seats it
  const Union u = mesa.Sentar(PersonaDe(j.datos), asiento);
  if (u == Union::ocupado) {
    // Undoes the assignment above for a newcomer only: someone who already sat here and asked for
    // a taken seat still belongs to this table.
    if (!estaba) j.mesa = nullptr;
    return Rechazar(j, evento, kAsientoOcupado, "seat " + std::to_string(asiento) + " of " + mesa.Clave() + " is taken");
  }
  // Sitting down ends watching, the lobby's or a table's.
  if (j.conexion) vestibulo_.Dejar(j.conexion);
  DejarDeMirar(j);
  logLine("Sentarse Mesa: " + mesa.Clave() + " (" + forLog(j.datos.nick) + ", seat " + std::to_string(asiento) + ")");
}

// ---------------------------------------------------------------- private tables

void Servidor::CrearMesaPrivada(Jugador& j) {
  if (j.mesa) return Rechazar(j, "CrearMesaPrivada", kEnOtraMesa, "seated at " + j.mesa->Clave());
  // One table waiting for its players per creator: a second one replaces the first.
  BorrarPrivadasVacias(j.datos.id);
  // Counted after the creator's own waiting table has gone, so replacing it works even when the
  // server is full.
  if (static_cast<int>(privadas_.size()) >= opciones_.maxPrivateTables)
    return Rechazar(j, "CrearMesaPrivada", GameOnLine::kSinMesasPrivadas,
                    std::to_string(privadas_.size()) + " private tables already");
  std::string codigo = CodigoNuevo();
  while (porCodigo_.count(codigo)) codigo = CodigoNuevo();
  // The counter only rises, so a key is not used twice and a removal queued by MesaVacia cannot
  // hit a later table.
  const std::string clave = "P-" + std::to_string(++privadasCreadas_);
  Privada x;
  x.codigo = codigo;
  x.creador = j.datos.id;
  x.mesa = std::make_unique<MesaServidor>(clave, true, ioc_, *this, configMesa_, gAzar, trace_);
  // privadas_ owns the table under its key and porCodigo_ leads from the code to that key. They
  // are filled together and have to be erased together, or the at() in UnirseMesaPrivada would
  // throw.
  privadas_.emplace(clave, std::move(x));
  porCodigo_.emplace(codigo, clave);
  logLine("private table " + clave + " made by " + forLog(j.datos.nick));  // never the code: logs are read by others
  // The creator is not seated by this; it joins with the code like anyone else.
  if (j.conexion) socket_.emit(j.conexion, "MesaPrivadaCreada", JsonMesaPrivadaCreada(codigo, clave));
}

void Servidor::UnirseMesaPrivada(Conexion& c, Jugador& j, const Json& p) {
  auto r = GameOnLine::ReadUnirseMesaPrivada(p);
  if (!r) return;
  const auto ahora = std::chrono::steady_clock::now();
  // Asked before the code is looked up, so while the window is full even a right code is refused
  // and the answer tells nothing about it.
  if (c.codigos.Lleno(ahora))
    return Rechazar(j, "UnirseMesaPrivada", GameOnLine::kDemasiadosIntentos,
                    std::to_string(GameOnLine::kIntentosCodigo) + " wrong codes within the window");
  // Text that cannot be a code takes the same path as an unknown one and counts as a wrong try. A
  // bad seat number with a right code does not count.
  const auto codigo = GameOnLine::NormalizarCodigo(r->codigo);
  const auto it = codigo ? porCodigo_.find(*codigo) : porCodigo_.end();
  if (it == porCodigo_.end()) {
    c.codigos.Anotar(ahora);
    return Rechazar(j, "UnirseMesaPrivada", GameOnLine::kCodigoErroneo, "no table with that code");
  }
  if (r->asiento < 0 || r->asiento > 3)
    return Rechazar(j, "UnirseMesaPrivada", kAsientoNoExiste, "no seat " + std::to_string(r->asiento));
  Sentarse(c, j, *privadas_.at(it->second).mesa, r->asiento, "UnirseMesaPrivada");
}

// Called when the creator disconnects, changes identity or makes another table. It destroys the
// tables at once, so it must not run inside a call of one of them. No espectador can be left
// pointing at such a table, because MirarMesa finds public ones only.
void Servidor::BorrarPrivadasVacias(const std::string& creador) {
  for (auto it = privadas_.begin(); it != privadas_.end();) {
    if (it->second.creador == creador && !it->second.mesa->HayPersonas()) {
      logLine("private table " + it->first + " closed: nobody sat down");
      porCodigo_.erase(it->second.codigo);
      it = privadas_.erase(it);
    } else {
      ++it;
    }
  }
}

void Servidor::MesaVacia(const std::string& clave) {
  // Public tables report here too and are kept: they are not in privadas_.
  if (!privadas_.count(clave)) return;
  // Not from inside the table's own call: it goes once that call is over, if still empty.
  boost::asio::post(ioc_, [this, clave] {
    // Looked up again by key, since in the meantime the table may have been removed or somebody
    // may have sat down.
    auto it = privadas_.find(clave);
    if (parado_ || it == privadas_.end() || it->second.mesa->HayPersonas()) return;
    logLine("private table " + clave + " closed: its last player left");
    porCodigo_.erase(it->second.codigo);
    privadas_.erase(it);
  });
}

// ---------------------------------------------------------------- spectators

void Servidor::MirarMesa(Conexion& c, Jugador& j, const Json& p) {
  auto r = GameOnLine::ReadMirarMesa(p);
  if (!r) return;
  MesaServidor* mesa = MesaPublica(r->mesa);
  if (!mesa) return Rechazar(j, "MirarMesa", kMesaNoExiste, "no table " + forLog(r->mesa));
  if (j.mesa) return Rechazar(j, "MirarMesa", kEnOtraMesa, "seated at " + j.mesa->Clave());
  // Already watching, so neither the emptiness test nor the limit applies and the player is not
  // counted twice.
  if (j.espectador == mesa) return mesa->Mirar(j.datos.id);  // the table as it stands, again
  if (!mesa->EnJuego() && !mesa->HayPersonas())
    return Rechazar(j, "MirarMesa", GameOnLine::kMesaSinPartida, forLog(r->mesa) + " is empty");
  if (static_cast<int>(mesa->Espectadores().size()) >= opciones_.maxSpectators)
    return Rechazar(j, "MirarMesa", GameOnLine::kMesaSinSitio, forLog(r->mesa) + " has its spectators");
  DejarDeMirar(j);
  if (j.conexion) vestibulo_.Dejar(j.conexion);
  j.espectador = mesa;
  mesa->Mirar(j.datos.id);
  logLine(forLog(j.datos.nick) + " watches " + mesa->Clave());
}

// Does nothing for someone who watches no table, so callers need not ask first. It does not drop
// the entry: a caller that has cleared conexion follows it with Olvidar.
void Servidor::DejarDeMirar(Jugador& j) {
  if (!j.espectador) return;
  MesaServidor* m = j.espectador;
  j.espectador = nullptr;
  m->DejarDeMirar(j.datos.id);
}

// Called by a table when a person's seat is given up. A player who is also disconnected may be
// erased here, so code that can lead to this call must not use its Jugador afterwards without
// looking it up again.
void Servidor::AsientoLiberado(const std::string& jugador) {
  auto j = jugadores_.find(jugador);
  if (j == jugadores_.end()) return;
  j->second.mesa = nullptr;
  Olvidar(jugador);
}

void Servidor::PuntosDePartida(const std::string& jugador, int puntos) {
  if (puntos <= 0) return;
  // Checked now and not left to the timer, which may be up to 30 seconds behind: a match that ends
  // just after the month changes then counts for the new one.
  temporada_.Comprobar();
  auto r = store_.addMatchPoints(jugador, puntos, temporada_.MesActual());
  if (!r) {
    logLine("points of a match not stored: " + r.failure().message);
    return;
  }
  // The person may have left before the match ended; the points are stored all the same, and only
  // the copy in memory is skipped. r holds the new total, which the avatar checks use.
  if (auto j = jugadores_.find(jugador); j != jugadores_.end()) {
    j->second.datos.puntos = r.value();
    logLine("player " + forLog(j->second.datos.nick) + " earned " + std::to_string(puntos) + " points");
  }
}

// ---------------------------------------------------------------- chat, background, rankings

void Servidor::Chat(Jugador& j, const Json& p) {
  auto m = GameOnLine::ReadMiMensajeChat(p);
  if (!m) return;
  if (!j.mesa) {
    // A spectator reads the chat and cannot write to it.
    avisos_.log("chat at no table", "MensajeChat of " + forLog(j.datos.nick) + ", who sits at no table: dropped");
    return;
  }
  // The limit belongs to the player and not to the connection, so reconnecting while the entry is
  // kept does not reset it.
  if (!j.chat.Admitir(std::chrono::steady_clock::now())) {
    if (metricas_) metricas_->chatDescartadas.fetch_add(1, std::memory_order_relaxed);
    avisos_.log("chat over its limit", "MensajeChat of " + forLog(j.datos.nick) + ": more than 5 in 5 s, dropped");
    return;
  }
  // Cleaned and cut once, then the same payload goes to everyone. The sender gets it under another
  // event name, which is how its app tells its own line from the others'.
  const Json fuera = JsonChat(j.datos.nick, TextoDeChat(m->mensaje, GameOnLine::kLargoMensajeChat));
  for (const std::string& otro : j.mesa->Personas())
    EnviarA(otro, otro == j.datos.id ? "own MensajeChat" : "MensajeChat", fuera);
  for (const std::string& otro : j.mesa->Espectadores()) EnviarA(otro, "MensajeChat", fuera);
}

void Servidor::EntrarSegundoPlano(sio::ConnId id, Conexion& c) {
  // A second EntrarSegundoPlano starts the time again: destroying the earlier timer ends its wait
  // with an error, and the handler then returns.
  c.segundoPlano = std::make_unique<boost::asio::steady_timer>(ioc_);
  c.segundoPlano->expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(opciones_.backgroundTime)));
  // Captures the id and not c, because the connection may have been erased by the time this runs.
  c.segundoPlano->async_wait([this, id](const boost::system::error_code& ec) {
    if (ec || parado_ || !conexiones_.count(id)) return;
    logLine("connection " + std::to_string(id) + " stayed in the background too long: closed");
    // Sent before the close so that the app can learn the reason.
    socket_.emit(id, "DesconectarEnSegundoPlano");
    socket_.close(id);
  });
}

// A store that fails is logged and the app gets no answer. The month is the one temporada_ last
// settled on, the same that PuntosDePartida adds points to.
void Servidor::Rankings(Jugador& j, std::string_view evento) {
  const std::string mes = temporada_.MesActual();
  if (evento == "PedirRankingMensual") {
    auto r = store_.monthTop(mes, 50);
    if (!r) return logLine("ranking: " + r.failure().message);
    std::vector<LineaMes> lineas;
    for (const auto& l : r.value()) lineas.push_back({l.id, l.nick, l.puntosmes});
    socket_.emit(j.conexion, "RecibirRankingMensual", JsonRankingMensual(lineas));
  } else if (evento == "PedirMiPosicionRanking") {
    auto r = store_.monthPosition(j.datos.id, mes);
    if (!r) return logLine("ranking: " + r.failure().message);
    socket_.emit(j.conexion, "RecibirMiPosicionRanking", JsonMiPosicion(r->posicion, r->puntosmes));
  } else {
    // AlEvento passes three names to this method, so what is left here is PedirRankingGanadores.
    auto r = store_.winners();
    if (!r) return logLine("ranking: " + r.failure().message);
    std::vector<LineaGanador> lineas;
    for (const auto& l : r.value()) lineas.push_back({l.id, l.nick, l.mes});
    socket_.emit(j.conexion, "RecibirRankingGanadores", JsonRankingGanadores(lineas));
  }
}

}  // namespace tapete::server
