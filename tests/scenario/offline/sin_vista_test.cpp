// The offline host with no table view at all: nothing flies, every flight lands at once, and
// a whole match plays to its end with the local player acting through the host alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "GameBots/BotExperto.h"
#include "GameBots/GameBots.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Baza.h"
#include "engine/HeadlessBackend.h"
#include "engine/World.h"
#include "platform/AppServices.h"
#include "platform/LaunchOptions.h"
#include "platform/LocalTime.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"

using namespace tapete;

namespace {

struct MesaSinVista {
    platform::MemorySettingsStore store;
    platform::FixedClock clock{{2025, 3, 4, 12, 0, 0}};
    platform::DefaultRandom azar;
    platform::LaunchOptions options;
    engine::World world;
    engine::HeadlessBackend backend{world};
    GameBots* host = nullptr;

    // `nivel`: the level stored for the computer players, as the level question stores it.
    MesaSinVista(std::uint64_t semilla, const char* nivel) : azar(semilla) {
        if (nivel) store.setString("NivelBots", nivel);
        platform::AppServices::install(world, store, clock, azar, options);
        host = &world.createNode("GameBots(Clone)").addBehaviour<GameBots>();
    }
};

// What one match looked like, game by game.
struct JuegoVisto {
    int cartas = 0, bazas = 0;
    int contrato = 0;
};

}  // namespace

TEST(MesaSinVista, AWholeMatchPlaysWithNoScene) {
    struct Caso {
        const char* nivel;  // stored level; null: none stored (the book)
        std::uint64_t semilla;
        bool expertos;
    };
    const Caso casos[] = {{nullptr, 3, false}, {nullptr, 11, false}, {"libro", 29, false}, {"experto", 5, true}};
    for (const Caso& caso : casos) {
        const std::uint64_t semilla = caso.semilla;
        MesaSinVista m(semilla, caso.nivel);
        for (const auto& b : m.host->bot)
            EXPECT_EQ(dynamic_cast<BotExperto*>(b.get()) != nullptr, caso.expertos) << "seed " << semilla;
        platform::DefaultRandom eleccion(semilla * 7 + 1);
        std::vector<JuegoVisto> juegos(1);
        std::vector<std::string> finales;
        int rechazadas = 0;
        auto s1 = m.host->eventos.onCartaJugada.subscribe([&](const CartaEchada&) { ++juegos.back().cartas; });
        auto s2 = m.host->eventos.onRecogerMano.subscribe([&](int) { ++juegos.back().bazas; });
        auto s3 = m.host->eventos.onFinApuesta.subscribe([&](int, int c) { juegos.back().contrato = c; });
        auto s5 = m.host->eventos.onFinPartida.subscribe([&](std::string_view g) { finales.emplace_back(g); });
        auto s6 = m.host->eventos.onDatosPartida.subscribe([&](const std::array<Reglas::Carta, 5>&, Reglas::Carta, int, int) {
            if (juegos.back().cartas > 0) juegos.emplace_back();
        });

        int pasos = 0;
        for (; finales.empty() && pasos < 100000; ++pasos) {
            m.backend.step(0.25);
            GameBots& h = *m.host;
            const Juego::EstadoJuego* j = h.Estado();
            if (!j) continue;
            if (h.EsperandoApuesta() && h.myhand) {
                // Mostly a pass, now and then a contract the table offers; a bid it does not offer
                // is ignored.
                const auto posibles = j->ApuestasPosibles(0);
                ASSERT_FALSE(posibles.empty());
                h.Apostar(Reglas::kQuintola + 1);
                EXPECT_TRUE(h.EsperandoApuesta());
                h.Apostar(eleccion.range(0, 4) ? Reglas::kPaso
                                               : posibles[eleccion.range(0, static_cast<int>(posibles.size()))]);
                continue;
            }
            if (!h.PuedoJugarCarta() || h.recogiendocartas) continue;
            if (eleccion.range(0, 3) == 0) h.Cantar(eleccion.range(0, 2) ? 40 : 20);
            if (!h.myhand) continue;  // a song is being sung: the card waits
            const auto mano = h.CartasMias();
            const auto posibles = j->CartasPosibles(0);
            ASSERT_FALSE(posibles.empty());
            // A card the acceptance rule refuses changes nothing and shows the table's message.
            for (const Reglas::Carta& c : mano)
                if (std::find(posibles.begin(), posibles.end(), c) == posibles.end()) {
                    const Juego::Respuesta r = h.JugarCarta(c);
                    EXPECT_EQ(r.rechazo, Juego::Rechazo::cartaNoValida);
                    EXPECT_TRUE(h.myhand);
                    EXPECT_EQ(h.CartasMias(), mano);
                    ++rechazadas;
                    break;
                }
            ASSERT_TRUE(h.JugarCarta(posibles[eleccion.range(0, static_cast<int>(posibles.size()))]).ok());
            EXPECT_FALSE(h.myhand);
            EXPECT_EQ(h.CartasMias().size(), mano.size() - 1);
        }
        ASSERT_EQ(finales.size(), 1u) << "seed " << semilla << ": the match did not end in " << pasos << " steps";

        const GameBots& h = *m.host;
        const auto total = h.Partida().Juegos();
        EXPECT_EQ(total, (std::array<int, 2>{h.juegosequiporojo, h.juegosequipoazul}));
        EXPECT_GE(std::max(total[0], total[1]), Reglas::kJuegosGanarOffline);
        EXPECT_EQ(finales[0], total[0] > total[1] ? "Rojo" : "Azul");
        EXPECT_EQ(static_cast<int>(juegos.size()), h.partidasjugadas);
        for (const JuegoVisto& g : juegos) {
            EXPECT_EQ(g.bazas, 5) << "seed " << semilla;
            EXPECT_EQ(g.cartas, g.contrato > Reglas::kPaso ? 15 : 20) << "seed " << semilla;
        }
        EXPECT_GT(rechazadas, 0);

        // A rematch starts a new match: no games, a new first deal.
        m.host->Revancha();
        EXPECT_EQ(m.host->Partida().Juegos(), (std::array<int, 2>{0, 0}));
        ASSERT_NE(m.host->Estado(), nullptr);
        EXPECT_TRUE(m.host->Estado()->Pujando());
        EXPECT_EQ(m.host->partidasjugadas, 1);
    }
}
