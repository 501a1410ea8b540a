#pragma once
// A table screen on the headless engine with a stand-in table controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Card/Card.h"
#include "Reglas/Baraja.h"
#include "Card/CustomImageCard.h"
#include "Scripts/ControladorMesa.h"
#include "Scripts/VistaMesa.h"
#include "engine/Engine.h"
#include "engine/HeadlessBackend.h"

namespace tapete::prueba {

// Records every call; the card-in-flight lock is a plain flag as the hosts keep it.
class ControladorFalso : public engine::Behaviour, public ControladorMesa {
public:
    explicit ControladorFalso(bool online = false) : online(online) {}

    bool online;
    bool myhand = false;
    bool apostando = false;  // myhand while bidding
    bool cartavolando = false;
    int endMoveCard = 0;
    int endMoveCardForzado = 0;
    int bloquear = 0;
    int desbloquear = 0;
    int revanchas = 0;
    int abandonos = 0;
    std::vector<int> apuestas;
    std::vector<int> cantes;

    bool EsOnline() const override { return online; }
    void Apostar(int a) override { apuestas.push_back(a); }
    void Cantar(int v) override { cantes.push_back(v); }
    void Revancha() override { ++revanchas; }
    void AbandonarMesa() override { ++abandonos; }
    void EndMoveCard() override { ++endMoveCard; }
    void EndMoveCardForzado() override { ++endMoveCardForzado; }
    void BloquearCartaVolando() override {
        ++bloquear;
        cartavolando = true;
    }
    void DesBloquearCartaVolando() override {
        ++desbloquear;
        cartavolando = false;
    }
    bool IsCartaVolando() const override { return cartavolando; }
    bool IsMyHand() const override { return myhand; }
    bool PuedoJugarCarta() const override { return myhand && !apostando; }
    std::vector<Reglas::Carta> CartasPosibles() const override { return posibles; }
    std::vector<Reglas::Carta> posibles = todas();  // every card: none is drawn dimmed

    static std::vector<Reglas::Carta> todas() {
        const Reglas::Baraja b = Reglas::BarajaOrdenada();
        return {b.begin(), b.end()};
    }
};

class MesaPrueba : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    engine::World world;
    engine::HeadlessBackend backend{world};
    engine::Node* pantalla = nullptr;
    VistaMesa* vista = nullptr;
    ControladorFalso* mesa = nullptr;

    // Builds the screen; a test that needs another screen size sets it first.
    void construir(bool online = false) {
        pantalla = &world.createNode("GameBots(Clone)");
        vista = &BuildTableView(*pantalla);
        mesa = &pantalla->addBehaviour<ControladorFalso>(online);
        vista->SetControlador(*mesa);
        backend.step(kDt);
    }

    void SetUp() override { construir(); }

    // A second controller on the same screen, handed to the view as the table is built.
    ControladorFalso& otroControlador(bool online) {
        auto& c = pantalla->addBehaviour<ControladorFalso>(online);
        vista->SetControlador(c);
        return c;
    }

    // A card picture of the given suit and figure, its back showing, in `area` (default: the
    // main area).
    CustomImageCard& carta(const std::string& palo = "oros", const std::string& figura = "as",
                           engine::Node* area = nullptr, bool mia = false) {
        CustomImageCard* c = vista->CrearCarta(area);
        EXPECT_NE(c, nullptr);
        c->SetCarta(palo, figura, 11);
        c->mia = mia;
        return *c;
    }
    Card& piezaDe(CustomImageCard& c) { return *c.node().getBehaviour<Card>(); }

    // A card of the local player's, face up in hand.
    CustomImageCard& cartaEnMano(const std::string& palo = "oros", const std::string& figura = "as") {
        CustomImageCard& c = carta(palo, figura, vista->canvasplayer(0), true);
        c.CardFront();
        backend.step(kDt);
        return c;
    }

    void frames(int n, double dt = kDt) { backend.run(n, dt); }
};

}  // namespace tapete::prueba
