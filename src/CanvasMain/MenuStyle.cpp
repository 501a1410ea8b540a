#include "MenuStyle.h"

namespace tapete::menustyle {

using engine::Node;

void addTableBackground(Node& screen) {
    Node& rim = screen.addChild("Fondo");
    rim.setSize(screen.size());
    rim.setPanel(kClothEdge);
    rim.setAsFirstSibling();
    Node& cloth = rim.addChild("Pano");
    cloth.setSize(screen.size() - engine::Vec2{48, 48});
    cloth.setPanel(kCloth);
    cloth.setRaycastTarget(false);
    rim.setRaycastTarget(false);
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
