// The model of the online table's queue that the server's clocks follow, against the real table:
// the same events are sent to the app (its real wiring, headless, 1/60 s frames) and to the model,
// and the moment the app shows the turn or the rematch countdown is compared with the model's, on
// a small screen (every flight as long as the pacing table allows), the usual one and a large one.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "MesaGuion.h"
#include "Reglas/Baraja.h"
#include "Reglas/Baza.h"
#include "Ritmo/ColaMesa.h"
#include "Ritmo/Pausas.h"

using namespace mesa_guion;
using tapete::ritmo::Paso;
using tapete::ritmo::Suceso;

namespace {

class RitmoMesa : public ::testing::TestWithParam<int> {
protected:
    Mesa m{0, /*autoplay=*/true};
    std::vector<Suceso> modelo;  // what the model is told, on the app's clock
    double inicio = 0;           // the app's clock when the batch began to be shown

    void SetUp() override {
        m.world->setScreenSize(GetParam(), GetParam() * 9 / 16);
        ASSERT_NE(m.server.port(), 0) << "the npm server did not start (npm ci in tests/scenario/camera/server)";
        ASSERT_TRUE(m.Unirse());
    }
    double Ahora() const { return m.world->clock().realtimeSinceStartup(); }

    // Sends one event to the app and tells the model what it does to the queue.
    void Enviar(const std::string& evento, const Json& payload, Paso paso) {
        m.server.emit(evento, payload);
        modelo.push_back({0, paso});
    }
    // Waits for the app to take the batch up, then for `listo`; returns how long the app took
    // from the batch's first event to `listo`, with the stops the model is told on the way.
    double Medir(const std::function<bool()>& listo, const std::function<void()>& cadaPaso = nullptr) {
        EXPECT_TRUE(m.stepUntil([&] { return !m.gc()->fifoevent.empty() || m.gc()->runevent; }));
        inicio = Ahora();
        EXPECT_TRUE(m.stepUntil([&] {
            if (cadaPaso) cadaPaso();
            return listo();
        }, 60s));
        return Ahora() - inicio;
    }
    // The local turn began: its bar started this frame (autoplay may have answered already).
    std::function<bool()> Turno() {
        return [this, antes = m.gc()->timestartmyhand] { return m.gc()->timestartmyhand != antes; };
    }
    double Modelo() const { return tapete::ritmo::Visible(0, modelo); }

    // The app is never later than the model; up to the usual screen, not much earlier either (a
    // large screen flies faster than the table's longest flights).
    void Comparar(double app, const char* que) {
        const double previsto = Modelo();
        EXPECT_LE(app, previsto + 1.0 / 60) << que << ": the app showed it after the model said";
        if (GetParam() <= 1280) EXPECT_GE(app, previsto - 1.5) << que << ": the model is far too late";
        modelo.clear();
    }

