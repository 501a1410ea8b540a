/*
 * Turns a trace of JSON lines into table steps and replays them through Juego. LeerTraza parses
 * each line with leer, lets Completar fill the cards a deal did not show, then runs the steps
 * through Aplicar on a scratch Mesa, so one refused step fails the whole load. Reconstruir runs
 * Aplicar again over the first steps to get the table at that point, and Pausa gives the wait
 * between neighbouring steps. Reasons for refusal travel as strings, empty meaning success.
 */
#include "Replay/Repeticion.h"

#include <nlohmann/json.hpp>

#include "Ritmo/Pausas.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Mesa.h"
#include "Reglas/Resultado.h"

namespace tapete::repeticion {

namespace {

using nlohmann::json;

std::optional<Reglas::Carta> cartaDe(const json& j) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_string() || !j[1].is_string()) return std::nullopt;
    return Reglas::CartaDeNombres(j[0].get<std::string>(), j[1].get<std::string>());
}

// A card an online app was not shown: its deal slot holds ["", ""].
bool oculta(const json& j) { return j.is_array() && j.size() == 2 && j[0] == "" && j[1] == ""; }

// Reads an integer field within min..max, both ends included; out keeps its value on failure. The
// range is tested in long long, before the cast to int could cut a large number down to one that
// fits.
bool entero(const json& o, const char* k, int& out, int min, int max) {
    if (!o.contains(k) || !o[k].is_number_integer()) return false;
    const auto v = o[k].get<long long>();
    if (v < min || v > max) return false;
    out = int(v);
    return true;
}

bool pareja(const json& o, const char* k, std::array<int, 2>& out) {
    if (!o.contains(k) || !o[k].is_array() || o[k].size() != 2) return false;
    for (int i = 0; i < 2; ++i) {
        if (!o[k][i].is_number_integer()) return false;
        out[i] = o[k][i].get<int>();
    }
    return true;
}

std::optional<Reglas::Equipo> equipoDe(const std::string& s) {
    if (s == Reglas::NombreEquipo(Reglas::Equipo::Rojo)) return Reglas::Equipo::Rojo;
    if (s == Reglas::NombreEquipo(Reglas::Equipo::Azul)) return Reglas::Equipo::Azul;
    return std::nullopt;
}

