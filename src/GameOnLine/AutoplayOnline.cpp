#include "GameOnLine/AutoplayOnline.h"

#include <array>

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "GameOnLine/GameController.h"
#include "Reglas/Baza.h"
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

AutoplayOnline::AutoplayOnline() : bot_("Autoplay", "autoplay", "0", *this) {}

void AutoplayOnline::awake() {
    mesa_ = node().getBehaviour<GameController>();
    if (!mesa_) return;
    subs_[0] = mesa_->eventos.onDatosPartida.subscribe(
        [this](const std::vector<Reglas::Carta>& mias, Reglas::Carta pinta, int mano, int juegos) {
            if (mias.size() != 5) return;
            bot_ = Bot("Autoplay", "autoplay", std::to_string(mesa_->yo.myposicion), *this);
            bot_.njuegosganar = mesa_->njuegosganar;
            std::array<CartaBaraja, 5> cinco;
            std::copy(mias.begin(), mias.end(), cinco.begin());
            bot_.DatosPartida(cinco, pinta, mano, juegos);
        });
    subs_[1] = mesa_->eventos.onFinApuesta.subscribe([this](int, int contrato) { bot_.RecibirApuesta(contrato); });
}

void AutoplayOnline::start() {
    if (activo) {
        activo_ = *activo;
    } else {
        auto* s = platform::AppServices::find(world());
        activo_ = s && s->options().autoplay;
    }
    if (!mesa_) activo_ = false;
}

void AutoplayOnline::update() {
    if (!activo_ || !mesa_ || mesa_->destroyPending() || world().quitRequested()) return;
    VistaMesa* vista = mesa_->vista();
    if (!vista) return;

    if (vista->RevanchaVisible()) {
        if (!revanchaPulsada_)
            if (engine::Button* b = vista->botonRevancha()) {
                revanchaPulsada_ = true;
                b->click();
            }
        return;
    }
    revanchaPulsada_ = false;

    if (mesa_->myhand && vista->PanelApuestaVisible()) {
        engine::Button* b = vista->botonApuesta(bot_.PedirApuesta());
        if (!b || !b->interactable()) b = vista->botonApuesta(1);
        if (b) b->click();
        return;
    }
    Jugar();
}

void AutoplayOnline::Jugar() {
    if (arrastrando_ || !mesa_->PuedoJugarCarta() || mesa_->IsCartaVolando()) return;
    VistaMesa* vista = mesa_->vista();
    // As a person would, it waits for the cards in the air to land.
    for (Card* card : world().findBehaviours<Card>())
        if (card->EnVuelo()) return;
    const std::vector<Reglas::Carta> mano = mesa_->CartasMias();
    const std::vector<Reglas::Carta> baza = mesa_->CartasMesa();
    for (const engine::NodeRef& r : mesa_->mycards) {
        Node* n = r.get();
        auto* img = n ? n->getBehaviour<CustomImageCard>() : nullptr;
        const auto c = img ? Reglas::CartaDeNombres(img->palo, img->figura) : std::nullopt;
        if (!c || !Reglas::AceptarCarta(*c, mano, baza, mesa_->PaloTriunfo())) continue;
        const auto desde = PuntoSobre(*n);
        const auto hasta = PuntoDestino();
        if (!desde || !hasta || !vista) return;
        ++arrastradas_;
        startRoutine(Arrastrar(*desde, *hasta));
        return;
    }
}

// A point where a press reaches this card and not a neighbour that overlaps it.
std::optional<Vec2> AutoplayOnline::PuntoSobre(Node& carta) const {
    const engine::Rect r = carta.worldRect();
    for (float fy : {0.5f, 0.3f, 0.7f})
        for (float fx : {0.5f, 0.25f, 0.1f, 0.75f, 0.9f}) {
            const Vec2 p{r.x + r.w * fx, r.y + r.h * fy};
            Node* hit = world().hitTest(p);
            if (hit && (hit == &carta || hit->isDescendantOf(carta))) return p;
        }
    return std::nullopt;
}

// A point over the local trick area whose drop reaches "CanvasTapete".
std::optional<Vec2> AutoplayOnline::PuntoDestino() const {
    Node* tapete = mesa_->vista()->canvastapete();
    if (!tapete) return std::nullopt;
    auto* zona = tapete->getBehaviour<CanvasTapete>();
    const engine::Rect r = tapete->worldRect();
    for (float fy : {0.5f, 0.3f, 0.7f})
        for (float fx : {0.5f, 0.3f, 0.7f}) {
            const Vec2 p{r.x + r.w * fx, r.y + r.h * fy};
            Node* hit = world().hitTest(p);
            if (!hit) continue;
            auto* drop = hit->getBehaviourInParent<engine::DropHandler>();
            if (drop && dynamic_cast<CanvasTapete*>(drop) == zona) return p;
        }
    return std::nullopt;
}

engine::Routine AutoplayOnline::Arrastrar(Vec2 desde, Vec2 hasta) {
    arrastrando_ = true;
    // Press in one frame; the moves and the release arrive together in the next, in order.
    world().pushEvent(engine::PointerDownEvent{desde});
    co_await engine::nextFrame();
    for (int i = 1; i <= kPasosArrastre; ++i) {
        const float t = static_cast<float>(i) / kPasosArrastre;
        world().pushEvent(engine::PointerMoveEvent{desde + (hasta - desde) * t});
    }
    world().pushEvent(engine::PointerUpEvent{hasta});
    co_await engine::nextFrame();
    // The drop is judged when the card lands; the next try waits for that.
    while (mesa_ && !mesa_->destroyPending() && mesa_->IsCartaVolando()) co_await engine::nextFrame();
    arrastrando_ = false;
}

}  // namespace tapete
