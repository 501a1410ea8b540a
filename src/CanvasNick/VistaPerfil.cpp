/*
 * Builds the pieces the profile and the nick editor have in common and returns the part the caller
 * still has to wire: a button for its listener, the field for its commit event, or a node to place
 * or keep. Nothing is held here between calls. Positions are measured from the centre of the
 * parent, with y growing downwards.
 */
#include "CanvasNick/VistaPerfil.h"

#include "CanvasMain/MenuStyle.h"
#include "Scripts/BotonConsentimiento.h"
#include "PopUp/PopUpStyle.h"
#include "engine/Types.h"

namespace tapete::vistaperfil {

using engine::Node;
using engine::Vec2;

namespace {
constexpr float kBarra = 64;
constexpr Vec2 kCampo{460, 64};
// A nick is at most 16 characters on the server; the field stops there too.
constexpr std::size_t kLargoNick = 16;
}  // namespace

// Reads the size of `screen`, so the caller must set it first. For a height of 600 the bar's
// centre is at -300 + 32 = -268, flush with the top edge.
engine::Button& barra(Node& screen, const std::string& titulo, const std::string& accion, const std::string& etiqueta) {
    Node& b = screen.addChild("Barra");
    b.setSize({screen.size().x, kBarra});
    b.setLocalPosition({0, -screen.size().y / 2 + kBarra / 2});
    b.setPanel(menustyle::kClothEdge);
    Node& t = texto(b, "Titulo", titulo, {600, kBarra}, {0, 0}, 40);
    t.text()->setBold(true);
    auto& boton = menustyle::addButton(b, accion, etiqueta);
    popupstyle::resizeButton(boton.node(), {170, 46}, 26);
    // 85 is half the button's width of 170, which leaves a margin of 20 at the left edge.
    boton.node().setLocalPosition({-screen.size().x / 2 + 20 + 85, 0});
    return boton;
}

engine::TextField& campoNick(Node& parent, Vec2 at) {
    Node& nick = parent.addChild("Nick");
    nick.setSize(kCampo);
    nick.setLocalPosition(at);
    nick.setPanel(engine::kWhite);
    Node& input = nick.addChild("Input");
    // 24 narrower than the background, leaving 12 free on each side of the text.
    input.setSize({kCampo.x - 24, kCampo.y});
    Node& t = input.addChild("Text");
    t.setSize(input.size());
    t.setRaycastTarget(false);
    engine::Text& tt = t.setText("", 34, menustyle::kButtonText);
    tt.setAlignment(engine::HAlign::Left);
    tt.setWrap(false);
    tt.setBold(true);
    auto& campo = input.addBehaviour<engine::TextField>();
    campo.setCharacterLimit(kLargoNick);
    return campo;
}

Node& texto(Node& parent, const std::string& name, const std::string& text, Vec2 size, Vec2 at, float font) {
    Node& n = parent.addChild(name);
    n.setSize(size);
    n.setLocalPosition(at);
    n.setRaycastTarget(false);
    n.setText(text, font, menustyle::kTitle).setWrap(false);
    return n;
}

Node& botonConsentimiento(Node& parent, Vec2 at) {
    auto& b = menustyle::addButton(parent, "GDPR", "Privacidad");
    popupstyle::resizeButton(b.node(), {260, 60}, 28);
    b.node().setLocalPosition(at);
    b.node().addBehaviour<BotonConsentimiento>();
    return b.node();
}

}  // namespace tapete::vistaperfil