// The step of a game event, or why the line is not one; nullopt in `p` for other events.
std::string leer(const json& o, std::optional<Paso>& p) {
    if (!o.is_object() || !o.contains("ev") || !o["ev"].is_string()) return "not an event (a JSON object with \"ev\")";
    const std::string ev = o["ev"].get<std::string>();
    Paso s;
    using T = Paso::Tipo;
    if (ev == "deal") {
        s.tipo = T::deal;
        if (!entero(o, "mano", s.asiento, 0, 3)) return "deal: \"mano\" must be a seat 0-3";
        if (!entero(o, "myposicion", s.myposicion, 0, 3)) return "deal: \"myposicion\" must be a seat 0-3";
        if (!o.contains("deck") || !o["deck"].is_array() || o["deck"].size() != s.deck.size())
            return "deal: \"deck\" must hold 20 cards";
        for (std::size_t i = 0; i < s.deck.size(); ++i) {
            // Tested before cartaDe, so a hidden slot does not refuse the deal; it stays marked
            // until Completar gives it a card.
            if (oculta(o["deck"][i])) {
                s.oculta[i] = true;
                continue;
            }
            const auto c = cartaDe(o["deck"][i]);
            if (!c) return "deal: card " + std::to_string(i) + " of \"deck\" is not a card";
            s.deck[i] = *c;
        }
        // Older traces lack these: the games then carry on from the steps before.
        if (o.contains("games")) {
            if (!pareja(o, "games", s.juegos)) return "deal: \"games\" must be two numbers";
            // Tells a deal that states 0-0 apart from one without the field, which must not wipe
            // the running totals.
            s.conJuegos = true;
        }
        if (o.contains("toWin") && !entero(o, "toWin", s.juegosGanar, 1, 99)) return "deal: \"toWin\" must be 1-99";
        if (o.contains("names")) {
            const json& n = o["names"];
            if (!n.is_array() || n.size() != 4) return "deal: \"names\" must hold 4 texts";
            for (int i = 0; i < 4; ++i) {
                if (!n[i].is_string()) return "deal: \"names\" must hold 4 texts";
                s.nombres[i] = n[i].get<std::string>();
            }
        }
    } else if (ev == "bid") {
        s.tipo = T::bid;
        if (!entero(o, "seat", s.asiento, 0, 3) || !entero(o, "bid", s.valor, 0, 99)) return "bid: needs \"seat\" and \"bid\"";
    } else if (ev == "contract") {
        s.tipo = T::contract;
        if (!entero(o, "contract", s.valor, 0, 99) || !entero(o, "declarer", s.asiento, -1, 3))
            return "contract: needs \"contract\" and \"declarer\"";
    } else if (ev == "play") {
        s.tipo = T::play;
        if (!entero(o, "seat", s.asiento, 0, 3)) return "play: \"seat\" must be a seat 0-3";
        const auto c = o.contains("card") ? cartaDe(o["card"]) : std::nullopt;
        if (!c) return "play: \"card\" is not a card";
        s.carta = *c;
    } else if (ev == "song") {
        s.tipo = T::song;
        if (!entero(o, "seat", s.asiento, 0, 3) || !entero(o, "valor", s.valor, 0, 99)) return "song: needs \"seat\" and \"valor\"";
        const auto palo = o.contains("palo") && o["palo"].is_string()
                              ? Reglas::PaloDeNombre(o["palo"].get<std::string>())
                              : std::nullopt;
        if (!palo) return "song: \"palo\" is not a suit";
        s.palo = *palo;
    } else if (ev == "trick") {
        s.tipo = T::trick;
        if (!entero(o, "winner", s.asiento, 0, 3)) return "trick: \"winner\" must be a seat 0-3";
    } else if (ev == "result" || ev == "match") {
        // Both events carry the same fields. The winner stays text here and is matched to a team
        // in Aplicar, so an unknown name passes this function and is refused there.
        s.tipo = ev == "result" ? T::result : T::match;
        if (!o.contains("winner") || !o["winner"].is_string() || !pareja(o, "games", s.juegos))
            return ev + ": needs \"winner\" and \"games\"";
        s.ganador = o["winner"].get<std::string>();
    } else {
        return {};  // protocol, screens, errors: not shown on the table
    }
    p = std::move(s);
    return {};
}

std::string texto(Juego::Rechazo r) {
    const auto m = Juego::MensajeRechazo(r);
    return m.empty() ? "refused by the game" : "refused by the game: " + std::string(m);
}

}  // namespace

