/*
 * Dresses nodes as popup parts. addCard sizes the root and stacks the card's pieces on it;
 * addMessage takes its width from that root, so the card has to be made first; resizeButton
 * reaches a button's pieces by their names.
 */
#include "PopUp/PopUpStyle.h"

namespace tapete::popupstyle {

using engine::Node;
using engine::Vec2;

void addCard(Node& root, Vec2 size, const std::string& titulo) {
    root.setSize(size);
    root.setLocalPosition({0, 0});

    Node& sombra = root.addChild("Sombra");
    sombra.setSize(size);
    sombra.setLocalPosition({8, 10});
    sombra.setPanel({0, 0, 0, 110});
    sombra.setRaycastTarget(false);

    Node& marco = root.addChild("Marco");
    marco.setSize(size);
    marco.setPanel(kMarco);

    Node& fondo = root.addChild("Fondo");
    // 12 less in each direction leaves a rim of 6 on every side.
    fondo.setSize(size - Vec2{12, 12});
    fondo.setPanel(kFondo);

    Node& t = root.addChild("Titulo");
    t.setSize({size.x - 60, 70});
    // y grows downwards, so this is 62 below the top edge: -158 for a card 440 high.
    t.setLocalPosition({0, -size.y / 2 + 62});
    engine::Text& text = t.setText(titulo, 46, kTexto);
    text.setBold(true);
    text.setWrap(false);
    t.setRaycastTarget(false);
}

Node& addMessage(Node& root, const std::string& name, const std::string& text, float y, float fontSize) {
    Node& m = root.addChild(name);
    m.setSize({root.size().x - 80, fontSize * 2.8f});
    m.setLocalPosition({0, y});
    m.setText(text, fontSize, kTexto);
    m.setRaycastTarget(false);
    return m;
}

void resizeButton(Node& button, Vec2 size, float fontSize) {
    button.setSize(size);
    // A piece the button lacks is skipped.
    for (const char* part : {"Sombra", "Cara", "Texto"})
        if (Node* n = button.findChild(part)) n->setSize(size);
    if (Node* t = button.findChild("Texto"); t && t->text()) t->text()->setFontSize(fontSize);
}

}  // namespace tapete::popupstyle
