// The online table against a real tapete-server on loopback: whole matches with the server's
// players and with four apps at one table, a restart in the middle of a game, the rematch
// countdown, and chat. Apps run in this process (headless, the game clock stepped 1/60 s a frame)
// or, where one must be killed, as tapete processes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <vector>

#include "Proceso.h"
#include "Trazas.h"
#include "CanvasEstadisticas/Estadisticas.h"
#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "GameBots/GameBots.h"
#include "GameOnLine/GameController.h"
#include "Reglas/Carta.h"
#include "Scripts/VistaMesa.h"
#include "app/App.h"
#include "engine/HeadlessBackend.h"
#include "engine/TextField.h"
#include "engine/World.h"
#include "platform/AppServices.h"
#include "platform/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using tapete::GameController;
using trazas::carpeta;
using trazas::esperarTraza;
using trazas::leerTraza;
using trazas::ws;

std::size_t contar(const std::vector<Json>& t, const std::string& ev) {
    std::size_t n = 0;
    for (const Json& j : t) n += j.value("ev", "") == ev;
    return n;
}

// One app in this process, its data and trace in a folder of its own.
struct Cliente {
    fs::path dir;
    fs::path traza;
    std::unique_ptr<tapete::app::App> app;
    tapete::engine::World* world = nullptr;
    std::unique_ptr<tapete::engine::HeadlessBackend> backend;
    tapete::platform::SettingsStore* store = nullptr;

    Cliente(const std::string& servidor, bool autoplay, const std::string& nombre)
        : dir(carpeta(nombre)), traza(dir / "trace.jsonl") {
        tapete::platform::LaunchOptions o;
        o.server = servidor;
        o.dataDir = dir;
        o.headless = true;
        o.autoplay = autoplay;
        o.matches = 1;  // autoplay stops at the end of the match, leaving the rematch panel up
        o.trace = traza;
        app = std::make_unique<tapete::app::App>(o);
        world = &app->world();
        backend = std::make_unique<tapete::engine::HeadlessBackend>(*world);
        store = &tapete::platform::AppServices::find(*world)->store();
    }
    ~Cliente() {
        backend.reset();
        app.reset();
        fs::remove_all(dir);
    }
    void step() { backend->step(1.0 / 60); }
    GameController* gc() const {
        tapete::engine::Node* n = world->find("GameController(Clone)");
        return n && !n->destroyPending() ? n->getBehaviour<GameController>() : nullptr;
    }
    std::string texto(std::string_view n) const {
        tapete::engine::Node* x = world->find(n);
        return x && x->text() ? x->text()->text() : "";
    }
    std::string nick() const { return store->getString("nick", ""); }
    // As the lobby does once the server has named the player.
    void Sentarse(int mesa, int asiento) {
        store->setString("Mesa", "M-" + std::to_string(mesa));
        store->setString("Asiento", std::to_string(asiento));
        if (tapete::engine::Node* menu = world->find("CanvasMain(Clone)")) world->destroy(*menu);
        world->instantiate("GameController");
    }
};

bool pasos(std::vector<Cliente*> cs, const std::function<bool()>& hecho, std::chrono::milliseconds limite) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fin) {
        for (Cliente* c : cs) c->step();
        std::this_thread::sleep_for(1ms);
        if (hecho()) return true;
    }
    return false;
}

