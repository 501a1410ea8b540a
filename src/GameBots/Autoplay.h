#pragma once
// Plays for the local player at the offline table (--autoplay): a Bot for seat 0, fed the same
// public events as the computer players, makes the bids and chooses the cards, and they are
// delivered through the controls a person uses: the bid panel's buttons, a real drag of the card
// onto "CanvasTapete" (pointer events injected into the world) and the rematch button.
// When the host refuses the chosen card, the first card of the hand that the acceptance rule
// accepts is dragged instead. Autoplay does not sing.
#include <optional>

#include "GameBots/AutoplayMesa.h"
#include "GameBots/Bot.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "engine/Types.h"

namespace tapete {

class GameBots;

class Autoplay final : public AutoplayMesa {
public:
    // Of the cards dragged onto the table, how many the host refused.
    int cartasRechazadas() const { return rechazadas_; }

    void awake() override;

private:
    void FIFOCartaMandadaCliente(const CartaEchada& carta) override;
    void CantarBots(const CartaEchada&) override {}  // the local player is not made to sing

    const engine::Behaviour* Mesa() const override;
    VistaMesa* Vista() const override;
    bool PideApuesta() const override;
    void Jugar() override;
    engine::Node* CartaDeMano(const CartaBaraja& c) const;
    engine::Routine Arrastrar(engine::NodeRef carta, engine::Vec2 desde, engine::Vec2 hasta);

    GameBots* host_ = nullptr;
    std::optional<Bot> antes_;          // the bot before it chose, to undo a refused choice
    std::optional<CartaEchada> elegida_;  // the bot's answer
    std::optional<CartaBaraja> intento_;  // the card being tried this turn
    bool rechazada_ = false;  // the last try was refused: take the first acceptable card
    int rechazadas_ = 0;
    engine::Subscription subs_[5];
};

}  // namespace tapete
