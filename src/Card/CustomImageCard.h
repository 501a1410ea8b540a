#pragma once
// A card as a picture on a table screen: its identity and its face. The node shows the card
// template's picture (the back) until CardFront().
#include <string>

#include "engine/Behaviour.h"
#include "engine/Graphic.h"
#include "engine/Node.h"

namespace tapete {

inline constexpr const char* kHojaBaraja = "Baraja_espanhola_completa";
inline constexpr const char* kHojaDorso = "card_back";

class CustomImageCard : public engine::Behaviour {
public:
    std::string palo;
    std::string figura;
    int valor = 0;
    int jugador = 0;   // screen position of the hand area it was dealt to
    bool mia = false;  // in the local player's hand and may be dragged
    engine::Image cardfront;

    // Shows cardfront on the node (keeps the node's size and tint).
    void CardFront();
    // Shows the card back again.
    void CardBack();
    // True while the node shows cardfront.
    bool MuestraCara() const;

    // Sets palo, figura and valor, and cardfront to the face of that card (or, for a song card,
    // whose figura is "Cantar", to the song picture of the suit). Unknown names leave the face
    // at the card back.
    void SetCarta(std::string palo, std::string figura, int valor);
};

// The card picture behind a reference; null when the node is gone or holds none.
inline CustomImageCard* ImagenDe(const engine::NodeRef& ref) {
    engine::Node* n = ref.get();
    return n ? n->getBehaviour<CustomImageCard>() : nullptr;
}

}  // namespace tapete