TEST(MesaOnlineServidor, OneAppWithServerPlayersPlaysAWholeMatchToTheRematchThenTheCountdownLeaves) {
    prueba::Servidor servidor({"--games-to-win", "2"});
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    Cliente c(ws(servidor), true, "solo");
    ASSERT_TRUE(pasos({&c}, [&] { return !c.nick().empty(); }, 10s));
    c.Sentarse(4, 1);
    // Nobody else comes: after the start wait the table asks for the server's players.
    ASSERT_TRUE(pasos({&c}, [&] { return c.gc() && c.gc()->vista()->RevanchaVisible(); }, 50s))
        << servidor.log().texto();
    const auto t = leerTraza(c.traza);
    // A contract can be worth both games, so the match may be one game long.
    const std::size_t juegos = contar(t, "deal");
    EXPECT_GE(juegos, 1u);
    EXPECT_GE(contar(t, "play"), juegos * 15u) << "five tricks of three or four cards a game";
    EXPECT_EQ(contar(t, "result"), juegos);
    ASSERT_EQ(contar(t, "match"), 1u);
    for (const Json& j : t)
        if (j["ev"] == "match") {
            EXPECT_GE(std::max(j["games"][0].get<int>(), j["games"][1].get<int>()), 2);
        }
    bool levantar = false, ranking = false;
    for (const Json& j : t)
        if (j.value("ev", "") == "send") {
            levantar |= j["name"] == "LevantarBots";
            ranking |= j["name"] == "Ranking";
        }
    EXPECT_TRUE(levantar);
    EXPECT_TRUE(ranking);
    EXPECT_NE(c.texto("canvaspuntos/5"), "");

    // No answer to the rematch: the table is left and its keys are gone.
    ASSERT_TRUE(pasos({&c}, [&] { return c.gc() == nullptr; }, 10s));
    EXPECT_NE(c.world->find("CanvasMesas(Clone)"), nullptr);
    EXPECT_FALSE(c.store->has("Mesa"));
    EXPECT_FALSE(c.store->has("Asiento"));
    EXPECT_FALSE(c.store->has("HoraConexion"));
}

TEST(MesaOnlineServidor, FourAppsAtOneTablePlayAWholeMatchWithEachOther) {
    prueba::Servidor servidor({"--games-to-win", "1"});
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    std::vector<std::unique_ptr<Cliente>> cs;
    std::vector<Cliente*> todos;
    for (int s = 0; s < 4; ++s) {
        cs.push_back(std::make_unique<Cliente>(ws(servidor), true, "cuatro" + std::to_string(s)));
        todos.push_back(cs.back().get());
    }
    ASSERT_TRUE(pasos(todos, [&] {
        for (Cliente* c : todos)
            if (c->nick().empty()) return false;
        return true;
    }, 10s));
    for (int s = 0; s < 4; ++s) todos[s]->Sentarse(5, s);
    ASSERT_TRUE(pasos(todos, [&] {
        for (Cliente* c : todos)
            if (!c->gc() || !c->gc()->vista()->RevanchaVisible()) return false;
        return true;
    }, 50s)) << servidor.log().texto();

    // Every app saw its own part of one deal and the same result; no seat was the server's.
    std::vector<Json> decks, results;
    int mano = -1;
    for (Cliente* c : todos) {
        const auto t = leerTraza(c->traza);
        for (const Json& j : t) {
            if (j["ev"] == "deal") {
                decks.push_back(j["deck"]);
                mano = j["mano"];
            }
            if (j["ev"] == "result") results.push_back(j);
            if (j["ev"] == "send") {
                EXPECT_NE(j["name"], "LevantarBots");
            }
        }
    }
    ASSERT_EQ(decks.size(), 4u);
    ASSERT_EQ(results.size(), 4u);
    const Json oculta = Json::array({"", ""});
    std::set<Json> distintas;
    for (int i = 0; i < 20; ++i) {
        const int de = (mano + i) % 4;
        distintas.insert(decks[de][i]);
        for (int s = 0; s < 4; ++s) {
            if (s == de || i == 19)
                EXPECT_EQ(decks[s][i], decks[de][i]) << "card " << i << " at seat " << s;
            else
                EXPECT_EQ(decks[s][i], oculta) << "seat " << s << " was sent card " << i << " of seat " << de;
        }
    }
    EXPECT_EQ(distintas.size(), 20u) << "the four hands make one deck";
    EXPECT_FALSE(distintas.contains(oculta));
    for (int s = 1; s < 4; ++s) EXPECT_EQ(results[s], results[0]);
    for (int s = 0; s < 4; ++s) {
        const int panel = (3 - s + 4) % 4;  // seat 0's panel as seen from seat s
        if (s != 0) {
            EXPECT_EQ(todos[s]->texto("CanvasDatosJugador" + std::to_string(panel) + "/Nombre"), todos[0]->nick());
        }
    }
}

