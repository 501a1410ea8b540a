#pragma once
// Drop area over the local trick area: a card dropped here is played (it flies into the trick
// area in the local player's card turn, otherwise it snaps back into the hand). Its controller
// is handed by the table view.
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

    void onDrop(engine::PointerEvent& e) override;
    // What a drop of this object here does (the keyboard plays a picked card through it too).
    void Soltar(engine::Node* arrastrado);

private:
    ControladorMesa* controlador() const { return gamecontrolleronline ? gamecontrolleronline : gamebots; }
};

}  // namespace tapete
