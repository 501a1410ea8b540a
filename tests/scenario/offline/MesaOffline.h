#pragma once
// The offline table screen, headless: the real "GameBots" template over a memory store and a
// random source that hands out scripted numbers first (deals, the mano, avatars).
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "GameBots/Autoplay.h"
#include "GameBots/GameBots.h"
#include "PopUp/ConfirmarSalir.h"
#include "Reglas/Baraja.h"
#include "Reglas/Carta.h"
#include "Scripts/VistaMesa.h"
#include "engine/HeadlessBackend.h"
#include "engine/World.h"
#include "platform/AppServices.h"

namespace tapete::prueba {

// Scripted whole numbers first, then a seeded source. Every draw is noted in `registro`.
class AzarGuion final : public platform::RandomSource {
public:
    explicit AzarGuion(std::uint64_t semilla = 7) : resto_(semilla) {}

    std::deque<std::int32_t> guion;
    std::vector<std::string>* registro = nullptr;

    std::int32_t nextInt(std::int32_t bound) override {
        if (registro) registro->push_back("azar");
        if (!guion.empty()) {
            const std::int32_t v = guion.front();
            guion.pop_front();
            return bound > 0 ? ((v % bound) + bound) % bound : 0;
        }
        return resto_.nextInt(bound);
    }
    double nextReal() override { return resto_.nextReal(); }

private:
    platform::DefaultRandom resto_;
};

inline Reglas::Carta C(Reglas::Palo p, Reglas::Figura f) { return Reglas::Carta(p, f); }

// The deck in deal order from the five cards of each seat (in the order dealt) and the mano.
inline Reglas::Baraja BarajaDeManos(int mano, const std::array<std::array<Reglas::Carta, 5>, 4>& manos) {
    Reglas::Baraja b{};
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 5; ++i) b[Reglas::PosicionDeCarta(s, mano, i)] = manos[s][i];
    return b;
}

// The 42 draws that make the shuffle (refill + 21 exchanges) give `deseada`. The shuffle only
// reaches odd permutations of the refilled deck; for an even one the first and the fifth card of
// the mano's hand change places (same hand, other deal order), and `deseada` is updated to match.
inline std::vector<std::int32_t> GuionBarajar(Reglas::Baraja& deseada) {
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        Reglas::Baraja b = Reglas::BarajaOrdenada();
        std::vector<std::pair<int, int>> cambios;
        for (int i = 0; i < 20; ++i) {
            int j = i;
            while (!(b[j] == deseada[i])) ++j;
            if (j != i) {
                std::swap(b[i], b[j]);
                cambios.push_back({i, j});
            }
        }
        if ((21 - cambios.size()) % 2 == 1) {
            std::swap(deseada[0], deseada[16]);
            continue;
        }
        while (cambios.size() < 21) {
            cambios.push_back({0, 1});
            cambios.push_back({0, 1});
        }
        std::vector<std::int32_t> out;
        for (auto [a, c] : cambios) {
            out.push_back(a);
            out.push_back(c);
        }
        return out;
    }
    ADD_FAILURE() << "no shuffle gives the deck";
    return {};
}

// One table screen in a world of its own.
struct MesaPrueba {
    platform::MemorySettingsStore store;
    platform::FixedClock clock{{2025, 3, 4, 12, 0, 0}};
    AzarGuion azar;
    platform::LaunchOptions options;
    engine::World world;
    engine::HeadlessBackend backend{world};
    engine::Node* mesa = nullptr;
    double dt = 1.0 / 60.0;

    explicit MesaPrueba(std::uint64_t semilla = 7) : azar(semilla) {
        store.setString("nick", "Yo");
        store.setString("idavatar", "5");
        platform::AppServices::install(world, store, clock, azar, options);
        registerGameBotsTemplate(world);
        registerConfirmarSalirTemplate(world);
        world.registerTemplate("CanvasMain", [](engine::Node& r) { r.setSize({1280, 720}); });
    }

    // Avatars of seats 1-3, then the first deal and the mano.
    void GuionPrimerJuego(Reglas::Baraja& deck, int mano, std::array<int, 3> avatares = {3, 14, 20}) {
        for (int a : avatares) azar.guion.push_back(a);
        GuionJuego(deck);
        azar.guion.push_back(mano);
    }
    void GuionJuego(Reglas::Baraja& deck) {
        for (int v : GuionBarajar(deck)) azar.guion.push_back(v);
    }

    // Opens the table; with `autoplay` the local player's moves are made by Autoplay.
    void Abrir(bool autoplay) {
        mesa = world.instantiate(GameBots::kTemplate);
        ASSERT_NE(mesa, nullptr);
        mesa->getBehaviour<Autoplay>()->activo = autoplay;
        backend.step(dt);
    }

    GameBots& host() { return *mesa->getBehaviour<GameBots>(); }
    VistaMesa& vista() { return *host().vista(); }

    void Paso() { backend.step(dt); }
    // Steps until `listo` or `max` frames; true when it became true.
    bool Hasta(const std::function<bool()>& listo, int max = 20000) {
        for (int i = 0; i < max; ++i) {
            if (listo()) return true;
            backend.step(dt);
        }
        return listo();
    }
    // Waits `s` seconds of game time.
    void Esperar(double s) {
        const double fin = world.clock().time() + s;
        while (world.clock().time() < fin - 1e-9) backend.step(dt);
    }

    int CartasVolando() {
        int n = 0;
        for (auto* c : world.findBehaviours<Card>())
            if (c->moving || c->movingForzado) ++n;
        return n;
    }

    CustomImageCard* CartaEnMano(Reglas::Carta c) {
        for (const engine::NodeRef& r : host().mycards)
            if (engine::Node* n = r.get())
                if (auto* img = n->getBehaviour<CustomImageCard>())
                    if (auto k = Reglas::CartaDeNombres(img->palo, img->figura); k && *k == c) return img;
        return nullptr;
    }

    // A point where a press reaches the card (hand cards overlap).
    engine::Vec2 PuntoSobre(engine::Node& carta) {
        const engine::Rect r = carta.worldRect();
        for (float fx : {0.5f, 0.25f, 0.1f, 0.75f, 0.9f}) {
            const engine::Vec2 p{r.x + r.w * fx, r.y + r.h * 0.5f};
            engine::Node* hit = world.hitTest(p);
            if (hit && (hit == &carta || hit->isDescendantOf(carta))) return p;
        }
        ADD_FAILURE() << "the card cannot be reached by the pointer";
        return carta.position();
    }

    // A person's drag of a hand card onto the local trick area.
    void ArrastrarAlTapete(CustomImageCard& carta) {
        backend.drag(PuntoSobre(carta.node()), vista().canvastapete()->position(), 5, dt);
    }

    void Click(engine::Button* b) {
        ASSERT_NE(b, nullptr);
        backend.click(b->node().position(), dt);
    }

    std::vector<Reglas::Carta> Aceptables() {
        std::vector<Reglas::Carta> out;
        const auto mano = host().CartasMias();
        std::vector<Reglas::Carta> baza;
        for (const auto& j : host().BazaEnCurso()) baza.push_back(j.carta);
        for (const auto& c : mano)
            if (Reglas::AceptarCarta(c, mano, baza, host().PaloTriunfo())) out.push_back(c);
        return out;
    }
};

class MesaOffline : public ::testing::Test, public MesaPrueba {};

}  // namespace tapete::prueba
