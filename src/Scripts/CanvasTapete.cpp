#include "Scripts/CanvasTapete.h"

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "Scripts/ControladorMesa.h"

namespace tapete {

namespace {

bool nombreEs(std::string_view nombre, std::string_view base) {
    if (nombre == base) return true;
    // Objects made from a template carry the "(Clone)" suffix.
    return nombre.size() == base.size() + 7 && nombre.substr(0, base.size()) == base &&
           nombre.substr(base.size()) == "(Clone)";
}

// The dragged object as a card the local player may play, or null (chat objects, other cards).
Card* cartaSoltada(engine::Node* arrastrado) {
    if (!arrastrado || EsObjetoDeChat(arrastrado->name())) return nullptr;
    Card* carta = arrastrado->getBehaviour<Card>();
    if (!carta || carta->EnVuelo()) return nullptr;
    // A card that is not the player's never moves; raising the lock for it would leave it up.
    auto* c = arrastrado->getBehaviour<CustomImageCard>();
    if (!c || !c->mia) return nullptr;
    return carta;
}

}  // namespace

bool EsObjetoDeChat(std::string_view nombre) { return nombreEs(nombre, "ChatBox") || nombreEs(nombre, "ChatEmoji"); }

void CanvasTapete::onDrop(engine::PointerEvent& e) { Soltar(e.pointerDrag); }

void CanvasTapete::Soltar(engine::Node* arrastrado) {
    Card* carta = cartaSoltada(arrastrado);
    engine::Node* destino = canvascard0.get();
    if (!carta || !destino) return;
    ControladorMesa* c = controlador();
    // One card of the player's in the air at a time; the lock stays with the one flying.
    if (c && c->IsCartaVolando()) {
        carta->VolverALaMano();
        return;
    }
    if (c) c->BloquearCartaVolando();
    // The bid panel leaves part of this area open: a card dropped there while bidding goes back.
    if (c && !c->PuedoJugarCarta()) {
        carta->VolverALaMano();
        c->DesBloquearCartaVolando();
        return;
    }
    carta->MoveMyCardToCanvas(*destino);
}

}  // namespace tapete
