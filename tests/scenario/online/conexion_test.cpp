// A lost connection and the way back, with a real tapete-server and tapete processes driven by
// --autoplay or --script: a match against the computer outlives its server, an app killed at the
// table is offered its seat across the turn of an hour and only then, and a seat rejoined while
// the bidding runs is given no card to play.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../camera/ServidorGuion.h"
#include "CanvasMain/ReconexionVentana.h"
#include "Proceso.h"
#include "Scripts/CameraMain.h"
#include "Trazas.h"
#include "platform/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using trazas::carpeta;
using trazas::esperarTraza;
using trazas::leerTraza;
using trazas::GuionVolverALaMesa;
using trazas::mismasCartasVistas;
using trazas::ws;

bool hay(const std::vector<Json>& t, const std::string& ev, const std::string& nombre = "") {
    for (const Json& j : t)
        if (j.value("ev", "") == ev && (nombre.empty() || j.value("name", "") == nombre)) return true;
    return false;
}

std::size_t cuantos(const std::vector<Json>& t, const std::string& ev, const std::string& nombre = "") {
    std::size_t n = 0;
    for (const Json& j : t) n += j.value("ev", "") == ev && (nombre.empty() || j.value("name", "") == nombre);
    return n;
}

std::vector<std::string> app(const prueba::Servidor& s, const fs::path& datos, std::vector<std::string> mas) {
    std::vector<std::string> argv{TAPETE_APP, "--headless", "--server", ws(s), "--data-dir", datos.string()};
    argv.insert(argv.end(), mas.begin(), mas.end());
    return argv;
}

// An app seated at `mesa` with autoplay, killed once a game has been dealt to it: what a phone
// whose app is closed mid-match leaves in its store. Returns that game's deck.
Json MatarEnPartida(const prueba::Servidor& s, const fs::path& datos, const fs::path& traza, const std::string& mesa,
                    std::vector<std::string> mas = {}, std::chrono::milliseconds despues = 0ms) {
    std::vector<std::string> args{"--autoplay", "--speed", "4", "--start", "table:" + mesa, "--trace", traza.string()};
    args.insert(args.end(), mas.begin(), mas.end());
    prueba::Proceso p(app(s, datos, args), true);
    const bool repartido = esperarTraza(traza, [](const std::vector<Json>& t) { return hay(t, "deal"); }, 60s);
    EXPECT_TRUE(repartido) << p.texto();
    if (!repartido) return nullptr;
    std::this_thread::sleep_for(despues);
    p.senal(SIGKILL);
    p.esperarFin();
    for (const Json& j : leerTraza(traza))
        if (j["ev"] == "deal") return j["deck"];
    return nullptr;
}

TEST(ConexionPerdida, AMatchAgainstTheComputerFinishesUntouchedWhileItsServerIsKilledAndComesBack) {
    const fs::path dir = carpeta("bots");
    const std::string puerto = std::to_string(camera_test::freePort());
    const std::string db = (dir / "server.db").string();
    auto servidor = std::make_unique<prueba::Servidor>(std::vector<std::string>{"--port", puerto}, db);
    ASSERT_TRUE(servidor->listo()) << servidor->log().texto();
    const fs::path t = dir / "t.jsonl";
    prueba::Proceso partida(
        app(*servidor, dir / "datos", {"--start", "bots", "--autoplay", "--matches", "1", "--speed", "16", "--trace", t.string()}),
        true);
    ASSERT_TRUE(esperarTraza(t, [](const std::vector<Json>& v) {
        return hay(v, "recv", "SincronizarDatos") && hay(v, "deal");
    }, 20s)) << partida.texto();

    servidor->parar(SIGKILL);
    ASSERT_TRUE(partida.esperar("connection lost", 10s)) << partida.texto();
    const std::size_t repartos = cuantos(leerTraza(t), "deal");
    // Tried again in the background while the server is away: 1 s, then 2 s ...
    ASSERT_TRUE(partida.esperar("next try in 2000 ms", 10s)) << partida.texto();
    servidor = std::make_unique<prueba::Servidor>(std::vector<std::string>{"--port", puerto}, db);
    ASSERT_TRUE(servidor->listo()) << servidor->log().texto();
    ASSERT_TRUE(esperarTraza(t, [](const std::vector<Json>& v) { return cuantos(v, "recv", "SincronizarDatos") >= 2; },
                             20s))
        << "the app is back on the server without a restart\n" << partida.texto();

    ASSERT_EQ(partida.esperarFin(120s), std::optional<int>(0)) << partida.texto();
    const std::vector<Json> v = leerTraza(t);
    std::string ultimo;  // the last game event
    for (const Json& j : v)
        if (j["ev"] != "send" && j["ev"] != "recv" && j["ev"] != "screen" && j["ev"] != "error") ultimo = j["ev"];
    EXPECT_EQ(ultimo, "match") << "the match was played to its end";
    EXPECT_GT(cuantos(v, "deal"), repartos) << "games were dealt after the server went";
    for (const Json& j : v)
        EXPECT_FALSE(j["ev"] == "screen" && j.value("open", "") == "CanvasReconexion(Clone)") << j.dump();
    fs::remove_all(dir);
}

