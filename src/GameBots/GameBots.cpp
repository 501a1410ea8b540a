/*
 * Runs an offline match between the local player at seat 0 and three computer players at seats 1
 * to 3. The game object behind juego_ judges bids, songs and cards, while the members here hold
 * pictures, turn flags and copies for the view and the bots. Control moves by landings and pauses:
 * the deal advances as each card lands, bids and tricks continue in routines after a wait, and the
 * bots' songs and cards pass through fifoevent. Whoever finishes a queued entry must call
 * SiguienteEvento, or the table stalls. vista_ and trace_ may be null, so steps that would wait
 * for a flight continue directly when nothing flies.
 */
#include "GameBots/GameBots.h"

#include <algorithm>

#include "CanvasEstadisticas/Estadisticas.h"
#include "CanvasMain/DataPlayerStore.h"
#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "GameBots/Autoplay.h"
#include "GameBots/AutoplaySesion.h"
#include "GameBots/NivelEnMesa.h"
#include "Ritmo/Pausas.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Baraja.h"
#include "Reglas/Cante.h"
#include "Reglas/Carta.h"
#include "Reglas/Mesa.h"
#include "Scripts/AsientosMesa.h"
#include "Scripts/ColoresMesa.h"
#include "Scripts/IndicadorConexion.h"
#include "Scripts/VistaMesa.h"
#include "engine/World.h"
#include "platform/AnunciosPatrocinados.h"
#include "platform/AppServices.h"
#include "platform/Log.h"
#include "platform/Trace.h"

