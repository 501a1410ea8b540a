// Four real apps at one table of a real tapete-server, a whole match: every event each app's
// connection received (its --trace) is searched for a card of another seat's hand before that
// card was played, against the deals and plays of the server's own --trace; and so is every
// frame a spectator's connection received, for all four hands.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Apps.h"
#include "CartasNombradas.h"
#include "GameOnLine/RegistrosJson.h"
#include "Juego/EstadoJuego.h"
#include "Reglas/Baraja.h"
#include "Reglas/Carta.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

std::vector<Json> leer(const fs::path& f) {
    std::vector<Json> out;
    std::ifstream in(f);
    for (std::string l; std::getline(in, l);) {
        Json j = Json::parse(l, nullptr, false);
        if (!j.is_discarded()) out.push_back(std::move(j));
    }
    return out;
}

std::string nombre(Reglas::Carta c) {
    return std::string(Reglas::NombrePalo(c.palo)) + " " + std::string(Reglas::NombreFigura(c.figura));
}

// One game as the server dealt and played it.
struct JuegoServidor {
    int mano = 0;
    Reglas::Baraja deck{};
    std::vector<std::pair<int, Reglas::Carta>> jugadas;
    int DuenoDe(Reglas::Carta c) const {
        for (int i = 0; i < 20; ++i)
            if (deck[i] == c) return Reglas::AsientoDeCarta(i, mano);
        return -1;
    }
};

std::vector<JuegoServidor> JuegosDelServidor(const std::vector<Json>& traza, const std::string& mesa) {
    std::vector<JuegoServidor> out;
    for (const Json& j : traza) {
        if (j.value("mesa", "") != mesa) continue;
        const std::string ev = j.value("ev", "");
        if (ev == "deal") {
            JuegoServidor g;
            g.mano = j["mano"];
            for (int i = 0; i < 20; ++i)
                g.deck[i] = *Reglas::CartaDeNombres(j["deck"][i][0].get<std::string>(), j["deck"][i][1].get<std::string>());
            out.push_back(g);
        } else if (ev == "play" && !out.empty()) {
            out.back().jugadas.push_back(
                {j["seat"], *Reglas::CartaDeNombres(j["card"][0].get<std::string>(), j["card"][1].get<std::string>())});
        }
    }
    return out;
}

// What one app's connection received that it should not have, in words; empty when nothing.
// Also checks that the app's games are the server's: its own hand, the plays in order.
std::vector<std::string> Fugas(const std::vector<Json>& app, int asiento, const std::vector<JuegoServidor>& juegos) {
    std::vector<std::string> fugas;
    int g = -1;
    std::set<std::pair<int, std::size_t>> vistas;  // (game, play) already received
    std::vector<std::pair<int, Reglas::Carta>> jugadas;
    auto comprobarJuego = [&] {
        if (g < 0) return;
        if (jugadas != juegos[g].jugadas)
            fugas.push_back("game " + std::to_string(g) + ": the plays received are not the server's");
    };
    for (const Json& e : app) {
        if (e.value("ev", "") != "recv") continue;
        std::string n = e.value("name", "");
        if (n.rfind("own ", 0) == 0) n = n.substr(4);
        const Json& p = e.contains("payload") ? e["payload"] : Json();
        if (n == "DatosPartida") {
            comprobarJuego();
            ++g;
            jugadas.clear();
            if (g >= static_cast<int>(juegos.size())) {
                fugas.push_back("a deal the server's trace does not have");
                return fugas;
            }
            // Its own five come whole, in the server's order.
            const JuegoServidor& s = juegos[g];
            for (int i = 0; i < 20; ++i)
                if (Reglas::AsientoDeCarta(i, s.mano) == asiento) {
                    const Json& c = p["juego"]["cartas"][i];
                    if (Reglas::CartaDeNombres(c.value("palo", ""), c.value("figura", "")) != s.deck[i])
                        fugas.push_back("game " + std::to_string(g) + ": own card " + std::to_string(i) + " wrong");
                }
        }
        if (n == "CartaMandadaCliente") {
            std::vector<Reglas::Carta> c;
            prueba::CartasNombradas(p, c);
            if (c.size() == 1 && p.contains("jugador")) jugadas.push_back({p["jugador"], c[0]});
        }
        std::vector<Reglas::Carta> nombradas;
        prueba::CartasNombradas(p, nombradas);
        for (const Reglas::Carta c : nombradas) {
            if (g < 0) {
                fugas.push_back("\"" + n + "\" names " + nombre(c) + " before any deal");
                continue;
            }
            const JuegoServidor& s = juegos[g];
            const int dueno = s.DuenoDe(c);
            if (dueno == asiento || c == Reglas::CartaTriunfo(s.deck)) continue;
            bool jugada = false;
            for (const auto& j : jugadas) jugada |= j.second == c;
            if (!jugada)
                fugas.push_back("game " + std::to_string(g) + ": \"" + n + "\" shows seat " + std::to_string(asiento) +
                                " the " + nombre(c) + " of seat " + std::to_string(dueno) + " before it is played");
        }
    }
    comprobarJuego();
    if (g + 1 != static_cast<int>(juegos.size()))
        fugas.push_back("the app saw " + std::to_string(g + 1) + " games of the server's " +
                        std::to_string(juegos.size()));
    return fugas;
}

}  // namespace

