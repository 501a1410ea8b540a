/*
 * Runs one table through its phases: waiting for players, a match of several games with a pause
 * between them, then a rematch window that leads back to waiting. People's messages and the timer
 * change the game state, and Procesar then walks the events that state has added, tells seats,
 * spectators and server players, and hands out the next turn. One timer serves every delay, and
 * Actuar decides from the phase what its expiry means. Each seat also has a model of its app's
 * display queue, so that time limits start when the app shows the turn. There are no locks, so
 * calls and timer handlers must not overlap.
 */
#include "MesaServidor.h"

#include <algorithm>

#include "GameBots/CartaBaraja.h"
#include "Ranking.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Cante.h"
#include "Ritmo/Pausas.h"
#include "platform/Log.h"

namespace tapete::server {

using Juego::Decision;
using Juego::Evento;
using platform::logLine;

namespace {

constexpr std::string_view kTextoEspera = "Esperando jugadores... ";
constexpr std::array<std::string_view, 8> kNombresBots{"Lola",   "Paco", "Carmen",  "Manolo",
                                                       "Rosario", "Curro", "Maruja", "Pepe"};

// Folds the game's reasons into the coarser ones the metrics count. The default takes the song
// refusals, but would also take `ninguno`, so call it only after a refusal.
MotivoRechazo Motivo(Juego::Rechazo r) {
  switch (r) {
    case Juego::Rechazo::terminado: return MotivoRechazo::juegoTerminado;
    case Juego::Rechazo::fueraDeTurno: return MotivoRechazo::fueraDeTurno;
    case Juego::Rechazo::noEsApuesta:
    case Juego::Rechazo::apuestaNoOfrecida: return MotivoRechazo::apuestaNoValida;
    case Juego::Rechazo::cartaNoEnMano: return MotivoRechazo::cartaNoEnMano;
    case Juego::Rechazo::cartaNoValida: return MotivoRechazo::cartaNoValida;
    default: return MotivoRechazo::canteNoValido;
  }
}

// Text for the log only. Without a default, a compiler can warn when a new reason has no text; the
// last return catches a value outside the list.
std::string_view TextoRechazo(Juego::Rechazo r) {
  switch (r) {
    case Juego::Rechazo::ninguno: return "accepted";
    case Juego::Rechazo::terminado: return "the game is over";
    case Juego::Rechazo::fueraDeTurno: return "out of turn";
    case Juego::Rechazo::noEsApuesta: return "not a bid";
    case Juego::Rechazo::apuestaNoOfrecida: return "above what the side needs";
    case Juego::Rechazo::cartaNoEnMano: return "not in the hand";
    case Juego::Rechazo::cartaNoValida: return "refused by the acceptance rule";
    case Juego::Rechazo::canteContrato: return "no songs under this contract";
    case Juego::Rechazo::canteTurno: return "not the singer's turn";
    case Juego::Rechazo::canteDerecho: return "the side has no right to sing";
    case Juego::Rechazo::canteYa40: return "the 40 was sung already";
    case Juego::Rechazo::canteSin40: return "no pair in trumps";
    case Juego::Rechazo::canteSinCante: return "no pair to sing";
    case Juego::Rechazo::canteNoValido: return "not a valid song";
  }
  return "refused";
}

Json CartaTrazada(Reglas::Carta c) {
  return Json::array({std::string(Reglas::NombrePalo(c.palo)), std::string(Reglas::NombreFigura(c.figura))});
}

// A song as it lies among the cards of a team's pile in DatosReconectar.
Json EntradaCante(int jugador, Reglas::Palo palo, int valor) {
  Json e = Json::object();
  e["palo"] = std::string(Reglas::NombrePalo(palo));
  e["figura"] = "cantar";
  e["valor"] = valor;
  e["jugador"] = jugador;
  return e;
}

// The timer wants the clock's own tick type, so fractional seconds have to be cast explicitly.
std::chrono::steady_clock::duration Duracion(double segundos) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(segundos));
}

// The clock the queue models and the turn limits are kept on.
double Ahora() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// `trace` may be null, which turns tracing off. No wait is started here: a table without a match
// has no timer running.
MesaServidor::MesaServidor(std::string clave, bool privada, boost::asio::io_context& ioc, SalidaMesa& salida,
                           const ConfigMesa& config, Reglas::FuenteAzar& azar, platform::Trace* trace)
    : clave_(std::move(clave)),
      privada_(privada),
      salida_(salida),
      config_(config),
      azar_(azar),
      trace_(trace),
      timer_(ioc) {}

MesaServidor::~MesaServidor() { Parar(); }

// cancel() cannot recall a wait that has already expired and whose handler is queued. Raising the
// generation makes that handler see it is out of date and do nothing.
void MesaServidor::Parar() {
  ++generacion_;
  timer_.cancel();
}

// ---------------------------------------------------------------- seats

int MesaServidor::AsientoDe(const std::string& jugador) const {
  for (int s = 0; s < 4; ++s)
    if (sillas_[s].tipo == Silla::Tipo::persona && sillas_[s].persona.id == jugador) return s;
  // Callers take -1 as "not seated here" and must test it before using it as an index.
  return -1;
}

// A free seat keeps the defaults of Asiento; only its `libre` is read by the writers.
Asientos MesaServidor::VistaAsientos() const {
  Asientos a;
  for (int s = 0; s < 4; ++s) {
    const Silla& x = sillas_[s];
    Asiento& v = a[static_cast<std::size_t>(s)];
    v.libre = x.tipo == Silla::Tipo::libre;
    if (x.tipo == Silla::Tipo::persona) {
      v.name = x.persona.nick;
      v.persona = true;
      v.idavatar = x.persona.idavatar;
      v.voz = x.persona.voz;
    } else if (x.tipo == Silla::Tipo::bot) {
      v.name = x.nombreBot;
      v.persona = false;
      v.idavatar = x.avatarBot;
      // A server player's voice follows from its avatar: 0 to 11 give voice 0, and 12 to 23 give
      // voice 1.
      v.voz = x.avatarBot > 11 ? 1 : 0;
    }
  }
  return a;
}

// Before the first match and after the table is cleared there is no match, and both teams show 0
// games.
std::array<int, 2> MesaServidor::Juegos() const { return partida_ ? partida_->Juegos() : std::array<int, 2>{}; }