TEST(MesaOnlineServidor, ChatBetweenTwoAppsCarriesTheServersNameAndAllTheInputTakes) {
    prueba::Servidor servidor;
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    Cliente a(ws(servidor), false, "chatA");
    Cliente b(ws(servidor), false, "chatB");
    ASSERT_TRUE(pasos({&a, &b}, [&] { return !a.nick().empty() && !b.nick().empty(); }, 10s));
    a.Sentarse(8, 0);
    b.Sentarse(8, 1);
    ASSERT_TRUE(pasos({&a, &b}, [&] { return a.gc() && b.gc() && a.gc()->vivo && b.gc()->vivo; }, 10s));
    auto* campo = a.world->find("inputchat")->getBehaviour<tapete::engine::TextField>();
    campo->setText("hola mesa");
    a.gc()->NewMensajeChat();
    const std::string linea = "<b>" + a.nick() + ":</b> hola mesa";
    ASSERT_TRUE(pasos({&a, &b}, [&] { return b.texto("textochatpresento") == linea; }, 10s))
        << b.texto("textochatpresento");
    ASSERT_TRUE(pasos({&a, &b}, [&] { return a.texto("textochatpresento") == linea; }, 10s))
        << "the sender sees its message when the server sends it back";
    EXPECT_EQ(b.texto("boxchat"), linea + "\n");

    // The input takes as much as the server relays, and no more: what goes out comes back whole.
    std::string largo;
    for (int i = 0; i < 250; ++i) largo += "á";
    campo->setText(largo);
    const std::string tomado = campo->text();
    EXPECT_EQ(tomado.size(), 2 * GameOnLine::kLargoMensajeChat) << "one 16-bit unit, two bytes each";
    a.gc()->NewMensajeChat();
    const std::string entero = "<b>" + a.nick() + ":</b> " + tomado;
    ASSERT_TRUE(pasos({&a, &b}, [&] { return b.texto("textochatpresento") == entero; }, 10s))
        << b.texto("textochatpresento");
}

// A table's steps as a shape: one letter a step, the counts that differ from game to game folded
// (1 to 4 bids, 3 or 4 cards a trick, songs wherever they come), one entry a game.
std::vector<std::string> Forma(const std::vector<tapete::PasoMesa>& pasos) {
    using P = tapete::PasoMesa;
    std::vector<std::string> juegos;
    for (P p : pasos) {
        if (p == P::cante) continue;
        if (p == P::reparto || juegos.empty()) juegos.emplace_back();
        const char letra = "RACXKBSF"[static_cast<int>(p)];
        std::string& j = juegos.back();
        if ((letra == 'A' || letra == 'X') && !j.empty() && j.back() == letra) continue;
        j += letra;
    }
    return juegos;
}

TEST(MesaOnlineServidor, TheOfflineAndTheOnlineTableFeedTheViewTheSameSteps) {
    prueba::Servidor servidor({"--games-to-win", "2", "--bot-delay", "0.02"});
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    Cliente online(ws(servidor), true, "pasosOnline");
    ASSERT_TRUE(pasos({&online}, [&] { return !online.nick().empty(); }, 10s));
    online.Sentarse(6, 2);
    ASSERT_TRUE(pasos({&online}, [&] { return online.gc() && online.gc()->vista()->RevanchaVisible(); }, 60s))
        << servidor.log().texto();

    Cliente offline(ws(servidor), true, "pasosOffline");
    if (tapete::engine::Node* menu = offline.world->find("CanvasMain(Clone)")) offline.world->destroy(*menu);
    offline.world->instantiate("GameBots");
    auto host = [&] {
        tapete::engine::Node* n = offline.world->find("GameBots(Clone)");
        return n ? n->getBehaviour<tapete::GameBots>() : nullptr;
    };
    // The offline table owns its clocks: frames as fast as they run.
    auto revancha = [&] { return host() && host()->vista() && host()->vista()->RevanchaVisible(); };
    for (int i = 0; i < 200000 && !revancha(); ++i) offline.step();
    ASSERT_TRUE(revancha());

    const auto formaOnline = Forma(online.gc()->vista()->Pasos());
    const auto formaOffline = Forma(host()->vista()->Pasos());
    ASSERT_FALSE(formaOnline.empty());
    ASSERT_FALSE(formaOffline.empty());
    const std::string juego = "RACXBXBXBXBXBS";
    for (const auto* forma : {&formaOnline, &formaOffline})
        for (std::size_t i = 0; i < forma->size(); ++i) {
            const std::string esperado = i + 1 == forma->size() ? juego + "F" : juego;
            EXPECT_EQ((*forma)[i], esperado) << (forma == &formaOnline ? "online" : "offline") << " game " << i;
        }
}

