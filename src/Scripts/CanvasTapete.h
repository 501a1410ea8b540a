#pragma once
// Drop area over the local trick area: a card dropped here is played (it flies into the trick
// area when the local player must act, otherwise it snaps back into the hand).
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Input.h"
#include "engine/Node.h"

namespace tapete {

class ControladorMesa;

// The chat's draggable objects, which the drop areas leave alone.
bool EsObjetoDeChat(std::string_view nombre);

class CanvasTapete : public engine::Behaviour, public engine::DropHandler {
public:
    engine::NodeRef canvascard0;  // the local player's trick area
    ControladorMesa* gamecontrolleronline = nullptr;
    ControladorMesa* gamebots = nullptr;

    void start() override;
    void onDrop(engine::PointerEvent& e) override;

private:
    ControladorMesa* controlador();
};

}  // namespace tapete
