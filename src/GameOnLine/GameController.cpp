/*
 * Runs the local player's side of a table whose game is decided by a server. Socket events enter a
 * queue through Encolar; update passes them to Despachar, and the queue then waits until a
 * handler, a routine or a landing card calls SiguienteEvento. The seat's view of the game, juego_,
 * judges bids, cards and songs before they are sent and takes in what the server reports. The
 * local turn is the flag myhand with its start time; update forces a move when it runs out.
 * Without a table view, pictures and flights are skipped.
 */
#include "GameOnLine/GameController.h"

#include <algorithm>
#include <cmath>

#include "CanvasEstadisticas/Estadisticas.h"
#include "CanvasMain/DataPlayerJson.h"
#include "CanvasMain/DataPlayerStore.h"
#include "CanvasMain/MesaGuardada.h"
#include "CanvasMain/StoredKeys.h"
#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "GameBots/AutoplaySesion.h"
#include "MensajeChat/MensajeChat.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Baraja.h"
#include "Reglas/Baza.h"
#include "Reglas/Cante.h"
#include "Reglas/Mesa.h"
#include "Ritmo/Pausas.h"
#include "Scripts/AsientosMesa.h"
#include "Scripts/ColoresMesa.h"
#include "Scripts/SocketIO.h"
#include "Scripts/VistaMesa.h"
#include "engine/Node.h"
#include "engine/ScrollList.h"
#include "engine/TextField.h"
#include "engine/World.h"
#include "platform/AnunciosPatrocinados.h"
#include "platform/AppServices.h"
#include "platform/LocalTime.h"
#include "platform/Log.h"
#include "platform/Trace.h"

