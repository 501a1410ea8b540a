#pragma once
// Plays for the local player at the online table (--autoplay): a Bot of the local seat, told of
// each deal, chooses the bids, and the first card the acceptance rule takes is played. Both go
// through the controls a person uses: the bid panel's buttons and a real drag of the card onto
// "CanvasTapete" (pointer events injected into the world); the rematch button likewise. A turn
// it leaves undecided runs out, and the table's automatic mode takes over.
#include <optional>

#include "GameBots/Bot.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Signal.h"
#include "engine/Types.h"

namespace tapete {

class GameController;

class AutoplayOnline final : public engine::Behaviour, private AnfitrionBots {
public:
    AutoplayOnline();

    // Forced on or off (tests); unset: on when the launcher was given --autoplay.
    std::optional<bool> activo;
    bool Activo() const { return activo_; }
    int cartasArrastradas() const { return arrastradas_; }

    void awake() override;
    void start() override;
    void update() override;

private:
    void FIFOCartaMandadaCliente(const CartaEchada&) override {}
    void CantarBots(const CartaEchada&) override {}

    void Jugar();
    std::optional<engine::Vec2> PuntoSobre(engine::Node& carta) const;
    std::optional<engine::Vec2> PuntoDestino() const;
    engine::Routine Arrastrar(engine::Vec2 desde, engine::Vec2 hasta);

    GameController* mesa_ = nullptr;
    bool activo_ = false;
    Bot bot_;
    bool arrastrando_ = false;
    bool revanchaPulsada_ = false;
    int arrastradas_ = 0;
    engine::Subscription subs_[2];
};

}  // namespace tapete
