/*
 * Sets up the headless scene by installing the services into the world before the screens are
 * registered, then drives it with clicks, keys and frames and reads it back by node path.
 */
#include "Escena.h"

#include "app/Screens.h"

namespace tapete::prueba {

using engine::Node;

Escena::Escena() {
    platform::AppServices::install(world, store, clock, random, options);
    app::registerScreens(world);
    if (!world.hasTemplate("GameBots"))
        world.registerTemplate("GameBots", [](Node& root) { root.setSize({1280, 720}); });
}

Node* Escena::abrir(std::string_view plantilla) {
    Node* n = world.instantiate(plantilla);
    backend.step();
    return n;
}

bool Escena::pulsar(std::string_view path) {
    Node* n = world.find(path);
    // A hidden node is refused as well as a missing one. True means only that the click was sent;
    // no frame is run, so callers step before they look at a screen change.
    if (!n || !n->activeInHierarchy()) return false;
    backend.click(n->position());
    return true;
}

void Escena::atras() {
    backend.key(engine::Key::Back);
    backend.step();
}

std::string Escena::texto(std::string_view path) const {
    Node* n = world.find(path);
    return n && n->text() ? n->text()->text() : "<none>";
}

bool Escena::visible(std::string_view path) const {
    Node* n = world.find(path);
    return n && n->activeInHierarchy();
}

}  // namespace tapete::prueba
