// The online table against a scripted npm Socket.IO server that plays the game server's part:
// the corners a real server rarely shows, and one whole scripted game.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "CanvasAutomatico/CanvasAutomatico.h"
#include "CanvasEstadisticas/Estadisticas.h"
#include "MesaGuion.h"
#include "PopUp/ConfirmarSalir.h"
#include "Reglas/Baza.h"
#include "engine/ScrollList.h"
#include "engine/TextField.h"
#include "platform/Log.h"

using namespace mesa_guion;
using tapete::GameController;
using tapete::engine::Node;

namespace {

// The cards dealt to a seat by DatosPartida(Baraja(), mano).
std::vector<Reglas::Carta> ManoDe(int asiento, int mano) {
    // The dealing rule puts slot i with seat (i + mano) % 4, so seat 0 under mano 1 gets slots 3,
    // 7, 11, 15 and 19. The cards are returned in deck order and the tests count on it: front() is
    // the lowest slot, and mano[2] for seat 0 under mano 0 is slot 8.
    const auto b = Baraja();
    std::vector<Reglas::Carta> out;
    for (int i = 0; i < 20; ++i)
        if (Reglas::AsientoDeCarta(i, mano) == asiento) out.push_back(b[i]);
    return out;
}

}  // namespace

// The roster and the bid request reach the client before the join answer. It has to discard those
// two and still act on the third: a client that simply held its queue until the join would be
// waiting for an answer stuck inside that same queue.
TEST(MesaOnline, GameEventsQueuedBeforeTheJoinAreDroppedAndTheJoinIsStillHandled) {
    Mesa m(0);
    ASSERT_NE(m.server.port(), 0) << "the npm server did not start (npm ci in tests/scenario/camera/server)";
    ASSERT_TRUE(m.esperaRecibido("PlayerMesa"));
    const Json playerMesa = m.recibido("PlayerMesa");
    EXPECT_EQ(playerMesa["mesa"], "M-7");
    // The seat travels twice, as the text "0" in asiento and as the number 0 in myposicion. Json
    // equality tells a string from a number, so a change of type in either field fails here even
    // when the digits stay the same.
    EXPECT_EQ(playerMesa["asiento"], "0");
    EXPECT_EQ(playerMesa["myposicion"], 0);
    EXPECT_EQ(playerMesa["token"], "");

    // Seat 1 taken with voice 1 before the join; free in the join's roster.
    m.server.emit("DatosJugadores", Roster(Jugadores(Persona("Yo"), Persona("Eva", 1), Libre(), Libre())));
    m.server.emit("PedirApuesta", {{"mano", 0}});
    m.server.emit("UnidoMesa", {{"cod", "0"}, {"message", Roster(Jugadores(Persona("Yo"), Libre(), Persona("Leo"), Libre()))}});
    ASSERT_TRUE(m.esperaRecibido("own_UnidoMesa"));
    EXPECT_EQ(m.recibido("own_UnidoMesa"), Json({{"cod", "0"}}));
    // One of the checks below is on something absent, the bid panel, and that proves nothing while
    // events are still waiting. So the loop runs until the table is live, the queue is empty and
    // no event is in progress.
    ASSERT_TRUE(m.stepUntil([&] { return m.gc()->vivo && m.gc()->fifoevent.empty() && !m.gc()->runevent; }));
    EXPECT_EQ(m.gc()->sexojugadores[1], 0) << "the roster queued before the join was not shown";
    EXPECT_FALSE(m.vista()->PanelApuestaVisible()) << "the bid request queued before the join was dropped";
    EXPECT_EQ(m.noticias(), "");
    // Panel 1 is the partner (seat 2), panel 0 the free seat 1.
    EXPECT_EQ(m.texto("CanvasDatosJugador1/Nombre"), "Leo");
    EXPECT_EQ(m.texto("CanvasDatosJugador0/Nombre"), "");
    EXPECT_EQ(m.texto("CanvasDatosJugador3/Nombre"), "Yo");
}

// Two prefixes times four events make eight tables. Each pair gets a table of its own because the
// conditions look at lasting state, such as a name or a notice: on a shared table the plain event
// would already have met the condition, and the "own " one would pass without doing anything.
TEST(MesaOnline, OwnTwinsActAsTheEventsTheyName) {
    struct Caso {
        const char* evento;
        Json payload;
        std::function<bool(Mesa&)> hecho;
    };
    const std::vector<Caso> casos = {
        {"ComenzarPartida", {{"message", "Empieza en "}},
         [](Mesa& m) { return m.gc()->noticias_texto == "Empieza en "; }},
        {"DatosJugadores", Roster(Jugadores(Persona("Yo"), Persona("Eva", 1), Libre(), Libre()), 2, 1),
         [](Mesa& m) { return m.texto("CanvasDatosJugador0/Nombre") == "Eva" && m.vista()->juegosrojos() == "2"; }},
        {"PedirApuesta", {{"mano", 0}}, [](Mesa& m) { return m.vista()->PanelApuestaVisible(); }},
        {"ManoCliente", {{"mano", 2}}, [](Mesa& m) { return m.noticias() == "Jugando Bot2"; }},
    };
    for (const char* prefijo : {"", "own "}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(prefijo) + c.evento);
            Mesa m(0);
            ASSERT_TRUE(m.Unirse());
            m.server.emit(std::string(prefijo) + c.evento, c.payload);
            EXPECT_TRUE(m.stepUntil([&] { return c.hecho(m); }));
        }
    }
    // A name differing only in case is not the event.
    Mesa m(0);
    ASSERT_TRUE(m.Unirse());
    // The name in lower case goes first and the right one serves as a marker: events of one
    // connection arrive in order, so once "si" is on show the other has already come in. The empty
    // queue then tells that it was not left waiting there.
    m.server.emit("comenzarpartida", {{"message", "no"}});
    m.server.emit("ComenzarPartida", {{"message", "si"}});
    ASSERT_TRUE(m.stepUntil([&] { return m.gc()->noticias_texto == "si"; }));
    EXPECT_EQ(m.gc()->fifoevent.size(), 0u);
}

// The same event is sent to two tables. With a game dealt it must leave the play alone, showing
// neither the game over canvas nor the notice; on a table still waiting for players it shows both,
// with the games of each team, and the client then leaves by itself.
TEST(MesaOnline, EndOfTableIsIgnoredDuringAGameAndClosesAWaitingTableAfterFiveSeconds) {
    {
        Mesa m(0);
        ASSERT_TRUE(m.Unirse());
        ASSERT_TRUE(m.Repartir());
        m.server.emit("FinPartida", {{"mesa", {{"juegosequiporojo", 1}, {"juegosequipoazul", 2}}}});
        // Nothing visible should come of FinPartida here, so there is nothing of its own to wait
        // for. The second event supplies the signal: it stands behind the first in the queue, and
        // "marca" on show means that FinPartida has been dealt with.
        m.server.emit("ComenzarPartida", {{"message", "marca"}});
        ASSERT_TRUE(m.stepUntil([&] { return m.gc()->noticias_texto == "marca"; }));
        EXPECT_FALSE(m.find("canvasgameover")->activeSelf());
        EXPECT_NE(m.noticias(), "Partida Finalizada");
    }
    Mesa m(1);
    ASSERT_TRUE(m.Unirse());
    m.server.emit("FinPartida", {{"mesa", {{"juegosequiporojo", 1}, {"juegosequipoazul", 2}}}});
    ASSERT_TRUE(m.stepUntil([&] { return m.noticias() == "Partida Finalizada"; }));
    EXPECT_TRUE(m.find("canvasgameover")->activeSelf());
    EXPECT_EQ(m.vista()->juegosrojos(), "1");
    EXPECT_EQ(m.vista()->juegosazules(), "2");
    // Read on the world's clock in the frame where the notice was seen. The five seconds may have
    // begun slightly before that reading, hence the bound of 4.9 and not 5.
    const double antes = m.world->clock().time();
    ASSERT_TRUE(m.esperaRecibido("AbandonarMesa"));
    EXPECT_GE(m.world->clock().time() - antes, 4.9);
    ASSERT_TRUE(m.stepUntil([&] { return m.gc() == nullptr; }));
    // The keys must be gone and not just blank: an empty string would still count as a value here.
    EXPECT_FALSE(m.store->getString("Mesa").has_value());
    EXPECT_FALSE(m.store->getString("Asiento").has_value());
}

