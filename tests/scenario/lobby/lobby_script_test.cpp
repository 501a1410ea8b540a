// `tapete --script` on the menus and the lobby: the connection indicator while no server answers,
// and the lobby in a small window, where the panels grow and the list scrolls to the last table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "AppGuion.h"
#include "Lobby.h"
#include "ServidorGuion.h"
#include "Scripts/IndicadorConexion.h"
#include "platform/SettingsStore.h"

using namespace lobby_test;
using camera_test::ServidorGuion;
using script_test::AppGuion;
using script_test::Salida;
using tapete::IndicadorConexion;

namespace {

// The dump of a script, by path.
std::map<std::string, Json> leerDump(const fs::path& file) {
    std::ifstream in(file);
    std::map<std::string, Json> out;
    const Json j = Json::parse(in, nullptr, false);
    if (!j.is_array()) return out;
    for (const Json& n : j) out[n["path"].get<std::string>()] = n;
    return out;
}

TEST(SinServidor, TheMenusSaySoAndTheOnlineEntriesTellInsteadOfOpening) {
    AppGuion app;
    const std::string aviso = std::string(IndicadorConexion::kAviso);
    const std::string mensaje = std::string(IndicadorConexion::kMensaje);
    const fs::path dump = app.dir / "menu.json";
    const Salida s = app.correr(
        "until CanvasMain(Clone)/Conexion/Aviso 5\n"
        "expect CanvasMain(Clone)/Conexion/Aviso " + aviso + "\n"
        "click CanvasMain(Clone)/Menu/Jugar\n"
        "click Jugar(Clone)/Opciones/OnLine\n"
        "until CanvasMain(Clone)/Conexion/Mensaje 2\n"
        "expect CanvasMain(Clone)/Conexion/Mensaje " + mensaje + "\n"
        "dump " + dump.string() + "\n"
        // The play screen's entry, reached from a bots table left at once.
        "click Jugar(Clone)/Opciones/Bots\n"
        "until NivelBots(Clone)/Opciones/Normal 2\n"
        "click NivelBots(Clone)/Opciones/Normal\n"
        "until GameBots(Clone) 2\n"
        "key Escape\n"
        "until ConfirmarSalir(Clone)/Dialogo/Botones/Aceptar 2\n"
        "click ConfirmarSalir(Clone)/Dialogo/Botones/Aceptar\n"
        "until CanvasJugar(Clone)/Opciones/JugarOnLine 5\n"
        "expect CanvasJugar(Clone)/Conexion/Aviso " + aviso + "\n"
        "click CanvasJugar(Clone)/Opciones/JugarOnLine\n"
        "until CanvasJugar(Clone)/Conexion/Mensaje 2\n"
        "expect CanvasJugar(Clone)/Conexion/Mensaje " + mensaje + "\n"
        "quit\n");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const auto escena = leerDump(dump);
    ASSERT_FALSE(escena.empty());
    EXPECT_FALSE(escena.count("CanvasMesas(Clone)")) << "the lobby did not open";
    EXPECT_TRUE(tapete::platform::SqliteSettingsStore::open(app.datos())->has("Mesa"))
        << "the bots table's key stays: the lobby, which gives it up, did not open";

    // One line per failed attempt, each with its next delay, and nothing else from the connection.
    const std::regex intento(R"(socket\.io: connect to ws://127\.0\.0\.1:\d+ failed: Connection refused; next try in (\d+) ms)");
    std::istringstream lineas(s.texto);
    std::vector<int> esperas;
    for (std::string l; std::getline(lineas, l);) {
        if (l.find("socket.io") == std::string::npos) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, intento)) << l;
        esperas.push_back(std::stoi(m[1]));
    }
    ASSERT_FALSE(esperas.empty());
    for (std::size_t i = 1; i < esperas.size(); ++i) EXPECT_GT(esperas[i], esperas[i - 1]) << s.texto;
}

