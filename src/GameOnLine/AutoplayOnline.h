#pragma once
// Plays for the local player at the online table (--autoplay): a Bot of the local seat, told of
// each deal, chooses the bids, and the first card the acceptance rule takes is played. Both go
// through the controls a person uses: the bid panel's buttons and a real drag of the card onto
// "CanvasTapete" (pointer events injected into the world); the rematch button likewise. A turn
// it leaves undecided runs out, and the table's automatic mode takes over.
#include "GameBots/AutoplayMesa.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "engine/Types.h"

namespace tapete {

class GameController;

class AutoplayOnline final : public AutoplayMesa {
public:
    void awake() override;

private:
    void FIFOCartaMandadaCliente(const CartaEchada&) override {}
    void CantarBots(const CartaEchada&) override {}

    const engine::Behaviour* Mesa() const override;
    VistaMesa* Vista() const override;
    bool PideApuesta() const override;
    void Jugar() override;
    engine::Routine Arrastrar(engine::Vec2 desde, engine::Vec2 hasta);

    GameController* mesa_ = nullptr;
    engine::Subscription subs_[2];
};

}  // namespace tapete