// No UnidoMesa is sent, so the refusals must be acted on by a table that has not been joined. Code
// 0 goes first and the text on show has to be that of code 2, which tells that the ignored message
// did not hold up the one behind it.
TEST(MesaOnline, ARefusalIsShownThenTheTableIsLeftAfterThreeSecondsAndCodeZeroIsIgnored) {
    Mesa m(0);
    ASSERT_TRUE(m.esperaRecibido("PlayerMesa"));
    m.server.emit("MensajeError", {{"cod", "0"}, {"message", "nada"}});
    m.server.emit("MensajeError", {{"cod", "2"}, {"message", "La mesa esta llena"}});
    ASSERT_TRUE(m.stepUntil([&] { return m.vista()->ErrorVisible(); }));
    EXPECT_EQ(m.vista()->TextoError(), "La mesa esta llena");
    const double antes = m.world->clock().time();
    ASSERT_TRUE(m.esperaRecibido("AbandonarMesa"));
    EXPECT_GE(m.world->clock().time() - antes, 2.9);
    ASSERT_TRUE(m.stepUntil([&] { return m.gc() == nullptr && m.find("CanvasMesas(Clone)") != nullptr; }));
    EXPECT_FALSE(m.store->getString("Mesa").has_value());
    EXPECT_EQ(m.recibidos("AbandonarMesa"), 1u);
}

// The lock raised by hand stands for a card being dragged. While it is up the turn may overrun,
// since a forced move would put a second card of the same hand in play; once it drops, the overdue
// move is made.
TEST(MesaOnline, TheForcedMoveWaitsWhileTheLocalCardFliesThenPlaysAnAcceptedCard) {
    Mesa m(0);
    ASSERT_TRUE(m.Unirse());
    ASSERT_TRUE(m.Repartir(0));
    m.server.emit("FinApuesta");
    m.server.emit("ManoCliente", {{"mano", 0}});
    ASSERT_TRUE(m.stepUntil([&] { return m.gc()->myhand; }));
    GameController& gc = *m.gc();
    // The drop area raised the lock: a card of the player's is in the air.
    gc.BloquearCartaVolando();
    const double inicio = gc.timestartmyhand;
    // A turn lasts 10 s (tiempoesperarmovimiento, read in the next test), so 12 s after its start
    // the limit has passed and only the lock can be holding the move back.
    ASSERT_TRUE(m.stepUntil([&] { return m.world->clock().time() > inicio + 12.0; }));
    EXPECT_TRUE(gc.myhand) << "no forced move while the card flies";
    EXPECT_TRUE(gc.endtime.get() != nullptr) << "the low-time warning is up";
    gc.DesBloquearCartaVolando();
    m.step();
    // One frame is enough because the time was already up. The forced move also switches automatic
    // mode on, as a bidding turn that runs out does.
    EXPECT_FALSE(gc.myhand);
    EXPECT_TRUE(gc.ModoAutomatico());
    ASSERT_TRUE(m.esperaRecibido("CartaMandadaServidor"));
    const Json carta = m.recibido("CartaMandadaServidor");
    EXPECT_EQ(carta["id"], "M-7");
    EXPECT_EQ(carta["jugador"], 0);
    const auto jugada = Reglas::CartaDeNombres(carta["palo"].get<std::string>(), carta["figura"].get<std::string>());
    ASSERT_TRUE(jugada);
    const auto mano = ManoDe(0, 0);
    // With nothing on the table there is no suit to follow, so the search stops at the first card
    // it tries, slot 0 under mano 0.
    EXPECT_EQ(*jugada, mano.front()) << "leading, the first card of the hand is accepted";
    EXPECT_EQ(gc.endtime.get(), nullptr);
    // Until the server reports it, the card is not part of the trick.
    EXPECT_TRUE(gc.tablecards.empty());
}

// Three bidding turns on one table: the first runs its full time and turns automatic mode on, the
// second is passed with no wait, and the third has its full time back once the panel is closed.
// The order matters, as each turn starts from the mode the one before left behind.
TEST(MesaOnline, AutomaticModePassesABiddingTurnInItsFirstFrameUntilThePanelIsClosed) {
    Mesa m(0);
    ASSERT_TRUE(m.Unirse());
    ASSERT_TRUE(m.Repartir(0));
    m.server.emit("PedirApuesta", {{"mano", 0}});
    ASSERT_TRUE(m.stepUntil([&] { return m.gc()->myhand; }));
    // The turn runs out: a pass, and the one-action panel opens.
    ASSERT_TRUE(m.esperaRecibido("Apuesta"));
    EXPECT_EQ(m.recibido("Apuesta"), Json({{"id", "M-7"}, {"jugador", 0}, {"apuesta", 1}}));
    GameController& gc = *m.gc();
    ASSERT_TRUE(gc.ModoAutomatico());
    // The mode works through this limit: 0.0 makes a turn overdue as soon as it starts, and
    // Continuar puts back 10.0. That is why a single step after myhand turns true is enough for
    // the pass below.
    EXPECT_EQ(gc.tiempoesperarmovimiento, 0.0);

    m.server.emit("PedirApuesta", {{"mano", 0}});
    ASSERT_TRUE(m.stepUntil([&] { return gc.myhand; }));
    m.step();
    EXPECT_FALSE(gc.myhand) << "passed in the turn's first frame";
    // The number asks for the second Apuesta. Without it the wait would be met at once by the pass
    // of the first turn, which is still on record.
    ASSERT_TRUE(m.esperaRecibido("Apuesta", 2));

    gc.canvasautomaticoobject.get()->getBehaviour<tapete::CanvasAutomatico>()->Continuar();
    m.frames(2);
    EXPECT_FALSE(gc.ModoAutomatico());
    EXPECT_EQ(gc.tiempoesperarmovimiento, 10.0);
    m.server.emit("PedirApuesta", {{"mano", 0}});
    ASSERT_TRUE(m.stepUntil([&] { return gc.myhand; }));
    const double inicio = gc.timestartmyhand;
    // 5 s tells the two limits apart: with 0.0 the turn would be long over, with 10.0 it is half
    // way.
    ASSERT_TRUE(m.stepUntil([&] { return m.world->clock().time() > inicio + 5.0; }));
    EXPECT_TRUE(gc.myhand) << "the full turn time again";
    EXPECT_TRUE(m.vista()->PanelApuestaVisible());
}

// Each payload goes to a freshly dealt table and is followed by a good event. A handler that gave
// up half way and left its event marked as running would keep everything behind it waiting, so
// "sigue" on show means that the queue moved on.
TEST(MesaOnline, PayloadsTheClientCannotUseDoNotFreezeTheQueue) {
    tapete::platform::LogCapture log;
    // The payloads are unusable in different ways: a wrong type ("dos" for a seat, 5 for a list),
    // a missing field (a bid without apuesta), a card this deck does not have, or a well-formed
    // message at the wrong moment, such as a trick winner when nobody has played.
    const std::vector<std::pair<std::string, Json>> casos = {
        {"ManoCliente", {{"mano", "dos"}}},
        {"PedirApuesta", Json::object()},
        {"MostrarApuesta", {{"jugador", 1}}},
        {"CartaMandadaCliente", {{"palo", "oros"}, {"figura", "nueve"}}},
        {"CartaMandadaCliente", {{"palo", 3}}},
        {"GanadorManoCliente", {{"mano", 1}}},  // no card on the table
        {"Cante", {{"jugador", 1}}},
        {"GanadorJuegoCliente", {{"ganador", "Rojo"}}},
        {"DatosPartida", {{"jugadores", Cuatro()}, {"mano", 0}}},
        {"DatosJugadores", {{"jugadores", 5}}},
        {"UnidoMesa", {{"cod", 0}}},
        {"DatosReconectarPartida", {{"message", 3}}},
    };
    for (const auto& [evento, payload] : casos) {
        SCOPED_TRACE(evento + " " + payload.dump());
        Mesa m(0);
        ASSERT_TRUE(m.Unirse());
        ASSERT_TRUE(m.Repartir(0));
        m.server.emit(evento, payload);
        m.server.emit("ComenzarPartida", {{"message", "sigue"}});
        // gc() is tested first because it is null when there is no table; a payload that threw the
        // player out should fail the check, not crash the test.
        EXPECT_TRUE(m.stepUntil([&] { return m.gc() && m.gc()->noticias_texto == "sigue"; }));
    }
    EXPECT_TRUE(log.contains("CartaMandadaCliente: no card \"oros\" \"nueve\" in this game"));
}

