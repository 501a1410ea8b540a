// `tapete --replay`: a match recorded by the real app with --trace, stepped through by a script
// on the real app, and traces it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <numeric>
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

// What the live table shows after each game event, worked out from the trace alone.
struct Esperado {
    int myposicion = 0;
    int mano = 0;
    std::vector<std::string> nombres;
    std::array<int, 4> cartas{};     // by seat, still in the hand
    std::array<int, 4> cantes{};     // by seat, song cards beside the hand
    std::array<bool, 4> oculta{};    // by seat: the partner of a contract bid sits out, hand hidden
    std::array<int, 4> enBaza{};     // by screen position, cards on the trick areas
    std::array<int, 4> pilas{};      // by screen position, collected cards
    bool resultado = false;          // the result panel over a cleared table

    int posicion(int asiento) const { return (asiento - myposicion + 4) % 4; }

    void aplicar(const json& e) {
        const std::string ev = e["ev"];
        if (ev == "deal") {
            *this = Esperado{};
            myposicion = e["myposicion"];
            mano = e["mano"];
            for (const json& n : e["names"]) nombres.push_back(n);
            cartas = {5, 5, 5, 5};
        } else if (ev == "bid") {
            if (e["bid"].get<int>() > 1) oculta[(e["seat"].get<int>() + 2) % 4] = true;
        } else if (ev == "play") {
            const int s = e["seat"];
            --cartas[s];
            if (std::accumulate(enBaza.begin(), enBaza.end(), 0) == 4 - int(std::count(oculta.begin(), oculta.end(), true)))
                enBaza = {};
            ++enBaza[posicion(s)];
        } else if (ev == "song") {
            ++cantes[e["seat"].get<int>()];
        } else if (ev == "trick") {
            pilas[posicion(e["winner"])] += std::accumulate(enBaza.begin(), enBaza.end(), 0);
            enBaza = {};
        } else if (ev == "result" || ev == "match") {
            resultado = true;
            oculta = {};  // every hand area shows again for the next deal
        }
    }
};

struct Mostrado {
    std::array<int, 4> caras{}, dorsos{}, enBaza{}, pilas{};  // by screen position
    std::array<bool, 4> manoVisible{};
    std::array<std::string, 4> nombres;  // by panel
    std::string reparte;
};

Mostrado mostrado(const std::string& dump) {
    Mostrado m;
    const auto lugar = [](const std::string& p, const std::string& area) {
        const auto i = p.find("/" + area);
        return i == std::string::npos ? -1 : p[i + area.size() + 1] - '0';
    };
    for (const json& n : json::parse(dump)) {
        const std::string p = n["path"];
        if (!n["visible"].get<bool>()) continue;
        const bool carta = p.find("/Card(Clone)") != std::string::npos && n.contains("image");
        const bool dorso = carta && n["image"][0] == "card_back";
        if (int k = lugar(p, "CanvasPlayer"); k >= 0) {
            if (!carta) m.manoVisible[k] = true;
            else ++(dorso ? m.dorsos : m.caras)[k];
        }
        if (int k = lugar(p, "CanvasCard"); k >= 0 && carta) ++m.enBaza[k];
        if (int k = lugar(p, "CanvasWin"); k >= 0 && carta) ++m.pilas[k];
        if (int k = lugar(p, "CanvasDatosJugador"); k >= 0 && p.ends_with("/Nombre")) m.nombres[k] = n["text"];
        if (p.ends_with("/handplayer")) m.reparte = n["text"];
    }
    return m;
}

TEST_F(Repeticion, EveryStepShowsEachHandTheTrickThePilesAndTheNamesAsTheTableDid) {
    std::vector<json> juego;
    for (const std::string& l : lineas(traza_))
        if (json e = json::parse(l); esDeJuego(e)) juego.push_back(e);
    ASSERT_GT(juego.size(), 40u);
    ASSERT_EQ(juego[0]["ev"], "deal");
    ASSERT_TRUE(juego[0].contains("names"));

    AppGuion app;
    std::string guion = "until noticias 5\n";
    for (std::size_t i = 1; i <= juego.size(); ++i)
        guion += "key Right\ndump " + (app.dir / (std::to_string(i) + ".json")).string() + "\n";
    // Back three steps and forward again: the same table.
    const fs::path otraVez = app.dir / "otravez.json";
    guion += "key Left\nkey Left\nkey Left\nkey Right\nkey Right\nkey Right\ndump " + otraVez.string() + "\nquit\n";
    const auto s = app.correr(guion, "--headless --frames 7200 --replay " + traza_.string());
    ASSERT_EQ(s.codigo, 0) << s.texto;

    Esperado e;
    for (std::size_t i = 1; i <= juego.size(); ++i) {
        e.aplicar(juego[i - 1]);
        const std::string d = leer(app.dir / (std::to_string(i) + ".json"));
        const Mostrado m = mostrado(d);
        SCOPED_TRACE("step " + std::to_string(i) + ": " + juego[i - 1].dump().substr(0, 60));
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE("seat " + std::to_string(s));
            const int p = e.posicion(s);
            const bool cartas = !e.resultado && !e.oculta[s];
            EXPECT_EQ(m.manoVisible[p], !e.oculta[s]);
            // The player's own cards face up at the bottom, the others' backs; songs face up.
            const int mias = s == e.myposicion ? e.cartas[s] : 0;
            EXPECT_EQ(m.caras[p], cartas ? mias + e.cantes[s] : 0);
            EXPECT_EQ(m.dorsos[p], cartas ? e.cartas[s] - mias : 0);
            EXPECT_EQ(m.enBaza[p], e.resultado ? 0 : e.enBaza[p]);
            EXPECT_EQ(m.pilas[p], e.resultado ? 0 : e.pilas[p]);
            EXPECT_EQ(m.nombres[(s - e.myposicion + 3) % 4], e.nombres[s]);
        }
        EXPECT_EQ(m.reparte, e.nombres[(e.mano + 3) % 4]);
        if (::testing::Test::HasFailure()) break;  // one step's faults are enough to read
    }
    EXPECT_EQ(leer(otraVez), leer(app.dir / (std::to_string(juego.size()) + ".json")));
}

TEST_F(Repeticion, SpacePlaysOnByItselfToTheEnd) {
    // The recording through its first result: playing on stops there, the panel up.
    const std::vector<std::string> todas = lineas(traza_);
    std::vector<std::string> primera;
    std::size_t pasos = 0;
    for (const std::string& l : todas) {
        primera.push_back(l);
        const json e = json::parse(l);
        pasos += esDeJuego(e);
        if (e["ev"] == "result") break;
    }
    AppGuion app;
    const fs::path f = app.dir / "primera.trace", fin = app.dir / "fin.json";
    {
        std::ofstream out(f);
        for (const std::string& l : primera) out << l << "\n";
    }
    // The game clock runs fast: the table's waits pass in a frame or two each.
    const auto s = app.correr("until noticias 5\nkey Space\nuntil mainfinjuego 30\ndump " + fin.string() + "\nquit\n",
                              "--headless --speed 1000 --replay " + f.string());
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::string n = std::to_string(pasos);
    EXPECT_EQ(texto(leer(fin), "/noticias").rfind("Paso " + n + "/" + n, 0), 0u) << texto(leer(fin), "/noticias");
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
