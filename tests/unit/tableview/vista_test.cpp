// The table view: where each seat is drawn, the panels, boards, bubbles, bar, error display,
// result and end panels, the bid panel and the buttons that call the table controller.
#include <gtest/gtest.h>

#include <string>

#include "MesaPrueba.h"
#include "Reglas/Apuesta.h"
#include "Scripts/AsientosMesa.h"
#include "Scripts/ColoresMesa.h"

namespace tapete::prueba {
namespace {

using engine::Node;
namespace nm = nombresmesa;

std::string textoDe(const Node* n) { return n && n->text() ? n->text()->text() : std::string("<none>"); }

class VistaTest : public MesaPrueba {
protected:
    std::string nombreEnPanel(int panel) {
        return textoDe(vista->canvasdatosjugador(panel)->findChild(nm::kNombre));
    }
    const engine::Image* avatarEnPanel(int panel) {
        return vista->canvasdatosjugador(panel)->findChild(nm::kAvatar)->image();
    }
    // The hand area a card flown to `seat`'s hand ends in.
    std::string manoDondeAterriza(int seat) {
        // The card lands at once, so one frame is enough before its parent is read; instant
        // flights are then turned off again for whatever the test does next. The returned name
        // carries the screen position, such as CanvasPlayer2.
        CustomImageCard& c = carta();
        world.setInstantFlights(true);
        piezaDe(c).MoveToCanvas(*vista->canvasplayer(vista->PosicionDeAsiento(seat)));
        frames(1);
        world.setInstantFlights(false);
        return c.node().parent()->name();
    }
};

// One mapping case: myposicion is the local player's seat and asiento the seat looked up, both 0
// to 3; posicion and panel are the expected screen position and panel.
struct Asiento {
    int myposicion;
    int asiento;
    int posicion;
    int panel;
};

class AsientoTest : public VistaTest, public ::testing::WithParamInterface<Asiento> {};

// Seats turn so that the local player comes at position 0: p = (s - myposicion) mod 4, and the
// panel is (p + 3) mod 4. With the local player at seat 3, seat 1 gives (1 - 3) mod 4 = 2 and
// panel 1. The two free functions are checked as the way back, from panel to position and from
// position to seat.
TEST_P(AsientoTest, SeatIsDrawnAtItsScreenPositionAndNamedOnItsPanel) {
    const Asiento a = GetParam();
    vista->setMyposicion(a.myposicion);
    EXPECT_EQ(vista->PosicionDeAsiento(a.asiento), a.posicion);
    EXPECT_EQ(vista->PanelDeAsiento(a.asiento), a.panel);
    EXPECT_EQ(PosicionDePanel(a.panel), a.posicion);
    EXPECT_EQ(AsientoDePosicion(a.posicion, a.myposicion), a.asiento);

    vista->SetJugador(a.asiento, "Jugador" + std::to_string(a.asiento), 5);
    // The name must be on its own panel and the other three must stay empty, so a write to a wrong
    // panel shows up too.
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(nombreEnPanel(q), q == a.panel ? "Jugador" + std::to_string(a.asiento) : "") << "panel " << q;
    EXPECT_EQ(manoDondeAterriza(a.asiento), "CanvasPlayer" + std::to_string(a.posicion));
}

INSTANTIATE_TEST_SUITE_P(Mapeo, AsientoTest,
                         ::testing::Values(
                             // offline: p = s, q = (s + 3) mod 4
                             Asiento{0, 0, 0, 3}, Asiento{0, 1, 1, 0}, Asiento{0, 2, 2, 1}, Asiento{0, 3, 3, 2},
                             // online, local player at seat 3
                             Asiento{3, 0, 1, 0}, Asiento{3, 3, 0, 3}, Asiento{3, 1, 2, 1}, Asiento{3, 2, 3, 2},
                             // online, local player at seat 1
                             Asiento{1, 1, 0, 3}, Asiento{1, 0, 3, 2}));

// The cases sit on the borders. 11 and 12 stand on either side of the change from voice 0 to voice
// 1, while -1 and 144 fall back to sprite 0 of Anonimo, yet still get a voice: 0 and 1.
TEST_F(VistaTest, AvatarNumberPicksThePictureAndTheVoice) {
    struct Caso {
        int avatar;
        const char* hoja;
        int sprite;
        int voz;
    };
    const Caso casos[] = {
        {-1, "Anonimo", 0, 0},     {0, "AvataresBlack", 0, 0},   {11, "AvataresBlack", 11, 0},
        {12, "AvataresBlack", 12, 1}, {23, "AvataresBlack", 23, 1}, {144, "Anonimo", 0, 1},
    };
    for (const Caso& c : casos) {
        vista->SetJugador(1, "Bot", c.avatar);
        const engine::Image* img = avatarEnPanel(0);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->sheet, c.hoja) << "avatar " << c.avatar;
        EXPECT_EQ(img->sprite, c.sprite) << "avatar " << c.avatar;
        EXPECT_EQ(VozDeAvatar(c.avatar), c.voz) << "avatar " << c.avatar;
    }
}

// The voice number becomes the first part of the clip name, as in voz1/las40 for avatar 12.
TEST_F(VistaTest, VoiceClipPlaysInTheSeatsVoiceAndItsObjectRemovesItself) {
    vista->ReproducirVoz("paso", VozDeAvatar(11));
    vista->ReproducirVoz("las40", VozDeAvatar(12));
    vista->ReproducirVoz("solo", 7);  // not a voice: the first one
    frames(1);
    ASSERT_EQ(backend.playedSounds().size(), 3u);
    EXPECT_EQ(backend.playedSounds()[0].clip, "voz0/paso");
    EXPECT_EQ(backend.playedSounds()[1].clip, "voz1/las40");
    EXPECT_EQ(backend.playedSounds()[2].clip, "voz0/solo");
    EXPECT_NE(world.find("SonidoVoz(Clone)"), nullptr);
    frames(4 * 60);
    EXPECT_EQ(world.find("SonidoVoz(Clone)"), nullptr);
}

TEST_F(VistaTest, PanelsTakeTheLocalTeamsColourOnPanelsThreeAndOne) {
    for (int myposicion : {0, 1, 2, 3}) {
        vista->setMyposicion(myposicion);
        vista->ColorearPaneles();
        // Even seats are red and odd ones blue.
        const bool localRojo = myposicion % 2 == 0;
        for (int q = 0; q < 4; ++q) {
            Node* p = vista->canvasdatosjugador(q);
            // Panels 1 and 3 carry the local team. For myposicion 1 that team is blue, so panel 0
            // gives false == false and is expected red; it holds position 1, which is seat 2, an
            // even seat.
            const bool rojo = (q == 1 || q == 3) == localRojo;
            EXPECT_EQ(p->findChild(nm::kMarco)->image()->sheet, rojo ? "rectangle-red" : "rectangle-blue")
                << "myposicion " << myposicion << " panel " << q;
            EXPECT_EQ(p->findChild(nm::kFondo)->panel()->color, rojo ? mirojo : miazul);
            // Every panel's seat sits on the team its colour says.
            const int asiento = AsientoDePosicion(PosicionDePanel(q), myposicion);
            EXPECT_EQ(ColorDeAsiento(asiento), rojo ? mirojo : miazul);
        }
    }
}

TEST_F(VistaTest, PanelChildrenComeInTheirOrder) {
    Node* p = vista->canvasdatosjugador(0);
    ASSERT_EQ(p->childCount(), 5u);
    const char* orden[] = {nm::kMarco, nm::kFondo, nm::kNombre, nm::kApuesta, nm::kAvatar};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(p->child(i)->name(), orden[i]);
}

TEST_F(VistaTest, BoardsExchangeOnceForAnOddSeatAndKeepTheirTeams) {
    vista->SetJuegos(3, 8);
    Node* jr = world.find(nm::kJuegosRojos);
    Node* ja = world.find(nm::kJuegosAzules);
    Node* cr = world.find(nm::kRojos);
    Node* ca = world.find(nm::kAzules);
    const float rojoX = jr->position().x, azulX = ja->position().x;
    // If the two places were equal, the exchange below could not be told from no move.
    ASSERT_LT(rojoX, azulX);

    vista->ColocarMarcadores();  // even seat: nothing moves
    EXPECT_EQ(jr->position().x, rojoX);
    EXPECT_FALSE(vista->MarcadoresCambiados());

    vista->setMyposicion(3);
    vista->ColocarMarcadores();
    EXPECT_EQ(jr->position().x, azulX);
    EXPECT_EQ(ja->position().x, rojoX);
    EXPECT_LT(ca->position().x, cr->position().x);  // captions went with them
    EXPECT_NEAR(ca->position().x, ja->position().x, 0.01);
    EXPECT_TRUE(vista->MarcadoresCambiados());

    // A second call must not swap them back, which is why the view has to know that the exchange
    // is done.
    vista->ColocarMarcadores();  // already exchanged
    EXPECT_EQ(jr->position().x, azulX);
    EXPECT_EQ(ja->position().x, rojoX);
    // The nodes moved, not their figures: red still reads 3 and blue 8.
    EXPECT_EQ(textoDe(jr), "3");
    EXPECT_EQ(textoDe(ja), "8");
}

// Seat 2 has panel (2 + 3) mod 4 = 1 here, so the bubble is looked for there. Hiding it also
// empties what TextoApuesta returns.
TEST_F(VistaTest, BidBubbleShowsAndClearsOnTheSeatsPanel) {
    vista->MostrarApuesta(2, "Varnela");
    Node* burbuja = vista->canvasdatosjugador(1)->findChild(nm::kApuesta);
    EXPECT_TRUE(burbuja->activeSelf());
    EXPECT_EQ(textoDe(burbuja->findChild(nm::kApuestaTexto)), "Varnela");
    EXPECT_EQ(vista->TextoApuesta(2), "Varnela");
    vista->OcultarApuesta(2);
    EXPECT_FALSE(burbuja->activeSelf());
    EXPECT_EQ(vista->TextoApuesta(2), "");
}

TEST_F(VistaTest, TextsAndBarAreTheNamedNodes) {
    vista->SetNoticias("Mi turno");
    EXPECT_EQ(textoDe(world.find(nm::kNoticias)), "Mi turno");
    vista->SetHandplayer("Pepe");
    vista->SetFondoHandplayer(miazul);
    EXPECT_EQ(textoDe(world.find(nm::kHandplayer)), "Pepe");
    EXPECT_EQ(world.find(nm::kFondoHandplayer)->panel()->color, miazul);
    vista->SetBarraTiempo(1.0f, miverde);
    auto* bar = world.find(nm::kBarraTiempo)->getBehaviour<engine::Bar>();
    EXPECT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_EQ(bar->fillColor(), miverde);
    // MostrarMano acts on one screen position; MostrarManos brings back the hidden one without
    // being told which.
    vista->MostrarMano(2, false);
    EXPECT_FALSE(world.find("CanvasPlayer2")->activeSelf());
    vista->MostrarManos();
    EXPECT_TRUE(world.find("CanvasPlayer2")->activeSelf());
}

TEST_F(VistaTest, ErrorStaysTwoAndAHalfSecondsAndEachCallHidesAfterItsOwn) {
    // dt 0.1: times below are game seconds since the first message.
    vista->MostarError("Carta no valida.");
    frames(10, 0.1);  // t = 1.0
    vista->MostarError("No puedes cantar.");
    frames(14, 0.1);  // t = 2.4
    EXPECT_TRUE(vista->ErrorVisible());
    EXPECT_EQ(vista->TextoError(), "No puedes cantar.");
    frames(2, 0.1);  // t = 2.6: the first call's time is up
    EXPECT_FALSE(vista->ErrorVisible());
    vista->MostarError("Carta no valida.");  // t = 2.6, hides at 5.1
    frames(9, 0.1);                          // t = 3.5: the second call's end hides it
    EXPECT_FALSE(vista->ErrorVisible());
}

TEST_F(VistaTest, ErrorTimeFollowsTheGameClock) {
    vista->MostarError("Carta no valida.");
    // At scale 0 game time stands still, so 300 frames bring the timer no nearer to its end; after
    // the scale returns to 1 the message still needs its time.
    world.clock().setTimeScale(0);
    frames(300);
    EXPECT_TRUE(vista->ErrorVisible());
    world.clock().setTimeScale(1);
    frames(160);
    EXPECT_FALSE(vista->ErrorVisible());
}

TEST_F(VistaTest, ResultPanelShowsWinnerFiguresAndLabels) {
    struct Caso {
        Reglas::Equipo ganador;
        bool bazas;
        const char* texto;
        engine::Color color;
        const char* etiqueta;
    };
    const Caso casos[] = {
        {Reglas::Equipo::Rojo, false, "Ganador: Rojos", mirojo, "Puntos"},
        {Reglas::Equipo::Azul, true, "Ganador: Azules", miazul, "Bazas"},
    };
    for (const Caso& c : casos) {
        // The figures go in with red first, and the last argument picks the label: Bazas for true,
        // Puntos for false.
        vista->MostrarResultado(c.ganador, 4, 1, c.bazas);
        EXPECT_TRUE(vista->ResultadoVisible());
        EXPECT_EQ(textoDe(world.find(nm::kTextoGanador)), c.texto);
        EXPECT_EQ(world.find(nm::kFondoGanador)->panel()->color, c.color);
        EXPECT_EQ(textoDe(world.find(nm::kPuntosBazasRojos)), "4");
        EXPECT_EQ(textoDe(world.find(nm::kPuntosBazasAzules)), "1");
        EXPECT_EQ(textoDe(world.find(nm::kPuntosOBazasRojos)), c.etiqueta);
        EXPECT_EQ(textoDe(world.find(nm::kPuntosOBazasAzules)), c.etiqueta);
        vista->OcultarResultado();
        EXPECT_FALSE(vista->ResultadoVisible());
    }
}

// The figures follow the contract: tricks of each side under Varnela and Quintola, else points.
TEST_F(VistaTest, GameResultCountsWhatTheContractCountsAndClearsTheTable) {
    struct Caso {
        int contrato;
        const char* rojos;
        const char* azules;
        const char* etiqueta;
    };
    // The tricks come by seat and are added by team: {3, 1, 1, 0} gives red 3 + 1 = 4 from seats 0
    // and 2 and blue 1 + 0 = 1 from seats 1 and 3. The points {70, 50} and the games {6, 2} come
    // by team, red first.
    const Caso casos[] = {{Reglas::kSolo, "70", "50", "Puntos"}, {Reglas::kVarnela, "4", "1", "Bazas"}};
    for (const Caso& c : casos) {
        // A card in a hand and a hidden hand give the call something to clear and to show again in
        // both rounds.
        carta("oros", "as", vista->canvasplayer(1));
        vista->MostrarMano(2, false);
        vista->MostrarResultadoJuego(Reglas::Equipo::Rojo, c.contrato, {70, 50}, {3, 1, 1, 0}, {6, 2});
        frames(1);
        EXPECT_EQ(textoDe(world.find(nm::kPuntosBazasRojos)), c.rojos) << c.contrato;
        EXPECT_EQ(textoDe(world.find(nm::kPuntosBazasAzules)), c.azules) << c.contrato;
        EXPECT_EQ(textoDe(world.find(nm::kPuntosOBazasRojos)), c.etiqueta) << c.contrato;
        EXPECT_EQ(vista->canvasplayer(1)->childCount(), 0u);
        EXPECT_TRUE(vista->ManoVisible(2));
        EXPECT_EQ(vista->juegosrojos(), "6");
        EXPECT_EQ(vista->juegosazules(), "2");
    }
}

// A contract hides the bidder's partner's hand; a pass hides nothing.
TEST_F(VistaTest, ABidShowsItsBubbleAndAContractHidesThePartnersHand) {
    vista->setMyposicion(1);
    vista->AnunciarApuesta(3, Reglas::kPaso, 0);
    EXPECT_EQ(vista->TextoApuesta(3), Reglas::NombreApuesta(Reglas::kPaso));
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(vista->ManoVisible(p)) << p;
    vista->AnunciarApuesta(2, Reglas::kQuintola, 1);
    EXPECT_EQ(vista->TextoApuesta(2), Reglas::NombreApuesta(Reglas::kQuintola));
    // The bidder is seat 2 and the partner seat 0, two places on. Seen from seat 1 they are at
    // positions 1 and 3, so this check would fail if the view hid a hand by its seat number.
    EXPECT_FALSE(vista->ManoVisible(vista->PosicionDeAsiento(0)));
    EXPECT_TRUE(vista->ManoVisible(vista->PosicionDeAsiento(2)));

    // When the bidding ends only the pass bubbles go.
    vista->FinDeApuestas({});
    EXPECT_FALSE(vista->ApuestaVisible(3));
    EXPECT_TRUE(vista->ApuestaVisible(2));
}

TEST_F(VistaTest, DealerLabelTakesTheDealersTeamColourAndSongNewsNameTheSuit) {
    for (int s = 0; s < 4; ++s) {
        vista->MostrarRepartidor(s, "Pepe");
        EXPECT_EQ(vista->handplayer(), "Pepe");
        EXPECT_EQ(vista->fondohandplayer(), s % 2 == 0 ? mirojo : miazul) << s;
    }
    vista->LimpiarRepartidor();
    EXPECT_EQ(vista->handplayer(), "");
    EXPECT_EQ(vista->fondohandplayer(), migris);

    // The first suit is the one sung and the second the one it is measured against: equal suits
    // make 40, announced without a suit, and different suits make 20 with the sung suit in the
    // text.
    vista->NoticiaCante(Reglas::Palo::copas, Reglas::Palo::copas);
    EXPECT_EQ(vista->noticias(), " Canta las 40.");
    vista->NoticiaCante(Reglas::Palo::bastos, Reglas::Palo::copas);
    EXPECT_EQ(vista->noticias(), " Canta las 20 en bastos.");
}

// Every card on the four trick areas flies to the pile at the winner's place; the count is what
// the host waits to land.
TEST_F(VistaTest, ACollectedTrickFliesToTheWinnersPile) {
    // An empty table gives 0, so a host that waits for this many landings has nothing to wait for.
    EXPECT_EQ(vista->RecogerBaza(0), 0);
    // From seat 2, seat 1 has position (1 - 2) mod 4 = 3, so the cards must end on pile 3 and not
    // on pile 1.
    vista->setMyposicion(2);
    for (int p = 0; p < 4; ++p) carta("oros", "as", vista->canvascard(p));
    world.setInstantFlights(true);
    EXPECT_EQ(vista->RecogerBaza(1), 4);
    frames(1);
    EXPECT_EQ(vista->canvaswin(vista->PosicionDeAsiento(1))->childCount(), 4u);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(vista->canvascard(p)->childCount(), 0u) << p;
}

// A refused card lies in the trick area until it flies back to the hand.
TEST_F(VistaTest, ARefusedCardGoesBackToTheHand) {
    EXPECT_EQ(vista->CartaEnMiBaza(), nullptr);
    CustomImageCard& c = carta("copas", "rey", vista->canvascard(0), true);
    ASSERT_EQ(vista->CartaEnMiBaza(), &c);
    world.setInstantFlights(true);
    vista->DevolverALaMano(c);
    frames(12);
    EXPECT_EQ(c.node().parent(), vista->canvasplayer(0));
    EXPECT_EQ(vista->CartaEnMiBaza(), nullptr);
}

TEST_F(VistaTest, EndPanelShowsTrophyOrCryingFace) {
    vista->MostrarFin(true);
    EXPECT_TRUE(vista->FinVisible());
    EXPECT_EQ(world.find(nm::kCanvasFin)->findChild(nm::kCanvasFinImagen)->image()->sheet, "Copa");
    vista->MostrarFin(false);
    EXPECT_EQ(world.find(nm::kCanvasFin)->findChild(nm::kCanvasFinImagen)->image()->sheet, "crying-emoji");
    vista->OcultarFin();
    EXPECT_FALSE(vista->FinVisible());
}

// One case for the bid panel: the need given and which of three bids it should leave open. Bid 1
// has no field, because it is expected open in every case.
struct Oferta {
    int necesidad;
    bool quintola, varnela, solo;
};

class OfertaTest : public VistaTest, public ::testing::WithParamInterface<Oferta> {};

// A bid is open when its number is not above the need. With a need of 4, bid 5 is shut and 4, 2
// and 1 are open; with a need of 1, bid 1 alone is left.
TEST_P(OfertaTest, BidPanelEnablesOnlyTheContractsWithinTheNeed) {
    const Oferta o = GetParam();
    vista->MostrarPanelApuesta(o.necesidad);
    frames(1);
    EXPECT_TRUE(vista->PanelApuestaVisible());
    const std::pair<int, bool> esperado[] = {{5, o.quintola}, {4, o.varnela}, {2, o.solo}, {1, true}};
    for (auto [a, on] : esperado) {
        EXPECT_EQ(vista->ApuestaHabilitada(a), on) << "bid " << a;
        Node* b = &vista->botonApuesta(a)->node();
        if (a != 1) {
            // A forbidden contract keeps its label, drawn unavailable, so the player sees what is missing.
            Node* texto = b->findChild("Texto");
            EXPECT_TRUE(texto->activeSelf());
            EXPECT_EQ(vista->botonApuesta(a)->state() == engine::Control::State::Unavailable, !on) << "bid " << a;
        }
        // A player's click reaches the controller only for an offered bid.
        mesa->apuestas.clear();
        backend.click(b->position());
        frames(1);
        EXPECT_EQ(mesa->apuestas, on ? std::vector<int>{a} : std::vector<int>{}) << "bid " << a;
    }
    vista->OcultarPanelApuesta();
    EXPECT_FALSE(vista->PanelApuestaVisible());
}

INSTANTIATE_TEST_SUITE_P(Necesidad, OfertaTest,
                         ::testing::Values(Oferta{11, true, true, true}, Oferta{5, true, true, true},
                                           Oferta{4, false, true, true}, Oferta{2, false, false, true},
                                           Oferta{1, false, false, false}));

TEST_F(VistaTest, SongAndRematchButtonsCallTheController) {
    backend.click(vista->botonCantar(20)->node().position());
    backend.click(vista->botonCantar(40)->node().position());
    EXPECT_EQ(mesa->cantes, (std::vector<int>{20, 40}));

    vista->MostrarRevancha(true);
    frames(1);
    backend.click(vista->botonRevancha()->node().position());
    backend.click(vista->botonSalir()->node().position());
    EXPECT_EQ(mesa->revanchas, 1);
    EXPECT_EQ(mesa->abandonos, 1);
}

// Two controllers stand at the table at once, the fixture's and the online one. The click must
// reach the online one alone; a click passed on to both would fail the last check.
TEST_F(VistaTest, ButtonsPreferTheOnlineClient) {
    auto& online = otroControlador(true);
    frames(1);
    backend.click(vista->botonCantar(40)->node().position());
    EXPECT_EQ(online.cantes, std::vector<int>{40});
    EXPECT_TRUE(mesa->cantes.empty());
}

TEST_F(VistaTest, QuitarCartasEmptiesHandsAndPilesOnly) {
    for (int p = 0; p < 4; ++p) {
        carta("oros", "as", vista->canvasplayer(p));
        carta("copas", "rey", vista->canvaswin(p));
    }
    // Put down as the one card that has to survive: QuitarCartas leaves the trick areas as they
    // are.
    carta("espadas", "sota", vista->canvascard(1));
    vista->QuitarCartas();
    frames(1);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(vista->canvasplayer(p)->childCount(), 0u) << p;
        EXPECT_EQ(vista->canvaswin(p)->childCount(), 0u) << p;
    }
    EXPECT_EQ(vista->canvascard(1)->childCount(), 1u);
}

