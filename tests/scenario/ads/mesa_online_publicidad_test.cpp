// The ad request of the online table with the app's own ads controller: the scripted npm server
// deals short games (a deal followed at once by its result); the desktop build serves no ads, so
// the 6th and 12th deal of a match open a house-ad panel, which the server hears of, and which
// holds the table until it is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Card/Card.h"
#include "MesaGuion.h"
#include "engine/Button.h"

using namespace std::chrono_literals;
using namespace mesa_guion;

namespace {

using tapete::engine::Node;

class MesaOnlinePublicidad : public ::testing::Test {
protected:
    Mesa m{0};
    // Large frames: the deal's flights are instant and the result's waits are few frames.
    double dt = 0.1;
    int partida = 1;             // the match being played, from 1
    std::vector<int> conPanel;   // partida * 100 + deal of each deal that opened a panel

    void SetUp() override {
        ASSERT_NE(m.server.port(), 0) << "the npm server did not start (npm ci in tests/scenario/camera/server)";
        ASSERT_TRUE(m.Unirse());
        m.world->setInstantFlights(true);
    }

    tapete::GameController& gc() { return *m.gc(); }
    void Paso() {
        m.backend->step(dt);
        std::this_thread::sleep_for(1ms);  // lets the server's events arrive
    }
    bool Hasta(const std::function<bool()>& listo, std::chrono::milliseconds limite = 20s) {
        const auto fin = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fin) {
            if (listo()) return true;
            Paso();
        }
        return listo();
    }
    bool ServidorRecibe(const std::string& name, std::size_t n) {
        return Hasta([&] { return m.recibidos(name) >= n; }, 10s);
    }
    // Everything the server sent so far has been handled: a marker behind it has been.
    bool Atendido() {
        static int n = 0;
        const std::string marca = "marca publicidad " + std::to_string(++n);
        m.server.emit("ComenzarPartida", {{"message", marca}});
        return Hasta([&] { return m.gc() && gc().noticias_texto == marca && !gc().runevent; });
    }

    Node* Panel() const {
        for (const char* n : {"ResumeGame1(Clone)", "ResumeGame2(Clone)"})
            if (Node* p = m.world->find(n)) return p;
        return nullptr;
    }
    bool Repartido() { return gc().carddead == 21 && !gc().runevent; }

    // What moves on the game clock, at one moment.
    struct Foto {
        double tiempo;
        int carddead;
        std::size_t enCola;
        bool resultado;
        std::vector<tapete::engine::Vec2> cartas;
        bool operator==(const Foto&) const = default;
    };
    Foto Mirar() {
        Foto f{m.world->clock().time(), gc().carddead, gc().fifoevent.size(), m.vista()->ResultadoVisible(), {}};
        for (tapete::Card* c : m.world->findBehaviours<tapete::Card>()) f.cartas.push_back(c->node().position());
        return f;
    }

    // Checks a panel that just opened in the middle of a deal whose result is already queued: the
    // table stands still while it counts down, and Salir lets it go on.
    void PanelAbierto() {
        const std::size_t entradas = conPanel.size();
        Node* panel = Panel();
        ASSERT_NE(panel, nullptr);
        const double abierto = m.world->clock().realtimeSinceStartup();
        EXPECT_EQ(m.world->clock().timeScale(), 0.0);
        ASSERT_TRUE(ServidorRecibe("EntrarSegundoPlano", entradas));
        // On a loaded machine the result can still be on its way when the panel opens.
        ASSERT_TRUE(Hasta([&] { return !gc().fifoevent.empty(); }, 5s)) << "the result is queued";

        const Foto antes = Mirar();
        EXPECT_LT(antes.carddead, 21) << "the panel comes before the deal ends";
        Node* salir = panel->findDescendant("Salir");
        ASSERT_NE(salir, nullptr);
        EXPECT_FALSE(salir->activeInHierarchy()) << "no close button while it counts down";
        while (!salir->activeInHierarchy() && m.world->clock().realtimeSinceStartup() - abierto < 10.0) Paso();
        EXPECT_NEAR(m.world->clock().realtimeSinceStartup() - abierto, 7.0, 2 * dt) << "the close button after 7 s";
        EXPECT_EQ(Mirar(), antes) << "waits, flights and the queued result stood still";
        EXPECT_EQ(m.recibidos("EntrarSegundoPlano"), entradas) << "sent once";
        EXPECT_EQ(m.recibidos("SalirSegundoPlano"), entradas - 1);

        m.backend->click(salir->position(), dt);
        EXPECT_EQ(Panel(), nullptr);
        EXPECT_EQ(m.world->clock().timeScale(), 1.0);
        ASSERT_TRUE(ServidorRecibe("SalirSegundoPlano", entradas));
        EXPECT_TRUE(Hasta([&] { return Repartido() || m.vista()->ResultadoVisible(); })) << "the deal goes on";
    }

    // Game `juego` of a match of `ganar` games, won by the blue team: its deal, at once its result.
    void Juego(int juego, int ganar) {
        const int antes = gc().partidasjugadas;
        m.server.emit("DatosPartida", DatosPartida(Baraja(), juego % 4, ganar, 0, juego - 1));
        m.server.emit("GanadorJuegoCliente", {{"ganador", "Azul"}, {"bazas", {0, 3, 0, 2}},
                                              {"puntosequiporojo", 20}, {"puntosequipoazul", 81},
                                              {"juegosequiporojo", 0}, {"juegosequipoazul", juego}});
        ASSERT_TRUE(Hasta([&] { return gc().partidasjugadas != antes && (Panel() || Repartido()); }))
            << "deal " << juego;
        EXPECT_EQ(gc().partidasjugadas, juego) << "games dealt in this match";
        if (Panel()) {
            conPanel.push_back(partida * 100 + juego);
            PanelAbierto();
        }
        ASSERT_TRUE(Atendido()) << "deal " << juego;
        EXPECT_EQ(m.recibidos("EntrarSegundoPlano"), conPanel.size()) << "deal " << juego;
        EXPECT_EQ(m.recibidos("SalirSegundoPlano"), conPanel.size()) << "deal " << juego;
    }
};

TEST_F(MesaOnlinePublicidad, TheSixthAndTwelfthDealsOpenAHousePanelAndARematchCountsFromTheStart) {
    // A match of 13 games, so that a count the rematch did not set up again would ask at its 5th.
    for (int juego = 1; juego <= 13; ++juego) {
        Juego(juego, 13);
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(ServidorRecibe("PreguntarRevancha", 1));
    ASSERT_TRUE(Hasta([&] { return m.vista()->RevanchaVisible(); }));
    tapete::engine::Button* revancha = m.vista()->botonRevancha();
    ASSERT_NE(revancha, nullptr);
    m.backend->click(revancha->node().position(), dt);
    ASSERT_TRUE(ServidorRecibe("Revancha", 1));

    partida = 2;
    for (int juego = 1; juego <= 6; ++juego) {
        Juego(juego, 13);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(conPanel, (std::vector<int>{106, 112, 206}));
    EXPECT_EQ(m.recibidos("EntrarSegundoPlano"), 3u);
    EXPECT_EQ(m.recibidos("SalirSegundoPlano"), 3u);
}

}  // namespace
