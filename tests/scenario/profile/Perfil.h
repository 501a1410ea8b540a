#pragma once
// The app in its own wiring against a real tapete-server whose store the test filled first:
// players with points, months with points, past winners. What the app sends is kept.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Apps.h"
#include "Lobby.h"
#include "PlayerStore.h"
#include "Scripts/SocketIO.h"
#include "engine/Input.h"
#include "engine/TextField.h"
#include "platform/LocalTime.h"
#include "platform/SettingsStore.h"

namespace perfil_test {

using lobby_test::Arranque;
using lobby_test::carpetaNueva;
using lobby_test::fs::path;
using namespace std::chrono_literals;
using Json = nlohmann::json;

inline std::string mesActual() {
    tapete::platform::SystemClock reloj;
    return tapete::platform::localYearMonth(reloj);
}

struct Identidad {
    std::string id;
    std::string token;
};

// The server's own store on its database file, for filling before the server starts and for
// reading what it kept after it stopped.
class Almacen {
public:
    explicit Almacen(const std::string& db) {
        auto abierto = tapete::server::OpenStore(db);
        if (auto* s = std::get_if<0>(&abierto)) {
            store_ = std::move(*s);
        } else {
            ADD_FAILURE() << std::get<1>(abierto);
        }
    }
    // A player with that nick and those points in `mes` (its total too).
    Identidad jugador(const std::string& nick, std::int64_t puntos = 0, const std::string& mes = "201001") {
        auto nuevo = store_->createPlayer();
        EXPECT_TRUE(nuevo) << nuevo.failure().message;
        const std::string id = nuevo->player.id;
        EXPECT_TRUE(store_->changeNick(id, nick));
        if (puntos > 0) {
            EXPECT_TRUE(store_->addMatchPoints(id, puntos, mes));
        }
        return {id, nuevo->token};
    }
    tapete::server::PlayerStore& operator*() { return *store_; }
    tapete::server::PlayerStore* operator->() { return store_.get(); }

private:
    std::unique_ptr<tapete::server::PlayerStore> store_;
};

struct Enviado {
    std::string nombre;
    Json payload;
};

// The app started on a fresh data directory (holding `yo` when given), connected and synced.
class App {
public:
    App(const prueba::Servidor& servidor, std::optional<Identidad> yo = std::nullopt)
        : dir_(carpetaNueva("tapete-perfil-")) {
        if (yo) {
            auto s = tapete::platform::SqliteSettingsStore::open(dir_);
            s->setString("id", yo->id);
            s->setString("token", yo->token);
        }
        const std::string url = servidor.url();
        a = std::make_unique<Arranque>(dir_, "ws://" + url.substr(url.find("://") + 3));
        tapete::SocketIO::find(*a->world)->client().setTrace([this](bool sent, const std::string& n, const Json& p) {
            if (!sent) return;
            std::lock_guard lock(m_);
            enviados_.push_back({n, p});
        });
        listo = a->stepUntil([&] { return !a->store->getString("nick", "").empty(); }, 10s) &&
                a->stepUntil([&] { return a->shown("CanvasMain(Clone)/Menu/Perfil"); });
    }
    ~App() {
        a.reset();
        lobby_test::fs::remove_all(dir_);
    }

    // Every event sent with that name, in order.
    std::vector<Json> enviados(const std::string& nombre) {
        std::lock_guard lock(m_);
        std::vector<Json> out;
        for (const auto& e : enviados_)
            if (e.nombre == nombre) out.push_back(e.payload);
        return out;
    }

    // A person's typing: into the field, all of it away, the text, Enter.
    void escribir(const std::string& campo, const std::string& texto) {
        ASSERT_TRUE(a->click(campo));
        a->backend->key(tapete::engine::Key::End);
        for (int i = 0; i < 40; ++i) a->backend->key(tapete::engine::Key::Backspace);
        a->backend->text(texto);
        a->backend->key(tapete::engine::Key::Enter);
        a->step();
    }

    std::string guardado(const std::string& clave) const { return a->store->getString(clave, "<none>"); }

    // The screen's scroll list of lines (or buttons).
    tapete::engine::Node* lista(const std::string& pantalla) const {
        return a->find(pantalla + "/Lista/Content");
    }

    std::unique_ptr<Arranque> a;
    bool listo = false;

private:
    path dir_;
    std::mutex m_;
    std::vector<Enviado> enviados_;
};

// The text of cell 1 to 3 of a ranking line.
inline std::string celda(const tapete::engine::Node& linea, std::size_t i) {
    const auto* c = linea.child(i);
    return c && c->text() ? c->text()->text() : "<none>";
}

inline bool resaltada(const tapete::engine::Node& linea) {
    const auto* fondo = linea.child(0);
    return fondo && fondo->panel() && fondo->panel()->color == tapete::engine::Color{10, 160, 210, 180};
}

}  // namespace perfil_test