namespace tapete {

using engine::Node;
using engine::NodeRef;
using GameOnLine::Json;
using Reglas::Palo;
namespace no = nombresonline;

namespace {

constexpr const char* kCartaNoValida = "Carta no valida.";
// A fraction of the turn's time, not seconds: below it the bar turns red and the warning appears.
// no::kPocoTiempo is something else, the name of the template of that warning.
constexpr double kPocoTiempo = 0.4;

// Events queued as they come, in binding order; the "own " twins act as the events they name.
constexpr std::string_view kEnCola[] = {
    "MensajeError",       "UnidoMesa",           "DatosJugadores",         "own DatosJugadores",
    "DatosReconectarPartida", "ComenzarPartida", "own ComenzarPartida",    "DatosPartida",
    "own DatosPartida",   "PedirApuesta",        "own PedirApuesta",       "FinApuesta",
    "own FinApuesta",     "MostrarApuesta",      "own MostrarApuesta",     "CartaMandadaCliente",
    "ManoCliente",        "own ManoCliente",     "GanadorManoCliente",     "own GanadorManoCliente",
    "GanadorJuegoCliente", "own GanadorJuegoCliente", "Cante",             "FinPartida"};
// Chat is bound straight to its handler, outside the queue, so a line shows at once even while a
// turn or a flight holds the game's events back.
constexpr std::string_view kChat[] = {"MensajeChat", "own MensajeChat"};

// Only the prefix with its space is cut: "own FinApuesta" becomes "FinApuesta", and "FinApuesta"
// passes unchanged. The full name survives in the stored event, and Despachar hands it to the
// readers.
std::string SinOwn(std::string_view nombre) {
    constexpr std::string_view own = "own ";
    if (nombre.substr(0, own.size()) == own) nombre.remove_prefix(own.size());
    return std::string(nombre);
}

// Folds a seat number into 0..3. C++ keeps the sign of a remainder, hence the added 4: -1 gives
// (-1 + 4) % 4 = 3, and 6 gives 2.
int Asiento(int s) { return ((s % 4) + 4) % 4; }

// "jugadores" as the table knows them before any roster came: the local seat, the rest free. The
// server drops a "LevantarBots" without one.
Json SoloYo(const DataPlayer& yo) {
    // The keys are "0" to "3". A free seat is the number 0 rather than an object, which is why
    // NombreDe tests is_object before it reads a name.
    Json j = Json::object();
    for (int s = 0; s < 4; ++s)
        j[std::to_string(s)] = s == Asiento(yo.myposicion)
                                   ? Json{{"name", yo.name}, {"type", "person"}, {"idavatar", yo.idavatar}, {"voz", yo.voz}}
                                   : Json(0);
    return j;
}

// The whole seconds left of a wait, as the countdowns show them.
int SegundosRestantes(double largo, double inicio, double ahora) {
    // Both parts are cut to whole seconds before the subtraction: a wait of 20 begun at 100.0
    // shows 20 until 101.0, and at 103.7 it shows 20 - 3 = 17.
    return static_cast<int>(largo) - static_cast<int>(std::trunc(ahora - inicio));
}

}  // namespace

// ---------------------------------------------------------------- creation and matches

void GameController::awake() { vista_ = node().getBehaviour<VistaMesa>(); }

void GameController::start() {
    // Without app services the later tests of store_ and reloj_ skip the saving; the match itself
    // still runs.
    if (auto* s = platform::AppServices::find(world())) {
        store_ = &s->store();
        reloj_ = &s->clock();
    }
    if (auto* sesion = AutoplaySesion::find(world())) {
        trace_ = sesion->trace();
        sesion->revisarPantallas();
    }
    // A configured screen that has no template gives way to the play screen, since AbandonarMesa
    // opens MostrarMesas as it stands.
    if (!world().hasTemplate(MostrarMesas)) MostrarMesas = "CanvasJugar";
    // Creacion loads yo, and ComienzoPartida sends that record as "PlayerMesa", so the two cannot
    // change places.
    Creacion();
    ComienzoPartida();
}

// Resets what lasts as long as the table, while ComienzoPartida resets what belongs to one match.
// vivo is lowered here and not there, so a rematch stays joined.
void GameController::Creacion() {
    vivo = var_revancha = esperandorevancha = cartavolando = jugando = runevent = false;
    tiempoesperarevancha = pausas::kRevancha;
    tiempoesperaempezarjugar = pausas::kEsperaEmpezar;
    tiempoesperarmovimiento = pausas::kTurno;
    noticias_texto.clear();
    for (const char* n : {"scrollboxchat", "scrollemojichat"})
        if (Node* e = Elemento(n)) e->setActive(false);
    fifoevent.clear();

    yo = DataPlayer{};
    if (store_) {
        loadForGameController(yo, *store_);
        // Until this table deals or rejoins a game there is nothing to go back to.
        if (yo.mesa.empty()) BorrarMesa(*store_);
        else GuardarMesa(*store_, yo.mesa, yo.asiento);
    }
    myhand = false;
    misjuegosganados = 0;
    nrecogercartas = 0;
    if (vista_) {
        vista_->setMyposicion(yo.myposicion);
        vista_->SetBarraTiempo(0.0f, miblanco);
        if (Node* d = Elemento(no::kCanvasDesconectado)) d->setActive(false);
    }
}

void GameController::ComienzoPartida() {
    esperandorevancha = cartavolando = jugando = myhand = false;
    tiempoesperarevancha = pausas::kRevancha;
    tiempoesperaempezarjugar = pausas::kEsperaEmpezar;
    tiempoesperarmovimiento = pausas::kTurno;
    noticias_texto.clear();
    misjuegosganados = 0;
    nrecogercartas = 0;
    if (vista_) vista_->SetBarraTiempo(0.0f, miblanco);
    for (int q = 0; q < 4; ++q) MarcaMano(q, false);

    yo.varnelasganadas = yo.quintolasganadas = yo.puntosjuegosganados = yo.solosganados = yo.totalpuntos = 0;
    QuitarPocoTiempo();
    sexojugadores = {};
    partidasjugadas = 0;
    timestart = time().time();
    puedocantar = false;

    palos.assign(Reglas::kPalos.begin(), Reglas::kPalos.end());
    paloscantados.clear();
    mycards.clear();
    tablecards.clear();
    allcards = {};
    // The pictures are drawn by name from their sheets; nothing to load here.

    if (!var_revancha) {
        // First match only: a rematch keeps its bindings, and a second Enlazar would queue each
        // event twice. The bindings come before "PlayerMesa" so that the server's answer finds a
        // listener.
        publicidad_ = NodeRef(world().find(platform::AnunciosPatrocinados::kNodeName));
        Enlazar();
        Enviar("PlayerMesa", playerRecordJson(yo));
    }
    var_revancha = false;
    PintarYo();
}

void GameController::Enlazar() {
    SocketIO* s = SocketIO::find(world());
    if (!s) {
        platform::logLine("GameController: no shared connection");
        return;
    }
    socketNode_ = NodeRef(&s->node());
    // socket_ points into a behaviour of another node, so it counts as valid only together with
    // socketNode_: Enviar and Desenlazar test both before they touch it.
    socket_ = &s->client();
    for (std::string_view nombre : kEnCola) {
        const std::string n(nombre);
        enlaces_.push_back(socket_->on(n, [this, n](const Json& p) { Encolar(sio::Event{n, p, !p.is_null()}); }));
    }
    for (std::string_view nombre : kChat)
        enlaces_.push_back(socket_->on(std::string(nombre), [this](const Json& p) { HandheldMensajeChat(p); }));
}

void GameController::Desenlazar() {
    if (socket_ && socketNode_)
        for (auto id : enlaces_) socket_->off(id);
    enlaces_.clear();
    socket_ = nullptr;
}

void GameController::onDestroy() { Desenlazar(); }

void GameController::Encolar(const sio::Event& e) {
    // Raised when the deal arrives, not when its turn in the queue comes: otherwise the wait in
    // update could run out in between and send "LevantarBots" for a game already dealt.
    if (e.name == "DatosPartida" || e.name == "own DatosPartida") jugando = true;
    if (e.name == "FinPartida") {
        // A table that ends while a match is played is not this client's business.
        if (jugando) return;
        // Events still waiting are dropped, so the end of the table is the next one handled.
        fifoevent.clear();
    }
    fifoevent.push_back(CardEvent{SinOwn(e.name), e});
}

void GameController::Enviar(std::string_view nombre, const Json& payload) {
    if (socket_ && socketNode_) socket_->emit(nombre, payload);
}

void GameController::Enviar(std::string_view nombre) {
    if (socket_ && socketNode_) socket_->emit(nombre);
}

// ---------------------------------------------------------------- per frame

void GameController::update() {
    const double ahora = time().time();

    if (world().backKeyDown() && !confirmarsalirobject && vista_)
        confirmarsalirobject =
            NodeRef(world().instantiate(std::string(kPlantillaConfirmarSalir), vista_->canvasprimerplano()));

    // AbrirAutomatico sets the wait to 0; once its panel is gone, the normal turn time comes back
    // here.
    if (tiempoesperarmovimiento == 0.0 && !canvasautomaticoobject) tiempoesperarmovimiento = pausas::kTurno;

    if (!jugando) {
        if (!noticias_texto.empty() && vista_) {
            // Written only when the second changes: a new text is laid out again when drawn.
            const std::string texto =
                noticias_texto + std::to_string(SegundosRestantes(tiempoesperaempezarjugar, timestart, ahora));
            if (vista_->noticias() != texto) vista_->SetNoticias(texto);
        }
        if (ahora > timestart + tiempoesperaempezarjugar) {
            // Until a roster has come, SoloYo stands in for it. jugando goes up with the request,
            // which ends the countdown and keeps the request from being repeated on the next
            // frame.
            Enviar("LevantarBots", jugadores.is_null() ? SoloYo(yo) : jugadores);
            jugando = true;
        }
    }

    if (esperandorevancha) {
        if (ahora > timestartrevancha + tiempoesperarevancha) {
            // AbandonarMesa gives this node up for destruction, so the rest of the frame's work is
            // left out.
            AbandonarMesa();
            return;
        }
        SetText(no::kCuentaAtrasRevancha,
                "Revancha " + std::to_string(SegundosRestantes(tiempoesperarevancha, timestartrevancha, ahora)));
    }

    if (myhand) {
        // valor is the share of the turn still left: with a wait of 20 s and 13 s gone it is 7 /
        // 20 = 0.35, below 0.4, so the bar is red. A wait of 0, the automatic mode, gives 0
        // without dividing.
        const double t = tiempoesperarmovimiento;
        const float valor = t > 0.0 ? static_cast<float>((t - (ahora - timestartmyhand)) / t) : 0.0f;
        if (valor < kPocoTiempo) {
            if (!endtime && vista_)
                endtime = NodeRef(world().instantiate(no::kPocoTiempo, &vista_->node()));
            if (vista_) vista_->SetBarraTiempo(std::max(valor, 0.0f), mirojo);
        } else {
            QuitarPocoTiempo();
            if (vista_) vista_->SetBarraTiempo(valor, miverde);
        }
        // A card in the air may still be a valid answer, so the forced move waits until it has
        // landed and been judged.
        if (ahora > timestartmyhand + t && !cartavolando) MovimientoForzado();
    }

    AtenderCola(fifoevent, [this](CardEvent ev) { Despachar(std::move(ev)); });
}

namespace {

// A queued event's handler: the payload and the name it came with ("own " twins log as such).
using Atender = void (*)(GameController& gc, const Json& p, std::string_view como);

// One row of the table in Despachar. The handler is a plain function pointer, which lambdas
// without captures convert to, so the table can be constexpr.
struct Manejador {
    std::string_view evento;
    bool siempre;  // handled before the join too; the others only once the table is joined
    Atender atender;
};

// An event shown by a routine of the table, from what its reader makes of the payload.
template <auto leer, auto mostrar>
void Mostrar(GameController& gc, const Json& p, std::string_view como) {
    // leer turns the payload into an optional value. The routine takes its own copy, because it
    // goes on after the payload it was read from is gone. Releasing the queue is then up to the
    // routine; a rejected payload releases it here.
    if (const auto r = leer(p, como))
        gc.startRoutine((gc.*mostrar)(*r));
    else
        gc.SiguienteEvento();
}

}  // namespace

// What each queued event does. A payload its reader rejects shows nothing, and the queue goes on.
void GameController::Despachar(CardEvent ev) {
    static constexpr Manejador kManejadores[] = {
        {"UnidoMesa", true, [](GameController& gc, const Json& p, std::string_view) { gc.HandheldUnidoMesa(p); }},
        {"MensajeError", true, [](GameController& gc, const Json& p, std::string_view) { gc.HandheldMensajeError(p); }},
        {"DatosReconectarPartida", true,
         [](GameController& gc, const Json& p, std::string_view) { gc.HandheldDatosReconectarPartida(p); }},
        {"ComenzarPartida", true,
         [](GameController& gc, const Json& p, std::string_view) { gc.HandheldComenzarPartida(p); }},
        {"DatosJugadores", false,
         [](GameController& gc, const Json& p, std::string_view como) {
             if (const auto r = GameOnLine::ReadDatosJugadores(p, como)) gc.HandheldDatosJugadores2(*r);
             gc.SiguienteEvento();
         }},
        {"DatosPartida", false, [](GameController& gc, const Json& p, std::string_view) { gc.HandheldDatosPartida(p); }},
        {"PedirApuesta", false,
         [](GameController& gc, const Json& p, std::string_view como) { gc.HandheldPedirApuesta(p, como); }},
        {"MostrarApuesta", false, Mostrar<&GameOnLine::ReadMostrarApuesta, &GameController::HandheldMostrarApuesta>},
        {"FinApuesta", false, [](GameController& gc, const Json& p, std::string_view) { gc.HandheldFinApuesta(p); }},
        {"ManoCliente", false,
         [](GameController& gc, const Json& p, std::string_view como) { gc.HandheldManoCliente(p, como); }},
        {"CartaMandadaCliente", false,
         [](GameController& gc, const Json& p, std::string_view) { gc.HandheldCartaMandadaCliente(p); }},
        {"Cante", false, Mostrar<&GameOnLine::ReadCanteRecibido, &GameController::HandheldCante>},
        {"GanadorManoCliente", false, Mostrar<&GameOnLine::ReadMano, &GameController::HandheldGanadorManoCliente>},
        {"GanadorJuegoCliente", false,
         Mostrar<&GameOnLine::ReadGanadorJuegoCliente, &GameController::HandheldGanadorJuegoCliente>},
        {"FinPartida", false, [](GameController& gc, const Json& p, std::string_view) { gc.HandheldFinPartida(p); }},
    };
    for (const Manejador& m : kManejadores)
        if (m.evento == ev.eventname) {
            // An event that needs the join is dropped, not kept for later: break leads to the
            // SiguienteEvento below, as does a name with no row.
            if (!m.siempre && !vivo) break;
            return m.atender(*this, ev.eventobj.payload, ev.eventobj.name);
        }
    SiguienteEvento();
}

// ---------------------------------------------------------------- joining and the roster

void GameController::HandheldUnidoMesa(const Json& p) {
    if (const auto u = GameOnLine::ReadUnidoMesa(p)) {
        // Both codes are acknowledged, but only "0" opens the table to the game's events. After
        // "1" vivo stays as it was, and HandheldDatosReconectarPartida is the step that raises it.
        // The identity is refreshed first because the roster drawn below shows yo.
        if (u->cod == "0" || u->cod == "1") {
            RefrescarIdentidad();
            Enviar("own_UnidoMesa", GameOnLine::ToJson(GameOnLine::CodigoUnidoMesa{u->cod}));
            if (u->message) HandheldDatosJugadores2(*u->message);
            if (u->cod == "0") vivo = true;
        }
    }
    SiguienteEvento();
}

void GameController::HandheldDatosJugadores2(const GameOnLine::DatosJugadores& r) {
    // The roster is also kept as raw JSON, because update sends it back in "LevantarBots" and
    // NombreDe reads the names from it.
    jugadores = r.jugadoresJson;
    for (int s = 0; s < 4; ++s)
        if (!r.jugadores[s].libre) sexojugadores[s] = r.jugadores[s].voz;
    // The three other seats, starting after the local one: for myposicion 2 these are 3, 0 and 1.
    for (int k = 1; k <= 3; ++k) {
        const int s = (yo.myposicion + k) % 4;
        PintarJugador(s, r.jugadores[s]);
    }
    PintarYo();
    if (!vista_) return;
    vista_->ColorearPaneles();
    vista_->ColocarMarcadores();
    vista_->SetJuegos(r.juegosequiporojo, r.juegosequipoazul);
}

void GameController::PintarJugador(int s, const GameOnLine::EntradaJugador& e) {
    if (!vista_ || s == yo.myposicion) return;
    if (e.libre) {
        vista_->SetNombre(s, "");
        vista_->SetAvatarImagen(s, "quetion");
        return;
    }
    vista_->SetNombre(s, e.name);
    if (e.type != "person")
        vista_->SetAvatarImagen(s, "Robot");
    else
        vista_->SetAvatar(s, AvatarDeTexto(e.idavatar));
}

// A table opened as the app starts is created before the server's identity is stored; by the join
// answer it is (the identity goes out before "PlayerMesa").
void GameController::RefrescarIdentidad() {
    if (!store_) return;
    // Loads into a separate record and copies only the four identity fields, so the seat, the
    // table and the points in yo stay as they are.
    DataPlayer guardado;
    loadForGameController(guardado, *store_);
    yo.id = guardado.id;
    yo.name = guardado.name;
    yo.idavatar = guardado.idavatar;
    yo.voz = guardado.voz;
}

void GameController::PintarYo() {
    if (vista_) vista_->SetJugador(yo.myposicion, yo.name, AvatarDeTexto(yo.idavatar));
}

void GameController::HandheldComenzarPartida(const Json& p) {
    if (const auto texto = GameOnLine::ReadComenzarPartida(p)) {
        if (vista_) vista_->SetNoticias(*texto);
        // Kept as the stem of the countdown: until the game starts, update shows it followed by
        // the seconds left.
        noticias_texto = *texto;
    }
    SiguienteEvento();
}

void GameController::HandheldMensajeError(const Json& p) {
    const auto m = GameOnLine::ReadMensajeError(p);
    // A code of 0 or below is not taken as a refusal and is passed over; a positive one ends the
    // stay at this table.
    if (!m || m->codigo <= 0) {
        SiguienteEvento();
        return;
    }
    startRoutine(RefusalThenLeave(m->message));
}

engine::Routine GameController::RefusalThenLeave(std::string texto) {
    Node* error = vista_ ? vista_->canvaserror() : nullptr;
    if (error) {
        if (Node* t = error->findChild(nombresmesa::kCanvasErrorTexto))
            if (auto* tx = t->text()) tx->setText(texto);
        error->setActive(true);
    }
    if (trace_) trace_->error(texto);
    // The queue stays held through the wait, since SiguienteEvento comes last, so no further game
    // event is handled while the message is up.
    co_await engine::wait(pausas::kRechazo);
    if (error) error->setActive(false);
    AbandonarMesa();
    SiguienteEvento();
}

// ---------------------------------------------------------------- a game

void GameController::HandheldDatosPartida(const Json& p) {
    const auto d = GameOnLine::ReadDatosPartida(p);
    // The slot of a card in cartas decides its owner, and slot 19 is the face-up trump, so a deck
    // of another size cannot be used.
    if (!d || d->cartas.size() != 20) {
        if (d) platform::logLine("DatosPartida: \"cartas\" does not hold 20 cards");
        SiguienteEvento();
        return;
    }
    // From this moment the match can be rejoined: the time is stored along with the table, unlike
    // in Creacion.
    if (store_ && reloj_) GuardarMesaConHora(*store_, yo.mesa, yo.asiento, *reloj_);
    myapuesta = 0;
    ++partidasjugadas;
    // Asks for an advert at deals 6, 12, 18 and so on; ComienzoPartida sets the count back to 0,
    // so a rematch counts afresh.
    if (partidasjugadas % 6 == 0)
        if (Node* n = publicidad_.get())
            if (auto* a = n->getBehaviour<platform::AnunciosPatrocinados>()) a->MostrarAnuncioPatrocinado();

    apuestaencurso = Reglas::kPaso;
    puedocantar = false;
    if (vista_) vista_->MostrarCantesPosibles(false);
    paloscantados.clear();
    mycards.clear();
    tablecards.clear();
    carddead = 0;
    if (vista_) vista_->VaciarPinte();

    jugadores = d->jugadoresJson;
    for (int s = 0; s < 4; ++s) sexojugadores[s] = d->jugadores[s].voz;
    njuegosganar = d->njuegosganar;
    // Even seats play for Rojo and odd seats for Azul: seat 3 takes juegosequipoazul, seat 2
    // juegosequiporojo.
    misjuegosganados = yo.myposicion % 2 == 1 ? d->juegosequipoazul : d->juegosequiporojo;
    for (int k = 1; k <= 3; ++k) {
        const int s = (yo.myposicion + k) % 4;
        PintarJugador(s, d->jugadores[s]);
    }
    PintarYo();
    if (vista_) {
        vista_->OcultarApuestas();
        vista_->ColorearPaneles();
        vista_->ColocarMarcadores();
        vista_->SetJuegos(d->juegosequiporojo, d->juegosequipoazul);
    }
    mano = Asiento(d->mano);
    cards = d->cartas;
    // The old pictures go before the loop refills allcards; once overwritten, their references
    // would be lost and the nodes would stay on the table.
    BorrarCartasDelJuego();
    for (int i = 0; i < 20; ++i) {
        CustomImageCard* c = NuevaCarta(cards[i]);
        if (!c) continue;
        allcards[i] = NodeRef(&c->node());
        if (auto* card = c->node().getBehaviour<Card>(); card && vista_) card->CanvasCard(*vista_->maincanvas());
    }
    if (trace_) {
        std::array<platform::Trace::Card, 20> deck;
        for (int i = 0; i < 20; ++i) deck[i] = {cards[i].palo, cards[i].figura};
        std::array<std::string, 4> nombres;
        for (int s = 0; s < 4; ++s) nombres[s] = s == yo.myposicion ? yo.name : d->jugadores[s].name;
        trace_->deal(mano, deck, yo.myposicion, {d->juegosequiporojo, d->juegosequipoazul}, d->njuegosganar, nombres);
    }
    // The hand for the game is read from the slots of the deck, not from mycards, which fills up
    // only as the cards land.
    std::vector<Reglas::Carta> mias;
    for (int i = 0; i < 20; ++i)
        if (Reglas::AsientoDeCarta(i, mano) == yo.myposicion)
            if (const auto c = Reglas::CartaDeNombres(cards[i].palo, cards[i].figura)) mias.push_back(*c);
    const auto triunfo = Reglas::CartaDeNombres(cards[19].palo, cards[19].figura);
    juego_ = Juego::VistaAsiento(yo.myposicion, njuegosganar);
    juego_.Repartir(mano, triunfo.value_or(Reglas::Carta{}), mias, {d->juegosequiporojo, d->juegosequipoazul},
                    njuegosganar);
    // Raised after Repartir, so an observer that reads the game from its handler finds the new
    // deal.
    eventos.onDatosPartida.invoke(mias, juego_.CartaTriunfo(), mano, misjuegosganados);

    if (vista_) vista_->LimpiarRepartidor();
    // Starts the chain of flights. This handler does not release the queue itself: DeadCard does
    // so after the twentieth card, and the first request for a bid waits until then.
    DeadCard();
    if (vista_) vista_->MostrarRepartidor(Reglas::Repartidor(mano), NombreDe(Reglas::Repartidor(mano)));
}

void GameController::SetManoMarker() {
    if (!vista_) return;
    // Touches two panels only, the mano's and the dealer's; all four are cleared in
    // ComienzoPartida.
    MarcaMano(vista_->PanelDeAsiento(mano), true);
    MarcaMano(vista_->PanelDeAsiento(Reglas::Repartidor(mano)), false);
}

// Deals one card per call; each landing calls it again through EndMoveCard. carddead counts the
// cards sent off: from 0 to 19 the next one goes, at 20 the trump is uncovered and the queue
// released, and the last step leaves 21, which tells EndMoveCard that the deal is over. With no
// flight the function calls itself, so a table without a view runs through all twenty cards in one
// go.
void GameController::DeadCard() {
    SetManoMarker();
    if (carddead < 20) {
        const int posicion = PosicionPantalla(Reglas::AsientoDeCarta(carddead, mano), yo.myposicion);
        bool vuela = false;
        if (CustomImageCard* c = ImagenDe(allcards[carddead]); c && vista_) vuela = vista_->VolarAMano(*c, posicion);
        ++carddead;
        // Without a flight there is no landing to call the next step.
        if (!vuela) DeadCard();
        return;
    }
    if (carddead == 20) {
        if (vista_ && cards.size() == 20) vista_->DescubrirPinte(cards[19].palo, cards[19].figura, cards[19].valor);
        SiguienteEvento();
    }
    ++carddead;
}

void GameController::HandheldDatosReconectarPartida(const Json& p) {
    // A rejoin stands in for both the join and the deal, so it raises both flags; with jugando
    // down, update could still ask for "LevantarBots".
    vivo = jugando = true;
    if (Node* d = Elemento(no::kCanvasDesconectado)) d->setActive(false);
    if (vista_) {
        vista_->MostrarRevancha(false);
        vista_->SetNoticias("Reconectado.");
    }
    if (store_ && reloj_) GuardarMesaConHora(*store_, yo.mesa, yo.asiento, *reloj_);
    const auto m = GameOnLine::ReadDatosReconectarPartida(p);
    if (!m || m->njugadores != 4) {
        SiguienteEvento();
        return;
    }
    myapuesta = 0;
    apuestaencurso = m->apuesta;
    puedocantar = false;
    paloscantados.clear();
    mycards.clear();
    tablecards.clear();
    if (vista_) vista_->VaciarPinte();

    for (int s = 0; s < 4; ++s) sexojugadores[s] = m->jugadores[s].voz;
    njuegosganar = m->njuegosganar;
    misjuegosganados = yo.myposicion % 2 == 1 ? m->juegosequipoazul : m->juegosequiporojo;
    mano = Asiento(m->mano);
    SetManoMarker();
    if (m->cartas.size() != 20) {
        SiguienteEvento();
        return;
    }
    cards = m->cartas;
    BorrarCartasDelJuego();
    for (int i = 0; i < 20; ++i)
        if (CustomImageCard* c = NuevaCarta(cards[i])) {
            allcards[i] = NodeRef(&c->node());
            c->CardFront();
        }
    if (vista_) {
        vista_->SetNoticias("");
        vista_->MostrarRepartidor(Reglas::Repartidor(mano), NombreDe(Reglas::Repartidor(mano)));
        vista_->DescubrirPinte(cards[19].palo, cards[19].figura, cards[19].valor);
    }
    for (int i = 0; i < 20; ++i) {
        CustomImageCard* c = ImagenDe(allcards[i]);
        if (!c || !vista_) continue;
        auto* card = c->node().getBehaviour<Card>();
        if (!m->apostando && card) card->DisminuirVelocidad();
        // The screen position, where 0 is the local player: card 6 with mano 1 and myposicion 3
        // gives (6 + 1 - 3 + 4) % 4 = 0. The added 4 keeps the sum from going below zero when i is
        // small.
        c->jugador = (i + mano - yo.myposicion + 4) % 4;
        if (Node* area = vista_->canvasplayer(c->jugador)) ColocarEn(*c, *area);
        // At first the hand takes all the cards dealt to the seat; those already played leave it
        // through QuitarDeMano in the loops over the piles and the current trick.
        if (c->jugador == 0) {
            c->mia = true;
            mycards.push_back(allcards[i]);
        } else {
            c->CardBack();
        }
    }
    // Marks the deal as finished, the value DeadCard ends with, so the next landing is not taken
    // for a dealt card.
    carddead = 21;

    for (const auto* pila : {&m->cartasrojo, &m->cartasazul})
        for (const GameOnLine::CartaEchada& e : *pila) {
            // The piles mix won cards with songs. A song has no picture among the twenty, so one
            // is made and laid by its singer; the local seat's own songs are also noted in
            // paloscantados.
            if (e.figura == "cantar") {
                const auto palo = Reglas::PaloDeNombre(e.palo);
                if (!palo) continue;
                if (CustomImageCard* c = vista_ ? vista_->CrearCartaCante(*palo, e.valor) : nullptr) {
                    c->CardFront();
                    if (Node* area = vista_->canvasplayer(vista_->PosicionDeAsiento(Asiento(e.jugador))))
                        ColocarEn(*c, *area);
                }
                if (Asiento(e.jugador) == yo.myposicion) paloscantados.push_back(*palo);
                continue;
            }
            const NodeRef ref = CartaJugada(e);
            if (CustomImageCard* c = ImagenDe(ref); c && vista_) {
                if (Node* area = vista_->canvaswin(0)) ColocarEn(*c, *area);
                c->CardFront();
                QuitarDeMano(ref);
                c->mia = false;
            }
        }
    for (const GameOnLine::CartaEchada& e : m->cartasmano) {
        const NodeRef ref = CartaJugada(e);
        CustomImageCard* c = ImagenDe(ref);
        if (!c || !vista_) continue;
        tablecards.push_back(ref);
        if (Node* area = vista_->canvascard(c->jugador)) ColocarEn(*c, *area);
        c->CardFront();
        QuitarDeMano(ref);
        c->mia = false;
    }
    // Needs mano and njuegosganar, both set above; the declarer and the decision read below come
    // from the game it rebuilds.
    ReconstruirJuego(*m);
    if (m->apuesta > Reglas::kPaso && vista_) vista_->PonerApuesta(juego_.Declarante(), m->apuesta);
    // The server names no player to play while the bidding is still on.
    if (vista_) vista_->MostrarCantesPosibles(m->ultimojugadorrecibetokenjugar >= 0);
    // Only a card turn is reopened here; a bid opens through HandheldPedirApuesta, which shows the
    // panel. The turn gets its full time again, and the queue is released even with the hand up.
    if (juego_.MiDecision() == Juego::Decision::carta) {
        if (vista_) vista_->SetNoticias("Mi turno");
        timestartmyhand = time().time();
        myhand = true;
    }
    SiguienteEvento();
}

// The seat's game as a whole from the rejoin's payload: the cards it still holds, the contract,
// the cards of the completed tricks, the songs, the trick in play and whose turn it is.
void GameController::ReconstruirJuego(const GameOnLine::DatosReconectarPartida& m) {
    // Who played a card: its deal slot where the payload shows its face, else the entry's seat.
    auto asientoDe = [&](const GameOnLine::CartaEchada& e) {
        for (int i = 0; i < 20; ++i)
            if (m.cartas[i].palo == e.palo && m.cartas[i].figura == e.figura) return Reglas::AsientoDeCarta(i, mano);
        return Asiento(e.jugador);
    };
    std::vector<Reglas::Jugada> ganadas, enMesa;
    std::vector<Juego::CanteVista> cantes;
    for (const auto* pila : {&m.cartasrojo, &m.cartasazul})
        for (const GameOnLine::CartaEchada& e : *pila) {
            if (e.figura == "cantar") {
                if (const auto palo = Reglas::PaloDeNombre(e.palo)) cantes.push_back({Asiento(e.jugador), *palo, e.valor});
            } else if (const auto c = Reglas::CartaDeNombres(e.palo, e.figura)) {
                ganadas.push_back({asientoDe(e), *c});
            }
        }
    for (const GameOnLine::CartaEchada& e : m.cartasmano)
        if (const auto c = Reglas::CartaDeNombres(e.palo, e.figura)) enMesa.push_back({asientoDe(e), *c});
    // Cards already played sit in the seat's deal slots too and must not count as held: with two
    // of its five in the piles and one on the table, two remain in mias.
    auto jugada = [&](Reglas::Carta c) {
        for (const auto* l : {&ganadas, &enMesa})
            for (const Reglas::Jugada& j : *l)
                if (j.carta == c) return true;
        return false;
    };
    std::vector<Reglas::Carta> mias;
    for (int i = 0; i < 20; ++i)
        if (Reglas::AsientoDeCarta(i, mano) == yo.myposicion)
            if (const auto c = Reglas::CartaDeNombres(m.cartas[i].palo, m.cartas[i].figura); c && !jugada(*c))
                mias.push_back(*c);
    const auto triunfo = Reglas::CartaDeNombres(m.cartas[19].palo, m.cartas[19].figura);
    // The steps follow a game as it is played: the deal, the contract, the finished tricks with
    // their songs, the cards on the table one by one, and last whose turn it is, as the server
    // names it. PuedeCantar is asked once all of that is in.
    juego_ = Juego::VistaAsiento(yo.myposicion, njuegosganar);
    juego_.Repartir(mano, triunfo.value_or(Reglas::Carta{}), mias, {m.juegosequiporojo, m.juegosequipoazul},
                    njuegosganar);
    // While the bidding is on, the contract stays open. With no bid above kPaso the dealer is
    // given as declarer, as HandheldFinApuesta does when the game has none.
    if (!m.apostando)
        juego_.FinApuestas(m.apuesta > Reglas::kPaso ? Asiento(m.jugadorapuesta) : Reglas::Repartidor(mano), m.apuesta);
    juego_.Reanudar(ganadas, cantes);
    for (const Reglas::Jugada& j : enMesa) juego_.Carta(j.jugador, j.carta);
    juego_.FijarTurno(m.ultimojugadorrecibetokenjugar);
    puedocantar = juego_.PuedeCantar();
}

// ---------------------------------------------------------------- bidding

void GameController::HandheldPedirApuesta(const Json& p, std::string_view evento) {
    const auto m = GameOnLine::ReadMano(p, evento);
    if (!m) {
        SiguienteEvento();
        return;
    }
    const int s = Asiento(*m);
    juego_.FijarTurno(s);
    // Another seat's bid needs nothing from this client, so the queue goes on at once. For the
    // local seat it stays held until Apostar answers, called by the panel or by MovimientoForzado.
    if (s != yo.myposicion) {
        if (vista_) {
            vista_->SetNoticias("Hablando " + NombreDe(s));
            vista_->OcultarPanelApuesta();
        }
        myhand = false;
        SiguienteEvento();
        return;
    }
    if (vista_) {
        vista_->SetNoticias("Hablo");
        vista_->MostrarPanelApuesta(juego_.Necesidad());
    }
    timestartmyhand = time().time();
    myhand = true;
}

// myhand is up for a bid as well as for a card; the visible panel is what tells the two apart in
// Apostar, MovimientoForzado and Cantar2. Without a view it is false.
bool GameController::PanelApuestaAbierto() const { return vista_ && vista_->PanelApuestaVisible(); }

void GameController::Apostar(int a) {
    // Only the open bid panel answers, once, with a bid the game allows the seat now.
    if (!myhand || !PanelApuestaAbierto() || juego_.PuedeApostar(a) != Juego::Rechazo::ninguno) return;
    // Lowered before anything is sent, so a second press finds no open turn and does nothing.
    myhand = false;
    if (vista_) vista_->SetBarraTiempo(0.0f, miblanco);
    // Nothing is shown of the bid until the server's "MostrarApuesta": it may have spoken for the
    // seat already, and then its word stands (the partner's hand, the statistics).
    Enviar("Apuesta", GameOnLine::ToJson(GameOnLine::Apuesta{yo.mesa, yo.myposicion, a}));
    if (vista_) vista_->OcultarPanelApuesta();
    QuitarPocoTiempo();
    SiguienteEvento();
}

// Applies a bid the server reports and holds the queue for kApuesta, so that it can be read before
// the next seat speaks. A value that EsApuesta rejects is not given to the game and costs no wait.
engine::Routine GameController::HandheldMostrarApuesta(GameOnLine::MostrarApuesta m) {
    const int b = m.apuesta;
    const int j = Asiento(m.jugador);
    apuestaencurso = b;
    if (!Reglas::EsApuesta(b)) {
        SiguienteEvento();
        co_return;
    }
    juego_.Apuesta(j, b);
    if (j == yo.myposicion) myapuesta = b;  // the seat's bid as the server took it
    if (trace_) trace_->bid(j, b);
    eventos.onApuesta.invoke(j, b);
    if (vista_) vista_->AnunciarApuesta(j, b, sexojugadores[j]);
    co_await engine::wait(pausas::kApuesta);
    SiguienteEvento();
}

void GameController::HandheldFinApuesta(const Json& p) {
    if (vista_) vista_->FinDeApuestas(allcards);
    // The server names the contract and its declarer; without them the bids shown decide.
    if (const auto f = p.is_object() && p.contains("jugador") ? GameOnLine::ReadMostrarApuesta(p, "FinApuesta")
                                                               : std::nullopt)
        juego_.FinApuestas(f->jugador, f->apuesta);
    else
        juego_.FinApuestas(juego_.Declarante() >= 0 ? juego_.Declarante() : Reglas::Repartidor(mano),
                           juego_.Contrato());
    // Both values are read back from the game, so the trace, the observers and the result panel
    // get the same answer whichever way it was settled above.
    const int contrato = juego_.Contrato();
    const int declarante = juego_.Declarante();
    apuestaencurso = contrato;
    if (trace_) trace_->contract(contrato, declarante);
    eventos.onFinApuesta.invoke(declarante, contrato);
    SiguienteEvento();
}

// ---------------------------------------------------------------- trick play

void GameController::HandheldManoCliente(const Json& p, std::string_view evento) {
    const auto m = GameOnLine::ReadMano(p, evento);
    if (!m) {
        SiguienteEvento();
        return;
    }
    const int s = Asiento(*m);
    juego_.FijarTurno(s);
    // The local turn keeps the queue held: a card accepted in EndMoveCard, or the landing of one
    // played by MovimientoForzado, lets it go on. For another seat only the notice changes.
    if (s == yo.myposicion) {
        if (vista_) vista_->SetNoticias("Mi turno");
        timestartmyhand = time().time();
        myhand = true;
        return;
    }
    if (vista_) vista_->SetNoticias("Jugando " + NombreDe(s));
    SiguienteEvento();
}

void GameController::EndMoveCard() {
    // A: the deal.
    if (carddead <= 20) {
        // carddead was raised when the flight began, so the card that has just landed is one
        // lower: with carddead 7 it is slot 6. Only the local seat's cards are turned up and join
        // mycards, which therefore keeps the order dealt.
        const int i = carddead - 1;
        if (i >= 0 && Reglas::AsientoDeCarta(i, mano) == yo.myposicion)
            if (CustomImageCard* c = ImagenDe(allcards[i])) {
                c->CardFront();
                c->mia = true;
                mycards.push_back(allcards[i]);
            }
        DeadCard();
        return;
    }
    // C: the local player's own card reached the trick area in its turn.
    if (myhand) {
        CustomImageCard* jugada = vista_ ? vista_->CartaEnMiBaza() : nullptr;
        // With no card in the trick area this landing is something else, for instance a refused
        // card back in the hand: the turn stays open and another card may be tried.
        if (!jugada) {
            cartavolando = false;
            return;
        }
        const auto c = Reglas::CartaDeNombres(jugada->palo, jugada->figura);
        const Juego::Rechazo r = c ? juego_.PuedeJugar(*c) : Juego::Rechazo::cartaNoEnMano;
        // After a refusal myhand stays up, so the turn and its clock run on. cartavolando stays up
        // as well, until a landing with no card in the trick area lowers it in the branch above.
        if (r != Juego::Rechazo::ninguno) {
            const std::string_view texto = Juego::MensajeRechazo(r);
            MostarError(texto.empty() ? std::string_view(kCartaNoValida) : texto);
            vista_->DevolverALaMano(*jugada);
            return;
        }
        // The card is sent but not yet applied to juego_: that happens in
        // HandheldCartaMandadaCliente, when the server reports it. The queue is released below so
        // that this report can get through.
        myhand = false;
        if (vista_) vista_->SetBarraTiempo(0.0f, miblanco);
        jugada->mia = false;
        QuitarDeMano(NodeRef(&jugada->node()));
        EmitirCarta(*jugada);
        QuitarPocoTiempo();
        cartavolando = false;
        SiguienteEvento();
        return;
    }
    // B: a card of the server's report, a song card or a card of a collected trick.
    if (nrecogercartas > 0) --nrecogercartas;
    if (nrecogercartas == 0) SiguienteEvento();
}

void GameController::EmitirCarta(const CustomImageCard& c) {
    Enviar("CartaMandadaServidor",
           GameOnLine::ToJson(GameOnLine::CartaEchada{yo.mesa, c.palo, c.figura, c.valor, yo.myposicion}));
}

void GameController::MovimientoForzado() {
    // An unanswered bid becomes kPaso. Apostar has to run while myhand is still up, or it would
    // return without sending anything.
    if (PanelApuestaAbierto()) {
        Apostar(Reglas::kPaso);
        AbrirAutomatico();
        return;
    }
    // With the hand down, the landing of the forced card takes the last branch of EndMoveCard
    // instead of being judged a second time; runevent keeps the queue held until then.
    myhand = false;
    runevent = true;
    if (vista_) vista_->SetBarraTiempo(0.0f, miblanco);
    // Walks a copy, because QuitarDeMano erases from mycards. The first card that the game accepts
    // is played, and the break limits the move to one.
    for (const NodeRef& r : std::vector<NodeRef>(mycards)) {
        CustomImageCard* c = ImagenDe(r);
        if (!c || !EcharCartaForzada(*c)) continue;
        if (auto* card = c->node().getBehaviour<Card>(); card && vista_)
            if (Node* area = vista_->canvascard(0)) card->MoveMyCardToCanvasForzar(*area);
        c->mia = false;
        QuitarDeMano(r);
        EmitirCarta(*c);
        break;
    }
    QuitarPocoTiempo();
}

bool GameController::EcharCartaForzada(CustomImageCard& c) {
    AbrirAutomatico();
    const auto carta = Reglas::CartaDeNombres(c.palo, c.figura);
    return carta && juego_.PuedeJugar(*carta) == Juego::Rechazo::ninguno;
}

void GameController::AbrirAutomatico() {
    // While the panel is there, further calls return at once. The wait of 0 makes update force the
    // following turns as soon as they begin, until the panel is gone and the normal time is
    // restored.
    if (canvasautomaticoobject) return;
    if (vista_)
        canvasautomaticoobject =
            NodeRef(world().instantiate(std::string(kPlantillaAutomatico), vista_->canvasprimerplano()));
    tiempoesperarmovimiento = 0.0;
}

void GameController::QuitarPocoTiempo() {
    // update calls this on each frame of a turn with enough time left, so it has to do nothing
    // when no warning is shown.
    if (Node* n = endtime.get()) destroy(*n);
    endtime = NodeRef();
}

void GameController::HandheldCartaMandadaCliente(const Json& p) {
    const auto e = GameOnLine::ReadCartaMandadaCliente(p);
    const NodeRef ref = e ? CartaJugada(*e) : NodeRef();
    CustomImageCard* img = ImagenDe(ref);
    const auto carta = e ? Reglas::CartaDeNombres(e->palo, e->figura) : std::nullopt;
    // A report lowers the hand before its content is looked at: the server has moved on, and a
    // card dropped from now on must not be sent as this turn's.
    myhand = false;
    if (!img || !carta || !vista_) {
        // No picture means no flight and no landing: the queue goes on instead of stalling.
        if (e) platform::logLine("CartaMandadaCliente: no card \"" + e->palo + "\" \"" + e->figura + "\" in this game");
        SiguienteEvento();
        return;
    }
    // The seat the server names; a payload without it, the seat the picture was dealt to.
    const bool nombrado = p.is_object() && p.contains("jugador") && p["jugador"].is_number_integer();
    const int asiento = nombrado ? Asiento(e->jugador) : AsientoDePosicion(img->jugador, yo.myposicion);
    // The server's card for the local seat is the one played: a card of the player's that
    // reached the table too late (the server had played for the seat) goes back to its place.
    if (asiento == yo.myposicion)
        if (CustomImageCard* tarde = vista_->CartaEnMiBaza(); tarde && tarde != img) VolverAMano(*tarde);
    // The game and tablecards take the card before the flight begins and before the observers are
    // told, so a handler that reads them finds it already played.
    juego_.Carta(asiento, *carta);
    tablecards.push_back(ref);
    QuitarDeMano(ref);
    const bool vuela = vista_->JugarCarta(*img, asiento);
    if (trace_) trace_->play(asiento, {img->palo, img->figura});
    eventos.onCartaJugada.invoke(asiento, *carta);
    if (!vuela) SiguienteEvento();
}

// The parameter hides the field mano: here it is the seat that won the trick. The full trick stays
// on the table for kBaza; then its cards go to the winner, the game closes the trick, and whether
// a song is possible is asked again.
engine::Routine GameController::HandheldGanadorManoCliente(std::int32_t mano) {
    const int g = Asiento(mano);
    co_await engine::wait(pausas::kBaza);
    tablecards.clear();
    const int volando = vista_ ? vista_->RecogerBaza(g) : 0;
    nrecogercartas += volando;
    juego_.Baza(g);
    puedocantar = juego_.PuedeCantar();
    if (trace_) trace_->trick(g);
    eventos.onRecogerMano.invoke(g);
    // With no card on the table nothing lands, so the queue moves on here.
    if (volando == 0) SiguienteEvento();
}

// ---------------------------------------------------------------- songs

bool GameController::ComprobarCante(Palo palo) const { return Reglas::ComprobarCante(juego_.Cartas(), palo); }

void GameController::Cantar(int v) { startRoutine(Cantar2(v)); }

engine::Routine GameController::Cantar2(int v) {
    // A card of the player's in the air is using the turn: it must still be judged in it.
    const bool turno = myhand && !cartavolando && !PanelApuestaAbierto();
    const Juego::Respuesta r = juego_.ComprobarCante(v, turno);
    if (!r.ok()) {
        MostarError(r.mensaje());
        co_return;
    }
    // The turn is suspended while the song is on show: with the hand down no time-out fires and no
    // card is taken as the turn's. The clock restarts before the pause, so kCante comes out of the
    // new turn time.
    myhand = false;
    timestartmyhand = time().time();
    CustomImageCard* c = vista_ ? vista_->MostrarCante(r.palo, r.valor, PaloTriunfo(), yo.voz) : nullptr;
    // A reference, not the pointer, is carried over the wait, because the picture may be destroyed
    // in the meantime.
    const NodeRef ref(c ? &c->node() : nullptr);
    co_await engine::wait(pausas::kCante);
    if (vista_) vista_->GuardarCante(ref, yo.myposicion);
    // The server does not echo the seat's own song: it counts as sent.
    juego_.Cante(yo.myposicion, r.palo, r.valor);
    puedocantar = juego_.PuedeCantar();
    paloscantados.push_back(r.palo);
    Enviar("Cante", GameOnLine::ToJson(GameOnLine::Cante{yo.mesa, yo.myposicion, std::string(Reglas::NombrePalo(r.palo)),
                                                          "cantar", r.valor}));
    if (trace_) trace_->song(yo.myposicion, Reglas::NombrePalo(r.palo), r.valor);
    eventos.onCante.invoke(yo.myposicion);
    // The song does not use up the turn: the same player still owes a card, so the hand goes up
    // again and the queue is not released here.
    myhand = true;
}

engine::Routine GameController::HandheldCante(GameOnLine::CanteRecibido e) {
    const Palo p = Reglas::PaloDeNombre(e.palo).value_or(Palo::oros);
    const int j = Asiento(e.jugador);
    juego_.Cante(j, p, e.valor);
    CustomImageCard* c = nullptr;
    if (vista_) {
        vista_->NoticiaCante(p, PaloTriunfo());
        c = vista_->MostrarCante(p, e.valor, PaloTriunfo(), sexojugadores[j]);
    }
    const NodeRef ref(c ? &c->node() : nullptr);
    if (trace_) trace_->song(j, e.palo, e.valor);
    eventos.onCante.invoke(j);
    co_await engine::wait(pausas::kCante);
    const bool vuela = vista_ && vista_->GuardarCante(ref, j);
    puedocantar = juego_.PuedeCantar();
    // When the song card flies, its landing releases the queue through EndMoveCard; otherwise
    // nothing would land, and it is done here.
    if (!vuela) SiguienteEvento();
}

// ---------------------------------------------------------------- result and match

engine::Routine GameController::HandheldGanadorJuegoCliente(GameOnLine::GanadorJuegoCliente r) {
    if (vista_) vista_->MostrarCantesPosibles(false);
    juego_.Terminar();
    const bool rojo = r.ganador == "Rojo";
    const Reglas::Equipo ganador = rojo ? Reglas::Equipo::Rojo : Reglas::Equipo::Azul;
    // Counts only when the seat itself bid above 1 in this game; HandheldDatosPartida sets
    // myapuesta to 0, so a seat whose bid was not reported is left out.
    if (myapuesta > 1 && store_)
        estadisticas::GrabarJuego(*store_, yo, myapuesta, estadisticas::GanaOnline(r.ganador, yo.myposicion));
    if (trace_)
        trace_->result(Reglas::NombreEquipo(ganador), {r.puntosequiporojo, r.puntosequipoazul},
                       {r.bazas[0], r.bazas[1], r.bazas[2], r.bazas[3]}, {r.juegosequiporojo, r.juegosequipoazul});
    if (vista_)
        vista_->MostrarResultadoJuego(ganador, apuestaencurso, {r.puntosequiporojo, r.puntosequipoazul},
                                      {r.bazas[0], r.bazas[1], r.bazas[2], r.bazas[3]},
                                      {r.juegosequiporojo, r.juegosequipoazul});
    co_await engine::wait(pausas::kResultadoOnline);

    if (vista_) vista_->OcultarResultado();
    // The match goes on while both teams are below njuegosganar: with 11 to win, 10-9 releases the
    // queue for the next deal, and 11-9 falls through to the end of the match.
    if (r.juegosequiporojo < njuegosganar && r.juegosequipoazul < njuegosganar) {
        SiguienteEvento();
        co_return;
    }
    Enviar("PreguntarRevancha");
    // A finished match is not offered to rejoin; the next deal of a rematch stores the time again.
    if (store_) GuardarMesa(*store_, yo.mesa, yo.asiento);
    const bool perdido = !estadisticas::GanaOnline(r.ganador, yo.myposicion);
    if (store_) estadisticas::GrabarPartida(*store_, !perdido);
    if (vista_) vista_->MostrarFinPartida(!perdido);
    // ComienzoPartida set this field to 0, so after a defeat it is still 0. It has to be written
    // before computeTotalpuntos reads the record, and the total must exist before it is added to
    // puntos and stored.
    if (!perdido) yo.puntosjuegosganados = 10;
    yo.totalpuntos = computeTotalpuntos(yo);
    yo.puntos += yo.totalpuntos;
    if (store_) store_->setInt(storedkey::puntos, yo.puntos);
    if (reloj_) yo.fechaentrada = platform::localYearMonth(*reloj_);
    Enviar("Ranking", playerRecordJson(yo));  // the table's record carries no token
    SetText("canvaspuntos/1", std::to_string(yo.puntosjuegosganados));
    // The panel shows points, not counts: one in solosganados appears as 2, one in varnelasganadas
    // as 4, and two in quintolasganadas as 10.
    SetText("canvaspuntos/2", std::to_string(2 * yo.solosganados));
    SetText("canvaspuntos/3", std::to_string(4 * yo.varnelasganadas));
    SetText("canvaspuntos/4", std::to_string(5 * yo.quintolasganadas));
    SetText("canvaspuntos/5", std::to_string(yo.totalpuntos));
    if (trace_) trace_->match(Reglas::NombreEquipo(ganador), {r.juegosequiporojo, r.juegosequipoazul});
    if (auto* sesion = AutoplaySesion::find(world())) sesion->PartidaTerminada();
    co_await engine::wait(pausas::kPanelFinOnline);

    if (Node* puntos = Elemento(no::kCanvasPuntos)) puntos->setActive(true);
    co_await engine::wait(pausas::kPanelFinOnline);

    if (vista_) vista_->MostrarRevancha(true);
    // The time for the offer starts when the panel appears, not when the match ended. The queue
    // was held through the whole routine, so no later event was handled under the result panels.
    timestartrevancha = time().time();
    esperandorevancha = true;
    SiguienteEvento();
}

void GameController::HandheldFinPartida(const Json& p) {
    const auto f = GameOnLine::ReadFinPartida(p);
    if (!f) {
        SiguienteEvento();
        return;
    }
    startRoutine(FinDeMesa(*f));
}

// Does not release the queue: the table closes after the wait, and AbandonarMesa clears what is
// left in it.
engine::Routine GameController::FinDeMesa(GameOnLine::FinPartida f) {
    if (Node* g = Elemento(no::kCanvasGameOver)) g->setActive(true);
    if (vista_) {
        vista_->SetNoticias("Partida Finalizada");
        vista_->SetJuegos(f.juegosequiporojo, f.juegosequipoazul);
    }
    co_await engine::wait(pausas::kFinMesa);
    AbandonarMesa();
}

void GameController::Revancha() {
    if (vista_ && !vista_->RevanchaVisible()) return;  // only from the rematch panel
    // Raised before ComienzoPartida, which reads it to skip the binding and "PlayerMesa" and then
    // lowers it. There jugando goes down and timestart restarts, so the wait before "LevantarBots"
    // begins anew.
    var_revancha = true;
    Enviar("Revancha");
    if (vista_) {
        vista_->OcultarFin();
        vista_->MostrarRevancha(false);
    }
    if (Node* puntos = Elemento(no::kCanvasPuntos)) puntos->setActive(false);
    ComienzoPartida();
}

void GameController::AbandonarMesa() {
    // Without this test a second call before the node is gone would open the next screen twice.
    if (destroyPending()) return;
    if (store_) BorrarMesa(*store_);
    // Has to come before Desenlazar, which clears socket_; after that Enviar sends nothing.
    Enviar("AbandonarMesa");
    fifoevent.clear();
    esperandorevancha = false;
    if (!world().instantiate(MostrarMesas)) platform::logLine("GameController: no screen to return to: " + MostrarMesas);
    Desenlazar();
    destroy(node());
}

void GameController::MostarError(std::string_view texto) {
    if (vista_) vista_->MostarError(texto);
    if (trace_) trace_->error(texto);
}

// ---------------------------------------------------------------- chat

void GameController::NewMensajeChat() {
    // Fills textochatemitido_ from the input field, so the test and the message below work on the
    // cleaned text.
    EliminarEmojiUnicode();
    if (!chat::SePuedeEnviar(textochatemitido_)) return;
    // The history is not touched here: a line enters it through HandheldMensajeChat, when it
    // arrives from the server.
    Enviar("MensajeChat", GameOnLine::ToJson(GameOnLine::MiMensajeChat{yo.name, textochatemitido_}));
    if (Node* n = Elemento("inputchat"))
        if (auto* campo = n->getBehaviour<engine::TextField>()) campo->setTextWithoutNotify("");
    textochatemitido_.clear();
}

void GameController::HandheldMensajeChat(const Json& payload) {
    const auto m = GameOnLine::ReadMensajeChat(payload);
    if (!m) return;
    const std::string linea = chat::LineaChat(m->nombre, m->mensaje);
    SetText("textochatpresento", linea);
    // The history is one growing text, and boxchat is given the whole of it each time, while
    // textochatpresento shows the last line alone.
    historial_ += linea;
    historial_ += '\n';
    SetText("boxchat", historial_);
    MostrarUltimaLinea(linea);
}

void GameController::MostrarUltimaLinea(const std::string& linea) {
    Node* h = Elemento("boxchat");
    Node* vista = Elemento("ChatBox");
    auto* lista = vista ? vista->getBehaviour<engine::ScrollList>() : nullptr;
    if (!h || !h->text() || !lista) return;
    const float letra = h->text()->fontSize();
    // Letters that fit on one line: a width of 400 with letters of size 20 and a kAnchoDeLetra of
    // 0.5 would give 400 / 10 = 40. The estimated lines add up message by message, so earlier ones
    // are not counted again.
    const int letras = static_cast<int>(h->size().x / (letra * chat::kAnchoDeLetra));
    lineashistorial_ += chat::LineasEstimadas(linea, letras);
    // The text sits at the bottom of its box, so a generous estimate only leaves room at the top;
    // where texts are measured, the history is as tall as its lines.
    float alto = static_cast<float>(lineashistorial_ + 1) * letra * chat::kAltoDeLinea;
    world().fitTexts();
    if (h->text()->measured()) alto = h->text()->extent().y + letra;
    // The text is not made lower than the visible box, so a short history still fills it. The size
    // is set before the scroll position, which is relative to it.
    alto = std::max(vista->size().y, alto);
    h->setSize({h->size().x, alto});
    lista->setNormalizedPosition(0.0f);
}

void GameController::PonerEmoji(const std::string& n) {
    Node* nodo = Elemento("inputchat");
    auto* campo = nodo ? nodo->getBehaviour<engine::TextField>() : nullptr;
    if (!campo) return;
    campo->setText(campo->text() + chat::TextoDeBoton(n));
}

void GameController::EliminarEmojiUnicode() {
    Node* nodo = Elemento("inputchat");
    auto* campo = nodo ? nodo->getBehaviour<engine::TextField>() : nullptr;
    if (!campo) return;
    textochatemitido_ = chat::EliminarEmojiUnicode(campo->text());
    // Written back only when something was removed, and without a notification, so a change
    // handler that calls this method does not set itself off again.
    if (textochatemitido_ != campo->text()) campo->setTextWithoutNotify(textochatemitido_);
    SetText("textochatemitido", textochatemitido_);
}

void GameController::ActivarDesactivarBoxChat() {
    Node* n = Elemento("scrollboxchat");
    if (!n) return;
    n->setActive(!n->activeSelf());
    // Opened to write: the input takes the keys at once.
    if (Node* e = n->activeSelf() ? Elemento("inputchat") : nullptr)
        if (auto* campo = e->getBehaviour<engine::TextField>()) campo->focus();
}

void GameController::ActivarDesactivarEmojiChat() {
    if (Node* n = Elemento("scrollemojichat")) n->setActive(!n->activeSelf());
}

void GameController::DesactivarEmojiChat() {
    if (Node* n = Elemento("scrollemojichat")) n->setActive(false);
}

// ---------------------------------------------------------------- helpers

Node* GameController::Elemento(std::string_view nombre) const {
    // A name with a slash, such as "canvaspuntos/1", is a path from the table's own node; a bare
    // name is looked for at any depth below it.
    if (nombre.find('/') != std::string_view::npos) return node().findChild(nombre);
    return node().findDescendant(nombre);
}

void GameController::SetText(const char* nombre, const std::string& texto) {
    if (Node* n = Elemento(nombre))
        if (auto* t = n->text(); t && t->text() != texto) t->setText(texto);
}

// Takes the index of a panel, not a seat: SetManoMarker converts with PanelDeAsiento, while
// ComienzoPartida goes through all four and needs no conversion.
void GameController::MarcaMano(int panel, bool visible) {
    if (!vista_) return;
    if (Node* p = vista_->canvasdatosjugador(panel))
        if (Node* m = p->findChild(no::kMarcaMano)) m->setActive(visible);
}

// The local name comes from yo, the others from the last roster received; a free seat, held there
// as 0, or a missing name gives an empty text.
std::string GameController::NombreDe(int asiento) const {
    if (asiento == yo.myposicion) return yo.name;
    const std::string clave = std::to_string(asiento);
    if (jugadores.is_object() && jugadores.contains(clave)) {
        const Json& e = jugadores[clave];
        if (e.is_object() && e.contains("name") && e["name"].is_string()) return e["name"].get<std::string>();
    }
    return "";
}

CustomImageCard* GameController::NuevaCarta(const GameOnLine::EntradaCarta& e) {
    if (!vista_) return nullptr;
    CustomImageCard* c = vista_->CrearCarta(vista_->maincanvas());
    if (!c) return nullptr;
    c->SetCarta(e.palo, e.figura, e.valor);
    c->mia = false;
    return c;
}

NodeRef GameController::BuscarCarta(std::string_view palo, std::string_view figura) const {
    // A picture still hidden has an empty palo and so does not match a real card; CartaJugada
    // deals with that case.
    for (const NodeRef& r : allcards)
        if (const CustomImageCard* c = ImagenDe(r); c && c->palo == palo && c->figura == figura) return r;
    return NodeRef();
}

NodeRef GameController::CartaJugada(const GameOnLine::CartaEchada& e) {
    // Unreadable names stop here, before they could be written on a hidden picture.
    const auto carta = Reglas::CartaDeNombres(e.palo, e.figura);
    if (!carta) return NodeRef();
    if (NodeRef r = BuscarCarta(e.palo, e.figura)) return r;
    // The other seats' cards come hidden: the player's first picture still hidden takes the face.
    const int jugador = Asiento(e.jugador);
    // Any of the seat's hidden pictures will do, as none of them shows a card yet. The value
    // written comes from the rules' card, not from the payload.
    for (int i = 0; i < 20; ++i)
        if (CustomImageCard* c = ImagenDe(allcards[i]); c && c->palo.empty() && Reglas::AsientoDeCarta(i, mano) == jugador) {
            c->SetCarta(e.palo, e.figura, carta->valor);
            return allcards[i];
        }
    return NodeRef();
}

void GameController::QuitarDeMano(const NodeRef& ref) {
    // Does nothing for a card that is not in the hand, so the reports about other seats can call
    // it too.
    mycards.erase(std::remove(mycards.begin(), mycards.end(), ref), mycards.end());
}

void GameController::VolverAMano(CustomImageCard& c) {
    const NodeRef ref(&c.node());
    std::vector<NodeRef> mano;
    // Walking allcards gives the order: with slots 2, 6 and 14 in the hand and 10 coming back, the
    // result is 2, 6, 10, 14. The local list hides the field mano.
    for (const NodeRef& r : allcards)
        if (r == ref || std::find(mycards.begin(), mycards.end(), r) != mycards.end()) mano.push_back(r);
    mycards = std::move(mano);  // in the order dealt, as the hand keeps them
    c.mia = true;
    if (auto* card = c.node().getBehaviour<Card>()) card->VolverALaMano();
}

void GameController::ColocarEn(CustomImageCard& c, Node& area) {
    if (auto* card = c.node().getBehaviour<Card>()) card->PonerEn(area);
}

// Pictures of a game that did not reach its result (a reconnection, a deal cut short).
void GameController::BorrarCartasDelJuego() {
    for (NodeRef& r : allcards) {
        if (Node* n = r.get()) destroy(*n);
        r = NodeRef();
    }
}

std::vector<Reglas::Carta> GameController::CartasMias() const {
    const auto mias = juego_.Cartas();
    return {mias.begin(), mias.end()};
}

std::vector<Reglas::Carta> GameController::CartasMesa() const {
    std::vector<Reglas::Carta> out;
    for (const Reglas::Jugada& j : juego_.Baza()) out.push_back(j.carta);
    return out;
}

}  // namespace tapete