Json MesaServidor::Roster() const { return JsonRoster(VistaAsientos(), Juegos()); }

int MesaServidor::Ocupados() const {
  int n = 0;
  for (const Silla& s : sillas_) n += s.tipo == Silla::Tipo::libre ? 0 : 1;
  return n;
}

// Server players do not count: a table left with none but them is reset.
bool MesaServidor::HayPersonas() const {
  for (const Silla& s : sillas_)
    if (s.tipo == Silla::Tipo::persona) return true;
  return false;
}

MesaListada MesaServidor::Listado() const {
  return MesaListada{VistaAsientos(), Juegos(), config_.nivelBot == NivelBot::experto,
                     static_cast<int>(espectadores_.size())};
}

// Watching twice adds no second entry but sends the data again. The spectator is added before the
// message is built, so the number in it includes the newcomer.
void MesaServidor::Mirar(const std::string& jugador) {
  if (std::find(espectadores_.begin(), espectadores_.end(), jugador) == espectadores_.end())
    espectadores_.push_back(jugador);
  salida_.EnviarA(jugador, "DatosEspectador",
                  JsonDatosEspectador(clave_, static_cast<int>(espectadores_.size()), DatosReconectar(Juego::kSinAsiento)));
  salida_.MesaCambiada();
}

void MesaServidor::DejarDeMirar(const std::string& jugador) {
  // Only a real removal is announced, so the call does no harm for somebody who was not watching.
  if (std::erase(espectadores_, jugador) > 0) salida_.MesaCambiada();
}

std::vector<std::string> MesaServidor::Personas() const {
  std::vector<std::string> r;
  for (const Silla& s : sillas_)
    if (s.tipo == Silla::Tipo::persona) r.push_back(s.persona.id);
  return r;
}

// Each frame is encoded once, whoever it goes to.
void MesaServidor::Difundir(std::string_view evento, const Json& payload, int propio, bool aEspectadores) {
  // Seat `propio` gets the same payload under the event name with "own " in front, which tells
  // that app the event is about its own seat. With -1 no seat is singled out.
  const auto comun = sio::Server::frame(evento, payload);
  for (int s = 0; s < 4; ++s) {
    if (sillas_[s].tipo != Silla::Tipo::persona) continue;
    if (s == propio)
      salida_.EnviarA(sillas_[s].persona.id, "own " + std::string(evento), payload);
    else
      salida_.EnviarTrama(sillas_[s].persona.id, comun);
  }
  if (aEspectadores)
    for (const std::string& e : espectadores_) salida_.EnviarTrama(e, comun);
}

// Unlike Difundir, which renames the event for one seat, this sends that seat nothing at all.
void MesaServidor::DifundirSalvo(int asiento, std::string_view evento, const Json& payload, bool aEspectadores) {
  const auto comun = sio::Server::frame(evento, payload);
  for (int s = 0; s < 4; ++s)
    if (s != asiento && sillas_[s].tipo == Silla::Tipo::persona) salida_.EnviarTrama(sillas_[s].persona.id, comun);
  if (aEspectadores)
    for (const std::string& e : espectadores_) salida_.EnviarTrama(e, comun);
}

// Assigning a fresh Silla drops the person, the server player, the queue model and the rematch
// answer together, so nothing passes to the next occupant.
void MesaServidor::Vaciar(int asiento) { sillas_[asiento] = Silla{}; }

// Replaces whatever the seat held. LevantarBots calls it for free seats, BotToma for the seat of a
// person who is leaving.
void MesaServidor::NuevoBot(int asiento) {
  Silla& x = sillas_[asiento];
  x = Silla{};
  x.tipo = Silla::Tipo::bot;
  // The names go round in order, so up to eight server players created in a row have different
  // names.
  x.nombreBot = std::string(kNombresBots[static_cast<std::size_t>(nombresUsados_++) % kNombresBots.size()]);
  // The upper end is exclusive, so avatars run from 0 to 23.
  x.avatarBot = azar_.Rango(0, 24);
  // It knows nothing of how the others play: persons come and go, and so do its own kind.
  x.bot = CrearBot(config_.nivelBot, x.nombreBot, "bot-" + clave_ + "-" + std::to_string(asiento),
                   std::to_string(asiento), *this, Experto::Perfiles{});
  x.bot->idavatar = std::to_string(x.avatarBot);
  x.bot->njuegosganar = config_.juegosGanar;
}

// Covers three cases: a person who already sits here, one who returns during a match, and a
// newcomer. `asiento` is used as an index directly, so it must be 0 to 3.
Union MesaServidor::Sentar(const Persona& p, int asiento) {
  const bool enPartida = fase_ == Fase::partida || fase_ == Fase::pausa;
  if (const int mio = AsientoDe(p.id); mio >= 0) {
    // One person never holds two seats of the same table.
    if (mio != asiento) return Union::ocupado;
    Silla& x = sillas_[asiento];
    // Takes the whole record again, since the nick or the avatar may have changed since the person
    // sat down.
    x.persona = p;
    // Outside a match there is no game to restore, so the same seat just gets its replies again.
    if (!enPartida) {
      salida_.EnviarA(p.id, "UnidoMesa", JsonUnidoMesa("0", Roster(), privada_ ? clave_ : ""));
      if (fase_ == Fase::espera) salida_.EnviarA(p.id, "own ComenzarPartida", JsonMensaje(kTextoEspera));
      return Union::nuevo;
    }
    x.presente = true;
    // A new table screen: its queue is empty and counts its deals from none.
    x.cola = ritmo::ColaMesa{};
    x.cola.Acuerdo(Ahora());
    x.repartos = 0;
    logLine(p.nick + " is back at " + clave_ + ", seat " + std::to_string(asiento));
    // "1" marks a seat taken up again in a running match; the other replies carry "0".
    salida_.EnviarA(p.id, "UnidoMesa", JsonUnidoMesa("1", Roster(), privada_ ? clave_ : ""));
    Json m = Json::object();
    m["message"] = DatosReconectar(asiento);
    salida_.EnviarA(p.id, "DatosReconectarPartida", m);
    // The game is looked up again because a match may be between games, and only a pending bid is
    // asked for again. A pending card turn is already in the reconnection data.
    const Juego::EstadoJuego* j = partida_ ? partida_->Actual() : nullptr;
    // The turn's clock runs on as it was: coming back again and again cannot hold the table.
    if (fase_ == Fase::partida && j && j->Turno() == asiento && j->Pujando())
      salida_.EnviarA(p.id, "own PedirApuesta", JsonMano(asiento));
    return Union::retoma;
  }
  // A newcomer needs a free seat and a table with no match running; the seat of a server player is
  // not given up.
  if (enPartida || sillas_[asiento].tipo != Silla::Tipo::libre) return Union::ocupado;

  Silla& x = sillas_[asiento];
  x = Silla{};
  x.tipo = Silla::Tipo::persona;
  x.persona = p;
  // Sitting down after a match is asking for the next one.
  x.revancha = fase_ == Fase::revancha;
  // Sent before the match can start below, so the app knows its table by the time the first deal
  // reaches it.
  salida_.EnviarA(p.id, "UnidoMesa", JsonUnidoMesa("0", Roster(), privada_ ? clave_ : ""));
  Difundir("DatosJugadores", Roster(), asiento);
  salida_.MesaCambiada();
  // The fourth seat starts the match. In the rematch phase a full table still waits for the
  // answers of those who played.
  if (fase_ == Fase::espera && Ocupados() == 4) {
    EmpezarPartida();
  } else {
    salida_.EnviarA(p.id, "own ComenzarPartida", JsonMensaje(kTextoEspera));
    if (fase_ == Fase::revancha) ComprobarRevancha();
  }
  return Union::nuevo;
}

