#include "Card/Card.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Card/CustomImageCard.h"
#include "Reglas/Cante.h"
#include "Scripts/ControladorMesa.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace tapete {

using engine::Node;
using engine::Vec2;

namespace {

// Shortest turn from a to b, in degrees.
float anguloHacia(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

}  // namespace

float Card::VelocidadPara(int ancho, int alto) {
    return (static_cast<float>(ancho) / 480.0f + static_cast<float>(alto) / 800.0f) * 0.5f;
}

void Card::awake() {
    moving = false;
    movingForzado = false;
    velocidad = VelocidadPara(world().screenWidth(), world().screenHeight());
    buscar();
}

void Card::start() { buscar(); }

// A card made by a table view has its areas from the view; one made on its own finds them by name.
void Card::buscar() {
    if (!customImageCard) customImageCard = node().getBehaviour<CustomImageCard>();
    if (!maincanvas) maincanvas = engine::NodeRef(world().find(kNombreMainCanvas));
    if (!player0canvas) player0canvas = engine::NodeRef(world().find(kNombrePlayer0Canvas));
}

ControladorMesa* Card::controlador() const { return gamecontrolleronline ? gamecontrolleronline : gamebots; }

bool Card::esMia() const {
    const CustomImageCard* c = customImageCard ? customImageCard : node().getBehaviour<CustomImageCard>();
    return c && c->mia;
}

// A card in the air is the flight's until it lands: the pointer cannot take it.
bool Card::arrastrable() const { return esMia() && !EnVuelo(); }

void Card::alMainCanvas() {
    Node* main = maincanvas.get();
    if (!main) return;
    if (node().parent() != main) {
        if (node().parent() && node().parent() == player0canvas.get()) indiceMano_ = node().siblingIndex();
        node().setParent(main, true);
    }
    node().setAsLastSibling();
}

void Card::CanvasCard(Node& area) {
    node().setParent(&area, false);
    node().setLocalPosition({0, 0});
    node().setRotation(0);
    node().setScale({1, 1});
    area.applyLayout();
    node().setPosition(node().position() + Vec2{0, 90});
}

bool Card::esCante(const Node& n) {
    const auto* c = n.getBehaviour<CustomImageCard>();
    return c && c->figura == Reglas::kFiguraCantar;
}

void Card::aterrizar(Node& area) {
    node().setParent(&area, false);
    node().setLocalPosition({0, 0});
    node().setRotation(0);
    node().setScale({1, 1});
    if (&area == player0canvas.get() && indiceMano_ >= 0)
        node().setSiblingIndex(std::min(indiceMano_, static_cast<int>(area.childCount()) - 1));
    indiceMano_ = -1;
    // Song cards rest after the cards of the hand, set apart from them even where the hand's cards
    // overlap; a card coming back goes before them.
    if (esCante(node())) {
        node().setLayoutGap(std::max(0.0f, -area.layout().spacing) + kHuecoCante);
    } else {
        node().setLayoutGap(0.0f);
        for (std::size_t i = 0; i < area.childCount(); ++i) {
            Node* otra = area.child(i);
            if (otra == &node() || !esCante(*otra)) continue;
            if (node().siblingIndex() > static_cast<int>(i)) node().setSiblingIndex(static_cast<int>(i));
            break;
        }
    }
    area.applyLayout();
}

void Card::alaMano() {
    if (Node* mano = player0canvas.get()) aterrizar(*mano);
}

void Card::empezarVuelo(Node& area, bool forzado) {
    buscar();
    alMainCanvas();
    if (!sonidocarta.empty()) {
        // On the screen, beside the table: the cards stay the main area's top children.
        Node* main = maincanvas.get();
        Node* capa = main && main->parent() ? main->parent() : node().parent();
        world().instantiate(sonidocarta, capa);
    }
    canvasmoving = engine::NodeRef(&area);
    moving = !forzado;
    movingForzado = forzado;
    distanciaInicio_ = engine::distance(node().position(), area.position());
    rotacionInicio_ = node().rotation();
    escalaInicio_ = node().scale();
}

void Card::MoveToCanvas(Node& area) { empezarVuelo(area, false); }

void Card::MoveMyCardToCanvas(Node& area) {
    if (!esMia()) return;
    ControladorMesa* c = controlador();
    if (c && c->IsMyHand()) {
        empezarVuelo(area, false);
        return;
    }
    // Not the player's turn: no flight, so no landing will lower the lock.
    alaMano();
    if (c) c->DesBloquearCartaVolando();
}

void Card::VolverALaMano() {
    if (esMia() && !EnVuelo()) alaMano();
}

void Card::MoveMyCardToCanvasForzar(Node& area) {
    if (!esMia()) return;
    empezarVuelo(area, true);
}

void Card::DisminuirVelocidad() {
    velocidad *= kLentitud;
    lentitud *= kLentitud;
}

void Card::update() {
    if (!moving && !movingForzado) return;
    Node* destino = canvasmoving.get();
    if (!destino) {  // the target went away with its screen
        moving = movingForzado = false;
        return;
    }
    const Vec2 meta = destino->position();
    const float dt = static_cast<float>(time().deltaTime());
    // However small the screen, the flight keeps to the pacing table's time, its landing frame and
    // the next flight's start included.
    const float duracion = std::max(static_cast<float>(pausas::kVuelo) / lentitud - 2 * dt, dt);
    float paso = std::max(velocidad * kUnidadesPorSegundo * dt, distanciaInicio_ * dt / duracion);
    // Instant flights still follow the game clock: a stopped clock holds them too.
    if (world().instantFlights() && time().deltaTime() > 0.0) paso = std::numeric_limits<float>::infinity();
    const Vec2 ahora = engine::moveTowards(node().position(), meta, paso);
    node().setPosition(ahora);
    const float resta = engine::distance(ahora, meta);

    // Turn and scale toward the area on the way, so a card lands already matching it.
    const float t = distanciaInicio_ > 0.0f ? 1.0f - std::min(resta / distanciaInicio_, 1.0f) : 1.0f;
    const Vec2 escalaMeta = destino->worldScale();
    node().setRotation(rotacionInicio_ + anguloHacia(rotacionInicio_, destino->worldRotation()) * t);
    node().setScale(escalaInicio_ + (escalaMeta - escalaInicio_) * t);

    if (moving && resta < 1.0f) {
        aterrizar(*destino);
        moving = false;
        if (ControladorMesa* c = controlador()) c->EndMoveCard();
    } else if (movingForzado && resta == 0.0f) {
        aterrizar(*destino);
        movingForzado = false;
        if (ControladorMesa* c = controlador()) c->EndMoveCardForzado();
    }
}

void Card::onPointerDown(engine::PointerEvent&) {
    if (!arrastrable()) return;
    alMainCanvas();
}

void Card::onPointerUp(engine::PointerEvent& e) {
    // A press without a drag lifted the card out of the hand: put it back.
    if (!esMia() || e.dragging || EnVuelo()) return;
    if (node().parent() == maincanvas.get()) alaMano();
}

void Card::onBeginDrag(engine::PointerEvent&) {
    if (!arrastrable()) return;
    node().setRaycastTarget(false);
}

void Card::onDrag(engine::PointerEvent& e) {
    if (!arrastrable()) return;
    node().setLocalPosition(node().localPosition() + e.delta / world().scaleFactor());
}

void Card::onEndDrag(engine::PointerEvent&) {
    if (!esMia()) return;
    node().setRaycastTarget(true);
}

}  // namespace tapete
