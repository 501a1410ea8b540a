// Reads the trace of a run at the offline table and the store it left behind: every game is
// whole and consistent, the expected number of matches finished, and the statistics counters
// are what the trace's bids and results say.
//   offline_trace_check TRACE DATA_DIR MATCHES
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"

namespace {

using nlohmann::json;

// Replays the trace one JSON line at a time and keeps running state that later events are checked
// against. A deal opens a game, the bid, contract, play, trick and result events that follow go to
// the newest game, and a match event closes the running score. The expected counters build up in
// the same pass and are compared with the store once the trace is read. Event order therefore
// matters. Failures are counted here instead of stopping the run, so one run reports many
// problems, and the count decides the exit code.
int fallos = 0;

void falla(const std::string& que) {
    std::cerr << "trace check: " << que << "\n";
    ++fallos;
}

// One deal and what followed it. The -1 values mean the event that fills them has not been seen
// yet, and result turns true when the game's result event arrives.
struct Juego {
    int linea = 0;
    int mano = -1;
    std::set<std::string> deck;
    std::vector<std::pair<int, int>> bids;
    int contract = -1, declarer = -1;
    std::vector<std::string> plays;
    int tricks = 0;
    bool result = false;
};

int ValorDe(int contrato) { return contrato; }  // games a contract is worth

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: offline_trace_check TRACE DATA_DIR MATCHES\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "no trace at " << argv[1] << "\n";
        return 1;
    }
    const long partidasEsperadas = std::stol(argv[3]);

    // All eight keys start at 0, so a counter the trace never touches is still compared with the
    // store at the end.
    std::map<std::string, int> esperado{{"PG", 0}, {"PP", 0}, {"SG", 0}, {"SP", 0},
                                        {"VG", 0}, {"VP", 0}, {"QG", 0}, {"QP", 0}};
    std::vector<Juego> juegos;
    std::array<int, 2> juegosPartida{0, 0};
    long partidas = 0, pantallasGameBots = 0, lineas = 0;
    std::string linea;
    while (std::getline(in, linea)) {
        ++lineas;
        json ev;
        try {
            ev = json::parse(linea);
        } catch (const std::exception& e) {
            falla("line " + std::to_string(lineas) + " is not JSON: " + e.what());
            continue;
        }
        const std::string tipo = ev.value("ev", "");
        const std::string donde = "line " + std::to_string(lineas) + " (" + tipo + ")";
        if (tipo == "deal") {
            // Games may not overlap: a new deal is accepted only once the last game has its
            // result.
            if (!juegos.empty() && !juegos.back().result) falla(donde + ": the previous game has no result");
            Juego j;
            j.linea = static_cast<int>(lineas);
            j.mano = ev.at("mano").get<int>();
            // The set drops duplicates, so a size of 20 proves the cards are distinct as well as
            // complete.
            for (const auto& c : ev.at("deck")) j.deck.insert(c.at(0).get<std::string>() + " " + c.at(1).get<std::string>());
            if (j.deck.size() != 20) falla(donde + ": the deck does not hold 20 different cards");
            if (ev.at("myposicion").get<int>() != 0) falla(donde + ": the local player is not at seat 0");
            juegos.push_back(std::move(j));
            continue;
        }
        if (tipo == "screen") {
            if (ev.value("open", "") == "GameBots(Clone)") ++pantallasGameBots;
            continue;
        }
        if (tipo == "error") continue;
        if (tipo == "match") {
            ++partidas;
            const std::string w = ev.at("winner").get<std::string>();
            const auto g = ev.at("games").get<std::array<int, 2>>();
            // The match's own score must equal the sum built from its result events, which is why
            // the sum is reset below before the next match.
            if (g != juegosPartida) falla(donde + ": games differ from the results");
            if (std::max(g[0], g[1]) < 11) falla(donde + ": no team reached 11 games");
            if ((w == "Rojo") != (g[0] >= 11)) falla(donde + ": winner and games disagree");
            ++esperado[w == "Rojo" ? "PG" : "PP"];
            juegosPartida = {0, 0};
            continue;
        }
        // Everything past this point belongs to a game, and back() on an empty vector is
        // undefined, so an event before the first deal is reported and skipped.
        if (juegos.empty()) {
            falla(donde + ": before any deal");
            continue;
        }
        Juego& j = juegos.back();
        if (tipo == "bid") {
            const int seat = ev.at("seat").get<int>();
            // Bidding starts at seat mano and goes round the four seats. With mano 2 and three
            // bids already stored, (2 + 3) % 4 expects seat 1.
            const int esperadoSeat = (j.mano + static_cast<int>(j.bids.size())) % 4;
            if (seat != esperadoSeat) falla(donde + ": seat " + std::to_string(seat) + " spoke out of turn");
            j.bids.push_back({seat, ev.at("bid").get<int>()});
        } else if (tipo == "contract") {
            j.contract = ev.at("contract").get<int>();
            j.declarer = ev.at("declarer").get<int>();
            if (j.bids.empty() || j.bids.back().first != j.declarer) falla(donde + ": the declarer did not speak last");
        } else if (tipo == "play") {
            const auto& c = ev.at("card");
            const std::string k = c.at(0).get<std::string>() + " " + c.at(1).get<std::string>();
            if (!j.deck.count(k)) falla(donde + ": a card not in the deck");
            for (const auto& p : j.plays)
                if (p == k) falla(donde + ": a card played twice");
            j.plays.push_back(k);
            const int seat = ev.at("seat").get<int>();
            // Above contract 1 the declarer plays without a partner, who sits two seats on: for
            // declarer 3 that is (3 + 2) % 4 = 1.
            if (j.contract > 1 && seat == (j.declarer + 2) % 4) falla(donde + ": the declarer's partner played");
        } else if (tipo == "trick") {
            ++j.tricks;
        } else if (tipo == "result") {
            j.result = true;
            // With the partner out a trick has three cards, so five tricks make 15 plays;
            // otherwise four cards each make 20.
            const int porBaza = j.contract > 1 ? 3 : 4;
            if (j.tricks != 5) falla(donde + ": " + std::to_string(j.tricks) + " tricks");
            if (static_cast<int>(j.plays.size()) != 5 * porBaza) falla(donde + ": " + std::to_string(j.plays.size()) + " cards played");
            const auto bazas = ev.at("bazas").get<std::array<int, 4>>();
            if (bazas[0] + bazas[1] + bazas[2] + bazas[3] != 5) falla(donde + ": tricks do not add up to 5");
            const std::string w = ev.at("winner").get<std::string>();
            const int equipo = w == "Rojo" ? 0 : 1;
            // The winning team gains the contract's worth before the comparison, because the event
            // carries the score after this game.
            juegosPartida[equipo] += ValorDe(j.contract);
            if (ev.at("games").get<std::array<int, 2>>() != juegosPartida) falla(donde + ": games do not follow the contract");
            // The local player's own bid decides the statistics row.
            for (auto [seat, bid] : j.bids)
                if (seat == 0 && bid > 1) {
                    // The bid picks the first letter and the outcome the second: a bid of 4 in a
                    // game Rojo wins counts under VG.
                    const char* fila = bid == 2 ? "S" : bid == 4 ? "V" : "Q";
                    ++esperado[std::string(fila) + (w == "Rojo" ? "G" : "P")];
                }
        }
    }

    if (partidas != partidasEsperadas)
        falla(std::to_string(partidas) + " matches finished, " + std::to_string(partidasEsperadas) + " expected");
    if (pantallasGameBots < 1) falla("the offline table never opened");
    if (juegos.empty()) falla("no game was dealt");

    // The counters are compared as totals, so the store must hold the results of this trace alone.
    auto store = tapete::platform::SqliteSettingsStore::open(argv[2]);
    for (const auto& [k, v] : esperado) {
        const int guardado = store->getInt(k, 0);
        if (guardado != v)
            falla("counter " + k + " is " + std::to_string(guardado) + ", the trace says " + std::to_string(v));
    }
    int declarados = 0;
    for (const auto& j : juegos)
        for (auto [seat, bid] : j.bids) declarados += seat == 0 && bid > 1;
    std::cout << "trace check: " << juegos.size() << " games, " << partidas << " matches, " << declarados
              << " contracts of the local player; PG " << esperado["PG"] << " PP " << esperado["PP"] << " SG "
              << esperado["SG"] << " SP " << esperado["SP"] << " VG " << esperado["VG"] << " VP " << esperado["VP"]
              << " QG " << esperado["QG"] << " QP " << esperado["QP"] << "\n";
    return fallos == 0 ? 0 : 1;
}