// Releases each person, clears server players too and forgets the match. MesaVacia comes last,
// when the table is already back in its waiting state, and callers return right after this.
void MesaServidor::Reiniciar() {
  Parar();
  for (int s = 0; s < 4; ++s) {
    if (sillas_[s].tipo == Silla::Tipo::persona) salida_.AsientoLiberado(sillas_[s].persona.id);
    Vaciar(s);
  }
  partida_.reset();
  fase_ = Fase::espera;
  salida_.MesaCambiada();
  salida_.MesaVacia(clave_);
}

void MesaServidor::Abandonar(const std::string& jugador) {
  const int s = AsientoDe(jugador);
  if (s < 0) return;
  logLine(sillas_[s].persona.nick + " left " + clave_);
  const bool enPartida = fase_ == Fase::partida || fase_ == Fase::pausa;
  // A copy, because `jugador` could refer to the id stored in the seat, which is overwritten in
  // the next step.
  const std::string id = jugador;
  // A running game needs its four seats filled, so a server player takes over; at other times the
  // seat simply becomes free.
  if (enPartida) {
    BotToma(s);
  } else {
    Vaciar(s);
  }
  salida_.AsientoLiberado(id);
  // Checked after the seat has changed hands: if the last person has gone, even a running match is
  // dropped.
  if (!HayPersonas()) return Reiniciar();
  Difundir("DatosJugadores", Roster());
  salida_.MesaCambiada();
  // The one who left may have been the last whose answer was missing.
  if (fase_ == Fase::revancha) ComprobarRevancha();
}

// The connection is gone but the person may return, so during a match the seat is kept and only
// marked as absent.
void MesaServidor::Ausente(const std::string& jugador) {
  const int s = AsientoDe(jugador);
  if (s < 0) return;
  // Before or after a match a seat of somebody gone would only keep the others waiting.
  if (fase_ == Fase::espera || fase_ == Fase::revancha) return Abandonar(jugador);
  Silla& x = sillas_[s];
  x.presente = false;
  const double parada = x.cola.Seguir(Ahora());  // a stop the connection ended with
  const Juego::EstadoJuego* j = partida_ ? partida_->Actual() : nullptr;
  // No app to follow any more: the seat has what --turn-time gives, never more than it had.
  if (fase_ == Fase::partida && j && j->Turno() == s) {
    // The limit is first moved by the time the app was stopped, then capped. With 10 s left when
    // an 8 s stop began, the person still has 10 s; if turnTime is 5, the cap makes it 5.
    limiteTurno_ = std::min(limiteTurno_ + parada, Ahora() + config_.turnTime);
    ProgramarTurno(s);
  }
}

// `entra` is true when the app goes to the background. Its clocks then stand still, and on its
// return the limits move later by as long as the stop lasted.
void MesaServidor::SegundoPlano(const std::string& jugador, bool entra) {
  const int s = AsientoDe(jugador);
  if (s < 0 || !sillas_[s].presente) return;
  Silla& x = sillas_[s];
  const Juego::EstadoJuego* j = partida_ ? partida_->Actual() : nullptr;
  const bool suTurno = fase_ == Fase::partida && j && !j->Terminado() && j->Turno() == s;
  if (entra) {
    x.cola.Parar(Ahora());
  } else {
    const double movido = x.cola.Seguir(Ahora());
    // Limits are absolute times, so a stop is made up for by adding its length: 6 s in the
    // background put both limits 6 s later.
    x.revanchaHasta += movido;
    if (suTurno) limiteTurno_ += movido;
  }
  // Needed in both directions: ProgramarTurno drops the wait while the queue is stopped and sets
  // it again once it runs.
  if (suTurno) ProgramarTurno(s);
  if (fase_ == Fase::revancha) ProgramarRevancha();
}

void MesaServidor::PerfilCambiado(const Persona& p) {
  const int s = AsientoDe(p.id);
  if (s < 0) return;
  sillas_[s].persona = p;
  Difundir("DatosJugadores", Roster());
  salida_.MesaCambiada();
}

// Only somebody seated here can ask, so the match that starts has at least one person in it.
void MesaServidor::LevantarBots(const std::string& jugador) {
  if (AsientoDe(jugador) < 0) return;
  if (fase_ != Fase::espera) {
    logLine("LevantarBots at " + clave_ + ": a match is running, ignored");
    return;
  }
  // People already seated keep their places. After this loop all four seats are taken, as
  // EmpezarPartida needs.
  for (int s = 0; s < 4; ++s)
    if (sillas_[s].tipo == Silla::Tipo::libre) NuevoBot(s);
  logLine("LevantarBots at " + clave_);
  EmpezarPartida();
}

