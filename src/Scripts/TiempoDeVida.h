#pragma once
// An object that removes itself `tiempodevida` seconds (game clock) after it starts: sound
// objects and other transient things.
#include "engine/Behaviour.h"

namespace tapete {

class TiempoDeVida : public engine::Behaviour {
public:
    TiempoDeVida() = default;
    explicit TiempoDeVida(float segundos) : tiempodevida(segundos) {}

    float tiempodevida = 3.0f;

    void start() override;
};

}  // namespace tapete