// Killed mid online match, started again, the offer turned down with the back key, then a match
// against the computer played and left: the play screen has no table to go back to.
TEST(ConexionPerdida, AMatchAgainstTheComputerLeavesNoOfferToTheOnlineTableBeforeIt) {
    prueba::Servidor servidor({"--games-to-win", "3", "--bot-delay", "0.4"});
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    const fs::path dir = carpeta("oferta");
    const fs::path datos = dir / "datos", escena = dir / "escena.json", guion = dir / "guion.txt";
    ASSERT_FALSE(MatarEnPartida(servidor, datos, dir / "t1.jsonl", "M-4:0").is_null());

    std::ofstream(guion) << "until ConfirmarReconectar(Clone)/Botones/Aceptar 30\n"
                            "key Escape\nkeyup Escape\n"
                            "until CanvasMain(Clone)/Menu/Jugar 15\n"
                            "click CanvasMain(Clone)/Menu/Jugar\n"
                            "until Jugar(Clone)/Opciones/Bots 15\n"
                            "click Jugar(Clone)/Opciones/Bots\n"
                            "until NivelBots(Clone)/Opciones/Normal 15\n"
                            "click NivelBots(Clone)/Opciones/Normal\n"
                            "until GameBots(Clone)/CanvasJuego 15\n"
                            "frames 180\n"
                            "key Escape\nkeyup Escape\n"
                            "until ConfirmarSalir(Clone)/Dialogo/Botones/Aceptar 15\n"
                            "click ConfirmarSalir(Clone)/Dialogo/Botones/Aceptar\n"
                            "until CanvasJugar(Clone)/Opciones/SalirCanvasJugar 15\n"
                            "frames 5\n"
                         << "dump " << escena.string() << "\nquit\n";
    const fs::path t2 = dir / "t2.jsonl";
    prueba::Proceso otra(app(servidor, datos, {"--autoplay", "--trace", t2.string(), "--script", guion.string()}), true);
    ASSERT_EQ(otra.esperarFin(120s), std::optional<int>(0)) << otra.texto();

    std::ifstream in(escena);
    const Json nodos = Json::parse(in);
    bool visto = false;
    for (const Json& n : nodos)
        if (n["path"] == "CanvasJugar(Clone)/Opciones/buttonreconexion") {
            visto = true;
            EXPECT_EQ(n["visible"], false) << "\"Volver a la partida\" would open a table that is not there";
        }
    EXPECT_TRUE(visto);
    EXPECT_FALSE(hay(leerTraza(t2), "send", "PlayerMesa"));
    auto store = tapete::platform::SqliteSettingsStore::open(datos);
    EXPECT_FALSE(store->has("HoraConexion"));
    EXPECT_EQ(store->getString("Asiento", ""), "0");
    fs::remove_all(dir);
}