// A server player takes the seat of a person who left during the match, with what that
// seat knows of the game so far.
void MesaServidor::BotToma(int asiento) {
  NuevoBot(asiento);
  const Juego::EstadoJuego* j = partida_ ? partida_->Actual() : nullptr;
  // Between two games there is nothing to catch up on: the next deal reaches this server player
  // like the others.
  if (fase_ != Fase::partida || !j) return;
  Bot& bot = *sillas_[asiento].bot;
  // The hand as it was dealt, because the events replayed below take out the cards played since.
  const auto mias = Reglas::CartasDeAsiento(j->Baraja(), asiento, j->Mano());
  bot.DatosPartida(mias, j->CartaTriunfo(), j->Mano(),
                   j->JuegosAntes()[Reglas::IndiceEquipo(Reglas::EquipoDe(asiento))]);
  for (const Evento& e : j->Eventos()) {
    switch (e.tipo) {
      case Evento::Tipo::contrato: bot.RecibirApuesta(e.valor); break;
      case Evento::Tipo::carta:
        if (e.asiento == asiento) {
          // This card was played by the person, so the newcomer has not dropped it itself: its
          // hand and its round are brought up to date before it hears of the card.
          bot.miscartas.remove(e.carta);
          ++bot.ronda;
        }
        bot.CartaMandadaCliente(Reglas::Jugada{e.asiento, e.carta});
        break;
      case Evento::Tipo::baza: bot.RecogerMano(e.asiento); break;
      case Evento::Tipo::cante: bot.CanteOtros(); break;
      default: break;
    }
  }
  // If the table was waiting for this seat, the short delay of a server player replaces the
  // person's time limit.
  if (j->Turno() == asiento) Programar(config_.botDelay);
}

// ---------------------------------------------------------------- the match

void MesaServidor::EmpezarPartida() {
  // Who controls a seat is fixed for the whole match: a seat taken over later still counts as a
  // person's in the game's rules.
  Juego::Controles controles{};
  for (int s = 0; s < 4; ++s) {
    controles[s] = sillas_[s].tipo == Silla::Tipo::bot ? Juego::Control::computadora : Juego::Control::persona;
    sillas_[s].juegosDeclarados = 0;
    sillas_[s].revancha = false;
    sillas_[s].repartos = 0;  // the app counts a match's deals from its start (the ads rule)
  }
  // Replaces any earlier match, so its score and events are gone from here on.
  partida_.emplace(config_.juegosGanar, controles);
  fase_ = Fase::partida;
  logLine("match starts at " + clave_);
  Difundir("DatosJugadores", Roster());
  salida_.MesaCambiada();
  Repartir();
}

void MesaServidor::Repartir() {
  fase_ = Fase::partida;
  // No further game to deal means that the match is over.
  if (!partida_->Repartir(azar_)) return FinPartida();
  // The new game has its own event list, so sending starts again from its first event.
  emitidos_ = 0;
  Procesar();
}

// Takes the entry by value so it can add the table's key. It does not test `trace_`; its callers
// do that first.
void MesaServidor::Trazar(Json e) {
  e["mesa"] = clave_;
  trace_->write(e);
}

// Adds a step to the queue model of each person present, which is how Turno later knows when an
// app will get to the turn. `salvo` is a seat whose app has shown the step already.
void MesaServidor::Anotar(ritmo::Paso paso, int salvo) {
  const double t = Ahora();
  for (int s = 0; s < 4; ++s)
    if (s != salvo && sillas_[s].tipo == Silla::Tipo::persona && sillas_[s].presente) sillas_[s].cola.Encolar(t, paso);
}

void MesaServidor::AnotarReparto() {
  const double t = Ahora();
  for (Silla& x : sillas_) {
    if (x.tipo != Silla::Tipo::persona || !x.presente) continue;
    // Counted for each seat, because a person who came back starts again from none. If
    // kCadaAnuncio were 3, the deals 3, 6 and 9 of that seat would take the longer step.
    const bool anuncio = ++x.repartos % pausas::kCadaAnuncio == 0;
    x.cola.Encolar(t, anuncio ? ritmo::Paso::repartoAnuncio : ritmo::Paso::reparto);
  }
}

// An answer from a seat shows that its app has got this far, so its queue model is brought up to
// the present. An absent seat has no app to follow.
void MesaServidor::Visto(int asiento) {
  if (asiento >= 0 && sillas_[asiento].presente) sillas_[asiento].cola.Acuerdo(Ahora());
}