// Moves the table on by one step. Bids, plays and songs are made in m.juego, which may refuse
// them; contract, trick, result and match are only compared with what the earlier steps led to. A
// refusal comes before the table fields change.
std::string Aplicar(Mesa& m, const Paso& p) {
    using T = Paso::Tipo;
    // The other steps read m.juego, which is empty until the first deal; match is judged from the
    // totals in Mesa alone.
    if (p.tipo != T::deal && p.tipo != T::match && !m.juego) return "no deal before it";
    switch (p.tipo) {
        case T::deal: {
            if (m.ganadorPartida) {  // a rematch starts from nothing
                m.juegos = {};
                m.ganadorPartida.reset();
            }
            // Runs after the rematch reset so that totals stated by the deal win over the zeroes;
            // without them the totals of the last result carry on.
            if (p.conJuegos) m.juegos = p.juegos;
            if (p.juegosGanar > 0) m.juegosGanar = p.juegosGanar;
            for (int s = 0; s < 4; ++s)
                if (!p.nombres[s].empty()) m.nombres[s] = p.nombres[s];
            // Needs juegos and juegosGanar settled first, since the new game is built from both
            // and the result step later compares its totals with the trace.
            m.juego.emplace(p.deck, p.asiento, m.juegos, m.juegosGanar,
                            Juego::Controles{Juego::Control::computadora, Juego::Control::computadora,
                                             Juego::Control::computadora, Juego::Control::computadora});
            m.myposicion = p.myposicion;
            m.apuestas = {};
            m.enMesa.clear();
            m.pilas = {};
            m.ganadorJuego.reset();
            m.noticia = "Reparto";
            return {};
        }
        case T::bid: {
            if (auto r = m.juego->Apostar(p.asiento, p.valor); !r.ok()) return texto(r.rechazo);
            m.apuestas[p.asiento] = p.valor;
            m.noticia = "Apuesta " + std::to_string(p.valor);
            return {};
        }
        case T::contract:
            if (m.juego->Pujando() || m.juego->Contrato() != p.valor) return "the bids give another contract";
            for (auto& a : m.apuestas)
                if (a == Reglas::kPaso) a.reset();
            m.noticia = "Contrato " + std::to_string(p.valor);
            return {};
        case T::play: {
            if (auto r = m.juego->Jugar(p.asiento, p.carta); !r.ok()) return texto(r.rechazo);
            // The card that completes a trick leaves it on the table until the trick is collected.
            const auto baza = m.juego->Baza().empty() ? m.juego->UltimaBaza() : m.juego->Baza();
            // Mesa keeps its own copy, replaced whole on each play, so the trick step still has
            // the cards to move after the game has emptied Baza().
            m.enMesa.assign(baza.begin(), baza.end());
            m.noticia = "Carta";
            return {};
        }
        case T::song: {
            if (auto r = m.juego->Anunciar(p.asiento, p.palo, p.valor); !r.ok()) return texto(r.rechazo);
            m.noticia = "Cante " + std::to_string(p.valor);
            return {};
        }
        case T::trick:
            // The seat alone is not enough: if seat 2 won the previous trick and the current one
            // holds two cards, GanadorUltimaBaza may still say 2, and the non-empty Baza() is what
            // refuses the step.
            if (m.juego->GanadorUltimaBaza() != p.asiento || !m.juego->Baza().empty())
                return "the cards played give another trick";
            for (const Reglas::Jugada& x : m.enMesa) m.pilas[p.asiento].push_back(x.carta);
            m.enMesa.clear();
            m.noticia = "Baza";
            return {};
        case T::result: {
            const auto g = equipoDe(p.ganador);
            if (!m.juego->Terminado() || !g || m.juego->Resultado().ganador != *g ||
                m.juego->Resultado().juegos != p.juegos)
                return "the cards played give another result";
            m.juegos = p.juegos;
            m.ganadorJuego = g;
            m.noticia = "Ganador: " + p.ganador;
            return {};
        }
        case T::match: {
            const auto g = equipoDe(p.ganador);
            if (!g || p.juegos != m.juegos || !Reglas::PartidaTerminada(m.juegos, m.juegosGanar))
                return "the games played give another match";
            // Marks the match as over, which makes the next deal start again from 0-0 unless it
            // states its games.
            m.ganadorPartida = g;
            m.noticia = "Partida: " + p.ganador;
            return {};
        }
    }
    return {};
}

namespace {

// One non-blank line as read: n is its number with blank lines counted, p is unset for events the
// table does not show.
struct Leida {
    int n = 0;
    std::optional<Paso> p;
    std::string why;
};

// An online app's deal holds only what its seat was shown. Its hidden slots take the cards played
// later in that game, each in a slot of its player; what is left (the hand of a partner who sat the
// game out) takes the cards nobody saw, in deck order. The replay shows other hands face down.
void Completar(std::vector<Leida>& lineas) {
    for (std::size_t k = 0; k < lineas.size(); ++k) {
        if (!lineas[k].p || lineas[k].p->tipo != Paso::Tipo::deal) continue;
        Paso& d = *lineas[k].p;
        auto esta = [&](Reglas::Carta c) {
            for (int i = 0; i < 20; ++i)
                if (!d.oculta[i] && d.deck[i] == c) return true;
            return false;
        };
        for (std::size_t q = k + 1; q < lineas.size(); ++q) {
            const auto& p = lineas[q].p;
            if (!p) continue;
            if (p->tipo == Paso::Tipo::deal) break;
            if (p->tipo != Paso::Tipo::play || esta(p->carta)) continue;
            for (int i = 0; i < 20; ++i)
                if (d.oculta[i] && Reglas::AsientoDeCarta(i, d.asiento) == p->asiento) {
                    d.deck[i] = p->carta;
                    d.oculta[i] = false;
                    break;
                }
        }
        // esta sees each slot as soon as it is filled, so no card is given twice. With 15 hidden
        // slots of which later plays fill 10, the 5 left take the 5 cards still absent. A trace
        // cut short in mid-game is completed the same way.
        for (const Reglas::Carta c : Reglas::BarajaOrdenada()) {
            if (esta(c)) continue;
            for (int i = 0; i < 20; ++i)
                if (d.oculta[i]) {
                    d.deck[i] = c;
                    d.oculta[i] = false;
                    break;
                }
        }
    }
}

}  // namespace

