// Traces made here by playing matches with the game itself, read back step by step: rematches,
// the games a match needs, what the table shows between a trick's last card and its collection,
// and the pace of playing on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Ritmo/Pausas.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Baraja.h"
#include "Reglas/Mesa.h"
#include "Replay/Repeticion.h"

namespace tapete::repeticion {
namespace {

using nlohmann::json;
using T = Paso::Tipo;

// Two plain strings in braces make a JSON array, [suit, figure]; a list made up of pairs led by a
// string, as in the trace lines below, makes an object.
json carta(Reglas::Carta c) { return {std::string(Reglas::NombrePalo(c.palo)), std::string(Reglas::NombreFigura(c.figura))}; }

struct Opciones {
    int ganar = 2;                // games the matches are played to
    bool conMiembros = true;      // the deal lines carry games, toWin and names
    int toWinEscrito = 0;         // toWin written, when not `ganar`
    int pujaPrimera = Reglas::kPaso;  // the first speaker's bid in every game
    bool comoOnline = false;      // the deal as an online app at seat 0 has it: other hands hidden
};

// Matches of the game's own play (each seat the first bid and card it may), as trace lines.
class Grabadora {
public:
    explicit Grabadora(Opciones o) : o_(o) {}

    // Plays games until one team has enough, passing each the tally the last one returned, then
    // writes the match line. The tally starts at 0-0 on each call while juegos_ runs on, so a
    // second call gives a rematch with other decks.
    void Partida() {
        std::array<int, 2> juegos{};
        for (int n = 0; !Reglas::PartidaTerminada(juegos, o_.ganar); ++n) juegos = Juego(juegos);
        lineas.push_back(json{{"ev", "match"}, {"winner", juegos[0] > juegos[1] ? "Rojo" : "Azul"}, {"games", juegos}});
    }

    // Plays one whole game and returns the tally after it. Lines are written in the order things
    // happen, since the reader replays them one after another.
    std::array<int, 2> Juego(std::array<int, 2> juegos) {
        Reglas::Baraja deck = Reglas::BarajaOrdenada();
        // Gives each game another deck without a random source, so the trace is the same on every
        // run: shifts of 0, 7, 14, then 21 % 20 = 1. It must read juegos_ before the next line
        // raises it.
        std::rotate(deck.begin(), deck.begin() + (juegos_ * 7) % 20, deck.end());
        const int mano = juegos_++ % 4;
        Juego::EstadoJuego j(deck, mano, juegos, o_.ganar,
                             Juego::Controles{Juego::Control::computadora, Juego::Control::computadora,
                                              Juego::Control::computadora, Juego::Control::computadora});
        json d{{"ev", "deal"}, {"mano", mano}, {"deck", json::array()}, {"myposicion", 0}};
        for (int i = 0; i < 20; ++i) {
            // An online app at seat 0 knows its own cards and the trump card; the other places
            // hold a pair of empty strings, so the deck still has 20 entries.
            const bool vista = !o_.comoOnline || Reglas::AsientoDeCarta(i, mano) == 0 || i == Reglas::kPosicionTriunfo;
            d["deck"].push_back(vista ? carta(deck[i]) : json{"", ""});
        }
        if (o_.conMiembros) {
            d["games"] = juegos;
            // Only the written target changes here; the game above is still played to `ganar`,
            // which is how a trace that contradicts itself is made.
            d["toWin"] = o_.toWinEscrito ? o_.toWinEscrito : o_.ganar;
            d["names"] = {"Ana", "Bea", "Cris", "Dani"};
        }
        lineas.push_back(d);
        bool primera = true;
        while (j.Pujando()) {
            const int s = j.Turno();
            const auto posibles = j.ApuestasPosibles(s);
            int b = posibles.front();
            // The wished bid is used only if the game allows it, and only for the first speaker;
            // otherwise the first possible bid stands.
            if (primera && std::find(posibles.begin(), posibles.end(), o_.pujaPrimera) != posibles.end()) b = o_.pujaPrimera;
            primera = false;
            j.Apostar(s, b);
            lineas.push_back(json{{"ev", "bid"}, {"seat", s}, {"bid", b}});
        }
        lineas.push_back(json{{"ev", "contract"}, {"contract", j.Contrato()}, {"declarer", j.Declarante()}});
        while (!j.Terminado()) {
            const int s = j.Turno();
            const Reglas::Carta c = j.CartasPosibles(s).front();
            j.Jugar(s, c);
            lineas.push_back(json{{"ev", "play"}, {"seat", s}, {"card", carta(c)}});
            // The trick is empty after a card only when that card completed it, so the trick line
            // comes right behind the play that closed it.
            if (j.Baza().empty()) lineas.push_back(json{{"ev", "trick"}, {"winner", j.GanadorUltimaBaza()}});
        }
        const auto& r = j.Resultado();
        lineas.push_back(json{{"ev", "result"}, {"winner", std::string(Reglas::NombreEquipo(r.ganador))},
                              {"points", r.puntos}, {"bazas", j.Bazas()}, {"games", r.juegos}});
        return r.juegos;
    }

