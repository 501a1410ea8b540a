#include "Servidor.h"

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

std::optional<int> NumeroDeMesa(std::string_view clave) {
  if (const auto n = numeroMesaOnline(clave); n && *n <= kNumeroMesas) return *n - 1;
  return std::nullopt;
}

Persona PersonaDe(const StoredPlayer& d) { return Persona{d.id, d.nick, d.idavatar, d.voz}; }

}  // namespace

Servidor::Cupos::Cupos(const Opciones& o)
    : identidades(o.identitiesPerMinute, kMinuto),
      forjados(o.forgedTokensPerMinute, kMinuto),
      nicks(o.nickChangesPerMinute, kMinuto),
      asientos(o.seatChangesPerMinute, kMinuto),
      bots(o.botsPerMinute, kMinuto) {}

bool Servidor::Cabe(Limite& limite, std::string_view que, const std::string& quien) {
  if (limite.Admitir(std::chrono::steady_clock::now())) return true;
  avisos_.log(que, std::string(que) + " of " + quien + ": over its limit per minute, refused");
  return false;
}

Servidor::Servidor(boost::asio::io_context& ioc, sio::Server& socket, PlayerStore& store,
                   const Opciones& opciones, const platform::Clock& reloj, platform::Trace* trace)
    : ioc_(ioc),
      socket_(socket),
      store_(store),
      opciones_(opciones),
      temporada_(store, reloj),
      relojMes_(ioc),
      vestibulo_(ioc, socket, [this](int i) { return mesas_[static_cast<std::size_t>(i)]->Listado(); }, kNumeroMesas) {
  ConfigMesa cm;
  cm.juegosGanar = opciones.gamesToWin;
  cm.botDelay = opciones.botDelay;
  cm.turnTime = opciones.turnTime;
  cm.turnGrace = opciones.turnGrace;
  cm.pausaJuego = 8 * opciones.botDelay;
  cm.nivelBot = opciones.botLevel;
  for (int i = 0; i < kNumeroMesas; ++i)
    mesas_[static_cast<std::size_t>(i)] = std::make_unique<MesaServidor>(i, ioc, *this, cm, gAzar, trace);
}

Servidor::~Servidor() { Parar(); }

void Servidor::MedirEn(Metricas& m) {
  metricas_ = &m;
  for (auto& mesa : mesas_) mesa->MedirEn(&m);
}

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

void Servidor::Parar() {
  if (parado_) return;
  parado_ = true;
  relojMes_.cancel();
  vestibulo_.Parar();
  for (auto& m : mesas_) m->Parar();
  for (auto& [id, c] : conexiones_)
    if (c.segundoPlano) c.segundoPlano->cancel();
}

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
  Conexion c(opciones_);
  c.direccion = socket_.remoteAddress(id);
  conexiones_.emplace(id, std::move(c));
}

void Servidor::AlDesconectar(sio::ConnId id) {
  auto it = conexiones_.find(id);
  if (it == conexiones_.end()) return;
  Conexion& c = it->second;
  if (c.segundoPlano) c.segundoPlano->cancel();
  const std::string jugador = c.jugador;
  conexiones_.erase(it);
  vestibulo_.Dejar(id);
  if (jugador.empty()) return;
  auto j = jugadores_.find(jugador);
  if (j == jugadores_.end() || j->second.conexion != id) return;
  j->second.conexion = 0;
  logLine("player " + forLog(j->second.datos.nick) + " disconnected");
  if (j->second.mesa >= 0) mesas_[static_cast<std::size_t>(j->second.mesa)]->Ausente(jugador);
  Olvidar(jugador);
}

