// The offline table played with the keyboard alone, and the last trick on request, through the
// real app driven by a script.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AppGuion.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Carta.h"

using script_test::AppGuion;
using nlohmann::json;

namespace {

std::vector<json> leerLineas(const script_test::fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(json::parse(l));
    return out;
}

// A dump's nodes by path.
json nodoDe(const std::vector<json>& nodos, const std::string& path) {
    for (const json& n : nodos)
        if (n["path"] == path) return n;
    return nullptr;
}

std::vector<json> leerDump(const script_test::fs::path& file) {
    std::ifstream in(file);
    return json::parse(in).get<std::vector<json>>();
}

// Menu, play popup, table, the bid and five cards, all with keys: the script has no click, hover,
// press or drag, so no pointer event reaches the app.
TEST(MesaTeclado, AWholeOfflineGameIsPlayedWithTheKeyboardAlone) {
    AppGuion app;
    std::string guion =
        "until CanvasMain(Clone)/Menu/Jugar 5\n"
        "key Tab\n"
        "dump " + (app.dir / "menu.json").string() + "\n"
        "key Enter\n"
        "until Jugar(Clone)/Opciones/Bots 2\n"
        "key Tab\n"
        "key Tab\n"
        "key Enter\n"
        "until NivelBots(Clone)/Opciones/Normal 2\n"
        "key Tab\n"
        "key Enter\n"
        "until GameBots(Clone) 2\n";
    // Over and over: Up from no focus reaches the last control a person could press (the pass
    // control while the bid panel is up, else a song button, which the host refuses or sings),
    // Enter presses it; then each place of the hand is picked and played: a card out of turn
    // snaps back, one the rules refuse comes back. After each card the keys wait until a refused
    // one is back in the hand: a card pressed while another waits on the table for the rules is
    // sent back, and at a steady pace that hit the one playable card every round.
    for (int vuelta = 0; vuelta < 30; ++vuelta) {
        guion += "key Up\nkey Enter\n";
        for (int lugar = 1; lugar <= 5; ++lugar) guion += "key " + std::to_string(lugar) + "\nkey Enter\nframes 10\n";
    }
    guion += "quit\n";
    const auto traza = app.dir / "traza.jsonl";
    const auto s = app.correr(guion, "--headless --speed 4 --frames 7200 --trace " + traza.string());
    ASSERT_EQ(s.codigo, 0) << s.texto;

    const auto menu = leerDump(app.dir / "menu.json");
    EXPECT_TRUE(nodoDe(menu, "CanvasMain(Clone)/Menu/Jugar").contains("look")) << "the focus is drawn";

    int pujas = 0, cartas = 0, resultados = 0;
    bool fuera = false;
    for (const json& e : leerLineas(traza)) {  // the first game
        if (e["ev"] == "result" && ++resultados) break;
        if (e["ev"] == "bid" && e["seat"] == 0) {
            ++pujas;
            EXPECT_EQ(e["bid"], 1);  // the pass the keys chose
        }
        if (e["ev"] == "contract") fuera = Reglas::SeQuedaFuera(0, e["contract"], e["declarer"]);
        if (e["ev"] == "play" && e["seat"] == 0) ++cartas;
    }
    EXPECT_LE(pujas, 1);  // a bot's "Quintola" before the local turn ends the bidding unasked
    ASSERT_EQ(resultados, 1) << s.texto;
    // The local player plays all five unless it sits out as the declarer's partner.
    EXPECT_EQ(cartas, fuera ? 0 : 5);
}

// Hold L: the first trick collected shows in the middle, each card at its player's place; let go:
// it is hidden.
TEST(MesaTeclado, HoldingLShowsTheLastTrickCollectedAndLettingGoHidesIt) {
    AppGuion app;
    const auto traza = app.dir / "traza.jsonl";
    const auto visto = app.dir / "visto.json";
    const auto suelto = app.dir / "suelto.json";
    const auto s = app.correr("until GameBots(Clone) 5\n"
                              "key L\n"
                              "until GameBots(Clone)/ultimabaza 40\n"
                              "dump " + visto.string() + "\n"
                              "keyup L\n"
                              "dump " + suelto.string() + "\n"
                              "quit\n",
                              "--headless --start bots --autoplay --speed 4 --trace " + traza.string());
    ASSERT_EQ(s.codigo, 0) << s.texto;

    // The first trick as the trace has it: the cards played before the first trick line.
    std::vector<json> baza(4, nullptr);
    for (const json& e : leerLineas(traza)) {
        if (e["ev"] == "trick") break;
        if (e["ev"] == "play") baza[e["seat"].get<int>()] = e["card"];
    }
    const auto nodos = leerDump(visto);
    const std::string u = "GameBots(Clone)/ultimabaza";
    EXPECT_EQ(nodoDe(nodos, u)["visible"], true);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const json c = nodoDe(nodos, u + "/UltimaCarta" + std::to_string(p));
        ASSERT_FALSE(c.is_null());
        if (baza[p].is_null()) {  // the declarer's partner sat out
            EXPECT_EQ(c["visible"], false);
            continue;
        }
        EXPECT_EQ(c["visible"], true);
        const auto cara = Reglas::IndiceCara(baza[p][0].get<std::string>(), baza[p][1].get<std::string>());
        ASSERT_TRUE(cara);
        EXPECT_EQ(c["image"][1], *cara);
    }
    // Seat 2 sits across: its card lies above the middle, seat 0's below.
    if (!baza[0].is_null() && !baza[2].is_null()) {
        EXPECT_LT(nodoDe(nodos, u + "/UltimaCarta2")["position"][1], nodoDe(nodos, u + "/UltimaCarta0")["position"][1]);
    }
    EXPECT_EQ(nodoDe(leerDump(suelto), u)["visible"], false);
}

}  // namespace