// The app runs on its own thread; this one answers the lobby's "ShowMesas" as a server would.
Salida conServidor(ServidorGuion& server, AppGuion& app, const std::string& guion, const std::string& opciones,
                   const Json& lista) {
    app.servidor = server.url();
    Salida s;
    std::thread corre([&] { s = app.correr(guion, opciones); });
    if (server.waitFor([](const Json& j) { return j.value("name", "") == "ShowMesas"; }, 30s))
        server.emit("Mesas", lista);
    corre.join();
    return s;
}

TEST(LobbyPequeno, InASmallWindowTheTablesGrowAndTheLastOneIsReachedByScrolling) {
    ServidorGuion server;
    ASSERT_NE(server.port(), 0) << "the npm server did not start (npm ci in tests/scenario/camera/server)";
    Json lista = mesasVacias();
    lista["Mesas"]["M-35"]["njugadores"] = 1;
    lista["Mesas"]["M-35"]["jugadores"]["0"] = jugador("Ana");
    AppGuion app;
    const fs::path menu = app.dir / "menu.json";
    const fs::path lobby = app.dir / "lobby.json";
    const fs::path arrastrado = app.dir / "arrastrado.json";
    const Salida s = conServidor(server, app,
        // Time for the connection to open, so the online entry leads in.
        "wait 3\n"
        "dump " + menu.string() + "\n"
        "click CanvasMain(Clone)/Menu/Jugar\n"
        "click Jugar(Clone)/Opciones/OnLine\n"
        "until CanvasMesas(Clone)/Mesas 10\n"
        "expect Canvas35/Asiento0 Ana\n"
        "dump " + lobby.string() + "\n"
        // A finger pulls the second row up to where the first was.
        "drag Canvas4 Canvas1\n"
        "dump " + arrastrado.string() + "\n"
        "click Canvas35/Asiento3\n"
        "until GameController(Clone)/CanvasJuego 5\n"
        "quit\n",
        "--headless --size 640x360", lista);
    ASSERT_EQ(s.codigo, 0) << s.texto;

    const auto escenaMenu = leerDump(menu);
    ASSERT_TRUE(escenaMenu.count("CanvasMain(Clone)/Conexion/Aviso"));
    EXPECT_EQ(escenaMenu.at("CanvasMain(Clone)/Conexion/Aviso")["visible"], false) << "connected: no notice";

    const auto escena = leerDump(lobby);
    ASSERT_TRUE(escena.count("CanvasMesas(Clone)/Mesas/Content/Canvas1"));
    // Half the pixels per design unit: the panels are twice their size, three to a row.
    const Json& uno = escena.at("CanvasMesas(Clone)/Mesas/Content/Canvas1");
    const Json& dos = escena.at("CanvasMesas(Clone)/Mesas/Content/Canvas2");
    const Json& cuatro = escena.at("CanvasMesas(Clone)/Mesas/Content/Canvas4");
    EXPECT_GE(uno["size"][0].get<double>(), 2 * 160.0);
    EXPECT_EQ(dos["position"][1], uno["position"][1]);
    EXPECT_GT(cuatro["position"][1].get<double>(), uno["position"][1].get<double>()) << "table 4 starts row two";
    EXPECT_GT(escena.at("CanvasMesas(Clone)/Mesas/Content/Canvas35")["position"][1].get<double>(), 720.0)
        << "the last table starts out of sight";

    const auto despues = leerDump(arrastrado);
    const double fila = cuatro["position"][1].get<double>() - uno["position"][1].get<double>();
    EXPECT_NEAR(despues.at("CanvasMesas(Clone)/Mesas/Content/Canvas4")["position"][1].get<double>(),
                uno["position"][1].get<double>(), 0.1 * fila);

    auto store = tapete::platform::SqliteSettingsStore::open(app.datos());
    EXPECT_EQ(store->getString("Mesa", ""), "M-35");
    EXPECT_EQ(store->getString("Asiento", ""), "3");
}

}  // namespace
