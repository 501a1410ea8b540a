/*
 * Runs the card for private tables: create one and get its code, or type a code, then choose a
 * seat. Abrir connects the handlers the first time, and Modo shows the controls of the current
 * step. Sentarse sends the code and remembers the seat in asiento_, where -1 means no request is
 * waiting. The server's answer ends the wait: \"UnidoMesa\" stores table and seat and calls
 * alSentarse, \"MensajeError\" shows the refusal.
 */
#include "CanvasMesas/PanelPrivada.h"

#include "CanvasMain/MenuStyle.h"
#include "CanvasMain/StoredKeys.h"
#include "GameOnLine/Mensajes.h"
#include "GameOnLine/Privadas.h"
#include "GameOnLine/RegistrosJson.h"
#include "PopUp/PopUpStyle.h"
#include "Scripts/SocketIO.h"
#include "engine/World.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;
using engine::Vec2;

namespace {

constexpr Vec2 kCaja{720, 470};

Node& texto(Node& parent, const std::string& name, Vec2 size, Vec2 at, float font) {
    Node& n = parent.addChild(name);
    n.setSize(size);
    n.setLocalPosition(at);
    n.setRaycastTarget(false);
    n.setText("", font, popupstyle::kTexto).setWrap(false);
    n.text()->setFit();  // the server's refusals and the code must stay inside the card
    return n;
}

engine::Button& boton(Node& parent, const std::string& name, const std::string& label, Vec2 size, Vec2 at) {
    auto& b = menustyle::addButton(parent, name, label);
    popupstyle::resizeButton(b.node(), size, 26);
    b.node().setLocalPosition(at);
    return b;
}

}  // namespace

// A set socket_ marks the handlers as registered, so opening the card again does not register them
// twice. When no connection is found it stays null and the next Abrir tries again.
void PanelPrivada::Enlazar() {
    if (socket_) return;
    SocketIO* s = SocketIO::find(world());
    if (!s) {
        platform::logLine("Mesa privada: there is no shared connection");
        return;
    }
    socketNode_ = engine::NodeRef(&s->node());
    socket_ = &s->client();
    enlaces_.push_back(socket_->on("MesaPrivadaCreada", [this](const sio::Json& p) {
        auto m = GameOnLine::ReadMesaPrivadaCreada(p);
        if (!m) return;
        codigo_ = m->codigo;
        codigoTexto_->text()->setText(codigo_);
        Modo(true, false);
    }));
    enlaces_.push_back(socket_->on("UnidoMesa", [this](const sio::Json& p) {
        auto u = GameOnLine::ReadUnidoMesa(p);
        // An answer counts just while a seat is waiting, so one that arrives after Cerrar does not
        // pull the player into a table.
        if (!u || asiento_ < 0 || u->mesa.empty()) return;
        auto* servicios = platform::AppServices::find(world());
        if (!servicios) return;
        servicios->store().setString(storedkey::Mesa, u->mesa);
        servicios->store().setString(storedkey::Asiento, std::to_string(asiento_));
        // Cleared before the callback, because the lobby's alSentarse destroys the screen this
        // panel is part of.
        asiento_ = -1;
        if (alSentarse) alSentarse();
    }));
    enlaces_.push_back(socket_->on("MensajeError", [this](const sio::Json& p) {
        auto e = GameOnLine::ReadMensajeError(p);
        // The message is shown just while the card is open, but the waiting seat is dropped either
        // way.
        if (e && node().activeSelf()) Avisar(e->message);
        asiento_ = -1;
    }));
}

// socket_ is a plain pointer into the connection, so socketNode_ is asked first whether the node
// is still there; if not, the ids are simply forgotten.
void PanelPrivada::Desenlazar() {
    if (socket_ && socketNode_)
        for (auto id : enlaces_) socket_->off(id);
    enlaces_.clear();
    socket_ = nullptr;
}

void PanelPrivada::onDestroy() { Desenlazar(); }

// Three states are used: both false shows neither code nor seats, `creando` the code with its copy
// button, `uniendo` the field, which takes the focus. The seats appear with either of the two.
void PanelPrivada::Modo(bool creando, bool uniendo) {
    codigoTexto_->setActive(creando);
    copiar_->setActive(creando);
    campo_->setActive(uniendo);
    asientos_->setActive(creando || uniendo);
    if (uniendo) campoTexto_->focus();
}

void PanelPrivada::Avisar(const std::string& texto) {
    aviso_->text()->setText(texto);
    aviso_->setActive(!texto.empty());
}

void PanelPrivada::Abrir() {
    Enlazar();
    node().setActive(true);
    Avisar("");
    Modo(false, false);
}

void PanelPrivada::Cerrar() {
    node().setActive(false);
    asiento_ = -1;
}

