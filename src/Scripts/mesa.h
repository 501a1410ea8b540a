#pragma once
// Drop area over the rest of the table: a card dropped here goes back to the local hand.
#include "engine/Behaviour.h"
#include "engine/Input.h"
#include "engine/Node.h"

namespace tapete {

class mesa : public engine::Behaviour, public engine::DropHandler {
public:
    engine::NodeRef canvasplayer0;  // the local player's hand area

    void onDrop(engine::PointerEvent& e) override;
};

}  // namespace tapete
