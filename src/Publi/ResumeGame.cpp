/*
 * Builds the two house-ad panels with one shared builder and runs them until they close. construir
 * puts the behaviours on the root, gives the panel its countdown text and tags the close button,
 * which start then finds by that tag. update counts down on real time and finally swaps the
 * countdown for the button. Salir destroys the root, and onDestroy sets the game clock going
 * again.
 */
#include "Publi/ResumeGame.h"

#include <cmath>

#include "Publi/Rotar.h"
#include "Reglas/Carta.h"
#include "Scripts/CameraMain.h"
#include "engine/Button.h"
#include "engine/Input.h"
#include "engine/Types.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using engine::Color;
using engine::Node;
using engine::NodeRef;

namespace {

// Depth-first search below `n`, which is not tested itself. Hidden nodes are found too, which
// start relies on because the template has already hidden the button; branches waiting to be
// destroyed are skipped.
Node* conTag(Node& n, std::string_view tag) {
    for (std::size_t i = 0; i < n.childCount(); ++i) {
        Node* c = n.child(i);
        if (c->destroyPending()) continue;
        if (c->tag() == tag) return c;
        if (Node* f = conTag(*c, tag)) return f;
    }
    return nullptr;
}

}  // namespace

void ResumeGame::start() {
    // Real time, because the game clock stands still while the panel is open.
    timestart = time().realtimeSinceStartup();
    if (Node* b = conTag(node(), kCerrarTag)) {
        salirButton = NodeRef(b);
        b->setActive(false);
    }
    cameramain = NodeRef(world().findWithTag(CameraMain::kTag));
}

void ResumeGame::update() {
    const double transcurrido = time().realtimeSinceStartup() - timestart;
    // Rounding down keeps each number for a full second: 0.4 s gives 6, 6.9 s gives 0, and 7.0 s
    // gives -1, which ends the countdown.
    const int cuenta = kCuentaAtras - static_cast<int>(std::floor(transcurrido));
    if (!mostarcuentaatras) return;
    if (cuenta >= 0) {
        if (cuenta != mostrado_)
            if (Node* t = cuentaatras.get())
                if (engine::Text* text = t->text()) {
                    text->setText(std::to_string(cuenta));
                    // Noted only once the text is really written, so a missing text is tried again
                    // on the next update.
                    mostrado_ = cuenta;
                }
        return;
    }
    if (Node* t = cuentaatras.get()) destroy(*t);
    // Makes the swap happen once; later updates return early.
    mostarcuentaatras = false;
    if (Node* b = salirButton.get()) b->setActive(true);
}

// Sets the normal speed outright; a different scale in force before the panel opened is not
// brought back.
void ResumeGame::onDestroy() { world().clock().setTimeScale(1.0); }

// Without a store link the package is only logged. The panel stays open in either case.
void ResumeGame::IrAPlayStore(const std::string& paquete) {
    auto* services = platform::AppServices::find(world());
    platform::AppStoreLink* tienda = services ? services->storeLink() : nullptr;
    if (!tienda) {
        platform::logLine("No app-store link in this run: " + paquete);
        return;
    }
    tienda->open(paquete);
}

void ResumeGame::Salir() {
    if (Node* n = cameramain.get())
        if (auto* c = n->getBehaviour<CameraMain>()) c->CambiarSegundoPlano(false);
    // Runs even when the camera node or its behaviour is gone, so the panel can still be closed.
    destroy(node());
}

void CerrarPubliAutoplay::start() {
    auto* services = platform::AppServices::find(world());
    activo_ = services && services->options().autoplay;
}

void CerrarPubliAutoplay::update() {
    if (!activo_ || pulsado_) return;
    // Looked up on every update until the press, since the button exists from the start but
    // becomes active only after the countdown.
    Node* boton = conTag(node(), ResumeGame::kCerrarTag);
    if (!boton || !boton->activeInHierarchy()) return;
    // Set before the events go out, so a single press is sent however long the panel takes to go.
    pulsado_ = true;
    const engine::Vec2 p = boton->position();
    // Both events carry the same point, so press and release fall on the same button and reach
    // Salir through its ordinary click listener.
    world().pushEvent(engine::PointerDownEvent{p});
    world().pushEvent(engine::PointerUpEvent{p});
}