    std::string Texto() const {
        std::string t;
        for (const json& l : lineas) t += l.dump() + "\n";
        return t;
    }

    // Public because the tests compare the reader's steps with these lines, one to one, and take
    // single lines out to alter them.
    std::vector<json> lineas;

private:
    Opciones o_;
    // Games played over all matches of this recorder; it picks both the deck's rotation and who is
    // mano.
    int juegos_ = 0;
};

Carga Leer(const std::string& texto) {
    std::istringstream in(texto);
    return LeerTraza(in);
}

TEST(TrazaRepeticion, AMatchThenItsRematchReadWholeWithOrWithoutTheDealsGamesAndTarget) {
    struct Caso {
        const char* que;
        Opciones o;
        std::string error;  // empty: read whole
    };
    // In the third row matches end at 2 games while the deals say 3, so the match line comes when
    // no team has reached the written target.
    const std::vector<Caso> casos = {
        {"deals with games and toWin, a short match", {.ganar = 2}, ""},
        {"an older trace: nothing but the deck, a match to 11", {.ganar = 11, .conMiembros = false}, ""},
        {"a match line before the games it needs", {.ganar = 2, .toWinEscrito = 3}, "the games played give another match"},
        {"an online app's deals, other hands hidden", {.ganar = 2, .comoOnline = true}, ""},
        {"hidden hands and a Solo each game: a partner's cards are never played",
         {.ganar = 3, .pujaPrimera = Reglas::kSolo, .comoOnline = true}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Grabadora g(c.o);
        g.Partida();
        g.Partida();  // the rematch: its first deal has no games behind it
        const Carga carga = Leer(g.Texto());
        if (c.error.empty()) {
            EXPECT_EQ(carga.error, "");
            // One step per line: a line skipped or split by the reader would show here.
            ASSERT_EQ(carga.pasos.size(), g.lineas.size());
            const Mesa fin = Reconstruir(carga.pasos, carga.pasos.size());
            ASSERT_TRUE(fin.ganadorPartida);
            const auto juegos = g.lineas.back()["games"].get<std::array<int, 2>>();
            EXPECT_EQ(fin.juegos, juegos);
            // Without toWin in the deal the reader has to fall back on the offline target.
            EXPECT_EQ(fin.juegosGanar, c.o.conMiembros ? c.o.ganar : Reglas::kJuegosGanarOffline);
        } else {
            EXPECT_NE(carga.error.find(c.error), std::string::npos) << carga.error;
        }
    }
}

TEST(TrazaRepeticion, DealMembersThatAreNotWhatTheyShouldBeAreRefused) {
    Grabadora g({});
    g.Juego({});
    // The deal is the first line a game writes. Each case copies it and spoils one member, so the
    // error can only come from that member.
    const json bueno = g.lineas[0];
    struct Caso {
        const char* miembro;
        json valor;
        std::string error;
    };
    // One tally instead of two, a target of zero, a target written as text, three names, and a
    // name that is a number.
    const std::vector<Caso> casos = {
        {"games", json::array({1}), "deal: \"games\""},
        {"toWin", 0, "deal: \"toWin\""},
        {"toWin", "11", "deal: \"toWin\""},
        {"names", json::array({"a", "b", "c"}), "deal: \"names\""},
        {"names", json::array({"a", "b", "c", 4}), "deal: \"names\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.miembro);
        json d = bueno;
        d[c.miembro] = c.valor;
        const Carga carga = Leer(d.dump() + "\n");
        EXPECT_NE(carga.error.find("line 1: " + c.error), std::string::npos) << carga.error;
    }
}

TEST(TrazaRepeticion, TheTableKeepsAFullTrickUntilItIsCollectedOntoTheWinnersPile) {
    Grabadora g({.pujaPrimera = Reglas::kSolo});
    g.Juego({});
    const Carga carga = Leer(g.Texto());
    ASSERT_EQ(carga.error, "");
    const auto& pasos = carga.pasos;
    // The first step of each kind. The loops have no end check: they rely on the trace holding a
    // whole game, which has at least one bid, one contract and one trick.
    std::size_t bid = 0, contrato = 0, baza = 0;
    while (pasos[bid].tipo != T::bid) ++bid;
    while (pasos[contrato].tipo != T::contract) ++contrato;
    while (pasos[baza].tipo != T::trick) ++baza;

    // The second argument is how many steps are applied, so `bid + 1` takes in the bid itself,
    // while `baza` alone stops just before the collection.
    const Mesa puja = Reconstruir(pasos, bid + 1);
    const int declarante = pasos[bid].asiento;
    ASSERT_EQ(pasos[bid].valor, Reglas::kSolo);
    EXPECT_EQ(puja.apuestas[declarante], std::optional<int>(Reglas::kSolo));
    EXPECT_EQ(puja.nombres[3], "Dani");
    const Mesa contratada = Reconstruir(pasos, contrato + 1);
    for (int s = 0; s < 4; ++s)
        EXPECT_NE(contratada.apuestas[s], std::optional<int>(Reglas::kPaso)) << "passes leave at the contract";

    const Mesa ultima = Reconstruir(pasos, baza);  // the trick's last card is in
    const Mesa recogida = Reconstruir(pasos, baza + 1);
    const int ganador = pasos[baza].asiento;
    ASSERT_EQ(pasos[baza - 1].tipo, T::play);
    // The game has already closed the trick, so its cards are in UltimaBaza, while the table still
    // shows them lying there.
    EXPECT_EQ(ultima.enMesa.size(), ultima.juego->UltimaBaza().size());
    EXPECT_EQ(ultima.enMesa.back().carta, pasos[baza - 1].carta);
    // This is the first trick of the game, so no pile has cards before it is collected.
    for (const auto& p : ultima.pilas) EXPECT_TRUE(p.empty());
    EXPECT_TRUE(recogida.enMesa.empty());
    EXPECT_EQ(recogida.pilas[ganador].size(), ultima.enMesa.size());
}

TEST(TrazaRepeticion, PlayingOnWaitsWhatTheOfflineTableWaitsBetweenTwoEvents) {
    // Three different times, so a pause built on the wrong flight gives another sum; the deal
    // comes to 20 * 0.1 = 2 s.
    const Vuelos v{.reparto = 0.1, .carta = 0.3, .recogida = 0.5};
    auto paso = [](T t) {
        Paso p;
        p.tipo = t;
        return p;
    };
    struct Caso {
        T antes, ahora;
        double segundos;
    };
    const std::vector<Caso> casos = {
        {T::deal, T::bid, 20 * v.reparto},
        {T::bid, T::bid, pausas::kApuesta},
        {T::bid, T::contract, pausas::kApuesta},
        {T::contract, T::play, 0.0},
        {T::play, T::play, v.carta},
        {T::play, T::trick, 0.0},
        {T::trick, T::play, pausas::kBaza + v.recogida},
        {T::trick, T::song, pausas::kBaza + v.recogida + pausas::kCante},
        {T::song, T::play, v.carta},
        {T::trick, T::result, pausas::kBaza},
        {T::result, T::deal, pausas::kAntesResultado + pausas::kResultado},
        {T::result, T::match, pausas::kAntesResultado + pausas::kResultado},
        {T::match, T::deal, pausas::kFinPartida},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(int(c.antes) * 10 + int(c.ahora));
        const std::vector<Paso> pasos{paso(c.antes), paso(c.ahora)};
        // Step 1 is the one waited for, and step 0 the event already on the table.
        EXPECT_DOUBLE_EQ(Pausa(pasos, 1, v), c.segundos);
    }
    EXPECT_EQ(Pausa({paso(T::deal)}, 0, v), 0.0) << "the first step shows at once";
}

}  // namespace
}  // namespace tapete::repeticion