namespace tapete {

using engine::Node;
using engine::NodeRef;
using Reglas::Palo;

namespace {

constexpr const char* kCartaNoValida = "Carta no valida.";
constexpr int kAvataresBots = 24;

platform::Trace::Card CartaTraza(const CartaBaraja& c) {
    return {Reglas::NombrePalo(c.palo), Reglas::NombreFigura(c.figura)};
}

}  // namespace

// ---------------------------------------------------------------- creation and matches

void GameBots::start() {
    // The view may sit on this node or on a child. With neither, vista_ stays null and the match
    // still runs, which is why its uses are guarded.
    vista_ = node().getBehaviour<VistaMesa>();
    if (!vista_) vista_ = node().getBehaviourInChildren<VistaMesa>();
    // Without the application's services the table owns an in-memory store and its own random
    // source, so store_ and random_ are set before Creacion reads them.
    if (auto* s = platform::AppServices::find(world())) {
        store_ = &s->store();
        random_ = &s->random();
    } else {
        storePropio_ = std::make_unique<platform::MemorySettingsStore>();
        randomPropio_ = std::make_unique<platform::DefaultRandom>();
        store_ = storePropio_.get();
        random_ = randomPropio_.get();
    }
    if (auto* sesion = AutoplaySesion::find(world())) {
        trace_ = sesion->trace();
        sesion->revisarPantallas();  // the screen's opening before its first deal
    }
    Creacion();
    ComienzoPartida();
}

// Builds what lasts as long as the table: the local player's data, the level and the three bots. A
// rematch goes through ComienzoPartida alone and keeps these same bots, so a level changed in the
// store is not picked up by it.
void GameBots::Creacion() {
    recogiendocartas = var_revancha = cartavolando = runevent = false;
    njuegosganar = Reglas::kJuegosGanarOffline;
    juegosequiporojo = juegosequipoazul = 0;
    mano = -1;
    fifoevent.clear();

    yo = DataPlayer{};
    loadForGameBots(yo, *store_);
    yo.myposicion = 0;

    myhand = false;
    misjuegosganados = 0;
    nrecogercartas = 0;
    if (vista_) vista_->SetBarraTiempo(0.0f, miblanco);

    baraja.fill(CartaBaraja{});
    for (auto& c : baraja) c.valor = 0;

    // Cancelled before the bots are destroyed, since pensar_ is handed references to them.
    pensar_.Cancelar();
    bot.clear();
    // The level the player chose; the experts know the local seat is a person's.
    const NivelBot nivel = NivelGuardado(*store_);
    const Experto::Perfiles perfiles{Experto::Perfil::desconocido, Experto::Perfil::experto, Experto::Perfil::experto,
                                     Experto::Perfil::experto};
    MostrarNivelEnMesa(node(), nivel);
    // bot[s - 1] is the player of seat s throughout this code; seat 0 has no entry. Indexing with
    // a bare seat number would address the wrong bot.
    for (int s = 1; s <= 3; ++s) {
        auto b = CrearBot(nivel, nombresbots[s - 1], "bot" + std::to_string(s), std::to_string(s), *this, perfiles);
        b->njuegosganar = njuegosganar;
        bot.push_back(std::move(b));
    }
    for (auto& b : bot) b->idavatar = std::to_string(random_->range(0, kAvataresBots));
}

// Resets everything that belongs to one match, then seats the players and deals. It serves both
// the first match and a rematch, so any new per-match state has to be cleared here and not only in
// Creacion.
void GameBots::ComienzoPartida() {
    partida_.Reiniciar();
    juego_ = nullptr;
    juegosequiporojo = juegosequipoazul = 0;
    mano = -1;
    recogiendocartas = cartavolando = myhand = false;
    misjuegosganados = 0;
    nrecogercartas = 0;
    if (vista_) vista_->SetBarraTiempo(0.0f, miblanco);

    yo.varnelasganadas = yo.quintolasganadas = yo.puntosjuegosganados = yo.solosganados = yo.totalpuntos = 0;

    nombrejugadores = {};
    avatarjugadores = {};
    sexojugadores = {};
    partidasjugadas = 0;
    puedocantar = false;
    palos.assign(Reglas::kPalos.begin(), Reglas::kPalos.end());
    paloscantados.clear();
    mycards.clear();
    tablecards.clear();
    cartasrojo.clear();
    cartasazul.clear();
    bazas = {};
    jugando_ = esperandoApuesta_ = false;
    if (vista_) vista_->MostrarCantesPosibles(false);

    // The pictures are loaded by name from the sheets when drawn; nothing to do here.
    if (!var_revancha) publicidad_ = NodeRef(world().find(platform::AnunciosPatrocinados::kNodeName));

    // Consumed here, so the flag marks only the start that Revancha asked for.
    var_revancha = false;
    HandheldDatosJugadores();
    HandheldDatosPartida();
}

void GameBots::HandheldDatosJugadores() {
    yo.myposicion = 0;
    // Before the server has given a nick the local panel and the dealer label would be blank.
    nombrejugadores[0] = yo.name.empty() ? std::string(kNombreSinNick) : yo.name;
    avatarjugadores[0] = yo.idavatar;
    for (int s = 1; s <= 3; ++s) {
        nombrejugadores[s] = bot[s - 1]->nick;
        avatarjugadores[s] = bot[s - 1]->idavatar;
    }
    // The local voice comes from the player's own data; the bots' voices follow from their
    // avatars, so the avatars must be filled in first.
    sexojugadores[0] = yo.voz;
    for (int s = 1; s <= 3; ++s) sexojugadores[s] = VozDeAvatar(AvatarDeTexto(avatarjugadores[s]));
    if (!vista_) return;
    vista_->setMyposicion(yo.myposicion);
    for (int s = 0; s < 4; ++s) vista_->SetJugador(s, nombrejugadores[s], AvatarDeTexto(avatarjugadores[s]));
    vista_->ColorearPaneles();
    vista_->ColocarMarcadores();
    vista_->SetJuegos(0, 0);
}

// Looks the behaviour up through the node reference on each call, and gives null when there is no
// such node, so callers test the result.
platform::AnunciosPatrocinados* GameBots::Anuncios() const {
    Node* n = publicidad_.get();
    return n ? n->getBehaviour<platform::AnunciosPatrocinados>() : nullptr;
}

// ---------------------------------------------------------------- each game

void GameBots::HandheldDatosPartida() {
    recogiendocartas = false;
    // Zeroed at each deal and set again only when the local player's bid is accepted; the
    // statistics at the end of the game depend on it.
    myapuesta = 0;
    ++partidasjugadas;
    // The count starts at 0 for each match and has just been raised, so the advertisement comes
    // with games 6, 12, 18 and so on.
    if (partidasjugadas % 6 == 0)
        if (auto* a = Anuncios()) a->MostrarAnuncioPatrocinado();

    // Shuffle, then the mano: drawn for the first game of the match, the next seat afterwards.
    partida_.FijarJuegosGanar(njuegosganar);
    // A bot still thinking about the previous game must not answer into the new one, whose cards
    // it is about to receive.
    pensar_.Cancelar();
    juego_ = partida_.Repartir(azar_);
    if (!juego_) {
        platform::logLine("GameBots: the match is over, no game to deal");
        return;
    }
    // baraja is in dealing order, and allcards below is filled with the same indexes; DeadCard and
    // EndMoveCard rely on both when they turn a card number into a seat and a picture.
    baraja = juego_->Baraja();
    mano = juego_->Mano();

    const CartaBaraja pinta = juego_->CartaTriunfo();
    for (int s = 1; s <= 3; ++s) {
        const std::span<const CartaBaraja, 5> mias(juego_->Cartas(s).data(), 5);
        // Each bot gets the games won by its own side before this deal, not the local player's
        // count.
        bot[s - 1]->DatosPartida(mias, pinta, mano, juego_->JuegosAntes()[Reglas::IndiceEquipo(Reglas::EquipoDe(s))]);
    }
    if (trace_) {
        std::array<platform::Trace::Card, 20> deck;
        for (int i = 0; i < 20; ++i) deck[i] = CartaTraza(baraja[i]);
        trace_->deal(mano, deck, yo.myposicion, {juegosequiporojo, juegosequipoazul}, njuegosganar, nombrejugadores);
    }
    std::array<CartaBaraja, 5> mias;
    std::copy_n(juego_->Cartas(yo.myposicion).begin(), 5, mias.begin());
    eventos.onDatosPartida.invoke(mias, pinta, mano, juegosequiporojo);

    // Table state returns to "nothing bid, nothing played" before DeadCard, because without a view
    // the whole deal runs inside that call and reaches the first request for a bid.
    apuestaencurso = Reglas::kPaso;
    puedocantar = false;
    paloscantados.clear();
    mycards.clear();
    tablecards.clear();
    cartasrojo.clear();
    cartasazul.clear();
    bazas = {};
    ronda = 0;
    carddead = 0;
    jugando_ = esperandoApuesta_ = false;

    if (vista_) vista_->VaciarPinte();
    // The local player sits at seat 0 and uses the red count as its own; the bid panel's need is
    // worked out from it.
    misjuegosganados = juegosequiporojo;

    if (vista_) {
        vista_->OcultarApuestas();
        vista_->SetJuegos(juegosequiporojo, juegosequipoazul);
        for (int i = 0; i < 20; ++i) {
            CustomImageCard* c = vista_->CrearCarta(vista_->maincanvas());
            // The reference stays empty when no picture was made; later lookups through ImagenDe
            // then find nothing and the game goes on without that card's animation.
            allcards[i] = NodeRef(c ? &c->node() : nullptr);
            if (!c) continue;
            c->SetCarta(std::string(Reglas::NombrePalo(baraja[i].palo)),
                        std::string(Reglas::NombreFigura(baraja[i].figura)), baraja[i].valor);
            if (auto* card = c->node().getBehaviour<Card>()) card->CanvasCard(*vista_->maincanvas());
        }
        vista_->LimpiarRepartidor();
    }

    DeadCard();

    if (vista_) vista_->MostrarRepartidor(Reglas::Repartidor(mano), nombrejugadores[Reglas::Repartidor(mano)]);
}

// One step of the deal, driven by landings. With carddead 0 it sends card 0 and leaves 1;
// EndMoveCard then handles card 1 - 1 = 0 and calls back here. After card 19 the counter is 20, so
// the next step turns up the trump, asks the mano to bid and leaves 21, which ends the dealing
// phase for EndMoveCard.
void GameBots::DeadCard() {
    bool vuela = false;
    if (carddead < 20) {
        // Seats are turned into screen positions relative to the local player.
        const int jugador = PosicionPantalla(Reglas::AsientoDeCarta(carddead, mano), yo.myposicion);
        if (CustomImageCard* c = ImagenDe(allcards[carddead]); c && vista_) vuela = vista_->VolarAMano(*c, jugador);
    } else if (carddead == 20) {
        if (vista_) {
            const CartaBaraja t = juego_->CartaTriunfo();
            vista_->DescubrirPinte(std::string(Reglas::NombrePalo(t.palo)), std::string(Reglas::NombreFigura(t.figura)),
                                   t.valor);
        }
        HandheldPedirApuesta(mano);
    }
    ++carddead;
    // No picture to fly: the card has landed.
    if (carddead <= 20 && !vuela) EndMoveCard();
}

// ---------------------------------------------------------------- landings

void GameBots::EndMoveCard() {
    // A: the deal.
    if (carddead <= 20) {
        // The card that has just landed, because DeadCard raised the counter after sending it.
        // Only the local player's cards are turned face up and become playable.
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
    // B: a computer player's card, a song card, or a card of a collected trick.
    if (!myhand || recogiendocartas) {
        // nrecogercartas counts the trick cards still flying to a pile; the queue moves on with
        // the last one. A bot's card or a song card finds it at 0 and releases the queue at once.
        if (nrecogercartas > 0) --nrecogercartas;
        if (nrecogercartas == 0) {
            recogiendocartas = false;
            SiguienteEvento();
        }
        return;
    }
    // C: the local player is to act.
    CustomImageCard* jugada = vista_ ? vista_->CartaEnMiBaza() : nullptr;
    // Also reached when a bot's card lands after the turn has already passed to the local player:
    // nothing lies in the player's trick area, so there is nothing to judge. The queue is not
    // released here; JugarCarta does that after the local play.
    if (!jugada) {
        cartavolando = false;
        return;
    }
    const auto c = Reglas::CartaDeNombres(jugada->palo, jugada->figura);
    if (!c) {
        MostarError(kCartaNoValida);
        vista_->DevolverALaMano(*jugada);
        return;
    }
    // JugarCarta has already shown the reason for a refusal; here the picture only goes back to
    // the hand. jugada can come only from vista_, so vista_ is set at this point.
    if (!JugarCarta(*c).ok()) vista_->DevolverALaMano(*jugada);
}

// Plays a card for the local seat. A refusal changes no table state, so the turn stays open for
// another try. On success the order matters: the turn is closed and the card leaves mycards before
// the play is passed on, since passing it on may start the next bot's thinking or the end of the
// trick.
Juego::Respuesta GameBots::JugarCarta(CartaBaraja c) {
    if (!juego_) return {Juego::Rechazo::fueraDeTurno};
    // Only in the turn the table has handed out, and not while a trick is still being collected.
    const Juego::Respuesta r = myhand && !recogiendocartas ? juego_->Jugar(yo.myposicion, c)
                                                           : Juego::Respuesta{Juego::Rechazo::fueraDeTurno};
    if (!r.ok()) {
        MostarError(r.mensaje().empty() ? std::string_view(kCartaNoValida) : r.mensaje());
        return r;
    }
    myhand = false;
    if (vista_) vista_->SetBarraTiempo(0.0f, miblanco);
    // Pictures carry names rather than card values, so the match goes through CartaDeNombres. The
    // loop must stop after the erase, which invalidates the iterator.
    for (auto it = mycards.begin(); it != mycards.end(); ++it)
        if (CustomImageCard* img = ImagenDe(*it); img && Reglas::CartaDeNombres(img->palo, img->figura) == c) {
            img->mia = false;
            mycards.erase(it);
            break;
        }
    HandheldCartaMandadaCliente(EchadaDeCarta(c, yo.myposicion));
    cartavolando = false;
    // The bot's card that brought the turn here may have landed with myhand already true, in which
    // case EndMoveCard left the queue waiting; the local play lets it go on.
    SiguienteEvento();
    return r;
}

// ---------------------------------------------------------------- the queue and the driver

void GameBots::FIFOCartaMandadaCliente(const CartaEchada& carta) {
    // Only queued here; the game judges the card when update takes the entry, so plays are shown
    // one after another.
    fifoevent.emplace_back("CartaMandadaCliente", carta);
}

// The right to sing is withdrawn from the local player and the bots as soon as the song is queued,
// not when it is shown, so nobody else can sing in between. The bot's card is queued behind its
// song and waits for it.
void GameBots::CantarBots(const CartaEchada& cante) {
    puedocantar = false;
    for (auto& b : bot) b->CanteOtros();
    fifoevent.emplace_back("CantarBots", cante);
}

bool GameBots::ConfirmacionAbierta() const { return static_cast<bool>(confirmarSalir_); }

// Each frame advances the bots' thinking and then attends the queue. The back key opens the leave
// dialog only while none is open, so repeated presses do not stack dialogs.
void GameBots::update() {
    if (world().backKeyDown() && !ConfirmacionAbierta() && vista_)
        confirmarSalir_ = NodeRef(world().instantiate(std::string(kPlantillaConfirmarSalir), vista_->canvasprimerplano()));

    if (myhand && vista_) vista_->SetBarraTiempo(1.0f, miverde);
    pensar_.Paso();

    AtenderCola(fifoevent, [this](CartaEchadaEvent ev) {
        if (ev.eventname == "CantarBots")
            startRoutine(HandheldCante(ev.cartaechada));
        else
            JugadaDeBot(ev.cartaechada);  // "CartaMandadaCliente", the only other entry
    });
}

// ---------------------------------------------------------------- bidding

void GameBots::HandheldPedirApuesta(int m) {
    // A bot must have the events before it starts thinking: an expert without them would bid by
    // the book. Its answer arrives in ApuestaDeBot, possibly on a later frame.
    if (m != yo.myposicion) {
        if (vista_) vista_->SetNoticias("Hablando " + nombrejugadores[m]);
        bot[m - 1]->EventosDelJuego(juego_->Eventos());
        pensar_.Apuesta(*bot[m - 1], [this, m](int b) { ApuestaDeBot(m, b); });
        return;
    }
    if (vista_) {
        vista_->SetNoticias("Hablo");
        vista_->MostrarPanelApuesta(Reglas::Necesidad(njuegosganar, misjuegosganados));
    }
    // myhand alone does not tell a bid from a card turn. esperandoApuesta_ marks the bid, and
    // Apostar clears both once the game accepts.
    esperandoApuesta_ = true;
    myhand = true;
}

void GameBots::ApuestaDeBot(int m, int b) {
    if (const Juego::Respuesta r = juego_->Apostar(m, b); !r.ok()) {
        // The bots keep within their side's need; should one not, it passes.
        platform::logLine("GameBots: bid " + std::to_string(b) + " of seat " + std::to_string(m) +
                          " refused, taken as a pass");
        // b itself is changed so that the bubble, the trace and the listeners show the pass the
        // game recorded, not the refused number.
        b = Reglas::kPaso;
        juego_->Apostar(m, b);
    }
    startRoutine(HandheldMostrarApuesta(m, b));
}

void GameBots::Apostar(int a) {
    // The panel answers once per turn to speak, and only with a bid it offers.
    if (!esperandoApuesta_ || !Reglas::ApuestaOfrecida(a, Reglas::Necesidad(njuegosganar, misjuegosganados))) return;
    // The flags are cleared only after the game has accepted, so a refused bid leaves the panel
    // and the turn as they were.
    if (!juego_ || !juego_->Apostar(yo.myposicion, a).ok()) return;
    esperandoApuesta_ = false;
    myhand = false;
    myapuesta = a;
    if (vista_) vista_->SetBarraTiempo(0.0f, miblanco);
    const GameOnLine::Apuesta apuesta{"", yo.myposicion, a};
    jugadorapuesta = apuesta.jugador;
    if (vista_) vista_->OcultarPanelApuesta();
    // Shown at once: the bubble, and the partner's hand hidden for a contract.
    startRoutine(HandheldMostrarApuesta(apuesta.jugador, apuesta.apuesta));
}

// Shows a bid the game has already recorded, then carries the bidding on. Because the recording
// came first, Pujando and Turno after the pause already describe the next step: another seat to
// ask, or the contract and its declarer.
engine::Routine GameBots::HandheldMostrarApuesta(int j, int b) {
    if (trace_) trace_->bid(j, b);
    eventos.onApuesta.invoke(j, b);
    if (vista_) vista_->AnunciarApuesta(j, b, sexojugadores[j]);
    co_await engine::wait(pausas::kApuesta);
    jugadorapuesta = j;
    if (juego_->Pujando())
        HandheldPedirApuesta(juego_->Turno());
    else
        HandheldFinApuesta(juego_->Declarante(), juego_->Contrato());
}

void GameBots::HandheldFinApuesta(int j, int c) {
    apuestaencurso = c;
    // The bots learn the contract before the first card is asked for, since HandheldManoCliente
    // below may set one of them thinking.
    for (auto& b : bot) b->RecibirApuesta(c);
    jugadorapuesta = j;
    if (trace_) trace_->contract(c, j);
    eventos.onFinApuesta.invoke(j, c);
    if (vista_) vista_->FinDeApuestas(allcards);
    jugando_ = true;
    jugadorencurso = juego_->Turno();
    HandheldManoCliente();
}

// ---------------------------------------------------------------- trick play

void GameBots::HandheldManoCliente() {
    // Hands the turn to jugadorencurso, which callers must set first. A bot gets fresh events and
    // answers later through the queue; for the local player only the gate is opened, and a landing
    // or JugarCarta continues from there.
    if (jugadorencurso != yo.myposicion) {
        if (vista_) vista_->SetNoticias("Jugando " + nombrejugadores[jugadorencurso]);
        bot[jugadorencurso - 1]->EventosDelJuego(juego_->Eventos());
        pensar_.Turno(*bot[jugadorencurso - 1]);
        return;
    }
    if (vista_) vista_->SetNoticias("Mi turno");
    myhand = true;
}

void GameBots::DecirABots(const CartaEchada& e) {
    for (auto& b : bot) b->CartaMandadaCliente(e);
}

void GameBots::JugadaDeBot(const CartaEchada& e) {
    const auto carta = CartaDeEchada(e);
    // A record that names no real card takes the same refusal path as a card the game rejects.
    const Juego::Respuesta r = carta ? juego_->Jugar(e.jugador, *carta) : Juego::Respuesta{Juego::Rechazo::cartaNoEnMano};
    if (!r.ok()) {
        // Nothing flies and nothing lands: let the queue go on instead of stalling.
        platform::logLine("GameBots: carta rechazada de " + std::to_string(e.jugador) + " \"" + e.palo + "\" \"" +
                          e.figura + "\"");
        SiguienteEvento();
        return;
    }
    HandheldCartaMandadaCliente(e);
}

// Shows and spreads a card the game has already accepted, whether from the local player or a bot.
// Because the game is ahead of the table here, its trick, turn and winner can be read directly to
// choose between the next player and the end of the trick.
void GameBots::HandheldCartaMandadaCliente(const CartaEchada& e) {
    const auto carta = Reglas::CartaDeNombres(e.palo, e.figura);
    if (!carta) return;  // the game accepted it, so it names a card
    CustomImageCard* img = nullptr;
    NodeRef ref;
    for (const NodeRef& r : allcards)
        if (CustomImageCard* c = ImagenDe(r); c && c->palo == e.palo && c->figura == e.figura) {
            img = c;
            ref = r;
            break;
        }
    // The local player's card already lies in its trick area.
    const bool vuela = img && vista_ && vista_->JugarCarta(*img, e.jugador, e.jugador != yo.myposicion);
    if (img) tablecards.push_back(ref);
    if (trace_) trace_->play(e.jugador, CartaTraza(*carta));
    // The bots hear of the card before the next turn is handed out, so the one about to play has
    // seen it.
    DecirABots(e);
    eventos.onCartaJugada.invoke(e);

    if (!juego_->Baza().empty()) {
        jugadorencurso = juego_->Turno();
        HandheldManoCliente();
    } else {
        // The card completed the trick: the game has its winner and the piles.
        const int g = juego_->GanadorUltimaBaza();
        // An empty trick right after an accepted card means the game has closed it. Round, tricks
        // and piles are copied from the game and not recounted here.
        tablecards.clear();
        ronda = juego_->Ronda();
        bazas = juego_->Bazas();
        CopiarPilas();
        jugadorencurso = g;
        if (trace_) trace_->trick(g);
        startRoutine(HandheldGanadorManoCliente(g));
    }
    // A computer player's card with no picture to fly has landed.
    if (e.jugador != yo.myposicion && !vuela) EndMoveCard();
}

// Refreshes the table's copies of both piles. It has to run after anything that changes them in
// the game, which is why tricks, songs and the end of the game all call it.
void GameBots::CopiarPilas() {
    const auto rojo = juego_->Pila(Reglas::Equipo::Rojo);
    const auto azul = juego_->Pila(Reglas::Equipo::Azul);
    cartasrojo.assign(rojo.begin(), rojo.end());
    cartasazul.assign(azul.begin(), azul.end());
}

// Clears a finished trick after a pause that leaves it visible. The next turn is handed out
// without waiting for the collected cards to land, so myhand can be true while recogiendocartas
// still is; JugarCarta and EndMoveCard therefore test both.
engine::Routine GameBots::HandheldGanadorManoCliente(int g) {
    co_await engine::wait(pausas::kBaza);
    tablecards.clear();
    for (auto& b : bot) b->RecogerMano(g);
    eventos.onRecogerMano.invoke(g);

    recogiendocartas = true;
    if (const int vuelan = vista_ ? vista_->RecogerBaza(g) : 0; vuelan > 0) {
        // One landing is owed for each flying card, and EndMoveCard counts them down. With four in
        // the air, the first three landings change only the counter and the fourth releases the
        // queue.
        nrecogercartas += vuelan;
        runevent = true;
    }
    // Nothing in the air (no view): the trick has reached its pile.
    if (nrecogercartas == 0) recogiendocartas = false;
    // Asked of the game again after each trick; any song shown at the table sets it back to false
    // until then.
    puedocantar = juego_->PuedeCantar(yo.myposicion);

    if (!juego_->Terminado()) {
        HandheldManoCliente();
        co_return;
    }
    CopiarPilas();  // with the "monte" of the last trick
    PuntuarJuego();
}

// ---------------------------------------------------------------- songs

bool GameBots::ComprobarCante(Palo palo) const { return Reglas::ComprobarCante(CartasMias(), palo); }

void GameBots::Cantar(int v) { startRoutine(Cantar2(v)); }

// The local player's song. Everything is checked before the pause, and the turn is closed during
// it and reopened at the end, so the same player still has to play a card.
engine::Routine GameBots::Cantar2(int v) {
    // With a card of the player's in the air the turn is being used: a song now would leave that
    // card landing outside the turn, never judged.
    const bool turno = myhand && !cartavolando;
    if (!juego_) co_return;
    // The controls' checks read the table's own contract, turn and right, and the game's hand
    // and trump.
    const Reglas::ResultadoCante r =
        Reglas::ComprobarCanteLocal(v, apuestaencurso, turno, puedocantar, CartasMias(), PaloTriunfo(), paloscantados);
    if (!r.ok()) {
        MostarError(Reglas::MensajeCante(r.fallo));
        co_return;
    }
    // No card can be played until the song is over.
    myhand = false;
    CustomImageCard* c =
        vista_ ? vista_->MostrarCante(r.palo, r.valor, PaloTriunfo(), sexojugadores[yo.myposicion]) : nullptr;
    // Kept as a node reference across the wait instead of the raw pointer, since the picture's
    // life is not tied to this routine.
    const NodeRef ref(c ? &c->node() : nullptr);
    co_await engine::wait(pausas::kCante);
    if (vista_) vista_->GuardarCante(ref, yo.myposicion);
    if (!juego_->Anunciar(yo.myposicion, r.palo, r.valor).ok()) platform::logLine("GameBots: song out of turn");
    puedocantar = false;
    paloscantados.push_back(r.palo);
    for (auto& b : bot) b->CanteOtros();
    CopiarPilas();
    const CartaEchada cante = EchadaDeCante(r.palo, r.valor, yo.myposicion);
    if (trace_) trace_->song(cante.jugador, cante.palo, cante.valor);
    eventos.onCante.invoke(cante);
    myhand = true;
}

// The record is taken by value because the routine outlives the queue entry it came from.
engine::Routine GameBots::HandheldCante(CartaEchada e) {
    const auto palo = Reglas::PaloDeNombre(e.palo);
    // The host does not check a computer player's song: the bot keeps its own right to sing.
    if (!palo || !juego_->Anunciar(e.jugador, *palo, e.valor).ok()) {
        platform::logLine("GameBots: cante rechazado de " + std::to_string(e.jugador) + " \"" + e.palo + "\"");
        // A refused song must still release the queue: the singer's card may be waiting behind it.
        SiguienteEvento();
        co_return;
    }
    CustomImageCard* c = nullptr;
    if (vista_) {
        vista_->NoticiaCante(*palo, PaloTriunfo());
        // The remainder keeps the index within 0..3 even for a negative seat: -1 % 4 is -1, plus 4
        // is 3, and 3 % 4 is 3.
        c = vista_->MostrarCante(*palo, e.valor, PaloTriunfo(), sexojugadores[(e.jugador % 4 + 4) % 4]);
    }
    const NodeRef ref(c ? &c->node() : nullptr);
    co_await engine::wait(pausas::kCante);
    // A flying song card releases the queue from EndMoveCard when it lands.
    const bool vuela = vista_ && vista_->GuardarCante(ref, e.jugador);
    puedocantar = false;
    CopiarPilas();
    if (trace_) trace_->song(e.jugador, e.palo, e.valor);
    eventos.onCante.invoke(e);
    // Without a song card nothing lands, so the queue moves on here.
    if (!vuela) SiguienteEvento();
}

// ---------------------------------------------------------------- result and match

void GameBots::PuntuarJuego() {
    // Copies the game's result into the table: index 0 is red, 1 is blue. These totals already
    // include the game just finished, and the next deal shows them.
    const Reglas::ResultadoJuego& r = juego_->Resultado();
    juegosequiporojo = r.juegos[0];
    juegosequipoazul = r.juegos[1];
    jugando_ = false;
    if (vista_) vista_->MostrarCantesPosibles(false);
    if (trace_) trace_->result(Reglas::NombreEquipo(r.ganador), r.puntos, bazas, r.juegos);
    startRoutine(HandheldGanadorJuegoCliente(r.ganador, r.puntos));
}

void GameBots::GrabarEstadisticas(std::string_view ColorGanador) {
    estadisticas::GrabarJuego(*store_, yo, myapuesta, estadisticas::GanaOffline(ColorGanador));
}

// Takes winner and points by value, since they must last through the pauses. It then either deals
// the next game or closes the match with its records, trace and rematch panel.
engine::Routine GameBots::HandheldGanadorJuegoCliente(Reglas::Equipo ganador, std::array<int, 2> puntos) {
    const std::string_view nombre = Reglas::NombreEquipo(ganador);
    // A game in which the local player bid 1 or never bid leaves no record of this kind; a bid of
    // 2 or more does, won or lost.
    if (myapuesta > 1) GrabarEstadisticas(nombre);
    co_await engine::wait(pausas::kAntesResultado);

    if (vista_)
        vista_->MostrarResultadoJuego(ganador, apuestaencurso, puntos, bazas, {juegosequiporojo, juegosequipoazul});
    co_await engine::wait(pausas::kResultado);

    if (vista_) vista_->OcultarResultado();
    if (!Reglas::PartidaTerminada({juegosequiporojo, juegosequipoazul}, njuegosganar)) {
        HandheldDatosPartida();
        SiguienteEvento();
        co_return;
    }
    // The winner of the game that ends the match is taken as the winner of the match.
    const bool perdido = ganador != Reglas::EquipoDe(yo.myposicion);
    estadisticas::GrabarPartida(*store_, !perdido);
    if (vista_) vista_->MostrarFinPartida(!perdido);
    if (trace_) trace_->match(nombre, {juegosequiporojo, juegosequipoazul});
    eventos.onFinPartida.invoke(nombre);
    if (auto* sesion = AutoplaySesion::find(world())) sesion->PartidaTerminada();
    co_await engine::wait(pausas::kFinPartida);

    if (vista_) vista_->MostrarRevancha(true);
    SiguienteEvento();
}

void GameBots::Revancha() {
    if (vista_ && !vista_->RevanchaVisible()) return;  // only from the rematch panel
    // Set before ComienzoPartida, which then keeps the advertisement node it already found.
    var_revancha = true;
    if (vista_) {
        vista_->OcultarFin();
        if (Node* puntos = vista_->node().findDescendant("canvaspuntos")) puntos->setActive(false);
        vista_->MostrarRevancha(false);
    }
    ComienzoPartida();
}

void GameBots::AbandonarMesa() {
    std::string destino = MostrarMesas;
    // A destination set in MostrarMesas wins; otherwise the play screen is used if its template is
    // registered, and the main screen if not.
    if (destino.empty()) destino = world().hasTemplate("CanvasJugar") ? "CanvasJugar" : "CanvasMain";
    if (!world().instantiate(destino)) platform::logLine("GameBots: no screen to return to: " + destino);
    // Last on purpose: the next screen is created first, and this object belongs to the node being
    // destroyed.
    destroy(node());
}

void GameBots::MostarError(std::string_view texto) {
    if (vista_) vista_->MostarError(texto);
    if (trace_) trace_->error(texto);
}

// ---------------------------------------------------------------- helpers

Palo GameBots::PaloTriunfo() const { return juego_ ? juego_->Triunfo() : Reglas::PaloTriunfo(baraja); }

// Read from the game and not from the pictures in mycards, so it holds even without a view. Before
// the first deal it is empty.
std::vector<CartaBaraja> GameBots::CartasMias() const {
    if (!juego_) return {};
    const auto mias = juego_->Cartas(yo.myposicion);
    return {mias.begin(), mias.end()};
}

std::span<const Reglas::Jugada> GameBots::BazaEnCurso() const {
    return juego_ ? juego_->Baza() : std::span<const Reglas::Jugada>{};
}

// myhand is also true while the local player is asked to bid, so the game must confirm that the
// decision awaited is a card.
bool GameBots::PuedoJugarCarta() const {
    return myhand && juego_ && juego_->DecisionDe(yo.myposicion) == Juego::Decision::carta;
}

std::vector<Reglas::Carta> GameBots::CartasPosibles() const {
    return juego_ ? juego_->CartasPosibles(yo.myposicion) : std::vector<Reglas::Carta>{};
}

// ---------------------------------------------------------------- the screen template

void registerGameBotsTemplate(engine::World& world) {
    // The view is built on the root before the controller is added, because start() looks for it
    // on that node and its children.
    world.registerTemplate(std::string(GameBots::kTemplate), [](Node& root) {
        VistaMesa& vista = BuildTableView(root);
        vista.SetControlador(root.addBehaviour<GameBots>());
        root.addBehaviour<Autoplay>();
        // The match needs no server: a lost one is only shown, at the top between the score and
        // the deal pile (the top-right corner holds the news).
        IndicadorConexion::add(root, engine::Vec2{-225, -326});
    });
}

}  // namespace tapete