// The server's events for the seat, still queued behind the turn the app shows.
bool EnCola(const GameController& gc, const std::string& evento, int asiento) {
    for (const tapete::CardEvent& e : gc.fifoevent)
        if (e.eventname == evento && e.eventobj.payload.is_object() && e.eventobj.payload.value("jugador", -1) == asiento)
            return true;
    return false;
}

// A card of the local hand let go over the table, as the drop area does with a drag.
bool Soltar(GameController& gc, Reglas::Carta c) {
    for (const auto& r : gc.mycards)
        if (auto* img = r.get()->getBehaviour<tapete::CustomImageCard>();
            img && Reglas::CartaDeNombres(img->palo, img->figura) == c) {
            gc.BloquearCartaVolando();
            r.get()->getBehaviour<tapete::Card>()->MoveMyCardToCanvas(*gc.vista()->canvascard(0));
            return true;
        }
    return false;
}

TEST(MesaOnlineServidor, WhenTheServerPlaysForASlowSeatTheAppShowsItsCardAndCountsItsBid) {
    const fs::path dir = carpeta("lento");
    const fs::path trazaServidor = dir / "server.jsonl";
    prueba::Servidor servidor({"--games-to-win", "6", "--bot-delay", "0.05", "--turn-time", "2", "--trace",
                               trazaServidor.string()});
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    Cliente c(ws(servidor), false, "lento");
    ASSERT_TRUE(pasos({&c}, [&] { return !c.nick().empty(); }, 10s));
    c.Sentarse(3, 0);
    ASSERT_TRUE(pasos({&c}, [&] { return c.gc() && c.gc()->vivo; }, 10s));
    GameController& gc = *c.gc();
    // The player's own bar never runs out: only the server plays for the seat.
    gc.tiempoesperarmovimiento = 1e6;
    const Juego::VistaAsiento& juego = gc.VistaJuego();

    bool apuestaTarde = false, cartaTarde = false;
    Reglas::Carta mia, delServidor;
    tapete::CustomImageCard* soltada = nullptr;
    bool devuelta = false;
    // Game after game until both have happened (the seat may sit out a whole game), then to the
    // next result.
    auto jugar = [&] {
        if (apuestaTarde && devuelta && gc.vista()->ResultadoVisible()) return true;
        if (!gc.myhand || gc.IsCartaVolando()) return false;
        if (gc.PanelApuestaAbierto()) {
            if (apuestaTarde) {
                gc.Apostar(Reglas::kPaso);
            } else if (EnCola(gc, "MostrarApuesta", 0)) {
                // The server passed for the seat; the player's "Solo" comes after it.
                gc.vista()->botonApuesta(Reglas::kSolo)->click();
                apuestaTarde = true;
            }
            return false;
        }
        if (juego.MiDecision() != Juego::Decision::carta) return false;
        const auto posibles = juego.CartasPosibles();
        if (!cartaTarde && posibles.size() > 1) {
            if (!EnCola(gc, "CartaMandadaCliente", 0)) return false;
            for (const tapete::CardEvent& e : gc.fifoevent)
                if (e.eventname == "CartaMandadaCliente" && e.eventobj.payload.value("jugador", -1) == 0)
                    delServidor = *Reglas::CartaDeNombres(e.eventobj.payload["palo"].get<std::string>(),
                                                          e.eventobj.payload["figura"].get<std::string>());
            mia = *std::find_if(posibles.begin(), posibles.end(), [&](Reglas::Carta x) { return !(x == delServidor); });
            for (const auto& r : gc.mycards)
                if (auto* img = r.get()->getBehaviour<tapete::CustomImageCard>();
                    Reglas::CartaDeNombres(img->palo, img->figura) == mia)
                    soltada = img;
            cartaTarde = Soltar(gc, mia);
            return false;
        }
        if (!posibles.empty()) Soltar(gc, posibles.front());
        return false;
    };
    auto comprobarDevuelta = [&] {
        if (!cartaTarde || devuelta || !juego.Baza().size()) return;
        for (const Reglas::Jugada& j : juego.Baza())
            if (j.jugador == 0) {
                devuelta = true;
                EXPECT_EQ(j.carta, delServidor) << "the trick holds the server's card";
                EXPECT_TRUE(juego.TengoCarta(mia)) << "the player's card is still in the hand";
                EXPECT_TRUE(soltada && soltada->mia && soltada->node().parent() == gc.vista()->canvasplayer(0))
                    << "and back in its place";
            }
    };
    ASSERT_TRUE(pasos({&c}, [&] {
        const bool fin = jugar();
        comprobarDevuelta();
        return fin || !c.gc() || c.gc()->vista()->RevanchaVisible();
    }, 80s)) << servidor.log().texto();
    ASSERT_TRUE(apuestaTarde);
    ASSERT_TRUE(devuelta) << "the match ended before a trick gave the seat a choice of cards";
    EXPECT_TRUE(servidor.log().esperar("\"Apuesta\" 2 of seat 0", 5s)) << "the late Solo reached the server";

    // Every card the app showed is the server's, in order, and the statistics count the
    // contracts the server gave the seat: none, it passed for it.
    std::vector<Json> jugadasServidor, jugadasApp;
    int contratosMios = 0;
    for (const Json& j : leerTraza(trazaServidor)) {
        if (j["ev"] == "play") jugadasServidor.push_back(Json{j["seat"], j["card"]});
        if (j["ev"] == "contract" && j["declarer"] == 0 && j["contract"].get<int>() > 1) ++contratosMios;
        if (j["ev"] == "bid" && j["seat"] == 0) {
            EXPECT_EQ(j["bid"], 1);
        }
    }
    for (const Json& j : leerTraza(c.traza))
        if (j["ev"] == "play") jugadasApp.push_back(Json{j["seat"], j["card"]});
    // The server may be a few cards into the next game.
    ASSERT_LE(jugadasApp.size(), jugadasServidor.size());
    jugadasServidor.resize(jugadasApp.size());
    EXPECT_EQ(jugadasApp, jugadasServidor);
    EXPECT_EQ(contratosMios, 0);
    for (std::string_view k : tapete::estadisticas::kClaves) EXPECT_EQ(c.store->getInt(k), 0) << k;
    fs::remove_all(dir);
}

