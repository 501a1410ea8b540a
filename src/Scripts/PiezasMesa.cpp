/*
 * Makes the plain nodes, text lines and buttons of the table screens. texto() and boton() both
 * start from nodo(), which places the new child by its position in design units and not by an
 * offset from the parent. boton() then stacks a face and a label on the rim.
 */
#include "Scripts/PiezasMesa.h"

#include <utility>

namespace tapete::piezasmesa {

using engine::Node;
using engine::Vec2;

Node& nodo(Node& padre, const char* nombre, Vec2 centro, Vec2 tam) {
    Node& n = padre.addChild(nombre);
    n.setSize(tam);
    n.setPosition(centro);
    return n;
}

Node& texto(Node& padre, const char* nombre, Vec2 centro, Vec2 tam, std::string s, float letra, engine::Color color,
            bool negrita, engine::HAlign h) {
    Node& n = nodo(padre, nombre, centro, tam);
    engine::Text& t = n.setText(std::move(s), letra, color);
    t.setBold(negrita);
    t.setWrap(false);
    t.setAlignment(h);
    n.setRaycastTarget(false);
    return n;
}

engine::Button& boton(Node& padre, const char* nombre, Vec2 centro, Vec2 tam, const std::string& etiqueta, float letra,
                      engine::Color cara, float margen) {
    Node& b = nodo(padre, nombre, centro, tam);
    b.setPanel(kBorde);
    Node& c = b.addChild("Cara");
    c.setSize(tam - Vec2{margen, margen});
    c.setPanel(cara);
    // Face and label let presses through, so they land on the rim, the node that carries the
    // Button.
    c.setRaycastTarget(false);
    Node& t = b.addChild("Texto");
    t.setSize(tam);
    engine::Text& tx = t.setText(etiqueta, letra, kTinta);
    tx.setBold(true);
    tx.setWrap(false);
    t.setRaycastTarget(false);
    return b.addBehaviour<engine::Button>();
}

}  // namespace tapete::piezasmesa