// The test plays the server and the other three seats, and keeps its own account of hands, tricks
// and winners with the Reglas functions. The client, on autoplay, bids and plays for seat 0, and
// what it shows is compared with that account trick by trick.
TEST(MesaOnline, AScriptedGameIsShownDealBidsFiveTricksAndResult) {
    Mesa m(0, /*autoplay=*/true);
    ASSERT_TRUE(m.Unirse());
    ASSERT_TRUE(m.Repartir(1, 3));
    GameController& gc = *m.gc();
    EXPECT_EQ(gc.mycards.size(), 5u);
    EXPECT_TRUE(m.vista()->pinte()->MuestraCara());
    EXPECT_EQ(m.vista()->pinte()->palo, "bastos") << "card 19 is the trump";
    // Mano 1 makes the dealer seat (1 + 3) % 4 = 0, the local player, who is also dealt the trump:
    // slot 19 goes to seat (19 + 1) % 4 = 0.
    EXPECT_EQ(m.vista()->handplayer(), "Yo") << "the dealer is the seat before the mano";
    const auto triunfo = Reglas::Palo::bastos;
    // The song buttons look unavailable from the deal to the end of the bidding and after the result.
    auto cantesDisponibles = [&] {
        // True only when both buttons look available, so an EXPECT_FALSE on it is already met by
        // one of them being unavailable.
        bool si = true;
        for (const char* n : {tapete::nombresmesa::kCantar20, tapete::nombresmesa::kCantar40})
            si = si && m.find(n)->getBehaviour<tapete::engine::Button>()->looksAvailable();
        return si;
    };
    EXPECT_FALSE(cantesDisponibles());

    // Seats 1, 2, 3 pass; the local player's pass comes through the bid panel.
    for (int s : {1, 2, 3, 0}) {
        // The turns run from the mano round to the dealer. For seat 0 the client's own Apuesta is
        // awaited before MostrarApuesta goes out, as a server can only announce a bid it has
        // received.
        m.server.emit("PedirApuesta", {{"mano", s}});
        if (s == 0) {
            ASSERT_TRUE(m.esperaRecibido("Apuesta"));
            EXPECT_EQ(m.recibido("Apuesta")["jugador"], 0);
        }
        m.server.emit("MostrarApuesta", {{"jugador", s}, {"apuesta", 1}});
    }
    m.server.emit("FinApuesta");
    ASSERT_TRUE(m.Sincronizar());
    for (int s = 0; s < 4; ++s) EXPECT_FALSE(m.vista()->ApuestaVisible(s)) << "pass bubbles hidden";
    EXPECT_TRUE(cantesDisponibles()) << "the play has begun";

    std::array<std::vector<Reglas::Carta>, 4> manos;
    for (int s = 0; s < 4; ++s) manos[s] = ManoDe(s, 1);
    // The mano leads the first trick and each winner the next, so (lider + k) % 4 gives the seats
    // in order of play: 1, 2, 3, 0 for lider 1, and 3, 0, 1, 2 for lider 3.
    int lider = 1;
    std::array<int, 4> bazas{};
    for (int t = 0; t < 5; ++t) {
        std::vector<Reglas::Jugada> baza;
        for (int k = 0; k < 4; ++k) {
            const int s = (lider + k) % 4;
            m.server.emit("ManoCliente", {{"mano", s}});
            Reglas::Carta c;
            if (s == 0) {
                // The client sends one card a trick, so trick t is answered by message t + 1,
                // counting from 1. Asked for without a number, the wait could be met by the card
                // of an earlier trick.
                ASSERT_TRUE(m.esperaRecibido("CartaMandadaServidor", t + 1)) << "trick " << t;
                const Json j = m.recibido("CartaMandadaServidor", t + 1);
                c = *Reglas::CartaDeNombres(j["palo"].get<std::string>(), j["figura"].get<std::string>());
                std::vector<Reglas::Carta> mesa;
                for (const auto& x : baza) mesa.push_back(x.carta);
                // manos[0] still holds c here, and mesa has only the cards played before it, so
                // the rule is judged on the position the client chose from. Taking the card out of
                // the hand has to wait until after this check.
                EXPECT_TRUE(Reglas::AceptarCarta(c, manos[0], mesa, triunfo)) << "the client checked its card";
            } else {
                // The other seats put down their first remaining card without asking the rules.
                // The client is expected to show whatever the server reports, so a card out of
                // suit from them does no harm to the test.
                c = manos[s].front();
            }
            manos[s].erase(std::find(manos[s].begin(), manos[s].end(), c));
            baza.push_back({s, c});
            Json e = Entrada(c);
            e["jugador"] = s;
            m.server.emit("CartaMandadaCliente", e);
        }
        // The winner comes back as a seat and not as a place in the trick, because each Jugada
        // carries its seat. It can therefore go straight into bazas, into the message and into the
        // lead of the next trick.
        lider = Reglas::GanadorBaza(baza, triunfo);
        ++bazas[lider];
        m.server.emit("GanadorManoCliente", {{"mano", lider}});
        ASSERT_TRUE(m.Sincronizar()) << "trick " << t;
        EXPECT_TRUE(gc.tablecards.empty());
        // Piles grow by whole tricks of four, so a remainder means that a card went astray or is
        // still on its way. After five tricks the piles must hold 5 * 4 = 20 cards between them,
        // the whole deck.
        EXPECT_EQ(m.vista()->canvaswin(m.vista()->PosicionDeAsiento(lider))->childCount() % 4, 0u);
    }
    EXPECT_TRUE(gc.mycards.empty());
    std::size_t enPilas = 0;
    for (int p = 0; p < 4; ++p) enPilas += m.vista()->canvaswin(p)->childCount();
    EXPECT_EQ(enPilas, 20u);

    // The points, 40 and 61, are the script's own and are not worked out from the tricks above:
    // the panel has to repeat the server's numbers, not count for itself.
    m.server.emit("GanadorJuegoCliente", {{"ganador", "Azul"}, {"bazas", {bazas[0], bazas[1], bazas[2], bazas[3]}},
                                          {"puntosequiporojo", 40}, {"puntosequipoazul", 61},
                                          {"juegosequiporojo", 0}, {"juegosequipoazul", 1}});
    ASSERT_TRUE(m.stepUntil([&] { return m.vista()->ResultadoVisible(); }));
    EXPECT_FALSE(cantesDisponibles());
    EXPECT_EQ(m.texto("textoganador"), "Ganador: Azules");
    EXPECT_EQ(m.texto("puntosbazasrojos"), "40");
    EXPECT_EQ(m.texto("puntosbazasazules"), "61");
    EXPECT_EQ(m.texto("puntos_o_bazasrojos"), "Puntos");
    EXPECT_EQ(m.vista()->juegosazules(), "1");
    for (int p = 0; p < 4; ++p) EXPECT_EQ(m.vista()->canvaswin(p)->childCount(), 0u);
    // The result has to close by itself, with nothing sent or clicked. Azul then has 1 game of the
    // 3 given to Repartir, so no rematch question may follow.
    ASSERT_TRUE(m.stepUntil([&] { return !m.vista()->ResultadoVisible() && !gc.runevent; }));
    EXPECT_EQ(m.recibidos("PreguntarRevancha"), 0u) << "the match goes on";
}

