/*
 * Builds shared screen pieces as small node trees: a background, a fan of cards and a button. Each
 * function hangs its nodes under the one given, and later siblings lie over earlier ones, so the
 * order of the addChild calls decides what covers what.
 */
#include "MenuStyle.h"

#include <cmath>

namespace tapete::menustyle {

using engine::Node;

void addTableBackground(Node& screen) {
    Node& rim = screen.addChild("Fondo");
    rim.setSize(screen.size());
    rim.setPanel(kClothEdge);
    // The rim moves to the front of the child list, so it lies beneath whatever the screen already
    // holds.
    rim.setAsFirstSibling();
    Node& cloth = rim.addChild("Pano");
    cloth.setSize(screen.size() - engine::Vec2{48, 48});
    cloth.setPanel(kCloth);
    cloth.setRaycastTarget(false);
    rim.setRaycastTarget(false);
}

void addFan(Node& screen, const std::string& name, engine::Vec2 at, int figura) {
    Node& fan = screen.addChild(name);
    fan.setLocalPosition(at);
    fan.setSize({300, 240});
    fan.setRaycastTarget(false);
    // Face of a card: suit index x 12 + figure number - 1.
    for (int palo = 0; palo < 4; ++palo) {
        Node& card = fan.addChild(name + std::to_string(palo));
        card.setSize({120, 180});
        // The factors are -1.5, -0.5, 0.5 and 1.5: x becomes -66, -22, 22, 66, and the outer cards
        // sit 15 down against 5 for the inner ones, which makes the arch.
        card.setLocalPosition({(palo - 1.5f) * 44.0f, std::abs(palo - 1.5f) * 10.0f});
        card.setRotation((palo - 1.5f) * 12.0f);
        card.setImage("Baraja_espanhola_completa", palo * 12 + figura - 1);
        card.setRaycastTarget(false);
    }
}

engine::Button& addButton(Node& parent, const std::string& name, const std::string& label) {
    Node& button = parent.addChild(name);
    button.setSize(kButtonSize);

    Node& shadow = button.addChild("Sombra");
    shadow.setSize(kButtonSize);
    shadow.setLocalPosition({5, 7});
    shadow.setPanel(kButtonShadow);
    shadow.setRaycastTarget(false);

    Node& face = button.addChild("Cara");
    face.setSize(kButtonSize);
    // The face alone keeps its raycast target; the shadow and the label give theirs up.
    face.setPanel(kButtonFace);

    Node& text = button.addChild("Texto");
    text.setSize(kButtonSize);
    engine::Text& t = text.setText(label, 36, kButtonText);
    t.setBold(true);
    t.setWrap(false);
    text.setRaycastTarget(false);

    return button.addBehaviour<engine::Button>();
}

}  // namespace tapete::menustyle