// The clock reads 03:58:30 when the app starts, it is killed before 04:00 and started again at
// 04:00:36: a minute or two after the connection went, across the hour, the seat is offered and
// rejoined.
TEST(ConexionPerdida, TheOfferToRejoinOutlivesTheTurnOfTheHour) {
    // Server players slow enough that the game dealt is still on when the app comes back.
    prueba::Servidor servidor({"--games-to-win", "5", "--bot-delay", "1"});
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    const fs::path dir = carpeta("hora");
    const fs::path datos = dir / "datos", guion = dir / "guion.txt", t2 = dir / "t2.jsonl";
    const auto inicio = std::chrono::steady_clock::now();
    // Killed 8 s after the deal: a rejoin time taken at the deal would be 8 s old.
    const Json deck = MatarEnPartida(servidor, datos, dir / "t1.jsonl", "M-8:0", {"--local-time", "20250314035830"}, 8s);
    ASSERT_FALSE(deck.is_null());
    const auto vivio =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    ASSERT_LT(vivio, 85000) << "the first run must end before 04:00 on its clock";
    {
        // The rejoin time is that of the loss, give or take one refresh, not that of the deal.
        auto store = tapete::platform::SqliteSettingsStore::open(datos);
        const auto hora = tapete::leerHoraConexion(store->getString("HoraConexion", ""), 0);
        ASSERT_TRUE(hora) << store->getString("HoraConexion", "");
        const auto inicioLocal = tapete::leerHoraConexion("20250314035830", 0);
        const double margen = tapete::CameraMain::kRenovarHoraConexion + 2.0;
        EXPECT_GE((*hora - *inicioLocal) * 1000, vivio - margen * 1000) << store->getString("HoraConexion", "");
    }

    GuionVolverALaMesa(guion);
    prueba::Proceso otra(app(servidor, datos, {"--autoplay", "--speed", "4", "--local-time", "20250314040036", "--trace",
                                               t2.string(), "--script", guion.string()}),
                         true);
    ASSERT_TRUE(esperarTraza(t2, [&](const std::vector<Json>& t) {
        for (const Json& j : t)
            if (j["ev"] == "recv" && j["name"] == "DatosReconectarPartida")
                return mismasCartasVistas(j["payload"]["message"]["juego"]["cartas"], deck);
        return false;
    }, 30s)) << otra.texto();
    otra.senal(SIGTERM);
    otra.esperarFin();
    fs::remove_all(dir);
}

// Back at seat 3 while the bidding runs: the server names nobody to play (-1) and asks the
// speaker again. No card may leave the app before the bidding is over.
TEST(ConexionPerdida, ASeatRejoinedMidBiddingPlaysNoCardBeforeTheBiddingEnds) {
    // Slow server players keep the bidding open long after the app is back.
    prueba::Servidor servidor({"--games-to-win", "3", "--bot-delay", "5"});
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    const fs::path dir = carpeta("puja");
    const fs::path datos = dir / "datos", guion = dir / "guion.txt", t2 = dir / "t2.jsonl";
    ASSERT_FALSE(MatarEnPartida(servidor, datos, dir / "t1.jsonl", "M-9:3").is_null());

    GuionVolverALaMesa(guion);
    prueba::Proceso otra(app(servidor, datos, {"--speed", "4", "--trace", t2.string(), "--script", guion.string()}), true);
    auto finDePuja = [](const std::vector<Json>& t) {
        for (const Json& j : t)
            if (j["ev"] == "recv" && (j["name"] == "FinApuesta" || j["name"] == "own FinApuesta")) return true;
        return false;
    };
    ASSERT_TRUE(esperarTraza(t2, finDePuja, 60s)) << otra.texto();
    otra.senal(SIGTERM);
    otra.esperarFin();

    bool reconectado = false, pujando = false;
    for (const Json& j : leerTraza(t2)) {
        if (j["ev"] == "recv" && j["name"] == "DatosReconectarPartida") {
            reconectado = true;
            pujando = j["payload"]["message"]["apostando"] == true;
            EXPECT_EQ(j["payload"]["message"]["ultimojugadorrecibetokenjugar"], -1);
        }
        if (j["ev"] == "recv" && (j["name"] == "FinApuesta" || j["name"] == "own FinApuesta")) break;
        EXPECT_FALSE(j["ev"] == "send" && j["name"] == "CartaMandadaServidor") << "a card in the bidding: " << j.dump();
    }
    ASSERT_TRUE(reconectado);
    ASSERT_TRUE(pujando) << "the app came back after the bidding: nothing was tried";
    fs::remove_all(dir);
}

}  // namespace