// Seat 1 plays for Azul, which has 1 game of the 2 needed; the result brings the second and ends
// the match. What follows is checked in turn: the result, the report to the server, the points
// summary, and last the rematch countdown, which nobody answers.
TEST(MesaOnline, TheEndOfTheMatchReportsPointsShowsTheSummaryAndTheRematchCountdownLeaves) {
    Mesa m(1);
    ASSERT_TRUE(m.Unirse());
    ASSERT_TRUE(m.Repartir(0, 2, 0, 1));
    GameController& gc = *m.gc();
    // The local player won a "Solo" of its own this game.
    gc.myapuesta = 2;
    // The two fields are set by hand and serve different checks: myapuesta 2 makes the win count
    // as a Solo in the ranking, and apuestaencurso 4 makes the result panel show tricks in place
    // of points.
    gc.apuestaencurso = 4;
    m.server.emit("GanadorJuegoCliente", {{"ganador", "Azul"}, {"bazas", {1, 2, 0, 2}},
                                          {"puntosequiporojo", 20}, {"puntosequipoazul", 81},
                                          {"juegosequiporojo", 0}, {"juegosequipoazul", 2}});
    ASSERT_TRUE(m.stepUntil([&] { return m.vista()->ResultadoVisible(); }));
    EXPECT_EQ(m.texto("puntos_o_bazasazules"), "Bazas") << "under Varnela the tricks count";
    // Opposite seats are partners. Rojo has seats 0 and 2, so 1 + 0 = 1 trick, and Azul seats 1
    // and 3, so 2 + 2 = 4. The 20 and 81 points of the message do not appear in these boxes.
    EXPECT_EQ(m.texto("puntosbazasrojos"), "1");
    EXPECT_EQ(m.texto("puntosbazasazules"), "4");
    ASSERT_TRUE(m.esperaRecibido("Ranking"));
    EXPECT_EQ(m.recibidos("PreguntarRevancha"), 1u);
    const Json r = m.recibido("Ranking");
    EXPECT_EQ(r["puntosjuegosganados"], 10);
    EXPECT_EQ(r["solosganados"], 1);
    // The 10 for the win and the 2 in the second box of the summary make 12. The same total has to
    // turn up in the report, in the store and in the summary's fifth box.
    EXPECT_EQ(r["totalpuntos"], 12);
    EXPECT_EQ(r["puntos"], 12);
    EXPECT_EQ(r["fechaentrada"].get<std::string>().size(), 6u);
    EXPECT_EQ(r["token"], "");
    EXPECT_EQ(m.store->getInt("puntos"), 12);
    EXPECT_EQ(m.noticias(), "Ganaste !!!");
    ASSERT_TRUE(m.stepUntil([&] { return m.find("canvaspuntos")->activeSelf(); }));
    EXPECT_EQ(m.texto("canvaspuntos/1"), "10");
    EXPECT_EQ(m.texto("canvaspuntos/2"), "2");
    EXPECT_EQ(m.texto("canvaspuntos/5"), "12");
    ASSERT_TRUE(m.stepUntil([&] { return m.vista()->RevanchaVisible(); }));
    m.frames(3);
    EXPECT_EQ(m.texto("cuentaatrasrevancha"), "Revancha 10");
    ASSERT_TRUE(m.esperaRecibido("AbandonarMesa"));
    EXPECT_FALSE(m.store->getString("Mesa").has_value());
    EXPECT_FALSE(m.store->getString("HoraConexion").has_value());
}

TEST(MesaOnline, TheStartWaitCountsDownAndAsksForBotsWithTheRosterAsReceived) {
    Mesa m(2);
    // Seat 3 is the number 7, which describes no player. The client must show it as a free seat
    // and still hand it back unchanged: LevantarBots is compared with this very value, so a roster
    // rebuilt from what the client understood would fail.
    const Json jugadores = Jugadores(Libre(), Persona("Eva", 1, "-1"), Persona("Yo"), 7);
    ASSERT_TRUE(m.Unirse(Roster(jugadores)));
    // Panels are counted from the local seat as (seat - local + 3) % 4, which puts the local
    // player in 3. Seen from seat 2, seat 1 falls in panel 2 and seat 3 in panel (3 - 2 + 3) % 4 =
    // 0.
    EXPECT_EQ(m.texto("CanvasDatosJugador3/Nombre"), "Yo");
    EXPECT_EQ(m.find("CanvasDatosJugador2/Avatar")->image()->sheet, "Anonimo") << "seat 1, idavatar -1";
    EXPECT_EQ(m.find("CanvasDatosJugador0/Avatar")->image()->sheet, "quetion") << "seat 3 is free";
    m.server.emit("ComenzarPartida", {{"message", "Empezando en "}});
    // "Empezando en " is 13 characters long. Asking for more than 13 makes sure that a number
    // follows before stoi reads from position 13, since stoi throws on an empty text.
    ASSERT_TRUE(m.stepUntil([&] { return m.noticias().rfind("Empezando en ", 0) == 0 && m.noticias().size() > 13; }));
    const int quedan = std::stoi(m.noticias().substr(13));
    EXPECT_LE(quedan, 30);
    EXPECT_GE(quedan, 25);
    ASSERT_TRUE(m.esperaRecibido("LevantarBots"));
    EXPECT_EQ(m.recibido("LevantarBots"), jugadores);
    EXPECT_GE(m.world->clock().time() - m.gc()->timestart, 30.0);
    EXPECT_TRUE(m.gc()->jugando);
}

TEST(MesaOnline, WithNoRosterReceivedTheAskForBotsCarriesTheLocalSeatAndTheOthersFree) {
    Mesa m(1);
    ASSERT_TRUE(m.esperaRecibido("PlayerMesa"));
    // The join answer's roster cannot be read: the table has no roster of its own.
    m.server.emit("UnidoMesa", {{"cod", "0"}, {"message", "sin lista"}});
    ASSERT_TRUE(m.esperaRecibido("LevantarBots"));
    const Json enviado = m.recibido("LevantarBots");
    // Voice and avatar are taken from the client's own PlayerMesa, so the comparison holds
    // whatever values it announced there.
    const Json yo = m.recibido("PlayerMesa");
    EXPECT_EQ(enviado, Jugadores(Libre(), Persona("Yo", yo["voz"], yo["idavatar"]), Libre(), Libre()));
}

