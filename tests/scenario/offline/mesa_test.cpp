// The offline table screen played headless: deal, bidding, play with drag and drop, refusals,
// songs, match end, rematch, the ad request and the exit confirmation.
#include <algorithm>
#include <numeric>
#include <map>
#include <set>

#include "MesaOffline.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Azar.h"
#include "Scripts/ColoresMesa.h"
#include "platform/AnunciosPatrocinados.h"

namespace tapete::prueba {
namespace {

using engine::Node;
using P = Reglas::Palo;
using F = Reglas::Figura;

// Mano 1; the computer players all pass with these hands. The local player holds the caballo and
// the rey of copas and of bastos and one trump (oros, the dealer's face-up card is its sota).
Reglas::Baraja DeckCantes() {
    return BarajaDeManos(1, {{
        {C(P::copas, F::caballo), C(P::copas, F::rey), C(P::bastos, F::caballo), C(P::bastos, F::rey), C(P::oros, F::sota)},
        {C(P::oros, F::as), C(P::espadas, F::sota), C(P::copas, F::sota), C(P::bastos, F::sota), C(P::espadas, F::caballo)},
        {C(P::oros, F::tres), C(P::espadas, F::rey), C(P::copas, F::as), C(P::bastos, F::tres), C(P::oros, F::rey)},
        {C(P::espadas, F::tres), C(P::oros, F::caballo), C(P::copas, F::tres), C(P::bastos, F::as), C(P::espadas, F::as)},
    }});
}

bool EsMiTurnoDeJugar(GameBots& h) { return h.Jugando() && h.myhand && !h.IsCartaVolando(); }

// ------------------------------------------------------------------ deal

TEST_F(MesaOffline, DealSendsTwentyFlightsOneAfterAnotherAndTurnsTheLocalHandFaceUp) {
    Reglas::Baraja deck = DeckCantes();
    GuionPrimerJuego(deck, 1);
    Abrir(false);

    EXPECT_EQ(host().mano, 1);
    EXPECT_EQ(vista().handplayer(), "Yo");          // the dealer sits before the mano
    EXPECT_EQ(vista().fondohandplayer(), mirojo);  // the dealer's team (mano odd)
    ASSERT_NE(vista().pinte(), nullptr);
    EXPECT_EQ(vista().pinte()->cardfront.sprite, Reglas::kCaraTriunfoVacio);

    std::vector<int> salidas;  // order in which the cards left the pile
    std::array<bool, 20> volaba{};
    int maxEnVuelo = 0;
    for (int f = 0; f < 20000 && host().carddead <= 20; ++f) {
        int enVuelo = 0;
        for (int i = 0; i < 20; ++i) {
            Node* n = host().allcards[i].get();
            ASSERT_NE(n, nullptr);
            auto* card = n->getBehaviour<Card>();
            if (card->moving) {
                ++enVuelo;
                if (!volaba[i]) salidas.push_back(i);
            } else if (volaba[i]) {
                // Landed in the hand area of its seat.
                EXPECT_EQ(n->parent(), vista().canvasplayer((i + 1) % 4)) << "card " << i;
            }
            volaba[i] = card->moving;
        }
        maxEnVuelo = std::max(maxEnVuelo, enVuelo);
        Paso();
    }
    EXPECT_EQ(host().carddead, 21);
    EXPECT_EQ(maxEnVuelo, 1);
    std::vector<int> enOrden(20);
    for (int i = 0; i < 20; ++i) enOrden[i] = i;
    EXPECT_EQ(salidas, enOrden);

    for (int p = 0; p < 4; ++p) EXPECT_EQ(vista().canvasplayer(p)->childCount(), 5u) << "hand " << p;
    ASSERT_EQ(host().mycards.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        auto* c = host().mycards[i]->getBehaviour<CustomImageCard>();
        EXPECT_TRUE(c->MuestraCara());
        EXPECT_TRUE(c->mia);
        const Reglas::Carta esperada = deck[Reglas::PosicionDeCarta(0, 1, i)];
        EXPECT_EQ(c->palo, Reglas::NombrePalo(esperada.palo));
        EXPECT_EQ(c->figura, Reglas::NombreFigura(esperada.figura));
    }
    for (int p = 1; p < 4; ++p)
        for (std::size_t k = 0; k < 5; ++k) {
            auto* c = vista().canvasplayer(p)->child(k)->getBehaviour<CustomImageCard>();
            EXPECT_FALSE(c->MuestraCara());
            EXPECT_FALSE(c->mia);
        }
    // The trump slot turned the dealer's last card; the mano speaks first.
    EXPECT_EQ(vista().pinte()->palo, "oros");
    EXPECT_EQ(vista().pinte()->figura, "sota");
    EXPECT_TRUE(vista().pinte()->MuestraCara());
    EXPECT_EQ(vista().noticias(), "Hablando Chispa");
}

// ------------------------------------------------------------------ bidding

TEST_F(MesaOffline, BiddingRunsFromTheManoAndASoloSendsThePartnerOut) {
    Reglas::Baraja deck = DeckCantes();
    GuionPrimerJuego(deck, 1);
    Abrir(false);
    world.setInstantFlights(true);

    std::vector<std::string> noticias;
    ASSERT_TRUE(Hasta([&] {
        const std::string n = vista().noticias();
        if (noticias.empty() || noticias.back() != n) noticias.push_back(n);
        return host().EsperandoApuesta();
    }));
    EXPECT_EQ(noticias, (std::vector<std::string>{"", "Hablando Chispa", "Hablando Trébol", "Hablando Nube", "Hablo"}));
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(vista().TextoApuesta(s), "Paso");
    EXPECT_TRUE(vista().PanelApuestaVisible());
    EXPECT_TRUE(host().myhand);
    Paso();  // the driver fills the time bar every frame while the local player is to act
    EXPECT_EQ(vista().BarraTiempoColor(), miverde);
    EXPECT_FLOAT_EQ(vista().BarraTiempoValor(), 1.0f);
    for (int a : {Reglas::kQuintola, Reglas::kVarnela, Reglas::kSolo}) EXPECT_TRUE(vista().ApuestaHabilitada(a)) << a;

    const float antes = host().allcards[0]->getBehaviour<Card>()->velocidad;
    std::vector<int> jugadores;
    auto sub = host().eventos.onCartaJugada.subscribe([&](const CartaEchada& e) { jugadores.push_back(e.jugador); });
    Click(vista().botonApuesta(Reglas::kSolo));
    EXPECT_FALSE(vista().PanelApuestaVisible());
    EXPECT_EQ(host().myapuesta, Reglas::kSolo);
    EXPECT_FALSE(vista().ManoVisible(2));
    EXPECT_EQ(vista().TextoApuesta(0), "Solo");
    EXPECT_EQ(vista().BarraTiempoColor(), miblanco);

    Esperar(1.05);
    EXPECT_EQ(host().apuestaencurso, Reglas::kSolo);
    EXPECT_EQ(host().jugadorapuesta, 0);
    for (auto& b : host().bot) EXPECT_EQ(b->apuestaencurso, Reglas::kSolo);
    for (int s = 1; s <= 3; ++s) EXPECT_FALSE(vista().ApuestaVisible(s)) << s;
    EXPECT_TRUE(vista().ApuestaVisible(0));
    EXPECT_FLOAT_EQ(host().allcards[0]->getBehaviour<Card>()->velocidad, antes * 0.6f);
    // The mano leads (seat 1; the partner, seat 2, is skipped), and the bid was heard.
    ASSERT_TRUE(Hasta([&] { return jugadores.size() >= 2; }));
    EXPECT_EQ(jugadores[0], 1);
    EXPECT_EQ(jugadores[1], 3);
    bool solo = false;
    for (const auto& s : backend.playedSounds()) solo = solo || s.clip == "voz0/solo";
    EXPECT_TRUE(solo);
}

TEST(MesaOfflineApuestas, TheBidPanelOffersTheContractsTheTeamStillNeeds) {
    struct Caso {
        int juegos;
        bool quintola, varnela, solo;
    };
    for (const Caso& caso : {Caso{0, true, true, true}, Caso{7, false, true, true}, Caso{9, false, false, true},
                             Caso{10, false, false, false}}) {
        MesaPrueba m;
        Reglas::Baraja deck = DeckCantes();
        m.GuionPrimerJuego(deck, 1);
        m.Abrir(false);
        m.world.setInstantFlights(true);
        m.host().misjuegosganados = caso.juegos;  // as if the local team had these games at the deal
        ASSERT_TRUE(m.Hasta([&] { return m.host().EsperandoApuesta(); }));
        EXPECT_EQ(m.vista().ApuestaHabilitada(Reglas::kQuintola), caso.quintola) << caso.juegos;
        EXPECT_EQ(m.vista().ApuestaHabilitada(Reglas::kVarnela), caso.varnela) << caso.juegos;
        EXPECT_EQ(m.vista().ApuestaHabilitada(Reglas::kSolo), caso.solo) << caso.juegos;
        EXPECT_TRUE(m.vista().ApuestaHabilitada(Reglas::kPaso));
        // A contract that is not offered cannot be bid.
        if (!caso.solo) {
            m.host().Apostar(Reglas::kSolo);
            EXPECT_TRUE(m.host().EsperandoApuesta());
        }
    }
}

// ------------------------------------------------------------------ play

// A whole game at real speed: a card queued by a computer player never starts while another
// card flies, and it starts in the first frame after the landing.
TEST_F(MesaOffline, AQueuedBotCardWaitsForThePreviousCardToLand) {
    Reglas::Baraja deck = DeckCantes();
    GuionPrimerJuego(deck, 1);
    Abrir(true);

    int jugadasBots = 0;
    long frameUltimaJugada = -1;
    auto sub = host().eventos.onCartaJugada.subscribe([&](const CartaEchada& e) {
        if (e.jugador == 0) return;
        ++jugadasBots;
        frameUltimaJugada = world.clock().frameCount();
        // Only the card that has just started is in the air.
        EXPECT_EQ(CartasVolando(), 1) << "frame " << frameUltimaJugada;
    });

    int esperas = 0;      // frames in which a queued card waited for a flight
    int siguientes = 0;   // landings after which the queued card started in the next frame
    long aterrizaje = -1;
    while (host().partidasjugadas < 2 && world.clock().frameCount() < 60 * 120) {
        Paso();
        const long f = world.clock().frameCount();
        if (aterrizaje >= 0) {
            EXPECT_EQ(frameUltimaJugada, f) << "the queued card did not start in the frame after the landing";
            ++siguientes;
            aterrizaje = -1;
        }
        const int vuelos = CartasVolando();
        const bool colaCarta = !host().fifoevent.empty() && host().fifoevent.front().eventname == "CartaMandadaCliente";
        if (colaCarta && vuelos > 0) {
            ++esperas;
            EXPECT_TRUE(host().runevent) << "frame " << f;
        }
        if (colaCarta && vuelos == 0 && !host().runevent) aterrizaje = f;
    }
    EXPECT_EQ(host().partidasjugadas, 2) << "the first game did not finish";
    EXPECT_GE(jugadasBots, 10);
    EXPECT_GT(esperas, 0);
    EXPECT_GT(siguientes, 0);
}

TEST_F(MesaOffline, ACardDroppedInAnotherPlayersTurnSnapsBackWithoutALanding) {
    Reglas::Baraja deck = DeckCantes();
    GuionPrimerJuego(deck, 1);
    Abrir(false);
    world.setInstantFlights(true);
    ASSERT_TRUE(Hasta([&] { return host().carddead == 21; }));
    ASSERT_FALSE(host().myhand);  // the computer players are speaking

    CustomImageCard* carta = CartaEnMano(C(P::bastos, F::rey));
    ASSERT_NE(carta, nullptr);
    auto* card = carta->node().getBehaviour<Card>();
    bool volo = false;
    const engine::Vec2 desde = PuntoSobre(carta->node());
    const engine::Vec2 hasta = vista().canvastapete()->position();
    backend.pointerDown(desde);
    Paso();
    for (int i = 1; i <= 5; ++i) {
        backend.pointerMove(desde + (hasta - desde) * (i / 5.0f));
        Paso();
    }
    backend.pointerUp(hasta);
    Paso();
    for (int i = 0; i < 10; ++i) {
        volo = volo || card->moving;
        Paso();
    }
    EXPECT_FALSE(volo);
    EXPECT_EQ(carta->node().parent(), vista().canvasplayer(0));
    EXPECT_EQ(vista().canvascard(0)->childCount(), 0u);
    EXPECT_FALSE(host().IsCartaVolando());
    EXPECT_EQ(host().mycards.size(), 5u);
    EXPECT_TRUE(host().tablecards.empty());
    EXPECT_FALSE(vista().ErrorVisible());
}

TEST_F(MesaOffline, ACardDroppedWhileATrickFliesToItsPileIsJudgedWhenTheLastCardLands) {
    Reglas::Baraja deck = DeckCantes();
    GuionPrimerJuego(deck, 1);
    Abrir(true);
    auto* autoplay = mesa->getBehaviour<Autoplay>();
    // Autoplay plays until the local player wins a trick and is to lead while it flies away.
    ASSERT_TRUE(Hasta([&] { return host().recogiendocartas && host().myhand && CartasVolando() >= 3; }, 60 * 60))
        << "the local side never led after a won trick in this deal";
    autoplay->setEnabled(false);
    const int ronda = host().ronda;
    CustomImageCard* carta = CartaEnMano(host().CartasMias().front());
    ASSERT_NE(carta, nullptr);
    ArrastrarAlTapete(*carta);
    ASSERT_TRUE(Hasta([&] { return !host().myhand; }, 600));
    // Played into the new trick, after the old one had gone to its pile.
    EXPECT_EQ(host().ronda, ronda);
    ASSERT_FALSE(host().tablecards.empty());
    EXPECT_EQ(host().tablecards.front().get(), &carta->node());
    EXPECT_EQ(carta->node().parent(), vista().canvascard(0));
    EXPECT_FALSE(host().recogiendocartas);
    EXPECT_FALSE(vista().ErrorVisible());
}

TEST_F(MesaOffline, ARefusedCardShowsCartaNoValidaAndFliesBack) {
    Reglas::Baraja deck = DeckCantes();
    GuionPrimerJuego(deck, 1);
    Abrir(false);
    world.setInstantFlights(true);
    ASSERT_TRUE(Hasta([&] { return host().EsperandoApuesta(); }));
    Click(vista().botonApuesta(Reglas::kPaso));
    ASSERT_TRUE(Hasta([&] { return EsMiTurnoDeJugar(host()); }));
    ASSERT_EQ(host().apuestaencurso, Reglas::kPaso);
    ASSERT_EQ(host().tablecards.size(), 3u);  // the mano led, seats 2 and 3 followed

    const auto aceptables = Aceptables();
    std::optional<Reglas::Carta> mala;
    for (const auto& c : host().CartasMias())
        if (std::find(aceptables.begin(), aceptables.end(), c) == aceptables.end()) mala = c;
    ASSERT_TRUE(mala.has_value()) << "this deal gives the local player a card to refuse";

    CustomImageCard* carta = CartaEnMano(*mala);
    ArrastrarAlTapete(*carta);
    // It landed in the trick area and was refused; it lies there for 0.1 s, then flies back.
    EXPECT_TRUE(vista().ErrorVisible());
    EXPECT_EQ(vista().TextoError(), "Carta no valida.");
    EXPECT_EQ(carta->node().parent(), vista().canvascard(0));
    EXPECT_TRUE(host().myhand);
    ASSERT_TRUE(Hasta([&] { return carta->node().parent() == vista().canvasplayer(0); }, 60));
    EXPECT_FALSE(host().IsCartaVolando());
    EXPECT_TRUE(host().myhand);
    EXPECT_TRUE(carta->mia);
    EXPECT_EQ(host().mycards.size(), 5u);
    EXPECT_EQ(host().tablecards.size(), 3u);
    Esperar(2.5);
    EXPECT_FALSE(vista().ErrorVisible());

    // An acceptable card completes the trick.
    CustomImageCard* buena = CartaEnMano(aceptables.front());
    ArrastrarAlTapete(*buena);
    EXPECT_FALSE(host().myhand);
    EXPECT_FALSE(buena->mia);
    EXPECT_EQ(host().mycards.size(), 4u);
    EXPECT_EQ(host().ronda, 1);
    EXPECT_EQ(std::accumulate(host().bazas.begin(), host().bazas.end(), 0), 1);
}

// The drop zone over the trick area is taller than the bid panel: a card dropped on the open band
// below the panel while the local player bids is not a play. The bidding and the game go on.
TEST_F(MesaOffline, ACardDroppedBesideTheBidPanelGoesBackAndTheGameGoesOn) {
    Reglas::Baraja deck = DeckCantes();
    GuionPrimerJuego(deck, 1);
    Abrir(false);
    world.setInstantFlights(true);
    ASSERT_TRUE(Hasta([&] { return host().EsperandoApuesta(); }));
    const engine::Rect zona = vista().canvastapete()->worldRect();
    const engine::Rect panel = vista().panelapuesta()->worldRect();
    ASSERT_GT(zona.y + zona.h, panel.y + panel.h + 10) << "the bid panel covers the whole drop zone";
    const engine::Vec2 banda{zona.centre().x, (panel.y + panel.h + zona.y + zona.h) * 0.5f};
    ASSERT_EQ(world.hitTest(banda), vista().canvastapete());

    CustomImageCard* carta = CartaEnMano(C(P::bastos, F::rey));
    ASSERT_NE(carta, nullptr);
    backend.drag(PuntoSobre(carta->node()), banda, 5, dt);
    for (int i = 0; i < 10; ++i) Paso();
    EXPECT_EQ(carta->node().parent(), vista().canvasplayer(0));
    EXPECT_TRUE(carta->mia);
    EXPECT_EQ(host().mycards.size(), 5u);
    EXPECT_TRUE(host().tablecards.empty());
    EXPECT_FALSE(host().IsCartaVolando());
    EXPECT_TRUE(host().EsperandoApuesta());
    EXPECT_EQ(vista().noticias(), "Hablo");

    Click(vista().botonApuesta(Reglas::kPaso));
    ASSERT_TRUE(Hasta([&] { return EsMiTurnoDeJugar(host()); }, 60 * 30)) << "news: " << vista().noticias();
    EXPECT_EQ(vista().noticias(), "Mi turno");
    EXPECT_EQ(host().tablecards.size(), 3u);
    CustomImageCard* buena = CartaEnMano(Aceptables().front());
    ArrastrarAlTapete(*buena);
    EXPECT_EQ(host().ronda, 1);
    EXPECT_EQ(host().mycards.size(), 4u);
}

// A second card dropped while the first one flies into the trick area goes straight back to the
// hand and stays the player's: only the first one is played and collected.
TEST_F(MesaOffline, ASecondCardDroppedWhileTheFirstFliesGoesBackToTheHand) {
    Reglas::Baraja deck = DeckCantes();
    GuionPrimerJuego(deck, 1);
    Abrir(false);
    ASSERT_TRUE(Hasta([&] { return host().EsperandoApuesta(); }));
    Click(vista().botonApuesta(Reglas::kPaso));
    ASSERT_TRUE(Hasta([&] { return EsMiTurnoDeJugar(host()) && CartasVolando() == 0; }));
    ASSERT_EQ(host().tablecards.size(), 3u);

    const auto aceptables = Aceptables();
    CustomImageCard* primera = CartaEnMano(aceptables.front());
    CustomImageCard* segunda = nullptr;
    for (const auto& c : host().CartasMias())
        if (!(c == aceptables.front())) segunda = CartaEnMano(c);
    ASSERT_NE(primera, nullptr);
    ASSERT_NE(segunda, nullptr);
    Card* vuelo = primera->node().getBehaviour<Card>();

    // The far corner of the drop zone: a long flight to the trick area.
    const engine::Rect zona = vista().canvastapete()->worldRect();
    backend.drag(PuntoSobre(primera->node()), {zona.x + 20, zona.y + 20}, 2, dt);
    ASSERT_TRUE(vuelo->moving);
    backend.drag(PuntoSobre(segunda->node()), vista().canvastapete()->position(), 2, dt);
    ASSERT_TRUE(vuelo->moving) << "the second drop came after the first card landed";
    EXPECT_FALSE(segunda->node().getBehaviour<Card>()->moving);
    EXPECT_EQ(segunda->node().parent(), vista().canvasplayer(0));

    auto enPilas = [&] {
        std::size_t n = 0;
        for (int p = 0; p < 4; ++p) n += vista().canvaswin(p)->childCount();
        return n;
    };
    // The trick is collected once its cards have all landed on the winner's pile.
    ASSERT_TRUE(Hasta([&] { return enPilas() > 0 && CartasVolando() == 0 && !host().recogiendocartas; }, 600));
    EXPECT_EQ(enPilas(), 4u);
    EXPECT_EQ(host().ronda, 1);
    EXPECT_EQ(primera->node().parent()->name().rfind(nombresmesa::kWin, 0), 0u);
    EXPECT_EQ(segunda->node().parent(), vista().canvasplayer(0));
    EXPECT_TRUE(segunda->mia);
    EXPECT_EQ(host().mycards.size(), 4u);
    EXPECT_FALSE(host().IsCartaVolando());
    EXPECT_EQ(host().cartasrojo.size() + host().cartasazul.size(), 4u);
}

// A song asked for while the player's card flies into the trick area waits for the turn: the
// card lands, is judged and played, and the table goes on.
TEST_F(MesaOffline, ASongWhileTheCardFliesIsRefusedAndTheCardIsPlayed) {
    Reglas::Baraja deck = DeckCantes();
    GuionPrimerJuego(deck, 1);
    Abrir(false);
    ASSERT_TRUE(Hasta([&] { return host().EsperandoApuesta(); }));
    Click(vista().botonApuesta(Reglas::kPaso));
    ASSERT_TRUE(Hasta([&] { return EsMiTurnoDeJugar(host()) && CartasVolando() == 0; }));
    host().puedocantar = true;  // as after a trick won by the local side: the 20 in copas is due

    CustomImageCard* carta = CartaEnMano(Aceptables().front());
    const engine::Rect zona = vista().canvastapete()->worldRect();
    backend.drag(PuntoSobre(carta->node()), {zona.x + 20, zona.y + 20}, 2, dt);
    Click(vista().botonCantar(20));
    ASSERT_TRUE(carta->node().getBehaviour<Card>()->moving) << "the click came after the landing";
    EXPECT_EQ(vista().TextoError(), "Tienes que esperar tu turno para cantar.");
    ASSERT_TRUE(Hasta([&] { return !host().myhand && !host().IsCartaVolando(); }, 120));
    EXPECT_EQ(host().ronda, 1);
    EXPECT_EQ(host().mycards.size(), 4u);
    EXPECT_TRUE(host().paloscantados.empty());
    EXPECT_TRUE(host().puedocantar);
}

// Two tables side by side in one world: each deals, bids and plays on its own, every card and
// drop area talking only to its own host.
TEST_F(MesaOffline, TwoTablesSideBySideEachTalkOnlyToTheirOwnHost) {
    Reglas::Baraja deckA = DeckCantes();
    Reglas::Baraja deckB = DeckCantes();
    GuionPrimerJuego(deckA, 1);
    GuionPrimerJuego(deckB, 1);
    Node* mesas[2] = {world.instantiate(GameBots::kTemplate), world.instantiate(GameBots::kTemplate)};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(mesas[i], nullptr);
        mesas[i]->getBehaviour<Autoplay>()->activo = false;
        mesas[i]->setScale({0.5f, 0.5f});
        mesas[i]->setPosition({320.0f + 640.0f * i, 360.0f});
    }
    world.setInstantFlights(true);
    GameBots* h[2] = {mesas[0]->getBehaviour<GameBots>(), mesas[1]->getBehaviour<GameBots>()};
    auto ambas = [&](const std::function<bool(GameBots&)>& f) { return f(*h[0]) && f(*h[1]); };

