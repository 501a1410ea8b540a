/*
 * Puts two hidden pieces over a menu screen: a notice that follows the state of the shared
 * connection, and a message shown on request for a fixed real time. add() builds the nodes and
 * hands them to the behaviour, start() looks the connection up once, and update() compares its
 * state with the notice each frame. Avisar() runs apart from that, through a routine.
 */
#include "Scripts/IndicadorConexion.h"

#include <string>

#include "Scripts/SocketIO.h"

namespace tapete {

using engine::Node;

namespace {

constexpr engine::Color kFondo{0, 0, 0, 150};
constexpr engine::Color kPunto{214, 72, 56, 255};
constexpr engine::Color kTexto{250, 246, 232, 255};

// Decoration only: a press goes through to what lies beneath.
Node& capa(Node& parent, const std::string& name, engine::Vec2 size, engine::Vec2 at) {
    Node& n = parent.addChild(name);
    n.setSize(size);
    n.setLocalPosition(at);
    n.setRaycastTarget(false);
    return n;
}

}  // namespace

IndicadorConexion& IndicadorConexion::add(Node& screen, std::optional<engine::Vec2> donde) {
    Node& raiz = capa(screen, std::string(kNodeName), screen.size(), {0, 0});
    auto& indicador = raiz.addBehaviour<IndicadorConexion>();

    const engine::Vec2 tam{210, 40};
    // On a 1280 x 720 screen this gives x = 640 - 105 - 16 = 519 and y = -360 + 20 + 14 = -326,
    // measured from the centre with y growing downward.
    const engine::Vec2 esquina{screen.size().x / 2 - tam.x / 2 - 16, -screen.size().y / 2 + tam.y / 2 + 14};
    Node& aviso = capa(raiz, "Aviso", tam, donde.value_or(esquina));
    aviso.setPanel(kFondo);
    capa(aviso, "Punto", {12, 12}, {-tam.x / 2 + 22, 0}).setPanel(kPunto);
    Node& texto = capa(aviso, "Texto", {tam.x - 44, tam.y}, {14, 0});
    texto.setText(std::string(kAviso), 20, kTexto).setWrap(false);
    aviso.setActive(false);
    indicador.aviso_ = &aviso;

    Node& mensaje = capa(raiz, "Mensaje", {760, 64}, {0, screen.size().y / 2 - 80});
    mensaje.setPanel({0, 0, 0, 200});
    capa(mensaje, "Texto", {740, 64}, {0, 0}).setText(std::string(kMensaje), 26, kTexto);
    mensaje.setActive(false);
    indicador.mensaje_ = &mensaje;
    return indicador;
}

bool IndicadorConexion::enLinea(const engine::World& world) {
    const SocketIO* s = SocketIO::find(world);
    return s && s->conectado();
}

void IndicadorConexion::start() {
    if (SocketIO* s = SocketIO::find(world())) socket_ = engine::NodeRef(&s->node());
}

void IndicadorConexion::update() {
    Node* n = socket_.get();
    const SocketIO* s = n ? n->getBehaviour<SocketIO>() : nullptr;
    // Without a shared connection there is no server to miss (tests of a single screen).
    const bool sin = s && s->sinServidor();
    if (aviso_->activeSelf() != sin) aviso_->setActive(sin);
}

void IndicadorConexion::Avisar() {
    node().setAsLastSibling();
    // A message still on show has its routine stopped first; otherwise the old wait would end
    // early and hide the new message.
    if (rutina_) stopRoutine(rutina_);
    rutina_ = startRoutine(mostrarMensaje());
}

engine::Routine IndicadorConexion::mostrarMensaje() {
    mensaje_->setActive(true);
    co_await engine::waitReal(kSegundosMensaje);
    mensaje_->setActive(false);
    // Zero means no routine is running, which is what Avisar() tests.
    rutina_ = 0;
}

}  // namespace tapete
