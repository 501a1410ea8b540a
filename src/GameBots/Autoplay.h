#pragma once
// Plays for the local player at the offline table (--autoplay): a Bot for seat 0, fed the same
// public events as the computer players, makes the bids and chooses the cards, and they are
// delivered through the controls a person uses: the bid panel's buttons, a real drag of the card
// onto "CanvasTapete" (pointer events injected into the world) and the rematch button.
// When the host refuses the chosen card, the first card of the hand that the acceptance rule
// accepts is dragged instead. Autoplay does not sing.
#include <optional>

#include "GameBots/Bot.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "engine/Types.h"

namespace tapete {

class GameBots;

class Autoplay final : public engine::Behaviour, private AnfitrionBots {
public:
    Autoplay();

    // Forced on or off (tests); unset: on when the launcher was given --autoplay.
    std::optional<bool> activo;

    bool Activo() const { return activo_; }
    // Cards dragged onto the table, and how many of those the host refused.
    int cartasArrastradas() const { return arrastradas_; }
    int cartasRechazadas() const { return rechazadas_; }

    void awake() override;
    void start() override;
    void update() override;

private:
    void FIFOCartaMandadaCliente(const CartaEchada& carta) override;
    void CantarBots(const CartaEchada&) override {}  // the local player is not made to sing

    void Jugar();
    engine::Node* CartaDeMano(const CartaBaraja& c) const;
    std::optional<engine::Vec2> PuntoSobre(engine::Node& carta) const;
    std::optional<engine::Vec2> PuntoDestino() const;
    engine::Routine Arrastrar(engine::NodeRef carta, engine::Vec2 desde, engine::Vec2 hasta);

    GameBots* host_ = nullptr;
    bool activo_ = false;
    Bot bot_;
    std::optional<Bot> antes_;          // the bot before it chose, to undo a refused choice
    std::optional<CartaEchada> elegida_;  // the bot's answer
    std::optional<CartaBaraja> intento_;  // the card being tried this turn
    bool arrastrando_ = false;
    bool rechazada_ = false;  // the last try was refused: take the first acceptable card
    bool revanchaPulsada_ = false;
    int arrastradas_ = 0;
    int rechazadas_ = 0;
    engine::Subscription subs_[5];
};

}  // namespace tapete