// Tells the players and the server's own players what the game state says happened since
// the last time, then hands out the next decision.
void MesaServidor::Procesar(bool otraVez) {
  // Needs a game in place: the pointer is not tested here. `emitidos_` keeps its value between
  // calls, so each event goes out once however often this runs.
  const Juego::EstadoJuego& j = *partida_->Actual();
  const auto eventos = j.Eventos();
  for (; emitidos_ < eventos.size(); ++emitidos_) {
    const Evento& e = eventos[emitidos_];
    // What the spectators get is what no seat is needed to see.
    const bool publico = Juego::VisiblePara(e, Juego::kSinAsiento);
    switch (e.tipo) {
      case Evento::Tipo::reparto: {
        // The trace gets the whole deck in its order; people and spectators get filtered views of
        // it.
        if (trace_) {
          Json deck = Json::array();
          for (const Reglas::Carta& c : j.Baraja()) deck.push_back(CartaTrazada(c));
          Trazar(Json{{"ev", "deal"}, {"mano", j.Mano()}, {"deck", deck}, {"myposicion", -1}});
        }
        for (int s = 0; s < 4; ++s) {
          // Server players get their own hand, the trump card, who leads and the games their team
          // had before this deal.
          if (!sillas_[s].bot) continue;
          const auto mias = Reglas::CartasDeAsiento(j.Baraja(), s, j.Mano());
          sillas_[s].bot->DatosPartida(mias, j.CartaTriunfo(), j.Mano(),
                                       j.JuegosAntes()[Reglas::IndiceEquipo(Reglas::EquipoDe(s))]);
        }
        // Each person gets the deal as its own seat sees it, never the other hands.
        for (int s = 0; s < 4; ++s)
          if (sillas_[s].tipo == Silla::Tipo::persona)
            salida_.EnviarA(sillas_[s].persona.id, s == j.Mano() ? "own DatosPartida" : "DatosPartida",
                            DatosPartida(s));
        AnotarReparto();
        if (publico && !espectadores_.empty()) {
          // Every spectator sees the same cards, so one frame serves them all.
          const auto trama = sio::Server::frame("DatosPartida", DatosPartida(Juego::kSinAsiento));
          for (const std::string& x : espectadores_) salida_.EnviarTrama(x, trama);
        }
        break;
      }
      case Evento::Tipo::cartasPropias: break;  // in each seat's own "DatosPartida"
      case Evento::Tipo::apuesta:
        Contar(&Metricas::apuestas);
        if (trace_) Trazar(Json{{"ev", "bid"}, {"seat", e.asiento}, {"bid", e.valor}});
        Difundir("MostrarApuesta", JsonMostrarApuesta(e.asiento, e.valor), e.asiento, publico);
        // A value EsApuesta does not accept is sent like the others but adds no step to the
        // queues.
        if (Reglas::EsApuesta(e.valor)) Anotar(ritmo::Paso::apuesta);
        break;
      case Evento::Tipo::contrato:
        if (trace_) Trazar(Json{{"ev", "contract"}, {"contract", e.valor}, {"declarer", e.asiento}});
        // Server players hear the final contract here, not each bid; ActuaBot gives them the full
        // list of events before they decide.
        for (Silla& s : sillas_)
          if (s.bot) s.bot->RecibirApuesta(e.valor);
        Difundir("FinApuesta", JsonMostrarApuesta(e.asiento, e.valor), e.asiento, publico);
        break;
      case Evento::Tipo::carta:
        Contar(&Metricas::cartas);
        if (trace_) Trazar(Json{{"ev", "play"}, {"seat", e.asiento}, {"card", CartaTrazada(e.carta)}});
        for (Silla& s : sillas_)
          if (s.bot) s.bot->CartaMandadaCliente(Reglas::Jugada{e.asiento, e.carta});
        // With -1 the seat that played gets its card back under the same event name as the others.
        Difundir("CartaMandadaCliente", JsonCartaEchada(clave_, e.carta, e.asiento), -1, publico);
        Anotar(ritmo::Paso::carta);
        break;
      case Evento::Tipo::cante:
        if (trace_) Trazar(Json{{"ev", "song"}, {"seat", e.asiento}, {"palo", Reglas::NombrePalo(e.palo)}, {"valor", e.valor}});
        for (Silla& s : sillas_)
          if (s.bot) s.bot->CanteOtros();
        // The singer's app has shown its own song already.
        DifundirSalvo(e.asiento, "Cante", JsonCante(e.asiento, e.palo, e.valor), publico);
        Anotar(ritmo::Paso::cante, e.asiento);
        break;
      // In this event `asiento` is the winner of the trick.
      case Evento::Tipo::baza:
        if (trace_) Trazar(Json{{"ev", "trick"}, {"winner", e.asiento}});
        for (Silla& s : sillas_)
          if (s.bot) s.bot->RecogerMano(e.asiento);
        Difundir("GanadorManoCliente", JsonMano(e.asiento), e.asiento, publico);
        Anotar(ritmo::Paso::baza);
        break;
      case Evento::Tipo::resultado: {
        const std::array<int, 4> bazas{e.bazas[0], e.bazas[1], e.bazas[2], e.bazas[3]};
        const std::array<int, 2> puntos{e.puntos[0], e.puntos[1]};
        const std::array<int, 2> juegos{e.juegos[0], e.juegos[1]};
        const std::string ganador(Reglas::NombreEquipo(e.equipo));
        if (trace_) Trazar(Json{{"ev", "result"}, {"winner", ganador}, {"points", puntos}, {"bazas", bazas}, {"games", juegos}});
        const int d = j.Declarante();
        // Credits the declarer alone, and only when a contract above a pass was won by that side:
        // a contract of 2 adds 2 to the declarer and nothing to the partner. FinPartida turns the
        // total into points.
        if (j.Contrato() > Reglas::kPaso && d >= 0 && Reglas::EquipoDe(d) == e.equipo)
          sillas_[d].juegosDeclarados += j.Contrato();
        Difundir("GanadorJuegoCliente", JsonGanadorJuego(ganador, bazas, puntos, juegos), -1, publico);
        // The app's own test for the end of the match.
        Anotar(std::max(juegos[0], juegos[1]) >= config_.juegosGanar ? ritmo::Paso::finPartida
                                                                     : ritmo::Paso::resultado);
        salida_.MesaCambiada();
        break;
      }
      // Only counted and traced here. The phase changes below, once every event has been sent.
      case Evento::Tipo::finPartida:
        Contar(&Metricas::partidasTerminadas);
        if (trace_) Trazar(Json{{"ev", "match"}, {"winner", Reglas::NombreEquipo(e.equipo)},
                    {"games", std::array<int, 2>{e.juegos[0], e.juegos[1]}}});
        break;
    }
  }
  if (!j.Terminado()) {
    // After a song the same seat still has to play its card, so Cante passes false and the turn is
    // not announced a second time.
    if (otraVez) Turno();
    return;
  }
  if (partida_->Terminada()) return FinPartida();
  fase_ = Fase::pausa;
  // The next game is dealt when this pause runs out, through Actuar.
  Programar(config_.pausaJuego);
}

void MesaServidor::Turno() {
  const Juego::EstadoJuego& j = *partida_->Actual();
  const int s = j.Turno();
  // Sent for the turns of server players as well, so the apps can show whom the table waits for.
  Difundir(j.DecisionDe(s) == Decision::apuesta ? "PedirApuesta" : "ManoCliente", JsonMano(s), s);
  Silla& x = sillas_[s];
  if (x.tipo != Silla::Tipo::persona) return Programar(config_.botDelay);
  // Nobody is there to answer, so no queue is consulted; when this time is up, Forzar plays for
  // the seat.
  if (!x.presente) return Programar(config_.turnTime);
  // From when that app shows the turn: its bar, and the grace.
  limiteTurno_ = x.cola.Encolar(Ahora(), ritmo::Paso::turno) + pausas::kTurno + config_.turnGrace;
  ProgramarTurno(s);
}

