// Draws the table view in a sample state and saves a PNG, to look at the table:
//   tableview_snapshot OUT.png [deal|bidding|trick|result|end|error|songs] [WIDTH HEIGHT]
// Needs a display (xvfb-run -a -s "-screen 0 1280x720x24").
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "Reglas/Azar.h"
#include "Reglas/Baraja.h"
#include "Reglas/Cante.h"
#include "Scripts/AsientosMesa.h"
#include "Scripts/ColoresMesa.h"
#include "Scripts/ControladorMesa.h"
#include "Scripts/VistaMesa.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using namespace tapete;
using engine::Node;

// Stands in for a host: the local player is to act.
class Anfitrion : public engine::Behaviour, public ControladorMesa {
public:
    bool EsOnline() const override { return false; }
    void Apostar(int) override {}
    void Cantar(int) override {}
    void Revancha() override {}
    void AbandonarMesa() override {}
    void EndMoveCard() override {}
    void EndMoveCardForzado() override {}
    void BloquearCartaVolando() override {}
    void DesBloquearCartaVolando() override {}
    bool IsCartaVolando() const override { return false; }
    bool IsMyHand() const override { return true; }
    bool PuedoJugarCarta() const override { return true; }
    // Every card may be played: nothing is drawn dimmed.
    std::vector<Reglas::Carta> CartasPosibles() const override {
        const Reglas::Baraja b = Reglas::BarajaOrdenada();
        return {b.begin(), b.end()};
    }
};

}  // namespace