namespace {

constexpr Color kVelo{0, 0, 0, 170};
constexpr Color kMarco{246, 240, 222, 255};
constexpr Color kFondo{12, 74, 40, 255};
constexpr Color kTexto{250, 246, 232, 255};
constexpr Color kBoton{246, 240, 222, 255};
constexpr Color kBotonTexto{14, 78, 42, 255};
constexpr Color kCuenta{255, 196, 60, 255};

struct Contenido {
    const char* titulo;
    const char* mensaje;
    const char* accion;
    const char* hoja;  // the turning picture
    int sprite;
};

Node& texto(Node& parent, const std::string& name, const std::string& text, engine::Vec2 size, engine::Vec2 at,
            float fontSize, Color color, bool bold) {
    Node& n = parent.addChild(name);
    n.setSize(size);
    n.setLocalPosition(at);
    n.setText(text, fontSize, color).setBold(bold);
    // Labels let the pointer through to what lies behind them, such as the button a label sits on.
    n.setRaycastTarget(false);
    return n;
}

Node& boton(Node& parent, const std::string& name, const std::string& label, engine::Vec2 size, engine::Vec2 at) {
    Node& n = parent.addChild(name);
    n.setSize(size);
    n.setLocalPosition(at);
    n.setPanel(kBoton);
    texto(n, "Texto", label, size, {0, 0}, 30, kBotonTexto, true);
    return n;
}

// The listeners hold a reference to the panel behaviour, which is sound because their buttons are
// children of the root that owns it. The close button must have its tag before start runs, or it
// would never be shown.
void construir(Node& root, const Contenido& c, const std::string& paquete) {
    root.setSize({engine::kDesignWidth, engine::kDesignHeight});
    root.setLocalPosition({0, 0});
    root.setPanel(kVelo);  // the table beneath gets no touch while the panel is open
    auto& panel = root.addBehaviour<ResumeGame>();
    root.addBehaviour<CerrarPubliAutoplay>();

    Node& marco = root.addChild("Marco");
    marco.setSize({900, 520});
    marco.setPanel(kMarco);
    Node& fondo = marco.addChild("Fondo");
    // 12 of Marco shows on each side.
    fondo.setSize({876, 496});
    fondo.setPanel(kFondo);
    fondo.setRaycastTarget(false);

    Node& imagen = marco.addChild("Imagen");
    imagen.setSize({200, 200});
    imagen.setLocalPosition({-290, -20});
    imagen.setImage(c.hoja, c.sprite).preserveAspect = true;
    imagen.setRaycastTarget(false);
    imagen.addBehaviour<Rotar>();

    texto(marco, "Titulo", c.titulo, {520, 80}, {130, -150}, 44, kTexto, true);
    texto(marco, "Mensaje", c.mensaje, {520, 150}, {130, -30}, 28, kTexto, false);
    Node& accion = boton(marco, "Tienda", c.accion, {320, 76}, {130, 150});
    // The package name is copied into the listener, which outlives this call.
    accion.addBehaviour<engine::Button>().onClick.addListener(
        [&panel, paquete] { panel.IrAPlayStore(paquete); });

    // The countdown and, in its place once it is over, the close button.
    const engine::Vec2 esquina{390, -200};
    Node& cuenta = texto(marco, "CuentaAtras", std::to_string(ResumeGame::kCuentaAtras), {64, 64}, esquina, 44,
                         kCuenta, true);
    // The panel needs this reference to change the number and later remove it.
    panel.cuentaatras = NodeRef(&cuenta);
    Node& salir = boton(marco, "Salir", "X", {64, 64}, esquina);
    salir.setTag(std::string(ResumeGame::kCerrarTag));
    salir.setActive(false);  // hidden from the first frame on, before the panel's start hides it too
    salir.addBehaviour<engine::Button>().onClick.addListener([&panel] { panel.Salir(); });
}

}  // namespace

void registerResumeGameTemplates(engine::World& world, const std::string& paquete) {
    // Static, because the builders run after this function has returned and use the texts without
    // copying them.
    static const Contenido valorar{"¿Te gusta Tapete?",
                                   "Valóranos en la tienda: cada opinión nos ayuda a mejorar el juego.",
                                   "Valorar", "Copa", 0};
    static const Contenido invitar{"Juega con tus amigos",
                                   "Tapete en todos tus dispositivos: mesas en línea con gente de verdad.",
                                   "Descargar", "Baraja_espanhola_completa",
                                   Reglas::IndiceCara(Reglas::Palo::oros, Reglas::Figura::as)};
    world.registerTemplate("ResumeGame1", [paquete](Node& root) { construir(root, valorar, paquete); });
    world.registerTemplate("ResumeGame2", [paquete](Node& root) { construir(root, invitar, paquete); });
}

}  // namespace tapete