void MesaServidor::ProgramarTurno(int asiento) {
  if (sillas_[asiento].presente && sillas_[asiento].cola.Parada()) {
    ++generacion_;  // in the background: the clock stands still until the app is back
    timer_.cancel();
    return;
  }
  // A limit that has already passed gives 0, and the seat is played for as soon as the timer runs.
  Programar(std::max(0.0, limiteTurno_ - Ahora()));
}

// Waits for the latest countdown among the people present who have not answered. A single stopped
// app holds the window open for all, and with nobody left to wait for it closes at once.
void MesaServidor::ProgramarRevancha() {
  double hasta = Ahora();
  for (const Silla& x : sillas_) {
    if (x.tipo != Silla::Tipo::persona || x.revancha || !x.presente) continue;
    if (x.cola.Parada()) {
      ++generacion_;  // a countdown stands still with its app's clock
      timer_.cancel();
      return;
    }
    // With countdowns ending in 5 s and 9 s the window closes in 9 s, so each app can run its own
    // to the end.
    hasta = std::max(hasta, x.revanchaHasta);
  }
  Programar(hasta - Ahora());
}

// Each call replaces the wait before it, so a table has at most one pending action. The generation
// covers an older handler that was already queued when this one was set.
void MesaServidor::Programar(double segundos) {
  const std::uint64_t gen = ++generacion_;
  timer_.expires_after(Duracion(segundos));
  timer_.async_wait([this, gen](const boost::system::error_code& ec) {
    if (!ec && gen == generacion_) Actuar();
  });
}

// Reads the phase at the moment of expiry. In a game it acts for the seat in turn: a server player
// decides for itself, while a person at this point has run out of time.
void MesaServidor::Actuar() {
  if (fase_ == Fase::pausa) return Repartir();
  if (fase_ == Fase::revancha) return CerrarRevancha();
  if (fase_ != Fase::partida || !partida_ || !partida_->Actual()) return;
  const int s = partida_->Actual()->Turno();
  if (s < 0) return;
  if (sillas_[s].bot) return ActuaBot(s);
  Forzar(s);
}

void MesaServidor::ActuaBot(int asiento) {
  Juego::EstadoJuego& j = *partida_->Actual();
  Bot& bot = *sillas_[asiento].bot;
  // Gives it the game so far before it is asked for anything.
  bot.EventosDelJuego(j.Eventos());
  if (j.DecisionDe(asiento) == Decision::apuesta) {
    const auto r = j.Apostar(asiento, bot.PedirApuesta());
    if (!r.ok()) {
      logLine(clave_ + ": bid of the server player at seat " + std::to_string(asiento) + " refused: " +
              std::string(TextoRechazo(r.rechazo)));
      // A refused answer must not stop the game, so the seat passes instead.
      return Forzar(asiento);
    }
    return Procesar();
  }
  // The server player answers through FIFOCartaMandadaCliente and CantarBots, called on this table
  // while HandheldManoCliente runs. Clearing first keeps an answer from an earlier turn out of
  // this one.
  respuesta_ = {};
  bot.HandheldManoCliente();
  // The song is tried before the card, because playing the card ends this seat's turn.
  if (respuesta_.cante) {
    const auto palo = Reglas::PaloDeNombre(respuesta_.cante->palo);
    // A seat taken over from a person stays a person's seat in this game's rules.
    const auto r = !palo ? Juego::Respuesta{Juego::Rechazo::canteNoValido}
                   : j.ControlDe(asiento) == Juego::Control::computadora
                       ? j.CantarComputadora(asiento, *palo, respuesta_.cante->valor)
                       : j.Cantar(asiento, respuesta_.cante->valor);
    // A refused song is only logged; the card is still played.
    if (!r.ok())
      logLine(clave_ + ": song of the server player at seat " + std::to_string(asiento) + " refused: " +
              std::string(TextoRechazo(r.rechazo)));
  }
  // No answer, or a card that cannot be converted, takes the same path as a card that is not in
  // the hand.
  const auto c = respuesta_.carta ? CartaDeEchada(*respuesta_.carta) : std::nullopt;
  const auto r = c ? j.Jugar(asiento, *c) : Juego::Respuesta{Juego::Rechazo::cartaNoEnMano};
  if (!r.ok()) {
    logLine(clave_ + ": card of the server player at seat " + std::to_string(asiento) + " refused: " +
            std::string(TextoRechazo(r.rechazo)));
    return Forzar(asiento);
  }
  // The song and the card are both in the event list by now and go out in that order.
  Procesar();
}

void MesaServidor::FIFOCartaMandadaCliente(const CartaEchada& carta) {
  // Keeps the first card of a turn and ignores later ones.
  if (!respuesta_.carta) respuesta_.carta = carta;
}

void MesaServidor::CantarBots(const CartaEchada& cante) {
  if (!respuesta_.cante) respuesta_.cante = cante;
}

// Pass, or the first card of the hand the acceptance rule allows.
void MesaServidor::Forzar(int asiento) {
  // Called when a person's time is up and when a server player's answer was refused, so the game
  // can go on in both cases.
  Juego::EstadoJuego& j = *partida_->Actual();
  if (j.DecisionDe(asiento) == Decision::apuesta) {
    j.Apostar(asiento, Reglas::kPaso);
  } else {
    const auto posibles = j.CartasPosibles(asiento);
    if (posibles.empty()) return;
    j.Jugar(asiento, posibles.front());
  }
  logLine(clave_ + ": seat " + std::to_string(asiento) + " played for");
  Visto(asiento);  // whatever its app shows, it is past that turn by now
  Procesar();
}

// ---------------------------------------------------------------- a person's decisions