// Exit codes tell the failures apart: 2 for a missing output path, 1 when the window or the PNG
// cannot be made, 0 otherwise. A scene name that matches no branch is not refused: the 20 cards
// are dealt, the trump is shown and that plain table is saved.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [deal|bidding|trick|result|end|error|songs] [W H]\n", argv[0]);
        return 2;
    }
    const std::string escena = argc > 2 ? argv[2] : "trick";
    engine::sdl::SdlOptions opciones;
    opciones.sound = false;
    opciones.vsync = false;
    // The size counts only when both numbers are given; a lone WIDTH is ignored and the default
    // size stays. atoi turns text that is not a number into 0.
    if (argc > 4) {
        opciones.width = std::atoi(argv[3]);
        opciones.height = std::atoi(argv[4]);
    }

    engine::World world;
    world.resources().setRoot(TAPETE_TEST_ASSETS);
    std::string error;
    auto sdl = engine::sdl::SdlBackend::create(world, opciones, &error);
    if (!sdl) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 1;
    }

    Node& screen = world.createNode("GameBots(Clone)");
    VistaMesa& v = BuildTableView(screen);
    v.SetControlador(screen.addBehaviour<Anfitrion>());
    sdl->step(1.0 / 60);

    const char* nombres[4] = {"Marta", "Lucía", "Pepe", "Andrés"};
    const int avatares[4] = {14, 20, 3, 7};
    for (int s = 0; s < 4; ++s) v.SetJugador(s, nombres[s], avatares[s]);
    v.ColorearPaneles();
    v.SetJuegos(4, 7);
    const int mano = 1;
    // The dealer's name and the colour behind it both come from Repartidor(mano), so they stay on
    // the same seat if mano is changed.
    v.SetHandplayer(nombres[Reglas::Repartidor(mano)]);
    v.SetFondoHandplayer(ColorDeAsiento(Reglas::Repartidor(mano)));

    // A fixed seed gives the same deal on each run, so pictures taken before and after a change
    // can be compared.
    Reglas::AzarSemilla azar(20240611);
    Reglas::Baraja baraja;
    Reglas::Barajar(baraja, azar);
    std::vector<CustomImageCard*> cartas;
    // cartas keeps the cards in deal order. The lambdas below look cards up by PosicionDeCarta and
    // the trump is read from index 19, so nothing may be reordered or inserted here.
    for (int i = 0; i < 20; ++i) {
        CustomImageCard* c = v.CrearCarta();
        c->SetCarta(std::string(Reglas::NombrePalo(baraja[i].palo)), std::string(Reglas::NombreFigura(baraja[i].figura)),
                    baraja[i].valor);
        c->node().getBehaviour<Card>()->CanvasCard(*v.maincanvas());
        cartas.push_back(c);
    }
    sdl->step(1.0 / 60);

    // The deal scene stops after 13 of the 20 cards, so the other 7 are still on the main canvas
    // in the picture.
    const int repartidas = escena == "deal" ? 13 : 20;
    // Only the deal scene lets cards take time to fly, to catch them on their way. The others need
    // each card in place before the scene is built on top.
    world.setInstantFlights(escena != "deal");
    for (int i = 0; i < repartidas; ++i) {
        const int p = PosicionPantalla(Reglas::AsientoDeCarta(i, mano), 0);
        cartas[i]->jugador = p;
        cartas[i]->node().getBehaviour<Card>()->MoveToCanvas(*v.canvasplayer(p));
        // Instant scenes step with zero time, which runs the engine for each card without moving
        // the clock.
        sdl->step(escena == "deal" ? 1.0 / 60 : 0.0);
        if (world.instantFlights()) sdl->step(0.0);
        // Only the local player's cards, at screen position 0, are turned up and marked as his
        // own. During the deal scene instant flights are off, so this is skipped for his cards
        // too.
        if (p == 0 && world.instantFlights()) {
            cartas[i]->CardFront();
            cartas[i]->mia = true;
        }
    }
    if (escena == "deal") {
        // Eight more frames spread the flights out. With the two steps before the screenshot, the
        // first card has had 13 + 8 + 2 = 23 frames and the last one 1 + 8 + 2 = 11.
        for (int k = 0; k < 8; ++k) sdl->step(1.0 / 60);
        v.SetNoticias("");
    } else {
        // The trump shows a copy of the last card's suit, figure and value; the card itself stays
        // with the seat it was dealt to.
        CustomImageCard* t = v.pinte();
        t->SetCarta(cartas[19]->palo, cartas[19]->figura, cartas[19]->valor);
        t->CardFront();
    }

    auto jugar = [&](int asiento, int n) {
        // The n-th card dealt to the seat flies to its trick area, face up.
        CustomImageCard* c = cartas[Reglas::PosicionDeCarta(asiento, mano, n)];
        c->CardFront();
        // Undoes the mark set while dealing, as the card has left the local player's hand.
        c->mia = false;
        c->node().getBehaviour<Card>()->MoveToCanvas(*v.canvascard(PosicionPantalla(asiento, 0)));
        sdl->step(0.0);
        sdl->step(0.0);
    };
    // Sends a seat's n-th card, counted from 0, face up to the winner's pile. Owner and winner are
    // separate seats: the first picks the card, the second the canvas.
    auto ganar = [&](int asiento, int n, int ganador) {
        CustomImageCard* c = cartas[Reglas::PosicionDeCarta(asiento, mano, n)];
        c->CardFront();
        c->mia = false;
        c->node().getBehaviour<Card>()->MoveToCanvas(*v.canvaswin(PosicionPantalla(ganador, 0)));
        sdl->step(0.0);
        sdl->step(0.0);
    };

    if (escena == "bidding") {
        v.MostrarApuesta(1, "Paso");
        v.MostrarApuesta(2, "Paso");
        v.MostrarApuesta(3, "Paso");
        v.SetNoticias("Hablo");
        v.SetBarraTiempo(1.0f, miverde);
        v.MostrarPanelApuesta(11 - 7);
    } else if (escena == "songs") {
        // Every seat has sung after one trick card each; the local player's trick card then came
        // back to the hand (as a refused one does): it lands before the song card.
        for (int s = 0; s < 4; ++s) jugar(s, 0);
        const Reglas::Palo palos[4] = {Reglas::Palo::copas, Reglas::Palo::oros, Reglas::Palo::espadas,
                                       Reglas::Palo::bastos};
        for (int s = 0; s < 4; ++s) {
            // Song cards are extra ones and are not added to cartas, so its deal order still
            // holds.
            CustomImageCard* c = v.CrearCarta();
            c->SetCarta(std::string(Reglas::NombrePalo(palos[s])), std::string(Reglas::kFiguraCantar), 20);
            c->CardFront();
            Card* card = c->node().getBehaviour<Card>();
            card->CanvasCard(*v.maincanvas());
            card->MoveToCanvas(*v.canvasplayer(PosicionPantalla(s, 0)));
            sdl->step(0.0);
            sdl->step(0.0);
        }
        // The same card that jugar(0, 0) put on the table; mia has to be set again because jugar
        // cleared it.
        CustomImageCard* vuelta = cartas[Reglas::PosicionDeCarta(0, mano, 0)];
        vuelta->mia = true;
        vuelta->node().getBehaviour<Card>()->MoveToCanvas(*v.canvasplayer(0));
        sdl->step(0.0);
        sdl->step(0.0);
        v.SetNoticias("Mi turno");
    } else if (escena == "trick" || escena == "error" || escena == "result" || escena == "end") {
        v.MostrarApuesta(3, "Solo");
        v.MostrarMano(PosicionPantalla(1, 0), false);
        // Seat 1 takes no part here. Cards 0 go to seat 3 and cards 1 to seat 0, then seats 3 and
        // 2 put down their cards 2, which leaves seat 0 to play.
        for (int s : {3, 0, 2}) ganar(s, 0, 3);
        for (int s : {3, 0, 2}) ganar(s, 1, 0);
        jugar(3, 2);
        jugar(2, 2);
        v.SetNoticias("Mi turno");
        v.SetBarraTiempo(1.0f, miverde);
        if (escena == "error") v.MostarError("Carta no valida.");
        if (escena == "result") {
            v.MostrarResultado(Reglas::Equipo::Azul, 62, 68, false);
        }
        // Runs after the common trick set-up, so its news text and empty time bar replace the ones
        // set above.
        if (escena == "end") {
            v.QuitarCartas();
            v.MostrarManos();
            v.SetNoticias("Ganaste !!!");
            v.SetBarraTiempo(0.0f, miblanco);
            v.MostrarFin(true);
            v.MostrarRevancha(true);
        }
    }
    sdl->step(1.0 / 60);
    sdl->step(1.0 / 60);
    if (!sdl->saveScreenshot(argv[1])) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
