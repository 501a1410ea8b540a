/*
 * Feeds a bot of the local seat from the table's public events and plays its cards by dragging
 * their pictures. awake finds the table and subscribes; Jugar, when the turn is open and nothing
 * is in the air, starts one Arrastrar at a time. Whether a card may be played is asked of the
 * table's own view of the game, not of the bot.
 */
#include "GameOnLine/AutoplayOnline.h"

#include <array>

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "GameOnLine/GameController.h"
#include "Scripts/VistaMesa.h"
#include "engine/World.h"

namespace tapete {

using engine::Node;
using engine::Vec2;

void AutoplayOnline::awake() {
    mesa_ = node().getBehaviour<GameController>();
    if (!mesa_) return;
    subs_[0] = mesa_->eventos.onDatosPartida.subscribe(
        [this](const std::vector<Reglas::Carta>& mias, Reglas::Carta pinta, int mano, int juegos) {
            if (mias.size() != 5) return;
            // A new bot for each deal, so nothing of the previous game stays in it; the seat goes
            // in as text.
            bot_ = Bot("Autoplay", "autoplay", std::to_string(mesa_->yo.myposicion), *this);
            bot_.njuegosganar = mesa_->njuegosganar;
            std::array<CartaBaraja, 5> cinco;
            std::copy(mias.begin(), mias.end(), cinco.begin());
            bot_.DatosPartida(cinco, pinta, mano, juegos);
        });
    subs_[1] = mesa_->eventos.onFinApuesta.subscribe([this](int, int contrato) { bot_.RecibirApuesta(contrato); });
}

const engine::Behaviour* AutoplayOnline::Mesa() const { return mesa_; }

VistaMesa* AutoplayOnline::Vista() const { return mesa_ ? mesa_->vista() : nullptr; }

// myhand is also up in a card turn, so this alone does not tell a bid from a card.
bool AutoplayOnline::PideApuesta() const { return mesa_->myhand; }

void AutoplayOnline::Jugar() {
    if (arrastrando_ || !mesa_->PuedoJugarCarta() || mesa_->IsCartaVolando()) return;
    VistaMesa* vista = mesa_->vista();
    // As a person would, it waits for the cards in the air to land.
    for (Card* card : world().findBehaviours<Card>())
        if (card->EnVuelo()) return;
    // The first card of the hand that the game accepts is dragged; a picture with no readable name
    // is skipped.
    for (const engine::NodeRef& r : mesa_->mycards) {
        Node* n = r.get();
        auto* img = n ? n->getBehaviour<CustomImageCard>() : nullptr;
        const auto c = img ? Reglas::CartaDeNombres(img->palo, img->figura) : std::nullopt;
        if (!c || mesa_->VistaJuego().PuedeJugar(*c) != Juego::Rechazo::ninguno) continue;
        const auto desde = PuntoSobre(*n);
        const auto hasta = PuntoDestino();
        if (!desde || !hasta || !vista) return;
        ++arrastradas_;
        startRoutine(Arrastrar(*desde, *hasta));
        return;
    }
}

engine::Routine AutoplayOnline::Arrastrar(Vec2 desde, Vec2 hasta) {
    arrastrando_ = true;
    co_await Soltar(desde, hasta);
    // The drop is judged when the card lands; the next try waits for that.
    while (mesa_ && !mesa_->destroyPending() && mesa_->IsCartaVolando()) co_await engine::nextFrame();
    arrastrando_ = false;
}

}  // namespace tapete