TEST(ManosOcultas, NoAppIsSentACardOfAnotherHandBeforeItIsPlayedInAWholeMatch) {
    const fs::path dir = fs::temp_directory_path() / ("tapete-manos-ocultas-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path trazaServidor = dir / "server.jsonl";
    prueba::Servidor servidor({"--games-to-win", "3", "--trace", trazaServidor.string()});
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    const std::string url = "ws://" + servidor.url().substr(servidor.url().find("://") + 3);

    // The spectator, a plain Socket.IO client, watches from the first app's arrival.
    prueba::Clientes clientes;
    ASSERT_TRUE(prueba::Identificar(clientes, "espectador", servidor));
    std::vector<Json> espectador;  // what its connection received, in the apps' trace form
    auto anotar = [&] {
        for (const prueba::Recibido& e : clientes.tomar("espectador"))
            espectador.push_back(Json{{"ev", "recv"}, {"name", e.nombre}, {"payload", e.payload}});
    };

    std::vector<std::unique_ptr<prueba::Proceso>> apps;
    auto lanzar = [&](int s) {
        const fs::path d = dir / ("app" + std::to_string(s));
        apps.push_back(std::make_unique<prueba::Proceso>(
            std::vector<std::string>{TAPETE_APP, "--headless", "--server", url, "--data-dir", (d / "datos").string(),
                                     "--autoplay", "--speed", "8", "--start", "table:M-4:" + std::to_string(s),
                                     "--matches", "1", "--trace", (d / "trace.jsonl").string()},
            true));
    };
    // The first app sits down alone; the spectator gets in (refused while the table is empty)
    // before the others come, so it sees every deal.
    lanzar(0);
    const auto hasta = prueba::Reloj::now() + 80s;  // inside the test's own time limit
    bool mirando = false;
    while (!mirando && prueba::Reloj::now() < hasta) {
        clientes.emitir("espectador", "MirarMesa", GameOnLine::ToJson(GameOnLine::MirarMesa{"M-4"}));
        if (auto d = clientes.esperar("espectador", "DatosEspectador", 100ms)) {
            mirando = true;
            auto datos = GameOnLine::ReadDatosEspectador(*d);
            ASSERT_TRUE(datos);
            ASSERT_EQ(datos->partida.njugadores, 1);
            espectador.push_back(Json{{"ev", "recv"}, {"name", "DatosEspectador"}, {"payload", *d}});
        }
        apps[0]->todas();
        servidor.log().todas();
    }
    ASSERT_TRUE(mirando) << "the spectator never got in\n" << apps[0]->texto();
    for (int s = 1; s < 4; ++s) lanzar(s);
    // Each app quits after its match; every output is read meanwhile, so no pipe fills up.
    std::array<std::optional<int>, 4> fin;
    while (prueba::Reloj::now() < hasta && !(fin[0] && fin[1] && fin[2] && fin[3])) {
        for (int s = 0; s < 4; ++s)
            if (!fin[s]) fin[s] = apps[s]->esperarFin(50ms);
        servidor.log().todas();
        anotar();
    }
    anotar();
    for (int s = 0; s < 4; ++s) ASSERT_EQ(fin[s], std::optional<int>(0)) << "app " << s << "\n" << apps[s]->texto();

    const auto juegos = JuegosDelServidor(leer(trazaServidor), "M-4");
    ASSERT_GE(juegos.size(), 2u) << "a match to 3 games has more than one game";
    for (int s = 0; s < 4; ++s) {
        const auto traza = leer(dir / ("app" + std::to_string(s)) / "trace.jsonl");
        std::size_t recibidos = 0;
        for (const Json& e : traza) recibidos += e.value("ev", "") == "recv";
        EXPECT_GT(recibidos, 100u) << "app " << s << " recorded its connection";
        const auto fugas = Fugas(traza, s, juegos);
        for (std::size_t k = 0; k < std::min<std::size_t>(fugas.size(), 5); ++k)
            ADD_FAILURE() << "app at seat " << s << ": " << fugas[k];
        EXPECT_EQ(fugas.size(), 0u) << "faults at seat " << s;
    }
    std::size_t recibidos = 0;
    for (const Json& e : espectador) recibidos += e["name"] != "MensajeError";  // the refusals before
    EXPECT_GE(recibidos, 20u) << "the spectator recorded the match (a game alone plays 20 cards)";
    const auto fugas = Fugas(espectador, Juego::kSinAsiento, juegos);
    for (std::size_t k = 0; k < std::min<std::size_t>(fugas.size(), 5); ++k) ADD_FAILURE() << "spectator: " << fugas[k];
    EXPECT_EQ(fugas.size(), 0u) << "faults of the spectator";
    fs::remove_all(dir);
}
