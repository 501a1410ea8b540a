/*
 * Drives a table once per frame through its own controls. Each update does at most one thing, in a
 * fixed order: the rematch button, then the bid panel, then the derived class's Jugar. The point
 * finders test the screen for spots where a press or a drop really lands, and Soltar turns two
 * such points into pointer events.
 */
#include "GameBots/AutoplayMesa.h"

#include "Scripts/CanvasTapete.h"
#include "Scripts/VistaMesa.h"
#include "engine/Button.h"
#include "engine/World.h"
#include "platform/AppServices.h"

namespace tapete {

using engine::Node;
using engine::Vec2;

namespace {
constexpr int kPasosArrastre = 4;
}

AutoplayMesa::AutoplayMesa() : bot_("Autoplay", "autoplay", "0", *this) {}

void AutoplayMesa::start() {
    if (activo) {
        activo_ = *activo;
    } else {
        auto* s = platform::AppServices::find(world());
        activo_ = s && s->options().autoplay;
    }
    // Checked last, so even a forced activo stays off without a table.
    if (!Mesa()) activo_ = false;
}

void AutoplayMesa::update() {
    const engine::Behaviour* mesa = Mesa();
    if (!activo_ || !mesa || mesa->destroyPending() || world().quitRequested()) return;
    VistaMesa* vista = Vista();
    if (!vista) return;

    if (vista->RevanchaVisible()) {
        // One click per appearance of the button: the flag drops only once the button is gone,
        // while a null button is tried again next frame.
        if (!revanchaPulsada_)
            if (engine::Button* b = vista->botonRevancha()) {
                revanchaPulsada_ = true;
                b->click();
            }
        return;
    }
    revanchaPulsada_ = false;

    if (PideApuesta() && vista->PanelApuestaVisible()) {
        engine::Button* b = vista->botonApuesta(bot_.PedirApuesta());
        // A bid whose button is missing or disabled falls back to button 1.
        if (!b || !b->interactable()) b = vista->botonApuesta(1);
        if (b) b->click();
        return;
    }
    Jugar();
}

std::optional<Vec2> AutoplayMesa::PuntoSobre(Node& carta) const {
    const engine::Rect r = carta.worldRect();
    // The centre comes first, then points toward the edges. If a neighbour covers the right 60 of
    // a card 100 wide, x = 50 hits the neighbour and x = 25 is returned.
    for (float fy : {0.5f, 0.3f, 0.7f})
        for (float fx : {0.5f, 0.25f, 0.1f, 0.75f, 0.9f}) {
            const Vec2 p{r.x + r.w * fx, r.y + r.h * fy};
            Node* hit = world().hitTest(p);
            if (hit && (hit == &carta || hit->isDescendantOf(carta))) return p;
        }
    return std::nullopt;
}

std::optional<Vec2> AutoplayMesa::PuntoDestino() const {
    VistaMesa* vista = Vista();
    Node* tapete = vista ? vista->canvastapete() : nullptr;
    if (!tapete) return std::nullopt;
    auto* zona = tapete->getBehaviour<CanvasTapete>();
    const engine::Rect r = tapete->worldRect();
    for (float fy : {0.5f, 0.3f, 0.7f})
        for (float fx : {0.5f, 0.3f, 0.7f}) {
            const Vec2 p{r.x + r.w * fx, r.y + r.h * fy};
            Node* hit = world().hitTest(p);
            if (!hit) continue;
            // The hit node may be a child, so the drop handler is looked up through its parents.
            auto* drop = hit->getBehaviourInParent<engine::DropHandler>();
            if (drop && dynamic_cast<CanvasTapete*>(drop) == zona) return p;
        }
    return std::nullopt;
}

engine::Routine AutoplayMesa::Soltar(Vec2 desde, Vec2 hasta) {
    world().pushEvent(engine::PointerDownEvent{desde});
    co_await engine::nextFrame();
    for (int i = 1; i <= kPasosArrastre; ++i) {
        // With 4 steps t runs 0.25, 0.5, 0.75, 1, so the last move is already at the release
        // point.
        const float t = static_cast<float>(i) / kPasosArrastre;
        world().pushEvent(engine::PointerMoveEvent{desde + (hasta - desde) * t});
    }
    world().pushEvent(engine::PointerUpEvent{hasta});
    co_await engine::nextFrame();
}

}  // namespace tapete
