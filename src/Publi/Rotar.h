#pragma once
// A turning picture: 90 degrees per second, counterclockwise on screen, on real time, so it
// keeps turning while the game clock is stopped (the house-ad pause).
#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Node.h"

namespace tapete {

class Rotar : public engine::Behaviour {
public:
    static constexpr float kGradosPorSegundo = 90.0f;

    void update() override {
        float r = node().rotation() - kGradosPorSegundo * static_cast<float>(time().unscaledDeltaTime());
        if (r <= -360.0f) r += 360.0f;
        node().setRotation(r);
    }
};

}  // namespace tapete