TEST(MesaOnlineServidor, AnAppKilledMidGameIsOfferedItsTableAndContinuesTheSameGame) {
    // The server's players think a little, so the game is still running when the app comes back.
    prueba::Servidor servidor({"--games-to-win", "3", "--bot-delay", "0.4"});
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    const fs::path dir = carpeta("matado");
    const fs::path t1 = dir / "t1.jsonl", t2 = dir / "t2.jsonl", guion = dir / "volver.txt";
    const std::vector<std::string> base{TAPETE_APP, "--headless", "--server", ws(servidor), "--data-dir",
                                        (dir / "datos").string(), "--autoplay", "--speed", "4"};
    Json deck;
    {
        auto argv = base;
        for (const char* a : {"--start", "table:M-6:0", "--trace"}) argv.push_back(a);
        argv.push_back(t1.string());
        prueba::Proceso app(argv, true);
        ASSERT_TRUE(esperarTraza(t1, [](const std::vector<Json>& t) {
            std::size_t mias = 0;
            for (const Json& j : t) mias += j.value("ev", "") == "play" && j["seat"] == 0;
            return mias >= 1;
        }, 40s)) << app.texto();
        app.senal(SIGKILL);
        app.esperarFin();
        for (const Json& j : leerTraza(t1))
            if (j["ev"] == "deal") deck = j["deck"];
    }
    ASSERT_FALSE(deck.is_null());
    trazas::GuionVolverALaMesa(guion);
    auto argv = base;
    for (const char* a : {"--trace"}) argv.push_back(a);
    argv.push_back(t2.string());
    argv.push_back("--script");
    argv.push_back(guion.string());
    prueba::Proceso app(argv, true);
    // Back at the same game: rebuilt from the server's data, then the local seat plays on in it.
    ASSERT_TRUE(esperarTraza(t2, [&](const std::vector<Json>& t) {
        bool reconectado = false;
        for (const Json& j : t) {
            if (j["ev"] == "recv" && j["name"] == "DatosReconectarPartida")
                reconectado = trazas::mismasCartasVistas(j["payload"]["message"]["juego"]["cartas"], deck);
            if (j["ev"] == "deal") return false;  // a new game came before the local seat played
            if (reconectado && j["ev"] == "play" && j["seat"] == 0) return true;
        }
        return false;
    }, 40s)) << app.texto();
    app.senal(SIGTERM);
    app.esperarFin();
    fs::remove_all(dir);
}

