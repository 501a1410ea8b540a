// The ad request of the offline table with the app's own ads controller: the desktop build serves
// no ads, so the 6th and 12th deal of a match open a house-ad panel, which the server hears of,
// and which holds the table until it is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Card/Card.h"
#include "GameBots/Autoplay.h"
#include "GameBots/GameBots.h"
#include "Scripts/ControladorAdmob.h"
#include "ServidorGuion.h"
#include "app/App.h"
#include "engine/HeadlessBackend.h"
#include "engine/World.h"
#include "platform/AppServices.h"

using namespace std::chrono_literals;
using camera_test::ServidorGuion;

namespace tapete::prueba {
namespace {

namespace fs = std::filesystem;

fs::path freshDir() {
    fs::path d = fs::temp_directory_path() / ("tapete-publicidad-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

struct Reparto {
    int partida;      // partidasjugadas at this deal
    bool panel;       // a house-ad panel was open when the cards were dealt
    bool relojParado;
};

class MesaPublicidad : public ::testing::Test {
protected:
    fs::path dataDir = freshDir();
    ServidorGuion server;
    std::unique_ptr<app::App> app;
    engine::World* world = nullptr;
    std::unique_ptr<engine::HeadlessBackend> backend;
    engine::Node* mesa = nullptr;
    std::vector<Reparto> repartos;
    engine::Subscription sub;
    double dt = 0.1;

    void SetUp() override {
        ASSERT_NE(server.port(), 0) << "the npm server did not start (npm ci in tests/scenario/camera/server)";
        platform::LaunchOptions options;
        options.server = server.url();
        options.dataDir = dataDir;
        options.headless = true;
        app = std::make_unique<app::App>(options);
        world = &app->world();
        backend = std::make_unique<engine::HeadlessBackend>(*world);
    }
    void TearDown() override {
        sub.reset();
        backend.reset();
        app.reset();
        fs::remove_all(dataDir);
    }

    void Paso() { backend->step(dt); }
    bool Hasta(const std::function<bool()>& listo, std::chrono::milliseconds limite = 20s) {
        const auto fin = std::chrono::steady_clock::now() + limite;
        while (std::chrono::steady_clock::now() < fin) {
            if (listo()) return true;
            Paso();
        }
        return listo();
    }
    std::size_t Recibidos(const std::string& name) const {
        std::size_t n = 0;
        for (const std::string& r : server.received()) n += r == name;
        return n;
    }
    // Waits (frames go on meanwhile) until the server has received `n` events `name`.
    bool ServidorRecibe(const std::string& name, std::size_t n) {
        const auto fin = std::chrono::steady_clock::now() + 10s;
        while (Recibidos(name) < n && std::chrono::steady_clock::now() < fin) {
            Paso();
            std::this_thread::sleep_for(2ms);
        }
        return Recibidos(name) >= n;
    }

    engine::Node* Panel() const {
        for (const char* n : {"ResumeGame1(Clone)", "ResumeGame2(Clone)"})
            if (engine::Node* p = world->find(n)) return p;
        return nullptr;
    }
    GameBots& host() { return *mesa->getBehaviour<GameBots>(); }
    void Ganar(int juegos) {
        host().njuegosganar = juegos;
        for (auto& b : host().bot) b->njuegosganar = juegos;
    }

    // The offline table as the play screen opens it, played by autoplay, its cards flying at once.
    void AbrirMesa() {
        auto* services = platform::AppServices::find(*world);
        services->store().setString("Mesa", "123-20250102030405");
        services->store().setString("Asiento", "0");
        if (engine::Node* menu = world->find("CanvasMain(Clone)")) world->destroy(*menu);
        mesa = world->instantiate("GameBots");
        ASSERT_NE(mesa, nullptr);
        mesa->getBehaviour<Autoplay>()->activo = true;
        world->setInstantFlights(true);
        sub = host().eventos.onDatosPartida.subscribe([this](const std::array<Reglas::Carta, 5>&, Reglas::Carta, int,
                                                             int) {
            repartos.push_back({host().partidasjugadas, Panel() != nullptr, world->clock().timeScale() == 0.0});
        });
        Paso();
        Ganar(1000);  // long enough for twelve games
    }

    // What moves on the game clock, at one moment.
    struct Foto {
        double tiempo;
        int carddead;
        std::vector<engine::Vec2> cartas;
        bool operator==(const Foto&) const = default;
    };
    Foto Mirar() {
        Foto f{world->clock().time(), host().carddead, {}};
        for (Card* c : world->findBehaviours<Card>()) f.cartas.push_back(c->node().position());
        return f;
    }

    // Checks a panel that just opened: the table stands still while it counts down, and Salir
    // lets it go on. `entradas` is the count of "EntrarSegundoPlano" expected by now.
    void PanelAbierto(std::size_t entradas) {
        engine::Node* panel = Panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(world->clock().timeScale(), 0.0);
        ASSERT_TRUE(ServidorRecibe("EntrarSegundoPlano", entradas));

        const Foto antes = Mirar();
        engine::Node* salir = panel->findDescendant("Salir");
        ASSERT_NE(salir, nullptr);
        EXPECT_FALSE(salir->activeInHierarchy()) << "no close button while it counts down";
        const double abierto = world->clock().realtimeSinceStartup();
        while (!salir->activeInHierarchy() && world->clock().realtimeSinceStartup() - abierto < 10.0) Paso();
        EXPECT_NEAR(world->clock().realtimeSinceStartup() - abierto, 7.0, 2 * dt) << "the close button after 7 s";
        EXPECT_EQ(Mirar(), antes) << "waits and flights stood still";
        EXPECT_EQ(Recibidos("EntrarSegundoPlano"), entradas) << "sent once";
        EXPECT_EQ(Recibidos("SalirSegundoPlano"), entradas - 1);

        backend->click(salir->position(), dt);
        EXPECT_EQ(Panel(), nullptr);
        EXPECT_EQ(world->clock().timeScale(), 1.0);
        ASSERT_TRUE(ServidorRecibe("SalirSegundoPlano", entradas));
        const int carddead = host().carddead;
        EXPECT_TRUE(Hasta([&] { return host().carddead > carddead; })) << "the deal goes on";
    }
};

TEST_F(MesaPublicidad, TheSixthAndTwelfthDealsOpenAHousePanelAndARematchCountsFromTheStart) {
    ASSERT_TRUE(ServidorRecibe("PlayerData", 1));
    AbrirMesa();

    ASSERT_TRUE(Hasta([&] { return host().partidasjugadas == 6; }, 60s));
    PanelAbierto(1);
    ASSERT_TRUE(Hasta([&] { return host().partidasjugadas == 12; }, 60s));
    PanelAbierto(2);

    // The match ends with the next game; autoplay asks for the rematch.
    Ganar(std::max(host().juegosequiporojo, host().juegosequipoazul) + 1);
    const std::size_t antesRevancha = repartos.size();
    ASSERT_TRUE(Hasta([&] { return repartos.size() > antesRevancha && repartos.back().partida == 1; }, 60s));
    Ganar(1000);
    ASSERT_TRUE(Hasta([&] { return host().partidasjugadas == 6; }, 60s));
    PanelAbierto(3);

    // Deal by deal: a panel at the 6th and 12th deal of the first match and the 6th of the rematch.
    std::vector<int> conPanel;
    int partidas = 0;
    for (const Reparto& r : repartos) {
        if (r.partida == 1) ++partidas;
        if (r.panel) conPanel.push_back(partidas * 100 + r.partida);
        EXPECT_EQ(r.panel, r.relojParado);
    }
    EXPECT_EQ(conPanel, (std::vector<int>{106, 112, 206}));
}

}  // namespace
}  // namespace tapete::prueba