// Code 1 in the join answer tells of a game under way. The client acknowledges it with the same
// code but is not live yet; that comes with DatosReconectarPartida, from which the whole table has
// to be built without any deal or play events.
TEST(MesaOnline, AReconnectionRebuildsHandsPilesTrickContractAndTurn) {
    Mesa m(0);
    ASSERT_TRUE(m.esperaRecibido("PlayerMesa"));
    m.server.emit("UnidoMesa", {{"cod", "1"}, {"message", Roster(Cuatro())}});
    ASSERT_TRUE(m.esperaRecibido("own_UnidoMesa"));
    EXPECT_EQ(m.recibido("own_UnidoMesa"), Json({{"cod", "1"}}));
    EXPECT_FALSE(m.gc()->vivo);

    const auto b = Baraja();
    const auto mia = ManoDe(0, 0);  // seat 0: cards 0, 4, 8, 12, 16
    Json juego = DatosPartida(b, 0)["juego"];
    juego["apuesta"] = 4;
    juego["jugadorapuesta"] = 1;
    // One trick won by Azul (seat 2 sits out under Varnela: 3 cards), and an Azul song of seat 1.
    juego["cartasrojo"] = Json::array();
    juego["cartasazul"] = Json::array({Entrada(b[1]), Entrada(b[0]), Entrada(b[3]),
                                       {{"palo", "copas"}, {"figura", "cantar"}, {"valor", 20}, {"jugador", 1}}});
    Json enMesa = Entrada(b[5]);  // seat 1 leads the second trick
    juego["cartasmano"] = Json::array({enMesa});
    m.server.emit("DatosReconectarPartida", Reconexion(b, 0, juego, 3));
    ASSERT_TRUE(m.stepUntil([&] { return m.gc()->vivo && !m.gc()->runevent && m.gc()->fifoevent.empty(); }));
    GameController& gc = *m.gc();
    EXPECT_TRUE(gc.jugando);
    // 21 is where a normal deal of the 20 cards ends, the value other tests wait for after
    // DatosPartida. A rebuilt table must stand there too, though nothing was dealt.
    EXPECT_EQ(gc.carddead, 21);
    EXPECT_EQ(gc.apuestaencurso, 4);
    EXPECT_EQ(gc.mycards.size(), 4u) << "card 0 of the local hand was won in a trick";
    // cartasazul has four entries, but the one with figura "cantar" is a song. It must end up in
    // Cantes, with seat 1 and copas, and not in the pile.
    EXPECT_EQ(m.vista()->canvaswin(0)->childCount(), 3u);
    EXPECT_EQ(gc.tablecards.size(), 1u);
    EXPECT_EQ(m.vista()->canvascard(1)->childCount(), 1u);
    EXPECT_EQ(m.vista()->TextoApuesta(1), "Varnela");
    EXPECT_FALSE(m.vista()->ManoVisible(3)) << "the declarer's partner sits out";
    EXPECT_EQ(m.vista()->pinte()->palo, "bastos");
    EXPECT_FALSE(gc.myhand) << "seat 3 is to play";
    EXPECT_TRUE(m.store->getString("HoraConexion").has_value());
    // The seat's own account of the game, rebuilt whole from the payload.
    const Juego::VistaAsiento& v = gc.VistaJuego();
    EXPECT_EQ(gc.CartasMias(), std::vector<Reglas::Carta>(mia.begin() + 1, mia.end()));
    EXPECT_EQ(v.Contrato(), 4);
    EXPECT_EQ(v.Declarante(), 1);
    EXPECT_TRUE(v.SeQuedaFuera(3));
    // Rounds count from 0, so 1 is the second trick. The hand sizes below are five less what lies
    // in the pile and on the table: seat 1 is without slots 1 and 5 and keeps 3, seats 0 and 3 are
    // one short, and seat 2 has all its cards.
    EXPECT_EQ(v.Ronda(), 1);
    ASSERT_EQ(v.Baza().size(), 1u);
    EXPECT_EQ(v.Baza()[0].jugador, 1);
    EXPECT_EQ(v.Baza()[0].carta, b[5]);
    EXPECT_EQ(v.Turno(), 3);
    EXPECT_EQ((std::array<int, 4>{v.CartasEnMano(0), v.CartasEnMano(1), v.CartasEnMano(2), v.CartasEnMano(3)}),
              (std::array<int, 4>{4, 3, 5, 4}));
    ASSERT_EQ(v.Cantes().size(), 1u);
    EXPECT_EQ(v.Cantes()[0].asiento, 1);
    EXPECT_EQ(v.Cantes()[0].palo, Reglas::Palo::copas);
}

TEST(MesaOnline, HiddenCardsShowTheirBacksUntilPlayedThenTakeTheFaceTheServerReports) {
    Mesa m(0);
    ASSERT_TRUE(m.Unirse());
    const auto b = Baraja();
    // Mano 2: seat 0 holds cards 2, 6, 10, 14, 18; the dealer, seat 1, the trump (card 19).
    Json d = DatosPartida(b, 2);
    // Replaces the full deck with the one seat 0 may see, where the other seats' cards come
    // without names, except the trump. A hidden card is then one with an empty palo, which is what
    // ocultas counts.
    d["juego"]["cartas"] = CartasDe(b, 2, 0);
    m.server.emit("DatosPartida", d);
    ASSERT_TRUE(m.stepUntil([&] { return m.gc() && m.gc()->carddead == 21 && !m.gc()->runevent; }));
    GameController& gc = *m.gc();
    ASSERT_EQ(gc.mycards.size(), 5u);
    for (const auto& r : gc.mycards) EXPECT_TRUE(tapete::ImagenDe(r)->MuestraCara());
    EXPECT_EQ(m.vista()->pinte()->palo, "bastos");
    EXPECT_TRUE(m.vista()->pinte()->MuestraCara());
    auto ocultas = [&](int asiento) {
        int n = 0;
        // Goes by the slot in the deck and not by where the card lies, so a played card still
        // belongs to its seat. The count falls only when a card gets its name.
        for (int i = 0; i < 20; ++i)
            if (const auto* c = tapete::ImagenDe(gc.allcards[i]); Reglas::AsientoDeCarta(i, 2) == asiento && c->palo.empty()) {
                EXPECT_FALSE(c->MuestraCara()) << "card " << i;
                ++n;
            }
        return n;
    };
    EXPECT_EQ(ocultas(0), 0);
    EXPECT_EQ(ocultas(1), 4) << "the dealer's trump is known";
    EXPECT_EQ(ocultas(2), 5);
    EXPECT_EQ(ocultas(3), 5);

    m.server.emit("FinApuesta");
    // Seat 2 leads a hidden card, seat 3 another, seat 1 first the trump it is known to hold.
    struct Jugada {
        int asiento;
        Reglas::Carta carta;
    };
    // The slots must belong to the seats that play them. Under mano 2, slot 0 is dealt to seat 2,
    // slot 1 to seat 3, and slot 19 to seat (19 + 2) % 4 = 1.
    const Jugada jugadas[] = {{2, b[0]}, {3, b[1]}, {1, b[19]}};
    for (const Jugada& j : jugadas) {
        Json e = Entrada(j.carta);
        e["jugador"] = j.asiento;
        e["id"] = "M-7";
        m.server.emit("CartaMandadaCliente", e);
        ASSERT_TRUE(m.Sincronizar());
        Node* area = m.vista()->canvascard(m.vista()->PosicionDeAsiento(j.asiento));
        ASSERT_EQ(area->childCount(), 1u) << "seat " << j.asiento;
        const auto* c = area->child(0)->getBehaviour<tapete::CustomImageCard>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(Reglas::CartaDeNombres(c->palo, c->figura), j.carta) << "seat " << j.asiento;
        EXPECT_TRUE(c->MuestraCara());
    }
    EXPECT_EQ(gc.tablecards.size(), 3u);
    // Seat 1 still has four hidden cards, since the one it played was known before. Seats 2 and 3
    // go from five to four, as one nameless card of each took the reported face.
    EXPECT_EQ(ocultas(1), 4);
    EXPECT_EQ(ocultas(2), 4);
    EXPECT_EQ(ocultas(3), 4);
}

TEST(MesaOnline, AReconnectionWithHiddenCardsFacesThePlayedOnesInPilesAndTrick) {
    Mesa m(0);
    ASSERT_TRUE(m.esperaRecibido("PlayerMesa"));
    m.server.emit("UnidoMesa", {{"cod", "1"}, {"message", Roster(Cuatro())}});
    const auto b = Baraja();
    // Mano 0: seat s holds cards s, s + 4, ...; one trick won by Rojo, seat 1 leading the next.
    auto jugada = [&](int i) {
        // Slots 1, 2, 3 and 5 belong to other seats and come unnamed in cartas, so the pile and
        // the trick have to get those faces from these entries.
        Json e = Entrada(b[i]);
        e["jugador"] = Reglas::AsientoDeCarta(i, 0);
        return e;
    };
    Json juego = {{"cartas", CartasDe(b, 0, 0)}, {"apuesta", 1},
                  {"cartasrojo", Json::array({jugada(0), jugada(1), jugada(2), jugada(3)})},
                  {"cartasazul", Json::array()}, {"cartasmano", Json::array({jugada(5)})}};
    m.server.emit("DatosReconectarPartida", Reconexion(b, 0, juego, 2));
    ASSERT_TRUE(m.stepUntil([&] { return m.gc() && m.gc()->vivo && !m.gc()->runevent && m.gc()->fifoevent.empty(); }));
    GameController& gc = *m.gc();
    EXPECT_EQ(gc.mycards.size(), 4u);
    Node* pila = m.vista()->canvaswin(0);
    ASSERT_EQ(pila->childCount(), 4u);
    std::vector<Reglas::Carta> enPila;
    for (std::size_t k = 0; k < pila->childCount(); ++k) {
        const auto* c = pila->child(k)->getBehaviour<tapete::CustomImageCard>();
        EXPECT_TRUE(c->MuestraCara());
        // An unreadable card becomes a default one, so the comparison below reports a wrong pile
        // and nothing is read from an empty optional.
        enPila.push_back(Reglas::CartaDeNombres(c->palo, c->figura).value_or(Reglas::Carta{}));
    }
    EXPECT_EQ(enPila, (std::vector<Reglas::Carta>{b[0], b[1], b[2], b[3]}));
    Node* mesa = m.vista()->canvascard(1);
    ASSERT_EQ(mesa->childCount(), 1u);
    EXPECT_EQ(mesa->child(0)->getBehaviour<tapete::CustomImageCard>()->figura, Entrada(b[5])["figura"]);
    // The hands left: seat 1 three hidden (one won, one on the table), seats 2 and 3 four each
    // (seat 3 holds the trump, known).
    for (int pos = 1; pos < 4; ++pos) {
        int caras = 0;
        const Node* mano = m.vista()->canvasplayer(pos);
        for (std::size_t k = 0; k < mano->childCount(); ++k)
            caras += mano->child(k)->getBehaviour<tapete::CustomImageCard>()->MuestraCara();
        EXPECT_EQ(caras, 0) << "hand area " << pos << " shows a face";
    }
    EXPECT_EQ(m.vista()->canvasplayer(1)->childCount(), 3u);
    EXPECT_EQ(m.vista()->canvasplayer(2)->childCount(), 4u);
    EXPECT_EQ(m.vista()->canvasplayer(3)->childCount(), 4u);
}

