#include "Scripts/mesa.h"

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "Scripts/CanvasTapete.h"
#include "Scripts/ControladorMesa.h"

namespace tapete {

void mesa::onDrop(engine::PointerEvent& e) {
    engine::Node* arrastrado = e.pointerDrag;
    engine::Node* mano = canvasplayer0.get();
    if (!arrastrado || !mano || EsObjetoDeChat(arrastrado->name())) return;
    Card* carta = arrastrado->getBehaviour<Card>();
    if (!carta || carta->EnVuelo()) return;
    // While another card of the player's flies, a flight back here would land and lower its lock.
    if (ControladorMesa* c = carta->controlador(); c && c->IsCartaVolando()) {
        carta->VolverALaMano();
        return;
    }
    carta->MoveMyCardToCanvas(*mano);
}

}  // namespace tapete
