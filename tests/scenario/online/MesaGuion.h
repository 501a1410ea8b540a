#pragma once
// The app (its real wiring, headless) with the online table open at a stored seat, against the
// scripted npm Socket.IO server: the test plays the server's part, event by event. Frames advance
// the game clock by 1/60 s each, so the table's waits cost frames, not real seconds.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../camera/ServidorGuion.h"
#include "GameOnLine/GameController.h"
#include "Reglas/Baraja.h"
#include "Reglas/Carta.h"
#include "Scripts/VistaMesa.h"
#include "app/App.h"
#include "engine/HeadlessBackend.h"
#include "engine/Node.h"
#include "engine/World.h"
#include "platform/AppServices.h"
#include "platform/SettingsStore.h"

namespace mesa_guion {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using camera_test::Json;
using camera_test::ServidorGuion;

inline fs::path freshDir() {
    static int n = 0;
    fs::path d = fs::temp_directory_path() /
                 ("tapete-online-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// A seat entry of "jugadores".
inline Json Persona(const std::string& name, int voz = 0, const std::string& idavatar = "3") {
    return {{"name", name}, {"type", "person"}, {"idavatar", idavatar}, {"voz", voz}};
}
inline Json Robot(const std::string& name) {
    return {{"name", name}, {"type", "bot"}, {"idavatar", "5"}, {"voz", 1}};
}
inline Json Libre() { return 0; }

inline Json Jugadores(Json s0, Json s1, Json s2, Json s3) {
    Json j = Json::object();
    j["0"] = std::move(s0);
    j["1"] = std::move(s1);
    j["2"] = std::move(s2);
    j["3"] = std::move(s3);
    return j;
}
inline Json Roster(Json jugadores, int rojo = 0, int azul = 0) {
    return {{"jugadores", std::move(jugadores)}, {"juegosequiporojo", rojo}, {"juegosequipoazul", azul}};
}
inline Json Cuatro() { return Jugadores(Persona("Ana"), Robot("Bot1"), Robot("Bot2"), Robot("Bot3")); }

inline Json Entrada(Reglas::Carta c) {
    return {{"palo", std::string(Reglas::NombrePalo(c.palo))},
            {"figura", std::string(Reglas::NombreFigura(c.figura))},
            {"valor", c.valor}};
}

// The deck in the refill order: a fixed deal.
inline Reglas::Baraja Baraja() {
    Reglas::Baraja b{};
    int i = 0;
    for (Reglas::Palo p : Reglas::kPalos)
        for (Reglas::Figura f : Reglas::kFigurasBaraja) b[i++] = Reglas::Carta(p, f);
    return b;
}

inline Json DatosPartida(const Reglas::Baraja& b, int mano, int ganar = 3, int rojo = 0, int azul = 0) {
    Json cartas = Json::array();
    for (const auto& c : b) cartas.push_back(Entrada(c));
    return {{"jugadores", Cuatro()}, {"njuegosganar", ganar}, {"juegosequiporojo", rojo},
            {"juegosequipoazul", azul}, {"mano", mano}, {"juego", {{"cartas", cartas}}}};
}

// The deal as the server sends it to `asiento`: its own five and the trump; the rest hidden.
inline Json Oculta() { return {{"palo", ""}, {"figura", ""}, {"valor", 0}}; }
inline Json CartasDe(const Reglas::Baraja& b, int mano, int asiento) {
    Json cartas = Json::array();
    for (int i = 0; i < 20; ++i)
        cartas.push_back(Reglas::AsientoDeCarta(i, mano) == asiento || i == Reglas::kPosicionTriunfo ? Entrada(b[i])
                                                                                                   : Oculta());
    return cartas;
}

// "DatosReconectarPartida" of a game past its bidding, at the four seats of Cuatro(): the game's
// "juego" and the seat whose turn it is.
inline Json Reconexion(const Reglas::Baraja& b, int mano, Json juego, int turno) {
    Json msg = DatosPartida(b, mano);
    msg["njugadores"] = 4;
    msg["apostando"] = false;
    msg["ultimojugadorrecibetokenjugar"] = turno;
    msg["juego"] = std::move(juego);
    return {{"message", std::move(msg)}};
}

struct Mesa {
    ServidorGuion server;
    fs::path dataDir = freshDir();
    std::unique_ptr<tapete::app::App> app;
    tapete::engine::World* world = nullptr;
    std::unique_ptr<tapete::engine::HeadlessBackend> backend;
    tapete::platform::SettingsStore* store = nullptr;

    // Opens the app on the online table at seat `asiento` of "M-7" and waits for "PlayerMesa".
    explicit Mesa(int asiento = 0, bool autoplay = false, const std::string& nick = "Yo") {
        tapete::platform::LaunchOptions options;
        options.server = server.url();
        options.dataDir = dataDir;
        options.headless = true;
        options.autoplay = autoplay;
        options.start.kind = tapete::platform::StartTarget::Kind::table;
        options.start.mesa = 7;
        options.start.asiento = asiento;
        {
            // The nick the server would have handed out before.
            auto s = tapete::platform::SqliteSettingsStore::open(dataDir);
            s->setString("nick", nick);
        }
        app = std::make_unique<tapete::app::App>(options);
        world = &app->world();
        backend = std::make_unique<tapete::engine::HeadlessBackend>(*world);
        store = &tapete::platform::AppServices::find(*world)->store();
    }
    ~Mesa() {
        backend.reset();
        app.reset();
        fs::remove_all(dataDir);
    }

    void step() {
        backend->step(1.0 / 60);
        std::this_thread::sleep_for(1ms);
    }
    bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            step();
            if (done()) return true;
        }
        return false;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }

    tapete::GameController* gc() const {
        tapete::engine::Node* n = world->find("GameController(Clone)");
        return n && !n->destroyPending() ? n->getBehaviour<tapete::GameController>() : nullptr;
    }
    tapete::VistaMesa* vista() const { return gc() ? gc()->vista() : nullptr; }
    std::string noticias() const { return vista() ? vista()->noticias() : ""; }
    tapete::engine::Node* find(std::string_view n) const { return world->find(n); }
    std::string texto(std::string_view n) const {
        tapete::engine::Node* x = world->find(n);
        return x && x->text() ? x->text()->text() : "";
    }

    std::size_t recibidos(const std::string& name) const {
        std::size_t k = 0;
        for (const Json& j : server.lines()) k += j.value("ev", "") == "recv" && j.value("name", "") == name;
        return k;
    }
    // The n-th (from 1) payload the server got under `name`.
    Json recibido(const std::string& name, std::size_t n = 1) const {
        for (const Json& j : server.lines())
            if (j.value("ev", "") == "recv" && j.value("name", "") == name && --n == 0) return j["payload"];
        return nullptr;
    }
    bool esperaRecibido(const std::string& name, std::size_t n = 1) {
        return stepUntil([&] { return recibidos(name) >= n; });
    }

    // Up to the joined table with the roster shown.
    bool Unirse(const Json& roster = Roster(Cuatro())) {
        if (!esperaRecibido("PlayerMesa")) return false;
        server.emit("UnidoMesa", {{"cod", "0"}, {"message", roster}});
        return stepUntil([&] { return gc() && gc()->vivo && !gc()->runevent; });
    }
    // Everything the server sent so far has been handled: a marker event behind it has been.
    bool Sincronizar() {
        static int n = 0;
        const std::string marca = "marca " + std::to_string(++n);
        server.emit("ComenzarPartida", {{"message", marca}});
        return stepUntil([&] { return gc() && gc()->noticias_texto == marca && !gc()->runevent; });
    }
    // A game dealt, its deal over.
    bool Repartir(int mano = 0, int ganar = 3, int rojo = 0, int azul = 0) {
        server.emit("DatosPartida", DatosPartida(Baraja(), mano, ganar, rojo, azul));
        return stepUntil([&] { return gc() && gc()->carddead == 21 && !gc()->runevent; });
    }
};

}  // namespace mesa_guion