Juego::EstadoJuego* MesaServidor::JuegoDe(const std::string& jugador, std::string_view evento,
                                          std::string_view mesa, int jugadorPayload, int& asiento) {
  // The checks shared by bids, cards and songs. `asiento` is set even when the message is refused,
  // and on nullptr the refusal is already counted and logged, so the caller only has to return.
  asiento = AsientoDe(jugador);
  auto rechazar = [&](MotivoRechazo m, const std::string& porque) -> Juego::EstadoJuego* {
    Rechazar(m);
    logLine("\"" + std::string(evento) + "\" at " + clave_ + " refused: " + porque);
    return nullptr;
  };
  if (asiento < 0) return rechazar(MotivoRechazo::sinAsiento, "the player holds no seat here");
  if (fase_ != Fase::partida || !partida_ || !partida_->Actual())
    return rechazar(MotivoRechazo::sinJuego, "no game is being played");
  if (mesa != clave_) return rechazar(MotivoRechazo::otraMesa, "\"id\" is \"" + std::string(mesa) + "\"");
  // The seat comes from who sent the message; the number inside it only has to agree, so nobody
  // can act for another seat.
  if (jugadorPayload != asiento)
    return rechazar(MotivoRechazo::otroAsiento, "\"jugador\" " + std::to_string(jugadorPayload) +
                                                    " is not the sender's seat " + std::to_string(asiento));
  return partida_->Actual();
}

void MesaServidor::Apuesta(const std::string& jugador, const GameOnLine::Apuesta& a) {
  int s = -1;
  Juego::EstadoJuego* j = JuegoDe(jugador, "Apuesta", a.id, a.jugador, s);
  if (!j) return;
  const auto r = j->Apostar(s, a.apuesta);
  // A refusal returns before the queue or the timer is touched: the limit runs on and the person
  // may send another bid.
  if (!r.ok()) {
    Rechazar(Motivo(r.rechazo));
    logLine("\"Apuesta\" " + std::to_string(a.apuesta) + " of seat " + std::to_string(s) + " at " + clave_ +
            " refused: " + std::string(TextoRechazo(r.rechazo)));
    return;
  }
  // The queue is brought up to date before Procesar adds the next steps to it, otherwise they
  // would be placed behind steps the app has already shown.
  Visto(s);
  Procesar();
}

void MesaServidor::Carta(const std::string& jugador, const GameOnLine::CartaEchada& c) {
  int s = -1;
  Juego::EstadoJuego* j = JuegoDe(jugador, "CartaMandadaServidor", c.id, c.jugador, s);
  if (!j) return;
  const auto carta = Reglas::CartaDeNombres(c.palo, c.figura);
  // Names that match no card are treated as a card that is not in the hand. The value sent with
  // the card is not read.
  const auto r = carta ? j->Jugar(s, *carta) : Juego::Respuesta{Juego::Rechazo::cartaNoEnMano};
  if (!r.ok()) {
    Rechazar(Motivo(r.rechazo));
    logLine("\"CartaMandadaServidor\" " + c.palo + " " + c.figura + " of seat " + std::to_string(s) + " at " +
            clave_ + " refused: " + std::string(TextoRechazo(r.rechazo)));
    return;
  }
  Visto(s);
  Procesar();
}

void MesaServidor::Cante(const std::string& jugador, const GameOnLine::Cante& c) {
  int s = -1;
  Juego::EstadoJuego* j = JuegoDe(jugador, "Cante", c.id, c.jugador, s);
  if (!j) return;
  auto refuse = [&](std::string_view porque) {
    Rechazar(MotivoRechazo::canteNoValido);
    logLine("\"Cante\" " + c.palo + " " + std::to_string(c.valor) + " of seat " + std::to_string(s) + " at " +
            clave_ + " refused: " + std::string(porque));
  };
  const auto palo = Reglas::PaloDeNombre(c.palo);
  if (!palo || (c.valor != Reglas::kValorLas20 && c.valor != Reglas::kValorLas40)) return refuse("not a song");
  // The app sings what its song controls chose; the same checks must pick the same suit.
  const auto previsto = j->ComprobarCante(s, c.valor);
  // This check comes before Cantar, so a song with the wrong suit is refused while the game is
  // still unchanged.
  if (!previsto.ok()) return refuse(TextoRechazo(previsto.rechazo));
  if (previsto.palo != *palo || previsto.valor != c.valor) return refuse("another suit is the one to sing");
  j->Cantar(s, c.valor);
  // The app sends the song after showing it, and its bar started again when it began to.
  Visto(s);
  if (sillas_[s].presente)
    limiteTurno_ = std::max(limiteTurno_, Ahora() - pausas::kCante + pausas::kTurno + config_.turnGrace);
  Procesar(/*otraVez=*/false);
  // Procesar was told not to hand out the turn, so the moved limit only takes effect when the
  // timer is set again here.
  if (partida_ && partida_->Actual() && partida_->Actual()->Turno() == s) ProgramarTurno(s);
}

// The pointer to member lets one function raise whichever counter the caller names. Without
// metrics attached it does nothing.
void MesaServidor::Contar(std::atomic<std::uint64_t> Metricas::*cifra) {
  if (metricas_) (metricas_->*cifra).fetch_add(1, std::memory_order_relaxed);
}

void MesaServidor::Rechazar(MotivoRechazo m) {
  if (metricas_) metricas_->Rechazo(m);
}

// ---------------------------------------------------------------- after the match

void MesaServidor::FinPartida() {
  // Opens the rematch window and settles the points. partida_ is kept until the window closes, so
  // the table still shows the final score.
  fase_ = Fase::revancha;
  const auto ganador = partida_->Ganador();
  for (int s = 0; s < 4; ++s) {
    Silla& x = sillas_[s];
    x.revancha = false;
    // Points go to people still holding a seat; one whose place a server player took gets none
    // here.
    if (x.tipo != Silla::Tipo::persona) continue;
    const bool gano = ganador && Reglas::EquipoDe(s) == *ganador;
    salida_.PuntosDePartida(x.persona.id, PuntosPartida(gano, x.juegosDeclarados));
  }
  logLine("match over at " + clave_);
  salida_.MesaCambiada();
  // Each app's countdown shows when its queue has shown the end of the match.
  for (Silla& x : sillas_)
    if (x.tipo == Silla::Tipo::persona && x.presente)
      x.revanchaHasta = x.cola.Libre() + pausas::kRevancha + config_.turnGrace;
  // An absent person is not waited for. If nobody present is left, the time is already up and the
  // window closes on the next run of the timer.
  ProgramarRevancha();
}

