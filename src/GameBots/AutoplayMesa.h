#pragma once
// What autoplay does alike at both tables (--autoplay): it presses the rematch button and the bid
// panel's buttons as a person would, with a Bot of the local seat choosing the bid, and drags the
// chosen card onto "CanvasTapete" with pointer events injected into the world. Each table's
// autoplay follows its own table's events and chooses its own card (Jugar).
#include <optional>

#include "GameBots/Bot.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Types.h"

namespace tapete {

class VistaMesa;

class AutoplayMesa : public engine::Behaviour, protected AnfitrionBots {
public:
    // Forced on or off (tests); unset: on when the launcher was given --autoplay.
    std::optional<bool> activo;

    bool Activo() const { return activo_; }
    // Cards dragged onto the table.
    int cartasArrastradas() const { return arrastradas_; }

    void start() override;
    void update() override;

protected:
    AutoplayMesa();

    // The table's controller on this screen; null when there is none (autoplay stays off).
    virtual const engine::Behaviour* Mesa() const = 0;
    virtual VistaMesa* Vista() const = 0;
    // The bid panel waits for the local player's bid.
    virtual bool PideApuesta() const = 0;
    // Anything else: a card turn may want a card dragged.
    virtual void Jugar() = 0;

    // A point where a press reaches this card and not a neighbour that overlaps it.
    std::optional<engine::Vec2> PuntoSobre(engine::Node& carta) const;
    // A point over the local trick area whose drop reaches "CanvasTapete".
    std::optional<engine::Vec2> PuntoDestino() const;
    // Press in one frame; the moves and the release arrive together in the next, in order.
    engine::Routine Soltar(engine::Vec2 desde, engine::Vec2 hasta);

    Bot bot_;
    bool arrastrando_ = false;
    int arrastradas_ = 0;

private:
    bool activo_ = false;
    bool revanchaPulsada_ = false;
};

}  // namespace tapete