    void Pujas(int mano) {
        for (int k = 0; k < 4; ++k) {
            const int s = (mano + k) % 4;
            if (s == 0) return Enviar("PedirApuesta", {{"mano", 0}}, Paso::turno);
            Enviar("PedirApuesta", {{"mano", s}}, Paso::inmediato);
            Enviar("MostrarApuesta", {{"jugador", s}, {"apuesta", 1}}, Paso::apuesta);
        }
    }
};

TEST_P(RitmoMesa, TheTurnsOfAGameShowWhenTheModelSays) {
    const int mano = 1;
    const auto baraja = Baraja();
    Enviar("DatosPartida", DatosPartida(baraja, mano, 3), Paso::reparto);
    Pujas(mano);
    Comparar(Medir(Turno()), "a deal and three bids");

    // Whatever autoplay chose, the server says the local player passed.
    ASSERT_TRUE(m.esperaRecibido("Apuesta"));
    Enviar("MostrarApuesta", {{"jugador", 0}, {"apuesta", 1}}, Paso::apuesta);
    Enviar("FinApuesta", Json::object(), Paso::inmediato);
    std::array<std::vector<Reglas::Carta>, 4> manos;
    for (int s = 0; s < 4; ++s) {
        const auto h = Reglas::CartasDeAsiento(baraja, s, mano);
        manos[s].assign(h.begin(), h.end());
    }
    std::vector<Reglas::Jugada> baza;
    auto jugar = [&](int s, Reglas::Carta c) {
        Json e = Entrada(c);
        e["jugador"] = s;
        Enviar("CartaMandadaCliente", e, Paso::carta);
        std::erase(manos[s], c);
        baza.push_back({s, c});
    };
    for (int s : {1, 2, 3}) {
        Enviar("ManoCliente", {{"mano", s}}, Paso::inmediato);
        jugar(s, manos[s].front());
    }
    Enviar("ManoCliente", {{"mano", 0}}, Paso::turno);
    Comparar(Medir(Turno()), "three cards");

    ASSERT_TRUE(m.esperaRecibido("CartaMandadaServidor"));
    const Json propia = m.recibido("CartaMandadaServidor");
    jugar(0, *Reglas::CartaDeNombres(propia["palo"].get<std::string>(), propia["figura"].get<std::string>()));
    const int ganador = Reglas::GanadorBaza(baza, Reglas::PaloTriunfo(baraja));
    baza.clear();
    Enviar("GanadorManoCliente", {{"mano", ganador}}, Paso::baza);
    for (int k = 0; k < 4 && (ganador + k) % 4 != 0; ++k) {
        const int s = (ganador + k) % 4;
        Enviar("ManoCliente", {{"mano", s}}, Paso::inmediato);
        jugar(s, manos[s].front());
        // A song of another player on the way.
        if (k == 0) Enviar("Cante", {{"jugador", s}, {"palo", "copas"}, {"valor", 20}}, Paso::cante);
    }
    Enviar("ManoCliente", {{"mano", 0}}, Paso::turno);
    Comparar(Medir(Turno()), "the trick collected, a song and the next cards");
}

TEST_P(RitmoMesa, TheRematchCountdownShowsWhenTheModelSays) {
    ASSERT_TRUE(m.Repartir(0, 2, 0, 1));
    Enviar("GanadorJuegoCliente",
           {{"ganador", "Azul"}, {"bazas", {1, 2, 0, 2}}, {"puntosequiporojo", 20}, {"puntosequipoazul", 81},
            {"juegosequiporojo", 0}, {"juegosequipoazul", 2}},
           Paso::finPartida);
    const double app = Medir([&] { return m.vista()->RevanchaVisible(); });
    tapete::ritmo::ColaMesa c;
    c.Acuerdo(0);
    c.Encolar(0, Paso::finPartida);
    EXPECT_NEAR(app, c.Libre(), 1.0 / 60);
}

TEST_P(RitmoMesa, TheHouseAdBeforeTheSixthDealIsCountedOnce) {
    for (int k = 1; k < tapete::pausas::kCadaAnuncio; ++k) {
        m.server.emit("DatosPartida", DatosPartida(Baraja(), k % 4, 99));
        ASSERT_TRUE(m.stepUntil([&] { return m.gc()->carddead < 21; }));
        ASSERT_TRUE(m.stepUntil([&] { return m.gc()->carddead == 21 && !m.gc()->runevent; }));
    }
    Enviar("DatosPartida", DatosPartida(Baraja(), 2, 99), Paso::repartoAnuncio);
    Pujas(2);
    // The app tells the server when the panel opens and closes; the model hears it then.
    bool abierto = false;
    const double app = Medir(Turno(), [&] {
        const bool ahora = m.world->find("ResumeGame1(Clone)") || m.world->find("ResumeGame2(Clone)");
        if (ahora != abierto)
            modelo.push_back({Ahora() - inicio, Paso::inmediato, ahora ? Suceso::Tipo::parada : Suceso::Tipo::vuelta});
        abierto = ahora;
    });
    EXPECT_GE(m.recibidos("SalirSegundoPlano"), 1u) << "the house ad was shown and closed";
    Comparar(app, "the house ad, a deal and a bid");
}

INSTANTIATE_TEST_SUITE_P(Pantallas, RitmoMesa, ::testing::Values(640, 1280, 3840));

}  // namespace