// While the bidding runs the server names nobody to play (-1): no turn, no forced card. The seat
// that must bid is asked again with its own "PedirApuesta" and bids (here: passes on time).
TEST(MesaOnline, ARejoinAtSeatThreeMidBiddingGivesNobodyATurnAndForcesNoCard) {
    Mesa m(3);
    ASSERT_TRUE(m.esperaRecibido("PlayerMesa"));
    m.server.emit("UnidoMesa", {{"cod", "1"}, {"message", Roster(Cuatro())}});
    Json msg = DatosPartida(Baraja(), 1);
    msg["njugadores"] = 4;
    msg["apostando"] = true;
    // Taken round the table of four, -1 would land on seat 3, the local seat here. A client that
    // wrapped the number would give this player a turn in the middle of the bidding.
    msg["ultimojugadorrecibetokenjugar"] = -1;
    msg["juego"]["apuesta"] = 1;
    msg["juego"]["jugadorapuesta"] = 0;
    msg["juego"]["cartasrojo"] = Json::array();
    msg["juego"]["cartasazul"] = Json::array();
    msg["juego"]["cartasmano"] = Json::array();
    m.server.emit("DatosReconectarPartida", {{"message", msg}});
    ASSERT_TRUE(m.stepUntil([&] { return m.gc() && m.gc()->vivo && !m.gc()->runevent; }));
    EXPECT_FALSE(m.gc()->myhand);
    EXPECT_NE(m.noticias(), "Mi turno");
    // Longer than the turn bar: a turn given by mistake would have played a card by now.
    m.frames(12 * 60);
    EXPECT_EQ(m.recibidos("CartaMandadaServidor"), 0u);
    EXPECT_NE(m.noticias(), "Mi turno");

    // Nobody touches the panel, so this turn runs out and the client sends contract 1, the pass.
    m.server.emit("own PedirApuesta", {{"mano", 3}});
    ASSERT_TRUE(m.stepUntil([&] { return m.vista()->PanelApuestaVisible(); }));
    ASSERT_TRUE(m.esperaRecibido("Apuesta"));
    EXPECT_EQ(m.recibido("Apuesta"), Json({{"id", "M-7"}, {"jugador", 3}, {"apuesta", 1}}));
    EXPECT_EQ(m.recibidos("CartaMandadaServidor"), 0u);
}

TEST(MesaOnline, ChatIsShownAtOnceWhileTheQueueWaitsAndTheInputFollowsItsRules) {
    Mesa m(0, false, "Yo");
    ASSERT_TRUE(m.Unirse());
    ASSERT_TRUE(m.Repartir(0));
    m.server.emit("PedirApuesta", {{"mano", 0}});
    ASSERT_TRUE(m.stepUntil([&] { return m.gc()->myhand; }));
    GameController& gc = *m.gc();
    // The bidding turn opened above keeps the queue occupied. Chat has to go round it: queued like
    // the game events, it would appear only after the bid, when the turn is already over.
    m.server.emit("own MensajeChat", {{"nombre", "Ana"}, {"mensaje", "hola"}});
    ASSERT_TRUE(m.stepUntil([&] { return !m.texto("textochatpresento").empty(); }));
    EXPECT_TRUE(gc.myhand) << "the turn still holds the queue";
    EXPECT_EQ(m.texto("textochatpresento"), "<b>Ana:</b> hola");
    EXPECT_EQ(m.texto("boxchat"), "<b>Ana:</b> hola\n");

    EXPECT_FALSE(m.find("scrollboxchat")->activeSelf());
    gc.ActivarDesactivarBoxChat();
    EXPECT_TRUE(m.find("scrollboxchat")->activeSelf());
    auto* campo = m.find("inputchat")->getBehaviour<tapete::engine::TextField>();
    campo->setText("x");
    gc.NewMensajeChat();
    campo->setText("Hola");
    gc.PonerEmoji("61");
    // Code 61 adds the text "Hola." and 12 adds a sprite tag. Both go after what is already in the
    // field, hence the doubled Hola.
    EXPECT_EQ(campo->text(), "HolaHola.");
    gc.PonerEmoji("12");
    EXPECT_EQ(campo->text(), "HolaHola.<sprite=12>");
    // The four escaped bytes are one emoji in UTF-8, while ñ and ó take two bytes each and must
    // stay. The text after \x80 has to start with a letter that is not a hexadecimal digit, as the
    // o does, or it would be read as part of the escape.
    campo->setText("añó \xF0\x9F\x98\x80ok");
    EXPECT_EQ(campo->text(), "añó ok") << "emoji typed from a keyboard are removed";
    gc.NewMensajeChat();
    EXPECT_EQ(campo->text(), "");
    ASSERT_TRUE(m.esperaRecibido("MensajeChat"));
    EXPECT_EQ(m.recibidos("MensajeChat"), 1u) << "a one-character message is not sent";
    EXPECT_EQ(m.recibido("MensajeChat"), Json({{"nombre", "Yo"}, {"mensaje", "añó ok"}}));
}