void MesaServidor::PreguntarRevancha(const std::string& jugador) {
  const int s = AsientoDe(jugador);
  if (s < 0 || fase_ != Fase::revancha || !sillas_[s].presente) return;
  // Sent as the result panel closes; the end panels come before the countdown.
  Silla& x = sillas_[s];
  // Replaces the estimate made in FinPartida with one counted from this message. With panels of 4
  // s, a countdown of 10 s and a grace of 2 s it would be 20 s.
  x.revanchaHasta = Ahora() + 2 * pausas::kPanelFinOnline + pausas::kRevancha + config_.turnGrace;
  ProgramarRevancha();
}

void MesaServidor::Revancha(const std::string& jugador) {
  const int s = AsientoDe(jugador);
  if (s < 0 || fase_ != Fase::revancha) {
    logLine("\"Revancha\" at " + clave_ + ": no match has just ended, ignored");
    return;
  }
  // Recorded before the check, so the last missing answer closes the window at once and does not
  // wait for the timer.
  sillas_[s].revancha = true;
  Visto(s);
  ComprobarRevancha();
}

// Server players are not asked. A person who is absent and has not answered does hold the window
// open, until its timer runs out.
void MesaServidor::ComprobarRevancha() {
  for (const Silla& x : sillas_)
    if (x.tipo == Silla::Tipo::persona && !x.revancha) return;
  CerrarRevancha();
}

// The rematch window is over: who asked stays for a new match, who did not loses the seat.
void MesaServidor::CerrarRevancha() {
  // The window can close early through an answer, with its wait still pending; this keeps that
  // wait from acting on the match that may start below.
  ++generacion_;
  for (int s = 0; s < 4; ++s) {
    Silla& x = sillas_[s];
    if (x.tipo == Silla::Tipo::persona && !x.revancha) {
      // Copied first, because emptying the seat destroys the string.
      const std::string id = x.persona.id;
      Vaciar(s);
      salida_.AsientoLiberado(id);
    }
  }
  if (!HayPersonas()) return Reiniciar();
  partida_.reset();
  fase_ = Fase::espera;
  // Server players keep their seats, so one person with three of them goes straight into a new
  // match. Otherwise the table waits for the free seats to be taken.
  if (Ocupados() == 4) return EmpezarPartida();
  Difundir("DatosJugadores", Roster());
  Difundir("ComenzarPartida", JsonMensaje(kTextoEspera));
  salida_.MesaCambiada();
}

// ---------------------------------------------------------------- payloads

Json MesaServidor::DatosPartida(int asiento) const {
  // `asiento` only decides which cards are visible; the rest is the same for all. With kSinAsiento
  // it gives the view of a spectator.
  const Juego::EstadoJuego& j = *partida_->Actual();
  Json d = Json::object();
  d["jugadores"] = JsonJugadores(VistaAsientos());
  d["njuegosganar"] = config_.juegosGanar;
  // The score before this game, which stays the same while the game runs.
  d["juegosequiporojo"] = j.JuegosAntes()[0];
  d["juegosequipoazul"] = j.JuegosAntes()[1];
  d["mano"] = j.Mano();
  d["juego"] = Json{{"cartas", JsonCartas(Juego::RepartoVisible(j, asiento))}};
  return d;
}

// Puts the table's whole state in one message, for a person coming back and for a new spectator,
// who has no seat and so sees no hand.
Json MesaServidor::DatosReconectar(int asiento) const {
  const Juego::EstadoJuego* j = partida_ ? partida_->Actual() : nullptr;
  // Between games this is false even though the last game is still there: the message then carries
  // the score and empty card lists.
  const bool enJuego = fase_ == Fase::partida && j && !j->Terminado();
  const auto juegos = Juegos();
  Json m = Json::object();
  m["njugadores"] = Ocupados();
  m["jugadores"] = JsonJugadores(VistaAsientos());
  m["njuegosganar"] = config_.juegosGanar;
  m["juegosequiporojo"] = juegos[0];
  m["juegosequipoazul"] = juegos[1];
  m["mano"] = j ? j->Mano() : 0;
  m["apostando"] = enJuego && j->Pujando();
  // During the bidding no seat is to play: the speaker gets its "PedirApuesta" again.
  m["ultimojugadorrecibetokenjugar"] = enJuego && !j->Pujando() ? j->Turno() : -1;
  Json juego = Json::object();
  Json cartas = Json::array();
  Json rojo = Json::array(), azul = Json::array(), mano = Json::array();
  if (enJuego) {
    cartas = JsonCartas(Juego::RepartoVisible(*j, asiento));
    // The piles in the order won: each completed trick, and the songs as they came.
    std::vector<Reglas::Jugada> baza;
    for (const Evento& e : j->Eventos()) {
      if (e.tipo == Evento::Tipo::carta) {
        // Cards gather here until their trick is won, and then move to the winning team's pile.
        // After nine cards, two tricks of four are in the piles and the ninth is left over; the
        // table's open cards come from Baza() below.
        baza.push_back({e.asiento, e.carta});
      } else if (e.tipo == Evento::Tipo::baza) {
        Json& pila = Reglas::EquipoDe(e.asiento) == Reglas::Equipo::Rojo ? rojo : azul;
        for (const auto& x : baza) pila.push_back(JsonCartaEchada(clave_, x.carta, x.jugador));
        baza.clear();
      } else if (e.tipo == Evento::Tipo::cante) {
        Json& pila = Reglas::EquipoDe(e.asiento) == Reglas::Equipo::Rojo ? rojo : azul;
        pila.push_back(EntradaCante(e.asiento, e.palo, e.valor));
      }
    }
    for (const auto& x : j->Baza()) mano.push_back(JsonCartaEchada(clave_, x.carta, x.jugador));
    juego["cartas"] = std::move(cartas);
    juego["apuesta"] = j->Contrato();
    // While there is no declarer the index is negative and goes out as seat 0, so "apostando" has
    // to be read first.
    juego["jugadorapuesta"] = std::max(0, j->Declarante());
  } else {
    juego["cartas"] = std::move(cartas);
  }
  juego["cartasrojo"] = std::move(rojo);
  juego["cartasazul"] = std::move(azul);
  juego["cartasmano"] = std::move(mano);
  m["juego"] = std::move(juego);
  return m;
}

}  // namespace tapete::server