void Servidor::Olvidar(const std::string& jugador) {
  auto j = jugadores_.find(jugador);
  if (j != jugadores_.end() && j->second.conexion == 0 && j->second.mesa < 0) jugadores_.erase(j);
}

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

  if (nombre == "PlayerData") return PlayerData(id, c, p);
  if (c.jugador.empty()) {
    avisos_.log("before PlayerData", forLog(nombre) + " before \"PlayerData\": ignored");
    return;
  }
  Jugador& j = jugadores_.at(c.jugador);
  MesaServidor* mesa = j.mesa >= 0 ? mesas_[static_cast<std::size_t>(j.mesa)].get() : nullptr;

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
  } else if (nombre == "EntrarSegundoPlano") {
    EntrarSegundoPlano(id, c);
    if (mesa) mesa->SegundoPlano(j.datos.id, true);
  } else if (nombre == "SalirSegundoPlano") {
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

void Servidor::PlayerData(sio::ConnId id, Conexion& c, const Json& p) {
  const std::string quien = "connection " + std::to_string(id) + " from " + c.direccion;
  if (!Cabe(c.cupos.identidades, "PlayerData", quien)) return;
  auto r = LeerRegistroJugador(p, "PlayerData");
  if (!r) return;
  if (!r->id.empty()) {
    auto v = store_.verifyPlayer(r->id, r->token);
    if (v) return Vincular(id, c, v.value(), r->token);
    if (v.error() == StoreError::unavailable) {
      logLine("PlayerData: store unavailable: " + v.failure().message);
      return;
    }
    if (!Cabe(c.cupos.forjados, "PlayerData with a token that does not verify", quien)) return;
    logLine("PlayerData: id and token do not verify: a new identity");
  }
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

void Servidor::Vincular(sio::ConnId id, Conexion& c, StoredPlayer datos, const std::string& token) {
  const std::string pid = datos.id;
  if (!c.jugador.empty() && c.jugador != pid) {
    // This connection spoke for another player before: one identity per connection, so
    // that player loses it and its seat (a server player takes a running match's seat).
    auto viejo = jugadores_.find(c.jugador);
    if (viejo != jugadores_.end() && viejo->second.conexion == id) {
      viejo->second.conexion = 0;
      const std::string dejado = c.jugador;
      if (viejo->second.mesa >= 0) mesas_[static_cast<std::size_t>(viejo->second.mesa)]->Abandonar(dejado);
      Olvidar(dejado);
    }
  }
  auto [it, nuevo] = jugadores_.try_emplace(pid);
  Jugador& j = it->second;
  j.datos = datos;
  if (!nuevo && j.conexion != 0 && j.conexion != id) {
    // The same player from a second connection: the newer one takes over.
    logLine("player " + forLog(datos.nick) + " connected again: the older connection is closed");
    if (auto o = conexiones_.find(j.conexion); o != conexiones_.end()) o->second.jugador.clear();
    socket_.close(j.conexion);
  }
  j.conexion = id;
  c.jugador = pid;
  logLine("player " + forLog(datos.nick) + " bound (Datos Sincronizados)");
  socket_.emit(id, "SincronizarDatos",
                 JsonSincronizarDatos(datos.id, datos.nick, token, datos.idavatar, datos.voz, datos.puntos));
}

void Servidor::ChangeNick(Jugador& j, const Json& p) {
  auto r = LeerRegistroJugador(p, "ChangeNick");
  if (!r) return;
  auto nick = NickValido(r->name);
  // The nick editor's record carries the avatar chosen with the nick: an allowed one is kept with it.
  auto avatar = parseWholeNumber(r->idavatar);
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
  if (ok && j.mesa >= 0) mesas_[static_cast<std::size_t>(j.mesa)]->PerfilCambiado(PersonaDe(j.datos));
}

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
  if (j.mesa >= 0) mesas_[static_cast<std::size_t>(j.mesa)]->PerfilCambiado(PersonaDe(j.datos));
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
  if (j.mesa >= 0) mesas_[static_cast<std::size_t>(j.mesa)]->PerfilCambiado(PersonaDe(j.datos));
}

// ---------------------------------------------------------------- lobby and tables

void Servidor::MesaCambiada() {
  if (!parado_) vestibulo_.Cambio();
}

void Servidor::PlayerMesa(Conexion& c, Jugador& j, const Json& p) {
  auto r = LeerRegistroJugador(p, "PlayerMesa");
  if (!r) return;
  auto rechazar = [&](int cod, std::string_view texto, const std::string& porque) {
    avisos_.log("PlayerMesa refused", "PlayerMesa of " + forLog(j.datos.nick) + " refused: " + porque);
    if (j.conexion) socket_.emit(j.conexion, "MensajeError", JsonMensajeError(cod, texto));
  };
  const auto numero = NumeroDeMesa(r->mesa);
  const auto asiento = parseWholeNumber(r->asiento);
  if (!numero) return rechazar(1, "La mesa no existe.", "no table " + forLog(r->mesa));
  if (!asiento || *asiento < 0 || *asiento > 3)
    return rechazar(2, "El asiento no existe.", "no seat " + forLog(r->asiento));
  if (j.mesa >= 0 && j.mesa != *numero)
    return rechazar(3, "Ya estás sentado en otra mesa.", "seated at " + mesas_[static_cast<std::size_t>(j.mesa)]->Clave());
  MesaServidor& mesa = *mesas_[static_cast<std::size_t>(*numero)];
  const bool estaba = j.mesa == *numero;
  if (!estaba && !Cabe(c.cupos.asientos, "PlayerMesa", forLog(j.datos.nick)))
    return rechazar(5, "Demasiados cambios de asiento: espera un minuto.", "too many seats taken");
  j.mesa = *numero;  // the table may send to the player while it seats it
  const Union u = mesa.Sentar(PersonaDe(j.datos), *asiento);
  if (u == Union::ocupado) {
    if (!estaba) j.mesa = -1;
    return rechazar(4, "El asiento está ocupado.", "seat " + std::to_string(*asiento) + " of " + mesa.Clave() + " is taken");
  }
  if (j.conexion) vestibulo_.Dejar(j.conexion);
  logLine("Sentarse Mesa: " + std::to_string(*numero + 1) + " (" + forLog(j.datos.nick) + ", seat " +
          std::to_string(*asiento) + ")");
}

void Servidor::AsientoLiberado(const std::string& jugador) {
  auto j = jugadores_.find(jugador);
  if (j == jugadores_.end()) return;
  j->second.mesa = -1;
  Olvidar(jugador);
}

void Servidor::PuntosDePartida(const std::string& jugador, int puntos) {
  if (puntos <= 0) return;
  temporada_.Comprobar();
  auto r = store_.addMatchPoints(jugador, puntos, temporada_.MesActual());
  if (!r) {
    logLine("points of a match not stored: " + r.failure().message);
    return;
  }
  if (auto j = jugadores_.find(jugador); j != jugadores_.end()) {
    j->second.datos.puntos = r.value();
    logLine("player " + forLog(j->second.datos.nick) + " earned " + std::to_string(puntos) + " points");
  }
}

// ---------------------------------------------------------------- chat, background, rankings

void Servidor::Chat(Jugador& j, const Json& p) {
  auto m = GameOnLine::ReadMiMensajeChat(p);
  if (!m) return;
  if (j.mesa < 0) {
    avisos_.log("chat at no table", "MensajeChat of " + forLog(j.datos.nick) + ", who sits at no table: dropped");
    return;
  }
  if (!j.chat.Admitir(std::chrono::steady_clock::now())) {
    if (metricas_) metricas_->chatDescartadas.fetch_add(1, std::memory_order_relaxed);
    avisos_.log("chat over its limit", "MensajeChat of " + forLog(j.datos.nick) + ": more than 5 in 5 s, dropped");
    return;
  }
  const Json fuera = JsonChat(j.datos.nick, TextoDeChat(m->mensaje, GameOnLine::kLargoMensajeChat));
  for (const std::string& otro : mesas_[static_cast<std::size_t>(j.mesa)]->Personas())
    EnviarA(otro, otro == j.datos.id ? "own MensajeChat" : "MensajeChat", fuera);
}

void Servidor::EntrarSegundoPlano(sio::ConnId id, Conexion& c) {
  c.segundoPlano = std::make_unique<boost::asio::steady_timer>(ioc_);
  c.segundoPlano->expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(opciones_.backgroundTime)));
  c.segundoPlano->async_wait([this, id](const boost::system::error_code& ec) {
    if (ec || parado_ || !conexiones_.count(id)) return;
    logLine("connection " + std::to_string(id) + " stayed in the background too long: closed");
    socket_.emit(id, "DesconectarEnSegundoPlano");
    socket_.close(id);
  });
}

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
    auto r = store_.winners();
    if (!r) return logLine("ranking: " + r.failure().message);
    std::vector<LineaGanador> lineas;
    for (const auto& l : r.value()) lineas.push_back({l.id, l.nick, l.mes});
    socket_.emit(j.conexion, "RecibirRankingGanadores", JsonRankingGanadores(lineas));
  }
}

}  // namespace tapete::server
