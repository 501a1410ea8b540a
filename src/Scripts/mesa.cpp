#include "Scripts/mesa.h"

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "Scripts/CanvasTapete.h"

namespace tapete {

void mesa::onDrop(engine::PointerEvent& e) {
    engine::Node* arrastrado = e.pointerDrag;
    engine::Node* mano = canvasplayer0.get();
    if (!arrastrado || !mano || EsObjetoDeChat(arrastrado->name())) return;
    if (Card* carta = arrastrado->getBehaviour<Card>()) carta->MoveMyCardToCanvas(*mano);
}

}  // namespace tapete