Carga LeerTraza(std::istream& in) {
    Carga c;
    std::vector<Leida> lineas;
    std::string linea;
    for (int n = 1; std::getline(in, linea); ++n) {
        if (linea.empty()) continue;
        const json o = json::parse(linea, nullptr, false);
        Leida l;
        l.n = n;
        l.why = o.is_discarded() ? "not JSON" : leer(o, l.p);
        lineas.push_back(std::move(l));
        // The bad line is kept as the last entry, so the second loop still applies the steps
        // before it and reports whichever problem comes first in the trace.
        if (!lineas.back().why.empty()) break;  // nothing after it is read
    }
    // Must run before any step is applied, because Aplicar hands the deck to the game at the deal.
    Completar(lineas);
    Mesa m;
    for (Leida& l : lineas) {
        std::string why = l.why;
        if (why.empty() && l.p) why = Aplicar(m, *l.p);
        if (!why.empty()) {
            c.pasos.clear();
            c.error = "line " + std::to_string(l.n) + ": " + why;
            return c;
        }
        if (!l.p) continue;
        l.p->linea = l.n;
        c.pasos.push_back(std::move(*l.p));
    }
    if (c.pasos.empty()) c.error = "no game events in the trace";
    return c;
}

// Wait between showing pasos[k - 1] and pasos[k]: the earlier step sets the base and the later one
// adjusts it. There is nothing to wait for before the first step or past the last, hence 0.
double Pausa(const std::vector<Paso>& pasos, std::size_t k, const Vuelos& v) {
    if (k == 0 || k >= pasos.size()) return 0.0;
    using T = Paso::Tipo;
    const Paso& antes = pasos[k - 1];
    const T ahora = pasos[k].tipo;
    double t = 0.0;
    switch (antes.tipo) {
        // With 20 cards and a reparto of 0.1 this gives 2.0.
        case T::deal: t = double(antes.deck.size()) * v.reparto; break;  // the cards fly one by one
        case T::bid: t = pausas::kApuesta; break;
        case T::contract: break;  // the first card is asked for at once
        case T::play: t = ahora == T::trick ? 0.0 : v.carta; break;  // the next card waits for this one to land
        case T::song: t = v.carta; break;  // the song card flies to the hand
        // The collecting flight counts only when play goes on; before a result the wait is kBaza
        // alone.
        case T::trick: t = pausas::kBaza + (ahora == T::result ? 0.0 : v.recogida); break;
        case T::result: t = pausas::kAntesResultado + pausas::kResultado; break;
        case T::match: t = pausas::kFinPartida; break;
    }
    // A song is shown in the middle before it counts.
    if (ahora == T::song) t += pausas::kCante;
    return t;
}

// Applies the first n steps to an empty table; 0 gives the empty table and an n past the end gives
// the final one. What Aplicar returns is ignored because the steps are expected from LeerTraza,
// which has already applied the same sequence without a refusal.
Mesa Reconstruir(const std::vector<Paso>& pasos, std::size_t n) {
    Mesa m;
    for (std::size_t i = 0; i < n && i < pasos.size(); ++i) Aplicar(m, pasos[i]);
    return m;
}

}  // namespace tapete::repeticion