TEST(MesaOnline, TheChatHistoryKeepsTheNewestLineInSightAndScrollsBackToTheFirst) {
    Mesa m(0);
    ASSERT_TRUE(m.Unirse());
    Node* vista = m.find("ChatBox");
    Node* caja = m.find("boxchat");
    ASSERT_TRUE(vista && caja);
    auto* lista = vista->getBehaviour<tapete::engine::ScrollList>();
    ASSERT_TRUE(lista);
    // A node's position is its centre and y grows downwards, so the top edge is y less half the
    // height. The newest line in sight then means equal bottom edges, and scrolled back to the
    // first means equal top edges.
    const auto arriba = [](Node* x) { return x->position().y - x->size().y / 2; };
    const auto abajo = [](Node* x) { return x->position().y + x->size().y / 2; };
    // One short line: the history fills the box, its text at the box's bottom.
    m.server.emit("MensajeChat", {{"nombre", "Ana"}, {"mensaje", "mensaje 0"}});
    ASSERT_TRUE(m.stepUntil([&] { return !m.texto("boxchat").empty(); }));
    EXPECT_NEAR(arriba(caja), arriba(vista), 0.5f);
    EXPECT_NEAR(abajo(caja), abajo(vista), 0.5f);
    EXPECT_EQ(caja->text()->vAlign(), tapete::engine::VAlign::Bottom);

    std::string historial = "<b>Ana:</b> mensaje 0\n";
    const int n = 40;
    for (int i = 1; i <= n; ++i) {
        // Every tenth line is long enough to wrap.
        const std::string texto = i % 10 == 0 ? "una frase larga que no cabe en una sola linea del chat " + std::to_string(i)
                                              : "mensaje " + std::to_string(i);
        m.server.emit("MensajeChat", {{"nombre", "Ana"}, {"mensaje", texto}});
        historial += "<b>Ana:</b> " + texto + "\n";
    }
    ASSERT_TRUE(m.stepUntil([&] { return m.texto("boxchat") == historial; })) << m.texto("boxchat");
    ASSERT_TRUE(m.find("BotonChat"));
    m.backend->click(m.find("BotonChat")->position());
    m.step();
    ASSERT_TRUE(m.find("scrollboxchat")->activeInHierarchy());
    EXPECT_GT(caja->size().y, 40 * 18.0f) << "forty lines, four of them wrapped, need more than forty lines' height";
    EXPECT_NEAR(abajo(caja), abajo(vista), 0.5f) << "the newest line is at the bottom of the box";
    EXPECT_LT(arriba(caja), arriba(vista) - 400) << "the oldest lines are scrolled away";

    // The wheel scrolls back to the first line, and not past it.
    for (int i = 0; i < 100 && arriba(caja) < arriba(vista) - 0.5f; ++i) {
        m.backend->wheel(vista->position(), 1);
        m.step();
    }
    EXPECT_NEAR(arriba(caja), arriba(vista), 0.5f);
    m.backend->wheel(vista->position(), 5);
    m.step();
    EXPECT_NEAR(arriba(caja), arriba(vista), 0.5f);

    // A new message brings the newest line back; a drag down shows earlier ones again.
    m.server.emit("MensajeChat", {{"nombre", "Luis"}, {"mensaje", "ultimo"}});
    ASSERT_TRUE(m.stepUntil([&] { return m.texto("textochatpresento") == "<b>Luis:</b> ultimo"; }));
    EXPECT_NEAR(abajo(caja), abajo(vista), 0.5f);
    // The offset grows towards the newest line, so pulling the text down by 150 has to lower it.
    // The check asks for a drop of more than 100, not for the full distance.
    const float antes = lista->scrollOffset();
    m.backend->drag(vista->position(), vista->position() + tapete::engine::Vec2{0, 150}, 10);
    EXPECT_LT(lista->scrollOffset(), antes - 100);
    EXPECT_EQ(m.texto("boxchat"), historial + "<b>Luis:</b> ultimo\n") << "the history's text is what was received";
}

TEST(MesaOnline, TheBackKeyOpensOneExitConfirmationWhoseAcceptLeavesAtOnceAndTellsTheServer) {
    Mesa m(0);
    ASSERT_TRUE(m.Unirse());
    ASSERT_TRUE(m.Repartir(0));
    m.world->pushEvent(tapete::engine::KeyEvent{tapete::engine::Key::Back});
    // The step lets the world act on the key just pushed. Each press needs its own, so that the
    // dialog is already open when the second one arrives.
    m.step();
    Node* dialogo = m.find("ConfirmarSalir(Clone)");
    ASSERT_NE(dialogo, nullptr);
    m.world->pushEvent(tapete::engine::KeyEvent{tapete::engine::Key::Back});
    m.step();
    EXPECT_EQ(m.world->findBehaviours<tapete::ConfirmarSalir>().size(), 1u) << "a second back press does nothing";
    dialogo->getBehaviour<tapete::ConfirmarSalir>()->Aceptar();
    m.step();
    // One frame after Aceptar the table must be gone: the player's own choice has no wait, unlike
    // a refusal or the end of the table. The message to the server is awaited after that, so it
    // has to outlive the table.
    EXPECT_EQ(m.gc(), nullptr) << "left in the middle of the game";
    EXPECT_FALSE(m.store->getString("Mesa").has_value());
    ASSERT_TRUE(m.esperaRecibido("AbandonarMesa"));
}

TEST(MesaOnline, TheBidPanelOffersWhatTheTeamNeedsAndAVarnelaStopsTheSongs) {
    Mesa m(0);
    ASSERT_TRUE(m.Unirse());
    // Need 4: 11 to win, the local team (Rojo) has 7.
    ASSERT_TRUE(m.Repartir(0, 11, 7, 3));
    m.server.emit("PedirApuesta", {{"mano", 0}});
    ASSERT_TRUE(m.stepUntil([&] { return m.vista()->PanelApuestaVisible(); }));
    EXPECT_EQ(m.noticias(), "Hablo");
    EXPECT_TRUE(m.vista()->ApuestaHabilitada(2));
    EXPECT_TRUE(m.vista()->ApuestaHabilitada(4));
    EXPECT_FALSE(m.vista()->ApuestaHabilitada(5));
    m.vista()->botonApuesta(5)->click();
    EXPECT_TRUE(m.vista()->PanelApuestaVisible()) << "a contract not offered is not taken";
    m.vista()->botonApuesta(4)->click();
    EXPECT_FALSE(m.vista()->PanelApuestaVisible());
    // The click closes the panel and sends the bid, and no more. The partner's hand and the bubble
    // change only with MostrarApuesta, since the server may have settled on another bid for the
    // seat.
    EXPECT_TRUE(m.vista()->ManoVisible(2)) << "the partner's hand waits for the server's word";
    EXPECT_FALSE(m.vista()->ApuestaVisible(0)) << "the bubble waits for the server";
    ASSERT_TRUE(m.esperaRecibido("Apuesta"));
    EXPECT_EQ(m.recibido("Apuesta"), Json({{"id", "M-7"}, {"jugador", 0}, {"apuesta", 4}}));
    m.server.emit("MostrarApuesta", {{"jugador", 0}, {"apuesta", 4}});
    ASSERT_TRUE(m.stepUntil([&] { return m.vista()->ApuestaVisible(0); }));
    EXPECT_EQ(m.vista()->TextoApuesta(0), "Varnela");
    EXPECT_FALSE(m.vista()->ManoVisible(2)) << "the partner sits out with the server's contract";
    m.gc()->Cantar(20);
    EXPECT_EQ(m.vista()->TextoError(), "En Varnela y Quintola no se canta.");
}

TEST(MesaOnline, ACardTheRulesRefuseGoesBackToTheHandAndIsNeverSent) {
    Mesa m(0);
    ASSERT_TRUE(m.Unirse());
    ASSERT_TRUE(m.Repartir(1));  // seat 0 holds oros caballo, copas sota, espadas tres, bastos as, bastos rey
    m.server.emit("FinApuesta");
    Json as = Entrada(Reglas::Carta(Reglas::Palo::oros, Reglas::Figura::as));
    as["jugador"] = 1;
    m.server.emit("CartaMandadaCliente", as);
    m.server.emit("ManoCliente", {{"mano", 0}});
    ASSERT_TRUE(m.stepUntil([&] { return m.gc()->myhand; }));
    GameController& gc = *m.gc();
    auto soltar = [&](Reglas::Palo p, Reglas::Figura f) {
        for (const auto& r : gc.mycards)
            if (auto* c = r.get()->getBehaviour<tapete::CustomImageCard>();
                c->palo == Reglas::NombrePalo(p) && c->figura == Reglas::NombreFigura(f)) {
                // As the drop area does with a card let go over the table.
                gc.BloquearCartaVolando();
                r.get()->getBehaviour<tapete::Card>()->MoveMyCardToCanvas(*m.vista()->canvascard(0));
                return true;
            }
        return false;
    };
    ASSERT_TRUE(soltar(Reglas::Palo::copas, Reglas::Figura::sota)) << "oros was led and the hand has oros";
    ASSERT_TRUE(m.stepUntil([&] { return m.vista()->ErrorVisible(); }));
    EXPECT_EQ(m.vista()->TextoError(), "Carta no valida.");
    // The refused card needs time to fly back. The second drop waits until the lock is down and
    // the table area is empty, so the two cards cannot be confused.
    ASSERT_TRUE(m.stepUntil([&] { return !gc.IsCartaVolando() && m.vista()->canvascard(0)->childCount() == 0; }));
    EXPECT_TRUE(gc.myhand) << "still the player's turn";
    EXPECT_EQ(gc.mycards.size(), 5u);
    ASSERT_TRUE(soltar(Reglas::Palo::oros, Reglas::Figura::caballo));
    ASSERT_TRUE(m.esperaRecibido("CartaMandadaServidor"));
    EXPECT_EQ(m.recibido("CartaMandadaServidor")["figura"], "caballo") << "the refused card was not sent";
    EXPECT_EQ(m.recibidos("CartaMandadaServidor"), 1u);
    EXPECT_FALSE(gc.myhand);
}

