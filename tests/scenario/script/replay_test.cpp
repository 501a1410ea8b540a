// `tapete --replay`: a match recorded by the real app with --trace, stepped through by a script
// on the real app, and traces it must refuse.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppGuion.h"

using nlohmann::json;
using script_test::AppGuion;
namespace fs = script_test::fs;

namespace {

std::vector<std::string> lineas(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

std::string leer(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shown text of the node whose path ends with `fin`; empty when not shown.
std::string texto(const std::string& dump, const std::string& fin) {
    for (const json& n : json::parse(dump))
        if (n["path"].get<std::string>().ends_with(fin) && n["visible"] == true && n["text"].is_string())
            return n["text"];
    return {};
}

bool esDeJuego(const json& e) {
    static const std::set<std::string> kJuego = {"deal", "bid", "contract", "play", "song", "trick", "result", "match"};
    return kJuego.contains(e["ev"].get<std::string>());
}

class Repeticion : public ::testing::Test {
protected:
    // A few games against the bots (a whole match takes too long for a test): the app stops after
    // its frames, mid-game, and the trace it wrote so far is whole line by line.
    static void SetUpTestSuite() {
        grabador_ = new AppGuion;
        traza_ = grabador_->dir / "games.trace";
        const auto s = grabador_->lanzar("--headless --start bots --autoplay --speed 400 --frames 720 --trace " +
                                         traza_.string());
        ASSERT_EQ(s.codigo, 0) << s.texto;
    }
    static void TearDownTestSuite() { delete grabador_; }

    static AppGuion* grabador_;
    static fs::path traza_;
};

AppGuion* Repeticion::grabador_ = nullptr;
fs::path Repeticion::traza_;

TEST_F(Repeticion, TheLastResultShowsItsGamesAndBackThenForwardShowsTheSameTable) {
    std::vector<json> juego;
    for (const std::string& l : lineas(traza_))
        if (json e = json::parse(l); esDeJuego(e)) juego.push_back(e);
    std::size_t k = juego.size();  // through the last result
    while (k > 0 && juego[k - 1]["ev"] != "result") --k;
    ASSERT_GT(k, 0u) << "the recording holds no whole game";
    const json ultimo = juego[k - 1];

    AppGuion app;
    const fs::path res = app.dir / "res.json", atras = app.dir / "atras.json", otraVez = app.dir / "otravez.json",
                   fin = app.dir / "fin.json";
    std::string guion = "until noticias 5\n";
    for (std::size_t i = 0; i < k; ++i) guion += "key Right\n";
    guion += "dump " + res.string() + "\nkey Left\ndump " + atras.string() + "\nkey Right\ndump " + otraVez.string() + "\n";
    // Past the end: the last step holds.
    for (std::size_t i = k; i < juego.size() + 3; ++i) guion += "key Right\n";
    guion += "dump " + fin.string() + "\nquit\n";
    const auto s = app.correr(guion, "--headless --replay " + traza_.string());
    ASSERT_EQ(s.codigo, 0) << s.texto;

    const std::string r = leer(res), a = leer(atras), o = leer(otraVez), f = leer(fin);
    const std::string n = std::to_string(juego.size());
    const std::string ganador = ultimo["winner"] == "Rojo" ? "Ganador: Rojos" : "Ganador: Azules";
    EXPECT_EQ(texto(r, "/textoganador"), ganador);
    EXPECT_EQ(texto(r, "/juegosrojos"), std::to_string(ultimo["games"][0].get<int>()));
    EXPECT_EQ(texto(r, "/juegosazules"), std::to_string(ultimo["games"][1].get<int>()));
    EXPECT_EQ(texto(a, "/textoganador"), "");  // one back: the last card, no result yet
    EXPECT_NE(a, r);
    EXPECT_EQ(o, r);
    EXPECT_EQ(texto(f, "/noticias").rfind("Paso " + n + "/" + n, 0), 0u) << texto(f, "/noticias");
}

TEST_F(Repeticion, AMidGameStepShowsTheHandsTrickAndBidsAndComesBackTheSame) {
    // Steps into the first game: the deal, its bids, then cards on the table.
    std::vector<json> juego;
    for (const std::string& l : lineas(traza_))
        if (json e = json::parse(l); esDeJuego(e)) juego.push_back(e);
    std::size_t k = 0;  // through the first play
    while (k < juego.size() && juego[k]["ev"] != "play") ++k;
    ASSERT_LT(k, juego.size());
    ++k;

    AppGuion app;
    const fs::path uno = app.dir / "uno.json", dos = app.dir / "dos.json";
    std::string guion = "until noticias 5\n";
    for (std::size_t i = 0; i < k; ++i) guion += "key Right\n";
    guion += "dump " + uno.string() + "\n";
    for (int i = 0; i < 3; ++i) guion += "key Left\n";
    for (int i = 0; i < 3; ++i) guion += "key Right\n";
    guion += "dump " + dos.string() + "\nquit\n";
    const auto s = app.correr(guion, "--headless --replay " + traza_.string());
    ASSERT_EQ(s.codigo, 0) << s.texto;

    const std::string d = leer(uno);
    int enMano = 0, enBaza = 0;
    for (const json& n : json::parse(d)) {
        const std::string p = n["path"];
        if (!n.contains("image") || n["image"][0] != "Baraja_espanhola_completa") continue;
        if (p.find("/CanvasPlayer") != std::string::npos) ++enMano;
        if (p.find("/CanvasCard") != std::string::npos) ++enBaza;
    }
    EXPECT_EQ(enMano, 19);  // 20 dealt, one played
    EXPECT_EQ(enBaza, 1);
    EXPECT_EQ(texto(d, "/noticias"), "Paso " + std::to_string(k) + "/" + std::to_string(juego.size()) + ": Carta");
    EXPECT_EQ(leer(dos), d);
}

TEST_F(Repeticion, ABadTraceIsRefusedWithItsLine) {
    const std::vector<std::string> real = lineas(traza_);
    std::size_t primeraBaza = 0;
    while (primeraBaza < real.size() && json::parse(real[primeraBaza])["ev"] != "trick") ++primeraBaza;
    ASSERT_LT(primeraBaza, real.size());
    json otraBaza = json::parse(real[primeraBaza]);
    otraBaza["winner"] = (otraBaza["winner"].get<int>() + 1) % 4;
    std::vector<std::string> trucada(real.begin(), real.begin() + long(primeraBaza));
    trucada.push_back(otraBaza.dump());

    struct Caso {
        const char* que;
        std::vector<std::string> lineas;
        std::string mensaje;
    };
    const std::vector<Caso> casos = {
        {"not JSON", {"{\"ev\":\"deal\""}, "line 1: not JSON"},
        {"a seat out of range", {"{\"ev\":\"play\",\"seat\":9,\"card\":[\"oros\",\"as\"]}"}, "line 1: play: \"seat\""},
        {"a bid before any deal", {"{\"ev\":\"bid\",\"seat\":0,\"bid\":2}"}, "line 1: no deal before it"},
        {"no game events", {"{\"ev\":\"screen\",\"open\":\"CanvasMain(Clone)\"}"}, "no game events"},
        {"a trick the cards do not give", trucada, "line " + std::to_string(primeraBaza + 1) + ": the cards played give another trick"},
    };
    AppGuion app;
    for (const Caso& c : casos) {
        const fs::path f = app.dir / "mala.trace";
        {
            std::ofstream out(f);
            for (const std::string& l : c.lineas) out << l << "\n";
        }
        const auto s = app.lanzar("--headless --replay " + f.string());
        EXPECT_EQ(s.codigo, 2) << c.que << ": " << s.texto;
        EXPECT_NE(s.texto.find(c.mensaje), std::string::npos) << c.que << ": " << s.texto;
    }
}

}  // namespace
