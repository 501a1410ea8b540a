// A 20 s partition of one app from its server, across a heartbeat, with each in a network
// namespace of its own joined by a veth pair and the partition made with nftables in the app's.
// The server (default options, --trace) ends the connection when its ping goes unanswered; the
// app shows the connection-lost screen, Reintentar (pressed by --script) sits it down again, and
// the game it is sent is the server's: its own cards, the trick on the table and the cards
// already played, then the same next cards the server traced. Needs root, ip and nft; skipped
// without them.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Proceso.h"
#include "Reglas/Baraja.h"
#include "Trazas.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using trazas::carpeta;
using trazas::esperarTraza;
using trazas::leerTraza;

// The server's ping interval and the wait for its answer (the socket.io defaults it runs with).
constexpr auto kPing = 25s;

std::string programa(const std::vector<std::string>& donde) {
    for (const std::string& p : donde)
        if (::access(p.c_str(), X_OK) == 0) return p;
    return "";
}

// Runs a command to its end; its exit code (-1 when it did not end).
int correr(const std::vector<std::string>& argv) {
    prueba::Proceso p(argv, true);
    const auto fin = p.esperarFin(20s);
    return fin.value_or(-1);
}

// Two namespaces, "s" (the server, 10.201.x.1) and "a" (the app, 10.201.x.2), on one veth pair.
class Red {
public:
    Red() : ip_(programa({"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})),
            nft_(programa({"/usr/sbin/nft", "/sbin/nft", "/usr/bin/nft"})) {
        if (::geteuid() != 0) porque_ = "not root";
        else if (ip_.empty()) porque_ = "no ip (iproute2)";
        else if (nft_.empty()) porque_ = "no nft (nftables)";
        if (!porque_.empty()) return;
        const std::string n = std::to_string(::getpid() % 100000);
        servidor_ = "tps" + n;
        app_ = "tpa" + n;
        const std::string red = "10.201." + std::to_string(::getpid() % 250 + 1) + ".";
        ipServidor_ = red + "1";
        // A run killed before its clean-up leaves its namespaces; a later process of the same
        // number takes them over.
        correr({ip_, "netns", "del", app_});
        correr({ip_, "netns", "del", servidor_});
        const std::vector<std::vector<std::string>> pasos = {
            {ip_, "netns", "add", servidor_},
            {ip_, "netns", "add", app_},
            {ip_, "link", "add", servidor_, "type", "veth", "peer", "name", app_},
            {ip_, "link", "set", servidor_, "netns", servidor_},
            {ip_, "link", "set", app_, "netns", app_},
            {ip_, "-n", servidor_, "addr", "add", ipServidor_ + "/30", "dev", servidor_},
            {ip_, "-n", app_, "addr", "add", red + "2/30", "dev", app_},
            {ip_, "-n", servidor_, "link", "set", servidor_, "up"},
            {ip_, "-n", app_, "link", "set", app_, "up"},
            {ip_, "-n", servidor_, "link", "set", "lo", "up"},
            {ip_, "-n", app_, "link", "set", "lo", "up"},
        };
        for (const auto& p : pasos)
            if (correr(p) != 0) {
                porque_ = "network namespaces could not be made (" + p[1] + " " + p[2] + ")";
                return;
            }
        lista_ = true;
    }
    ~Red() {
        if (servidor_.empty()) return;
        correr({ip_, "netns", "del", app_});
        correr({ip_, "netns", "del", servidor_});
    }
    bool lista() const { return lista_; }
    const std::string& porque() const { return porque_; }
    const std::string& ipServidor() const { return ipServidor_; }

    std::vector<std::string> enServidor(std::vector<std::string> argv) const { return en(servidor_, std::move(argv)); }
    std::vector<std::string> enApp(std::vector<std::string> argv) const { return en(app_, std::move(argv)); }

    // Every packet in and out of the app's namespace dropped, and let through again.
    bool Cortar(const fs::path& reglas) const {
        std::ofstream(reglas) << "table inet particion {\n"
                                 "  chain entrada { type filter hook input priority 0; policy drop; }\n"
                                 "  chain salida { type filter hook output priority 0; policy drop; }\n"
                                 "}\n";
        return correr(enApp({nft_, "-f", reglas.string()})) == 0;
    }
    bool Restablecer() const { return correr(enApp({nft_, "delete", "table", "inet", "particion"})) == 0; }

private:
    std::vector<std::string> en(const std::string& ns, std::vector<std::string> argv) const {
        argv.insert(argv.begin(), {ip_, "netns", "exec", ns});
        return argv;
    }
    std::string ip_, nft_, servidor_, app_, ipServidor_, porque_;
    bool lista_ = false;
};

Json carta(const Json& c) { return c.is_array() ? c : Json::array({c["palo"], c["figura"]}); }

TEST(Particion, TwentySecondsAcrossAHeartbeatThenReintentarRejoinsWithTheServersHandAndTrick) {
    Red red;
    if (!red.lista()) GTEST_SKIP() << red.porque();
    const fs::path dir = carpeta("particion");
    const fs::path ts = dir / "servidor.jsonl", ta = dir / "app.jsonl", guion = dir / "guion.txt";
    prueba::Proceso servidor(red.enServidor({TAPETE_SERVER, "--bind", red.ipServidor(), "--port", "3000", "--db",
                                             (dir / "server.db").string(), "--trace", ts.string()}),
                             true);
    ASSERT_TRUE(servidor.esperar("listening on ", 15s)) << servidor.texto();

    std::ofstream(guion) << "until CanvasReconexion(Clone)/Panel/Acciones/Reintentar 150\n"
                            "click CanvasReconexion(Clone)/Panel/Acciones/Reintentar\n"
                            "until GameController(Clone)/CanvasJuego 30\n";
    prueba::Proceso app(red.enApp({TAPETE_APP, "--headless", "--server", "ws://" + red.ipServidor() + ":3000",
                                   "--data-dir", (dir / "datos").string(), "--start", "table:M-3:0", "--autoplay",
                                   "--trace", ta.string(), "--script", guion.string()}),
                        true);
    // The connection opened about now: the server pings at 25 s, 50 s ...
    ASSERT_TRUE(esperarTraza(ta, [](const std::vector<Json>& t) {
        for (const Json& j : t)
            if (j.value("ev", "") == "recv" && j.value("name", "") == "SincronizarDatos") return true;
        return false;
    }, 15s)) << app.texto();
    const auto abierta = std::chrono::steady_clock::now();
    // The server's players join after the 30 s start wait.
    ASSERT_TRUE(esperarTraza(ta, [](const std::vector<Json>& t) {
        for (const Json& j : t)
            if (j.value("ev", "") == "deal") return true;
        return false;
    }, 60s)) << app.texto() << "\n--- server\n" << servidor.texto();
    // The cut starts 5 s before the next ping, so the ping goes unanswered.
    auto ping = abierta + kPing;
    while (ping - 5s < std::chrono::steady_clock::now()) ping += kPing;
    std::this_thread::sleep_until(ping - 5s);
    ASSERT_TRUE(red.Cortar(dir / "particion.nft"));
    std::this_thread::sleep_for(20s);
    ASSERT_TRUE(red.Restablecer());

    // Lost, Reintentar, back at the seat with the game.
    Json datos;
    std::size_t desde = 0;  // the app trace's line of the rejoin
    ASSERT_TRUE(esperarTraza(ta, [&](const std::vector<Json>& t) {
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i].value("ev", "") == "recv" && t[i].value("name", "") == "DatosReconectarPartida") {
                datos = t[i]["payload"]["message"];
                desde = i;
                return true;
            }
        return false;
    }, 90s)) << app.texto() << "\n--- server\n" << servidor.texto();
    // Some of the game after it, to compare with the server's.
    ASSERT_TRUE(esperarTraza(ta, [&](const std::vector<Json>& t) {
        std::size_t n = 0;
        for (std::size_t i = desde; i < t.size(); ++i) n += t[i].value("ev", "") == "play";
        return n >= 2;
    }, 60s)) << app.texto();
    const std::vector<Json> traza = leerTraza(ta);
    app.senal(SIGTERM);
    app.esperarFin();
    servidor.senal(SIGTERM);
    servidor.esperarFin();

    bool perdida = false;
    for (std::size_t i = 0; i < desde; ++i)
        perdida = perdida || (traza[i].value("ev", "") == "screen" && traza[i].value("open", "") == "CanvasReconexion(Clone)");
    EXPECT_TRUE(perdida) << "the connection-lost screen was shown";
    const Json& juego = datos["juego"];
    ASSERT_EQ(juego["cartas"].size(), 20u) << "the app came back between two games: nothing to compare\n" << datos.dump();

    // The server's game: the deal whose cards of seat 0 the payload shows, and its cards since.
    const int mano = datos["mano"];
    const std::vector<Json> servidorTraza = leerTraza(ts);
    std::optional<std::size_t> reparto;
    for (std::size_t i = 0; i < servidorTraza.size(); ++i) {
        const Json& j = servidorTraza[i];
        if (j.value("ev", "") != "deal" || j.value("mesa", "") != "M-3" || j["mano"] != mano) continue;
        bool mia = true;
        for (int k = 0; k < 20; ++k)
            if (Reglas::AsientoDeCarta(k, mano) == 0) mia = mia && carta(juego["cartas"][k]) == j["deck"][k];
        if (mia) reparto = i;
    }
    ASSERT_TRUE(reparto) << "no deal of the server gives seat 0 the cards it was sent";
    std::vector<Json> jugadas;  // [seat, card] in the order played
    std::vector<std::size_t> bazas;  // how many cards had been played at each trick's end
    for (std::size_t i = *reparto + 1; i < servidorTraza.size(); ++i) {
        const Json& j = servidorTraza[i];
        if (j.value("mesa", "") != "M-3") continue;
        if (j["ev"] == "deal") break;
        if (j["ev"] == "play") jugadas.push_back(Json::array({j["seat"], j["card"]}));
        if (j["ev"] == "trick") bazas.push_back(jugadas.size());
    }
    std::multiset<std::string> enPilas;
    for (const char* pila : {"cartasrojo", "cartasazul"})
        for (const Json& c : juego[pila])
            if (c["figura"] != "cantar") enPilas.insert(carta(c).dump());
    const std::size_t jugadasAntes = enPilas.size() + juego["cartasmano"].size();
    ASSERT_LE(jugadasAntes, jugadas.size());
    std::multiset<std::string> servidorPilas;
    std::size_t finBaza = 0;
    for (std::size_t b : bazas)
        if (b <= jugadasAntes) finBaza = b;
    for (std::size_t k = 0; k < finBaza; ++k) servidorPilas.insert(jugadas[k][1].dump());
    EXPECT_EQ(enPilas, servidorPilas) << "the tricks already won";
    Json mesa = Json::array(), servidorMesa = Json::array();
    for (const Json& c : juego["cartasmano"]) mesa.push_back(Json::array({c["jugador"], carta(c)}));
    for (std::size_t k = finBaza; k < jugadasAntes; ++k) servidorMesa.push_back(jugadas[k]);
    EXPECT_EQ(mesa, servidorMesa) << "the trick on the table";
    // And the game goes on as the server's does.
    std::size_t siguiente = jugadasAntes;
    for (std::size_t i = desde; i < traza.size() && siguiente < jugadas.size(); ++i)
        if (traza[i].value("ev", "") == "play") {
            EXPECT_EQ(Json::array({traza[i]["seat"], traza[i]["card"]}), jugadas[siguiente]) << "card " << siguiente;
            ++siguiente;
        }
    EXPECT_GT(siguiente, jugadasAntes);
    for (std::size_t i = desde; i < traza.size(); ++i)
        EXPECT_NE(traza[i].value("ev", ""), "error") << traza[i].dump();
    fs::remove_all(dir);
}

}  // namespace