TEST(MesaOnlineServidor, AMatchRecordedAtTheOnlineTableReplaysToItsEndWithTheServersGamesAndNames) {
    prueba::Servidor servidor({"--games-to-win", "2", "--bot-delay", "0.05"});
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    const fs::path dir = carpeta("repeticion");
    const fs::path traza = dir / "online.trace", guion = dir / "repeticion.txt", fin = dir / "fin.json";
    {
        // Seat 2, so the replay must turn the table as the online one did.
        prueba::Proceso app({TAPETE_APP, "--headless", "--server", ws(servidor), "--data-dir", (dir / "datos").string(),
                             "--autoplay", "--speed", "8", "--start", "table:M-9:2", "--matches", "1", "--trace",
                             traza.string()},
                            true);
        ASSERT_EQ(app.esperarFin(60s), std::optional<int>(0)) << app.texto();
    }
    std::vector<Json> juego;
    for (const Json& j : leerTraza(traza))
        if (j.value("ev", "") != "send" && j.value("ev", "") != "recv" && j.value("ev", "") != "screen" &&
            j.value("ev", "") != "error")
            juego.push_back(j);
    ASSERT_FALSE(juego.empty());
    ASSERT_EQ(juego.back()["ev"], "match");
    const Json reparto = juego.front();
    ASSERT_EQ(reparto["ev"], "deal");
    EXPECT_EQ(reparto["myposicion"], 2);
    EXPECT_EQ(reparto["toWin"], 2) << "the server's games to win, not the offline 11";
    ASSERT_EQ(reparto["names"].size(), 4u);

    std::string pasos = "until noticias 5\n";
    for (std::size_t i = 0; i < juego.size(); ++i) pasos += "key Right\n";
    std::ofstream(guion) << pasos << "dump " << fin.string() << "\nquit\n";
    prueba::Proceso repeticion({TAPETE_APP, "--headless", "--server", ws(servidor), "--data-dir",
                                (dir / "datos2").string(), "--replay", traza.string(), "--script", guion.string()},
                               true);
    ASSERT_EQ(repeticion.esperarFin(30s), std::optional<int>(0)) << repeticion.texto();

    std::map<std::string, Json> nodos;  // by path
    std::ifstream in(fin);
    for (const Json& n : Json::parse(in)) nodos[n["path"]] = n;
    auto texto = [&](const std::string& fin) -> std::string {
        for (const auto& [p, n] : nodos)
            if (p.ends_with(fin) && n["visible"] == true && n["text"].is_string()) return n["text"];
        return "";
    };
    const std::string n = std::to_string(juego.size());
    EXPECT_EQ(texto("/noticias").rfind("Paso " + n + "/" + n, 0), 0u) << texto("/noticias");
    EXPECT_EQ(texto("/juegosrojos"), std::to_string(juego.back()["games"][0].get<int>()));
    EXPECT_EQ(texto("/juegosazules"), std::to_string(juego.back()["games"][1].get<int>()));
    EXPECT_EQ(nodos["Repeticion(Clone)/canvasfin"]["visible"], true);
    // Each seat's name on its panel: panel (seat - myposicion + 3) mod 4, the local one bottom left.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(texto("/CanvasDatosJugador" + std::to_string((s + 1) % 4) + "/Nombre"), reparto["names"][s])
            << "seat " << s;
    fs::remove_all(dir);
}

}  // namespace
