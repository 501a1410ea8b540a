#include "Scripts/CanvasTapete.h"

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "Scripts/ControladorMesa.h"
#include "engine/World.h"

namespace tapete {

namespace {

bool nombreEs(std::string_view nombre, std::string_view base) {
    if (nombre == base) return true;
    // Objects made from a template carry the "(Clone)" suffix.
    return nombre.size() == base.size() + 7 && nombre.substr(0, base.size()) == base &&
           nombre.substr(base.size()) == "(Clone)";
}

// The dragged object as a card the local player may play, or null (chat objects, other cards).
Card* cartaSoltada(engine::PointerEvent& e) {
    engine::Node* arrastrado = e.pointerDrag;
    if (!arrastrado || EsObjetoDeChat(arrastrado->name())) return nullptr;
    Card* carta = arrastrado->getBehaviour<Card>();
    if (!carta) return nullptr;
    // A card that is not the player's never moves; raising the lock for it would leave it up.
    auto* c = arrastrado->getBehaviour<CustomImageCard>();
    if (!c || !c->mia) return nullptr;
    return carta;
}

}  // namespace

bool EsObjetoDeChat(std::string_view nombre) { return nombreEs(nombre, "ChatBox") || nombreEs(nombre, "ChatEmoji"); }

void CanvasTapete::start() { controlador(); }

ControladorMesa* CanvasTapete::controlador() {
    // Looked up again on every drop (drops are rare), so a controller gone with its screen is
    // never called.
    gamecontrolleronline = nullptr;
    gamebots = nullptr;
    for (ControladorMesa* c : world().findBehaviours<ControladorMesa>()) {
        if (c->EsOnline()) {
            if (!gamecontrolleronline) gamecontrolleronline = c;
        } else if (!gamebots) {
            gamebots = c;
        }
    }
    return gamecontrolleronline ? gamecontrolleronline : gamebots;
}

void CanvasTapete::onDrop(engine::PointerEvent& e) {
    Card* carta = cartaSoltada(e);
    engine::Node* destino = canvascard0.get();
    if (!carta || !destino) return;
    if (ControladorMesa* c = controlador()) c->BloquearCartaVolando();
    carta->MoveMyCardToCanvas(*destino);
}

}  // namespace tapete