TEST(MesaOnline, SongsFollowTheRightToSingAndASongRestartsTheTurnTime) {
    // Seat 0 (mano 0) holds the caballo and the rey of copas; bastos are trumps.
    Reglas::Baraja b = Baraja();
    // Under mano 0 seat 0 holds slots 0, 4, 8, 12 and 16, and slot 9 is seat 1's. The exchange
    // gives seat 0 the copas card it lacks for the song and leaves slot 19, the trump, where it
    // was.
    std::swap(b[4], b[9]);
    auto repartir = [&](Mesa& m) {
        m.server.emit("DatosPartida", DatosPartida(b, 0));
        return m.stepUntil([&] { return m.gc()->carddead == 21 && !m.gc()->runevent; });
    };
    {
        Mesa m(0);
        ASSERT_TRUE(m.Unirse());
        ASSERT_TRUE(repartir(m));
        m.server.emit("FinApuesta");
        m.server.emit("GanadorManoCliente", {{"mano", 2}});  // the partner took a trick
        m.server.emit("Cante", {{"jugador", 1}, {"palo", "oros"}, {"valor", 20}});
        m.server.emit("ManoCliente", {{"mano", 0}});
        ASSERT_TRUE(m.stepUntil([&] { return m.gc()->myhand; }));
        EXPECT_EQ(m.vista()->canvasplayer(1)->childCount(), 6u) << "the song card joined the singer's hand area";
        m.gc()->Cantar(20);
        EXPECT_EQ(m.vista()->TextoError(), "No puedes cantar.") << "an opponent's song took the right away";
        EXPECT_TRUE(m.gc()->myhand);
    }
    Mesa m(0);
    ASSERT_TRUE(m.Unirse());
    ASSERT_TRUE(repartir(m));
    m.server.emit("FinApuesta");
    m.server.emit("GanadorManoCliente", {{"mano", 2}});
    m.server.emit("ManoCliente", {{"mano", 0}});
    ASSERT_TRUE(m.stepUntil([&] { return m.gc()->myhand; }));
    GameController& gc = *m.gc();
    EXPECT_TRUE(gc.puedocantar);
    // Kept by value because the song moves gc.timestartmyhand, while the later waits are all
    // counted from the first start.
    const double inicio = gc.timestartmyhand;
    ASSERT_TRUE(m.stepUntil([&] { return m.world->clock().time() > inicio + 9.0; }));
    gc.Cantar(20);
    EXPECT_GT(gc.timestartmyhand, inicio + 8.9) << "the turn timer starts again";
    ASSERT_TRUE(m.esperaRecibido("Cante"));
    EXPECT_EQ(m.recibido("Cante"),
              Json({{"id", "M-7"}, {"jugador", 0}, {"palo", "copas"}, {"figura", "cantar"}, {"valor", 20}}));
    EXPECT_TRUE(gc.myhand) << "the turn goes on with a card to play";
    EXPECT_FALSE(gc.puedocantar);
    // Without a restart the turn would have ended 10 s after inicio. Still open at 16 s, it must
    // have been counted again from the song, some 7 s before.
    ASSERT_TRUE(m.stepUntil([&] { return m.world->clock().time() > inicio + 16.0; }));
    EXPECT_TRUE(gc.myhand) << "about 9 s were left after the song";
    gc.Cantar(20);
    EXPECT_EQ(m.vista()->TextoError(), "No puedes cantar.");
}

TEST(MesaOnline, TheServersWordForTheLocalSeatStandsOverTheBidAndTheCardItSent) {
    // The server spoke and played for the seat before the player's own bid and card reached it:
    // its pass and its card are what the table shows and the statistics count.
    Mesa m(0);
    ASSERT_TRUE(m.Unirse());
    ASSERT_TRUE(m.Repartir(0));
    GameController& gc = *m.gc();
    m.server.emit("PedirApuesta", {{"mano", 0}});
    ASSERT_TRUE(m.stepUntil([&] { return m.vista()->PanelApuestaVisible(); }));
    // The bid of 2 goes out, but each MostrarApuesta below reports a pass, seat 0's included. From
    // then on myapuesta must be 1, or the win at the end would be credited as a Solo.
    m.vista()->botonApuesta(2)->click();
    ASSERT_TRUE(m.esperaRecibido("Apuesta"));
    EXPECT_EQ(m.recibido("Apuesta")["apuesta"], 2);
    for (int s = 0; s < 4; ++s) m.server.emit("MostrarApuesta", {{"jugador", s}, {"apuesta", 1}});
    m.server.emit("FinApuesta", {{"jugador", 3}, {"apuesta", 1}});
    ASSERT_TRUE(m.Sincronizar());
    EXPECT_TRUE(m.vista()->ManoVisible(2)) << "no contract of the seat's: the partner plays";
    EXPECT_EQ(gc.myapuesta, 1);
    EXPECT_EQ(gc.VistaJuego().Contrato(), 1);
    EXPECT_EQ(gc.VistaJuego().Declarante(), 3);

    m.server.emit("ManoCliente", {{"mano", 0}});
    ASSERT_TRUE(m.stepUntil([&] { return gc.myhand; }));
    const auto mano = ManoDe(0, 0);
    // mia is slot 8 and delServidor slot 0. They have to differ, as the test is about telling the
    // card that was sent from the card that was reported.
    const Reglas::Carta mia = mano[2], delServidor = mano[0];
    tapete::CustomImageCard* soltada = nullptr;
    for (const auto& r : gc.mycards)
        if (auto* c = r.get()->getBehaviour<tapete::CustomImageCard>();
            Reglas::CartaDeNombres(c->palo, c->figura) == mia) {
            soltada = c;
            gc.BloquearCartaVolando();
            r.get()->getBehaviour<tapete::Card>()->MoveMyCardToCanvas(*m.vista()->canvascard(0));
        }
    ASSERT_NE(soltada, nullptr);
    ASSERT_TRUE(m.esperaRecibido("CartaMandadaServidor"));
    EXPECT_EQ(m.recibido("CartaMandadaServidor")["figura"], std::string(Reglas::NombreFigura(mia.figura)));
    EXPECT_TRUE(gc.VistaJuego().TengoCarta(mia)) << "the hand changes with the server's word only";
    Json e = Entrada(delServidor);
    e["jugador"] = 0;
    m.server.emit("CartaMandadaCliente", e);
    ASSERT_TRUE(m.Sincronizar());
    // While the two cards change places the area may not hold exactly one, so that is awaited
    // before the table is examined. The hand must end with slots 4, 8, 12 and 16.
    ASSERT_TRUE(m.stepUntil([&] { return !gc.runevent && m.vista()->canvascard(0)->childCount() == 1; }));
    auto* enMesa = m.vista()->CartaEnMiBaza();
    ASSERT_NE(enMesa, nullptr);
    EXPECT_EQ(Reglas::CartaDeNombres(enMesa->palo, enMesa->figura), delServidor) << "the server's card is on the table";
    EXPECT_EQ(soltada->node().parent(), m.vista()->canvasplayer(0)) << "the player's card is back in the hand";
    EXPECT_TRUE(soltada->mia);
    EXPECT_EQ(gc.mycards.size(), 4u);
    EXPECT_EQ(gc.CartasMias(), (std::vector<Reglas::Carta>{mano[1], mano[2], mano[3], mano[4]}));
    EXPECT_EQ(gc.CartasMesa(), std::vector<Reglas::Carta>{delServidor});

    // Rojo is the local player's team, so this is a result that would count a Solo if the refused
    // bid were still remembered.
    m.server.emit("GanadorJuegoCliente", {{"ganador", "Rojo"}, {"bazas", {2, 1, 1, 1}},
                                          {"puntosequiporojo", 70}, {"puntosequipoazul", 50},
                                          {"juegosequiporojo", 1}, {"juegosequipoazul", 0}});
    ASSERT_TRUE(m.stepUntil([&] { return m.vista()->ResultadoVisible(); }));
    for (std::string_view k : tapete::estadisticas::kClaves)
        EXPECT_EQ(m.store->getInt(k), 0) << k << ": the refused Solo is not counted";
}