    ASSERT_TRUE(Hasta([&] { return ambas([](GameBots& g) { return g.EsperandoApuesta(); }); }));
    for (GameBots* g : h) {
        EXPECT_EQ(g->mycards.size(), 5u);
        for (const engine::NodeRef& r : g->allcards) {
            auto* card = r->getBehaviour<Card>();
            EXPECT_EQ(card->controlador(), static_cast<ControladorMesa*>(g));
            EXPECT_TRUE(card->player0canvas->isDescendantOf(g->node()));
        }
    }
    Click(h[1]->vista()->botonApuesta(Reglas::kPaso));
    EXPECT_FALSE(h[1]->EsperandoApuesta());
    EXPECT_TRUE(h[0]->EsperandoApuesta());
    Click(h[0]->vista()->botonApuesta(Reglas::kPaso));
    ASSERT_TRUE(Hasta([&] { return ambas([](GameBots& g) { return EsMiTurnoDeJugar(g); }); }));

    auto jugar = [&](GameBots& g) {
        const auto mano = g.CartasMias();
        std::vector<Reglas::Carta> baza;
        for (const auto& j : g.BazaEnCurso()) baza.push_back(j.carta);
        for (const engine::NodeRef& r : g.mycards) {
            auto* img = r->getBehaviour<CustomImageCard>();
            const auto c = Reglas::CartaDeNombres(img->palo, img->figura);
            if (!Reglas::AceptarCarta(*c, mano, baza, g.PaloTriunfo())) continue;
            backend.drag(PuntoSobre(img->node()), g.vista()->canvastapete()->position(), 5, dt);
            return;
        }
        ADD_FAILURE() << "no acceptable card";
    };
    jugar(*h[1]);
    EXPECT_EQ(h[1]->mycards.size(), 4u);
    EXPECT_EQ(h[1]->ronda, 1);
    EXPECT_EQ(h[0]->mycards.size(), 5u);
    EXPECT_EQ(h[0]->tablecards.size(), 3u);
    EXPECT_TRUE(EsMiTurnoDeJugar(*h[0]));
    jugar(*h[0]);
    EXPECT_EQ(h[0]->mycards.size(), 4u);
    EXPECT_EQ(h[0]->ronda, 1);
    // Both go on to the end of their first game.
    ASSERT_TRUE(Hasta([&] {
        for (GameBots* g : h)
            if (EsMiTurnoDeJugar(*g) && g->vista()->canvascard(0)->childCount() == 0) jugar(*g);
        return ambas([](GameBots& g) { return g.partidasjugadas == 2; });
    }));
}

// Autoplay decides as a computer player would: a Bot at seat 0 fed the same public events
// gives the same bid and the same cards (unless the host refused one).
TEST(MesaOfflineAutoplay, BidsAndCardsAreTheOnesABotWouldChoose) {
    struct Respuesta final : AnfitrionBots {
        std::optional<CartaEchada> carta;
        void FIFOCartaMandadaCliente(const CartaEchada& c) override { carta = c; }
        void CantarBots(const CartaEchada&) override {}
    };
    int comparadas = 0, totalRechazadas = 0;
    for (std::uint64_t semilla : {11, 12, 13}) {
        MesaPrueba m(semilla);
        m.world.setInstantFlights(true);
        Respuesta r;
        int rechazadas = 0;
        Bot espejo("Espejo", "espejo", "0", r);
        std::optional<int> puja;
        bool rechazoEnJuego = false;  // after a refused card the two bots no longer agree
        m.mesa = m.world.instantiate(GameBots::kTemplate);
        ASSERT_NE(m.mesa, nullptr);
        auto* autoplay = m.mesa->getBehaviour<Autoplay>();
        autoplay->activo = true;
        auto& ev = m.host().eventos;
        std::vector<engine::Subscription> subs;
        subs.push_back(ev.onDatosPartida.subscribe([&](const std::array<Reglas::Carta, 5>& mias, Reglas::Carta pinta, int mano, int juegos) {
            espejo.DatosPartida(mias, pinta, mano, juegos);
            puja = espejo.PedirApuesta();
            rechazoEnJuego = false;
        }));
        subs.push_back(ev.onApuesta.subscribe([&](int seat, int b) {
            if (seat == 0) {
                EXPECT_EQ(b, *puja) << semilla;
            }
        }));
        subs.push_back(ev.onFinApuesta.subscribe([&](int, int c) { espejo.RecibirApuesta(c); }));
        subs.push_back(ev.onCartaJugada.subscribe([&](const CartaEchada& e) {
            if (e.jugador == 0) {
                r.carta.reset();
                espejo.HandheldManoCliente();
                ASSERT_TRUE(r.carta.has_value());
                rechazoEnJuego = rechazoEnJuego || autoplay->cartasRechazadas() > rechazadas;
                rechazadas = autoplay->cartasRechazadas();
                if (!rechazoEnJuego) {
                    EXPECT_EQ(r.carta->palo + " " + r.carta->figura, e.palo + " " + e.figura) << semilla;
                    ++comparadas;
                }
            }
            espejo.CartaMandadaCliente(e);
        }));
        subs.push_back(ev.onRecogerMano.subscribe([&](int g) { espejo.RecogerMano(g); }));
        subs.push_back(ev.onCante.subscribe([&](const CartaEchada&) { espejo.CanteOtros(); }));
        m.dt = 0.05;
        ASSERT_TRUE(m.Hasta([&] { return m.host().partidasjugadas >= 4; }, 100000));
        EXPECT_GT(autoplay->cartasArrastradas(), 0);
        totalRechazadas += autoplay->cartasRechazadas();
    }
    EXPECT_GE(comparadas, 20);
    std::printf("autoplay: %d cards compared with a bot's choice, %d refused\n", comparadas, totalRechazadas);
}

// In this deal (found with the simulator: about one card in 70000 is such a card) the bots'
// card choice gives the local player a card the acceptance rule refuses, in the first trick.
TEST(MesaOfflineAutoplay, ARefusedChoiceIsFollowedByTheFirstAcceptableCardOfTheHand) {
    Reglas::AzarSemilla semilla(101433);
    Reglas::Baraja deck;
    Reglas::Barajar(deck, semilla);
    const int mano = semilla.Rango(0, 4);
    MesaPrueba m;
    m.world.setInstantFlights(true);
    m.GuionPrimerJuego(deck, mano);
    m.Abrir(true);
    auto* autoplay = m.mesa->getBehaviour<Autoplay>();

    std::vector<Reglas::Carta> mano0;  // the hand and trick the last time the local player was to play
    std::vector<Reglas::Carta> baza0;
    std::optional<Reglas::Carta> jugada;
    std::vector<std::string> errores;
    auto sub = m.host().eventos.onCartaJugada.subscribe([&](const CartaEchada& e) {
        if (e.jugador == 0 && !jugada) jugada = CartaDeEchada(e);
    });
    ASSERT_TRUE(m.Hasta([&] {
        if (m.host().myhand && m.host().Jugando()) {
            mano0 = m.host().CartasMias();
            baza0.clear();
            for (const auto& j : m.host().BazaEnCurso()) baza0.push_back(j.carta);
        }
        if (m.vista().ErrorVisible() && (errores.empty() || errores.back() != m.vista().TextoError()))
            errores.push_back(m.vista().TextoError());
        return jugada.has_value();
    }, 5000));
    EXPECT_EQ(autoplay->cartasRechazadas(), 1);
    EXPECT_EQ(autoplay->cartasArrastradas(), 2);
    EXPECT_EQ(errores, std::vector<std::string>{"Carta no valida."});
    std::optional<Reglas::Carta> primera;
    for (const auto& c : mano0)
        if (!primera && Reglas::AceptarCarta(c, mano0, baza0, m.host().PaloTriunfo())) primera = c;
    ASSERT_TRUE(primera.has_value());
    EXPECT_TRUE(*jugada == *primera) << Reglas::NombrePalo(jugada->palo) << " " << Reglas::NombreFigura(jugada->figura);
    // The game goes on to its end.
    EXPECT_TRUE(m.Hasta([&] { return m.host().partidasjugadas == 2; }, 20000));
}

// ------------------------------------------------------------------ songs

// Cards fly at their real speed here, so the turn cannot move on during a click.
TEST_F(MesaOffline, SongRefusalsComeInTheirOrderAndTwoTwentiesAreSungInSuitOrder) {
    Reglas::Baraja deck = DeckCantes();
    GuionPrimerJuego(deck, 1);
    Abrir(false);
    ASSERT_TRUE(Hasta([&] { return host().EsperandoApuesta(); }));
    Click(vista().botonApuesta(Reglas::kPaso));

    auto cantar = [&](int v) {
        Click(vista().botonCantar(v));
        return vista().ErrorVisible() ? vista().TextoError() : std::string();
    };

    // While the computer players play the first trick: not the local turn.
    ASSERT_TRUE(Hasta([&] { return host().Jugando() && !host().myhand; }));
    EXPECT_EQ(cantar(40), "Tienes que esperar tu turno para cantar.");
    EXPECT_FALSE(host().myhand);

    // The local turn in the first trick: nobody holds the right to sing.
    ASSERT_TRUE(Hasta([&] { return EsMiTurnoDeJugar(host()); }));
    Esperar(2.6);
    EXPECT_EQ(cantar(20), "No puedes cantar.");
    EXPECT_TRUE(host().myhand);

    // The contract check comes first, even when it is the local turn.
    host().apuestaencurso = Reglas::kVarnela;
    Esperar(2.6);
    EXPECT_EQ(cantar(20), "En Varnela y Quintola no se canta.");
    host().apuestaencurso = Reglas::kPaso;

    // With the right to sing (as after a trick won by the local side):
    host().puedocantar = true;
    Esperar(2.6);
    EXPECT_EQ(cantar(40), "No tienes las 40 para poder cantarlas.");
    EXPECT_TRUE(host().myhand);
    EXPECT_TRUE(host().puedocantar);

    Esperar(2.6);
    EXPECT_EQ(cantar(20), "");
    EXPECT_FALSE(host().myhand);  // no card until the song is over
    Esperar(1.1);
    EXPECT_TRUE(host().myhand);
    ASSERT_TRUE(Hasta([&] { return CartasVolando() == 0; }));
    EXPECT_FALSE(host().puedocantar);
    EXPECT_EQ(host().paloscantados, (std::vector<P>{P::copas}));
    for (auto& b : host().bot) EXPECT_FALSE(b->puedocantar);
    ASSERT_EQ(host().cartasrojo.size(), 1u);
    EXPECT_EQ(host().cartasrojo[0].tipo, Reglas::EntradaPila::Tipo::cante);
    EXPECT_EQ(host().cartasrojo[0].valor, 20);
    bool clip = false;
    for (const auto& s : backend.playedSounds()) clip = clip || s.clip == "voz0/copas20";
    EXPECT_TRUE(clip);
    // The song card lies in the local hand area, next to the five cards.
    int cantes = 0;
    for (std::size_t k = 0; k < vista().canvasplayer(0)->childCount(); ++k)
        if (auto* c = vista().canvasplayer(0)->child(k)->getBehaviour<CustomImageCard>(); c && c->figura == "Cantar") {
            ++cantes;
            EXPECT_EQ(c->palo, "copas");
            EXPECT_FALSE(c->mia);
        }
    EXPECT_EQ(cantes, 1);

    // The right went with the song; back with another won trick, the next 20 is bastos.
    Esperar(2.6);
    EXPECT_EQ(cantar(20), "No puedes cantar.");
    host().puedocantar = true;
    Esperar(2.6);
    EXPECT_EQ(cantar(20), "");
    Esperar(1.1);
    EXPECT_EQ(host().paloscantados, (std::vector<P>{P::copas, P::bastos}));
    EXPECT_EQ(Reglas::PuntosPila(host().cartasrojo), 40);

    host().puedocantar = true;
    Esperar(2.6);
    EXPECT_EQ(cantar(20), "No tienes cante.");
    host().paloscantados.push_back(P::oros);  // as if the 40 had been sung
    Esperar(2.6);
    EXPECT_EQ(cantar(40), "Ya has cantado las 40.");
    EXPECT_TRUE(host().myhand);
}

// Song cards rest in the singer's hand area after its cards and clear of them, for every seat,
// and stay there when a refused card comes back to the local hand.
TEST_F(MesaOffline, SongCardsRestAfterTheHandAndClearOfItForEverySeat) {
    Reglas::Baraja deck = DeckCantes();
    GuionPrimerJuego(deck, 1);
    Abrir(false);
    world.setInstantFlights(true);
    auto enOrden = [&](int posicion) {
        Node* area = vista().canvasplayer(posicion);
        std::vector<Node*> cartas, cantes;
        for (std::size_t k = 0; k < area->childCount(); ++k) {
            Node* n = area->child(k);
            auto* c = n->getBehaviour<CustomImageCard>();
            if (!c || n->destroyPending()) continue;
            if (c->figura == "Cantar") {
                cantes.push_back(n);
            } else {
                EXPECT_TRUE(cantes.empty()) << "position " << posicion << ": a card after the song card";
                cartas.push_back(n);
            }
        }
        ASSERT_EQ(cantes.size(), 1u) << "position " << posicion;
        ASSERT_FALSE(cartas.empty());
        // Along the hand, in its own units: the song card begins after the last card ends.
        const Node* ultima = cartas.back();
        const Node* cante = cantes.front();
        EXPECT_GE(cante->localPosition().x - cante->size().x * 0.5f, ultima->localPosition().x + ultima->size().x * 0.5f)
            << "position " << posicion;
    };

    // The computer players' songs, queued at the end of the bidding: each is shown, then its card
    // flies to the singer, before the first trick is played.
    ASSERT_TRUE(Hasta([&] { return host().EsperandoApuesta(); }));
    Click(vista().botonApuesta(Reglas::kPaso));
    const P palos[3] = {P::espadas, P::oros, P::bastos};
    for (int s = 1; s <= 3; ++s) host().CantarBots(EchadaDeCante(palos[s - 1], 20, s));
    ASSERT_TRUE(Hasta([&] { return EsMiTurnoDeJugar(host()) && CartasVolando() == 0; }));
    for (int s = 1; s <= 3; ++s) enOrden(vista().PosicionDeAsiento(s));

    // The local player's song, then a refused card flying back.
    host().puedocantar = true;
    Click(vista().botonCantar(20));
    Esperar(1.1);
    ASSERT_TRUE(Hasta([&] { return host().myhand && CartasVolando() == 0; }));
    enOrden(0);
    const auto aceptables = Aceptables();
    std::optional<Reglas::Carta> mala;
    for (const auto& c : host().CartasMias())
        if (std::find(aceptables.begin(), aceptables.end(), c) == aceptables.end()) mala = c;
    ASSERT_TRUE(mala.has_value());
    CustomImageCard* carta = CartaEnMano(*mala);
    ArrastrarAlTapete(*carta);
    ASSERT_EQ(vista().TextoError(), "Carta no valida.");
    ASSERT_TRUE(Hasta([&] { return carta->node().parent() == vista().canvasplayer(0) && CartasVolando() == 0; }, 60));
    enOrden(0);
}

// ------------------------------------------------------------------ result and match

struct FinDePartida {
    bool ganada = false;
    std::string noticias;
    std::string imagen;
    int pg = 0, pp = 0;
    bool revanchaAntesDeTres = false;
};

FinDePartida JugarUltimoJuego(MesaPrueba& m) {
    FinDePartida r;
    m.Abrir(true);
    m.world.setInstantFlights(true);
    m.dt = 0.05;
    m.host().juegosequiporojo = 10;
    m.host().juegosequipoazul = 10;
    EXPECT_TRUE(m.Hasta([&] { return m.vista().FinVisible(); }, 40000));
    const double fin = m.world.clock().time();
    EXPECT_TRUE(m.Hasta([&] { return m.vista().RevanchaVisible(); }, 2000));
    r.revanchaAntesDeTres = m.world.clock().time() - fin < 3.0 - 1e-6;
    r.ganada = m.host().juegosequiporojo >= 11;
    r.noticias = m.vista().noticias();
    if (const Node* img = m.vista().canvasfin()->findChild(nombresmesa::kCanvasFinImagen))
        if (img->image()) r.imagen = img->image()->sheet;
    r.pg = m.store.getInt("PG");
    r.pp = m.store.getInt("PP");
    EXPECT_FALSE(m.host().runevent);
    return r;
}

TEST(MesaOfflineFin, AtElevenGamesTheMatchEndsWithGanasteOrPerdiste) {
    std::set<bool> vistos;
    for (std::uint64_t semilla : {1, 2, 3, 4, 5, 6, 7, 8}) {
        MesaPrueba m(semilla);
        const FinDePartida r = JugarUltimoJuego(m);
        vistos.insert(r.ganada);
        EXPECT_EQ(r.noticias, r.ganada ? "Ganaste !!!" : "Perdiste") << semilla;
        EXPECT_EQ(r.imagen, r.ganada ? "Copa" : "crying-emoji") << semilla;
        EXPECT_EQ(r.pg, r.ganada ? 1 : 0) << semilla;
        EXPECT_EQ(r.pp, r.ganada ? 0 : 1) << semilla;
        EXPECT_FALSE(r.revanchaAntesDeTres) << semilla;
        if (vistos.size() == 2) break;
    }
    EXPECT_EQ(vistos.size(), 2u) << "both a won and a lost match";
}

TEST(MesaOfflineFin, ARematchDrawsTheManoAgain) {
    MesaPrueba m(3);
    JugarUltimoJuego(m);
    GameBots& h = m.host();
    m.mesa->getBehaviour<Autoplay>()->setEnabled(false);  // the rematch button is pressed here
    const std::array<std::string, 3> avatares{h.bot[0]->idavatar, h.bot[1]->idavatar, h.bot[2]->idavatar};
    const int siguiente = (h.mano + 1) % 4;
    const int sorteada = (h.mano + 2) % 4;
    Reglas::Baraja deck = DeckCantes();
    m.GuionJuego(deck);
    m.azar.guion.push_back(sorteada);

    m.Click(m.vista().botonRevancha());
    EXPECT_NE(sorteada, siguiente);
    EXPECT_EQ(h.mano, sorteada);
    EXPECT_EQ(h.juegosequiporojo, 0);
    EXPECT_EQ(h.juegosequipoazul, 0);
    EXPECT_EQ(h.partidasjugadas, 1);
    EXPECT_FALSE(h.var_revancha);
    EXPECT_EQ(m.vista().juegosrojos(), "0");
    EXPECT_EQ(m.vista().juegosazules(), "0");
    EXPECT_FALSE(m.vista().FinVisible());
    EXPECT_FALSE(m.vista().RevanchaVisible());
    for (int s = 0; s < 3; ++s) EXPECT_EQ(h.bot[s]->idavatar, avatares[s]);
    // The new deal is the scripted one.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(h.baraja[i], deck[i]) << i;
}

// A stand-in for the ads controller that notes when it is asked.
class AnunciosDePrueba final : public engine::Behaviour, public platform::AnunciosPatrocinados {
public:
    explicit AnunciosDePrueba(std::vector<std::string>& registro) : registro_(registro) {}
    void MostrarAnuncioPatrocinado() override { registro_.push_back("anuncio"); }

private:
    std::vector<std::string>& registro_;
};

TEST_F(MesaOffline, TheAdRequestComesBeforeTheShuffleOfTheSixthAndTwelfthGame) {
    std::vector<std::string> registro;
    world.createNode("Publicidad").addBehaviour<AnunciosDePrueba>(registro);
    azar.registro = &registro;
    Abrir(true);
    world.setInstantFlights(true);
    dt = 0.1;
    // A match long enough for thirteen games.
    host().njuegosganar = 1000;
    for (auto& b : host().bot) b->njuegosganar = 1000;
    registro.push_back("reparto");  // the first deal ran in the first frame
    auto sub = host().eventos.onDatosPartida.subscribe(
        [&](const std::array<Reglas::Carta, 5>&, Reglas::Carta, int, int) { registro.push_back("reparto"); });
    ASSERT_TRUE(Hasta([&] { return host().partidasjugadas == 13; }, 200000));

    // Per game, what happened after the previous deal: the ad (if any), then the shuffle's draws.
    std::vector<std::vector<std::string>> juegos(1);
    for (const std::string& e : registro) {
        juegos.back().push_back(e);
        if (e == "reparto") juegos.emplace_back();
    }
    ASSERT_GE(juegos.size(), 14u);
    for (int k = 2; k <= 13; ++k) {
        const auto& j = juegos[k - 1];  // events leading to the deal of game k
        const bool anuncio = std::count(j.begin(), j.end(), "anuncio") == 1;
        EXPECT_EQ(anuncio, k == 6 || k == 12) << "game " << k;
        if (anuncio) {
            EXPECT_EQ(j.front(), "anuncio") << "game " << k;
            EXPECT_GE(std::count(j.begin(), j.end(), "azar"), 42) << "game " << k;
        }
    }
}

// ------------------------------------------------------------------ leaving

TEST_F(MesaOffline, TheBackKeyOpensOneExitConfirmation) {
    Abrir(false);
    Node* capa = vista().canvasprimerplano();
    auto dialogos = [&] {
        int n = 0;
        for (std::size_t k = 0; k < capa->childCount(); ++k)
            if (capa->child(k)->name() == "ConfirmarSalir(Clone)" && !capa->child(k)->destroyPending()) ++n;
        return n;
    };
    backend.key(engine::Key::Back);
    Paso();
    EXPECT_EQ(dialogos(), 1);
    backend.key(engine::Key::Back);
    Paso();
    backend.key(engine::Key::Back);
    backend.key(engine::Key::Back);
    Paso();
    EXPECT_EQ(dialogos(), 1);

    Node* dialogo = world.find("ConfirmarSalir(Clone)");
    ASSERT_NE(dialogo, nullptr);
    auto* cs = dialogo->getBehaviour<ConfirmarSalir>();
    EXPECT_EQ(cs->mesabots, static_cast<ControladorMesa*>(&host()));
    EXPECT_EQ(cs->mesaonline, nullptr);
    Click(dialogo->findDescendant("Cancelar")->getBehaviour<engine::Button>());
    Paso();
    EXPECT_EQ(dialogos(), 0);
    EXPECT_NE(world.find("GameBots(Clone)"), nullptr);

    backend.key(engine::Key::Back);
    Paso();
    ASSERT_EQ(dialogos(), 1);
    dialogo = world.find("ConfirmarSalir(Clone)");
    Click(dialogo->findDescendant("Aceptar")->getBehaviour<engine::Button>());
    Paso();
    EXPECT_EQ(world.find("GameBots(Clone)"), nullptr);
    EXPECT_EQ(world.find("ConfirmarSalir(Clone)"), nullptr);
    EXPECT_NE(world.find("CanvasMain(Clone)"), nullptr);
    EXPECT_FALSE(store.has("PG"));
    EXPECT_FALSE(store.has("PP"));
}

TEST_F(MesaOffline, LeavingOpensThePlayScreenWhenItExists) {
    world.registerTemplate("CanvasJugar", [](Node& r) { r.setSize({1280, 720}); });
    Abrir(false);
    host().AbandonarMesa();
    Paso();
    EXPECT_EQ(world.find("GameBots(Clone)"), nullptr);
    EXPECT_NE(world.find("CanvasJugar(Clone)"), nullptr);
    EXPECT_EQ(world.find("CanvasMain(Clone)"), nullptr);
}

}  // namespace
}  // namespace tapete::prueba
