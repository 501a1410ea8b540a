// Two real apps and a real tapete-server: one makes a private table from the lobby and reads
// its code off the screen, the other types a wrong code, then the right one, and both play a
// match there with the server's players to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameOnLine/Privadas.h"
#include "Proceso.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

std::map<std::string, Json> LeerDump(const fs::path& f) {
    std::map<std::string, Json> out;
    std::ifstream in(f);
    // One node a line, inside a JSON array: " {...},".
    for (std::string l; std::getline(in, l);) {
        while (!l.empty() && (l.back() == ',' || l.back() == ' ')) l.pop_back();
        Json j = Json::parse(l, nullptr, false);
        if (!j.is_discarded() && j.is_object() && j.contains("path")) out[j["path"].get<std::string>()] = j;
    }
    return out;
}

void Escribir(const fs::path& f, const std::string& texto) { std::ofstream(f) << texto; }

constexpr const char* kAlLobby =
    "wait 3\n"  // the connection opens, so the online entry leads to the lobby
    "click CanvasMain(Clone)/Menu/Jugar\n"
    "click Jugar(Clone)/Opciones/OnLine\n"
    "until CanvasMesas(Clone)/Mesas 10\n"
    "click CanvasMesas(Clone)/Barra/MesaPrivada\n";

// Waits for the exit of `app`, reading the others' output meanwhile so no pipe fills up.
std::optional<int> Fin(prueba::Proceso& app, std::vector<prueba::Proceso*> otros, std::chrono::seconds limite) {
    const auto hasta = prueba::Reloj::now() + limite;
    while (prueba::Reloj::now() < hasta) {
        if (auto c = app.esperarFin(50ms)) return c;
        for (prueba::Proceso* o : otros) o->todas();
    }
    return std::nullopt;
}

}  // namespace

TEST(MesaPrivada, TwoAppsMeetByTheCodeAndPlayAMatchWithTheServersPlayers) {
    const fs::path dir = fs::temp_directory_path() / ("tapete-mesa-privada-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path traza = dir / "server.jsonl";
    prueba::Servidor servidor({"--bot-delay", "0.1", "--trace", traza.string()});
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    const std::string url = "ws://" + servidor.url().substr(servidor.url().find("://") + 3);
    // The first app's table calls the server's players after its wait (30 s of its game clock):
    // at speed 2 that leaves the second app time to sit down.
    auto app = [&](const std::string& quien, const char* velocidad) {
        const fs::path d = dir / quien;
        fs::create_directories(d);
        return std::make_unique<prueba::Proceso>(
            std::vector<std::string>{TAPETE_APP, "--headless", "--server", url, "--data-dir", (d / "datos").string(),
                                     "--autoplay", "--speed", velocidad, "--matches", "1", "--script",
                                     (d / "guion.txt").string(), "--trace", (d / "trace.jsonl").string()},
            true);
    };

    const fs::path creada = dir / "a" / "creada.json";
    fs::create_directories(dir / "a");
    Escribir(dir / "a" / "guion.txt", std::string(kAlLobby) +
                                          "click CanvasMesas(Clone)/Privada/Crear\n"
                                          "until CanvasMesas(Clone)/Privada/Copiar 10\n"
                                          "click CanvasMesas(Clone)/Privada/Copiar\n"
                                          "until CanvasMesas(Clone)/Privada/Aviso 5\n"
                                          "expect CanvasMesas(Clone)/Privada/Aviso Código copiado.\n"
                                          "dump " + creada.string() + "\n"
                                          "click CanvasMesas(Clone)/Privada/Asientos/Asiento0\n"
                                          "until GameController(Clone)/CanvasJuego 10\n"
                                          "wait 300\n");  // the end of the script would quit; --matches 1 does
    auto a = app("a", "2");
    std::string codigo;
    for (const auto hasta = prueba::Reloj::now() + 40s; codigo.empty() && prueba::Reloj::now() < hasta;) {
        ASSERT_FALSE(a->esperarFin(100ms)) << a->texto();
        const auto escena = LeerDump(creada);
        if (auto it = escena.find("CanvasMesas(Clone)/Privada/Codigo"); it != escena.end())
            if (it->second["text"].is_string()) codigo = it->second["text"].get<std::string>();
        servidor.log().todas();
    }
    ASSERT_EQ(codigo.size(), GameOnLine::kLargoCodigo) << a->texto();
    ASSERT_TRUE(GameOnLine::NormalizarCodigo(codigo));

    // A wrong code first: the card says so and the lobby stays.
    std::string malo = codigo;
    malo[0] = malo[0] == 'Z' ? 'Y' : 'Z';
    fs::create_directories(dir / "b");
    Escribir(dir / "b" / "guion.txt",
             std::string(kAlLobby) +
                 "click CanvasMesas(Clone)/Privada/Unirse\n"
                 "type " + malo + "\n"
                 "click CanvasMesas(Clone)/Privada/Asientos/Asiento2\n"
                 "until CanvasMesas(Clone)/Privada/Aviso 10\n"
                 "expect CanvasMesas(Clone)/Privada/Aviso " + std::string(GameOnLine::kCodigoErroneo.texto) + "\n"
                 "click CanvasMesas(Clone)/Privada/Unirse\n"
                 "type " + codigo.substr(0, 3) + " " + codigo.substr(3) + "\n"
                 "click CanvasMesas(Clone)/Privada/Asientos/Asiento2\n"
                 "until GameController(Clone)/CanvasJuego 10\n"
                 "wait 300\n");
    auto b = app("b", "8");

    // Both sit; the table fills with the server's players when its wait is over, and each app
    // quits after the match.
    EXPECT_EQ(Fin(*a, {b.get(), &servidor.log()}, 120s), std::optional<int>(0)) << a->texto();
    EXPECT_EQ(Fin(*b, {&servidor.log()}, 30s), std::optional<int>(0)) << b->texto();

    std::ifstream in(traza);
    int repartos = 0, partidas = 0;
    for (std::string l; std::getline(in, l);) {
        const Json j = Json::parse(l, nullptr, false);
        if (j.is_discarded() || j.value("mesa", "").rfind("P-", 0) != 0) continue;
        repartos += j.value("ev", "") == "deal";
        partidas += j.value("ev", "") == "match";
    }
    EXPECT_GE(repartos, 1);
    EXPECT_EQ(partidas, 1) << "the match at the private table did not end";
    EXPECT_FALSE(servidor.log().contiene(codigo)) << "the code was logged";
    fs::remove_all(dir);
}