TEST_F(VistaTest, TrumpSlotAndCardTemplateShowTheirPictures) {
    CustomImageCard* t = vista->pinte();
    ASSERT_NE(t, nullptr);
    // 49 is the picture of the slot with no card in it, and VaciarPinte must bring it back and
    // empty the suit as well.
    EXPECT_EQ(t->node().image()->sprite, 49);
    t->SetCarta("espadas", "caballo", 3);
    t->CardFront();
    EXPECT_EQ(t->node().image()->sheet, kHojaBaraja);
    EXPECT_EQ(t->node().image()->sprite, 34);
    vista->VaciarPinte();
    EXPECT_EQ(t->node().image()->sprite, 49);
    EXPECT_EQ(t->palo, "");

    CustomImageCard& c = carta("bastos", "sota");
    // A card from carta starts face down on the back sheet, and CardFront is what turns it.
    EXPECT_EQ(c.node().image()->sheet, kHojaDorso);
    EXPECT_FALSE(c.MuestraCara());
    c.CardFront();
    EXPECT_EQ(c.node().image()->sprite, 45);
    CustomImageCard& cante = carta("copas", "Cantar");
    cante.CardFront();
    EXPECT_EQ(cante.node().image()->sprite, 51);
}

TEST_F(VistaTest, EveryElementIsFoundByItsName) {
    const char* nombres[] = {nm::kMainCanvas,  nm::kPrimerPlano,   nm::kPinte,          nm::kHandplayer,
                             nm::kFondoHandplayer, nm::kJuegosRojos, nm::kJuegosAzules, nm::kRojos,
                             nm::kAzules,      nm::kNoticias,      nm::kPanelApuesta,   nm::kBarraTiempo,
                             nm::kCanvasError, nm::kMainFinJuego,  nm::kFondoGanador,   nm::kTextoGanador,
                             nm::kPuntosBazasRojos, nm::kPuntosBazasAzules, nm::kPuntosOBazasRojos,
                             nm::kPuntosOBazasAzules, nm::kCanvasFin, nm::kCanvasFin2, nm::kCantar20,
                             nm::kCantar40,    nm::kTapete};
    // Looked up by name from the world and not through the view, so renaming or dropping a node
    // breaks this test as it would break other lookups by that name.
    for (const char* n : nombres) EXPECT_NE(world.find(n), nullptr) << n;
    for (int i = 0; i < 4; ++i) {
        // The numbered areas are compared as pointers: the name and the view's accessor must lead
        // to the same node for the same number.
        EXPECT_EQ(world.find("CanvasPlayer" + std::to_string(i)), vista->canvasplayer(i));
        EXPECT_EQ(world.find("CanvasCard" + std::to_string(i)), vista->canvascard(i));
        EXPECT_EQ(world.find("CanvasWin" + std::to_string(i)), vista->canvaswin(i));
        EXPECT_EQ(world.find("CanvasDatosJugador" + std::to_string(i)), vista->canvasdatosjugador(i));
    }
    EXPECT_EQ(vista->mainfinjuego()->childCount(), 3u);  // three sub-panels
}

}  // namespace
}  // namespace tapete::prueba