// The card changes when \"MesaPrivadaCreada\" brings the code, not on the click.
void PanelPrivada::Crear() {
    Avisar("");
    if (socket_) socket_->emit("CrearMesaPrivada");
}

// Forgets a code created earlier, so the seat buttons work with the typed one alone.
void PanelPrivada::Unirse() {
    Avisar("");
    codigo_.clear();
    campoTexto_->setText("");
    Modo(false, true);
}

void PanelPrivada::Copiar() {
    if (codigo_.empty()) return;
    world().copyToClipboard(codigo_);
    Avisar("Código copiado.");
}

void PanelPrivada::Sentarse(int asiento) {
    // The visible field tells which way the player came: typed code when joining, the created one
    // otherwise.
    const std::string codigo = campo_->activeSelf() ? campoTexto_->text() : codigo_;
    if (!GameOnLine::NormalizarCodigo(codigo)) {
        Avisar("El código tiene " + std::to_string(GameOnLine::kLargoCodigo) + " letras y números.");
        return;
    }
    if (!socket_) return;
    // Set before sending, since the handler of \"UnidoMesa\" takes the seat from here.
    asiento_ = asiento;
    socket_->emit("UnirseMesaPrivada", GameOnLine::ToJson(GameOnLine::UnirseMesaPrivada{codigo, asiento}));
}

// Builds the card hidden and returns its behaviour through `panel`. Heights are counted from the
// card's top edge, `arriba`, which is -235.
void construirPanelPrivada(Node& pantalla, PanelPrivada*& panel) {
    Node& root = pantalla.addChild("Privada");
    root.setSize(pantalla.size());
    root.setPanel(popupstyle::kVelo);  // takes the clicks meant for the lobby under it
    auto& p = root.addBehaviour<PanelPrivada>();
    popupstyle::addCard(root, kCaja, "Mesa privada");
    const float arriba = -kCaja.y / 2;
    boton(root, "Crear", "Crear", {200, 56}, {-110, arriba + 128}).onClick.addListener([&p] { p.Crear(); });
    boton(root, "Unirse", "Unirse", {200, 56}, {110, arriba + 128}).onClick.addListener([&p] { p.Unirse(); });

    p.codigoTexto_ = &texto(root, "Codigo", {420, 96}, {-70, arriba + 218}, 84);
    p.codigoTexto_->text()->setBold(true);
    p.copiar_ = &boton(root, "Copiar", "Copiar", {170, 56}, {230, arriba + 218}).node();
    p.copiar_->getBehaviour<engine::Button>()->onClick.addListener([&p] { p.Copiar(); });

    Node& campo = root.addChild("CampoCodigo");
    campo.setSize({360, 72});
    campo.setLocalPosition({0, arriba + 218});
    campo.setPanel(engine::kWhite);
    Node& entrada = campo.addChild("Input");
    entrada.setSize({330, 72});
    Node& t = entrada.addChild("Text");
    t.setSize(entrada.size());
    t.setRaycastTarget(false);
    engine::Text& tt = t.setText("", 48, menustyle::kButtonText);
    tt.setWrap(false);
    tt.setBold(true);
    p.campoTexto_ = &entrada.addBehaviour<engine::TextField>();
    p.campoTexto_->setCharacterLimit(GameOnLine::kLargoCodigo + 3);  // room for spaces
    p.campo_ = &campo;

    Node& asientos = root.addChild("Asientos");
    asientos.setSize({kCaja.x - 40, 120});
    asientos.setLocalPosition({0, arriba + 318});
    texto(asientos, "Elige", {kCaja.x - 40, 36}, {0, -38}, 26).text()->setText("Elige tu asiento:");
    // Labels count from 1 and seats from 0: \"Asiento 1\" sends seat 0. The centres are at -243,
    // -81, 81 and 243, leaving 12 units between buttons.
    for (int s = 0; s < 4; ++s)
        boton(asientos, "Asiento" + std::to_string(s), "Asiento " + std::to_string(s + 1), {150, 52},
              {(s - 1.5f) * 162, 18})
            .onClick.addListener([&p, s] { p.Sentarse(s); });
    p.asientos_ = &asientos;

    p.aviso_ = &texto(root, "Aviso", {kCaja.x - 40, 34}, {0, arriba + 388}, 24);
    boton(root, "Cerrar", "Cerrar", {170, 50}, {0, kCaja.y / 2 - 40}).onClick.addListener([&p] { p.Cerrar(); });

    // Modo and Avisar use the node pointers unchecked, so they are called once all of them are
    // set.
    p.Modo(false, false);
    p.Avisar("");
    root.setActive(false);
    panel = &p;
}

}  // namespace tapete
