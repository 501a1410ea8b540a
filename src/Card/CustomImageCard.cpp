/*
 * Switches a card's picture between face and back, and finds the face for a suit and figure.
 * SetCarta just records the face; the node's picture changes when CardFront or CardBack runs.
 */
#include "Card/CustomImageCard.h"

#include <utility>

#include "Reglas/Carta.h"
#include "engine/Node.h"

namespace tapete {

void CustomImageCard::CardFront() {
    // A card whose face the table was not told keeps its back.
    if (cardfront.sheet.empty()) return CardBack();
    // Read before setImage replaces the picture, so a tinted card keeps its tint when turned.
    engine::Image* img = node().image();
    engine::Color tint = img ? img->color : engine::kWhite;
    engine::Image& shown = node().setImage(cardfront.sheet, cardfront.sprite, tint);
    shown.preserveAspect = cardfront.preserveAspect;
}

void CustomImageCard::CardBack() {
    engine::Image* img = node().image();
    engine::Color tint = img ? img->color : engine::kWhite;
    node().setImage(kHojaDorso, 0, tint);
}

bool CustomImageCard::MuestraCara() const {
    const engine::Image* img = node().image();
    // An empty sheet means the face is unknown, so the answer is false.
    return img && !cardfront.sheet.empty() && img->sheet == cardfront.sheet && img->sprite == cardfront.sprite;
}

void CustomImageCard::SetCarta(std::string p, std::string f, int v) {
    palo = std::move(p);
    figura = std::move(f);
    valor = v;
    // Song cards are looked up by suit alone.
    if (figura == "Cantar") {
        if (auto s = Reglas::PaloDeNombre(palo)) cardfront = engine::Image{kHojaBaraja, Reglas::IndiceCante(*s)};
        return;
    }
    if (auto i = Reglas::IndiceCara(palo, figura)) cardfront = engine::Image{kHojaBaraja, *i};
}

}  // namespace tapete
