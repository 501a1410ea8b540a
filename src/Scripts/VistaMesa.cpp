/*
 * Builds the table screen out of nodes and gives both controllers one set of calls to drive it.
 * BuildTableView creates the pieces and stores references to them in the view; SetControlador then
 * links the view, the drop area and the cards to a controller. Presses go from the buttons to the
 * controller, and the controller answers through the step methods, which move cards, texts and
 * panels. Calls that take a seat turn it into a screen position or a panel number according to
 * myposicion_. The view also keeps the card picked by key, the playable-card marks and a copy of
 * the last trick.
 */
#include "Scripts/VistaMesa.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Card/Card.h"
#include "Card/CustomImageCard.h"
#include "Reglas/Apuesta.h"
#include "Reglas/Cante.h"
#include "Reglas/Carta.h"
#include "Reglas/Resultado.h"
#include "Ritmo/Pausas.h"
#include "Scripts/AsientosMesa.h"
#include "Scripts/CanvasTapete.h"
#include "Scripts/ColoresMesa.h"
#include "CanvasMain/StoredKeys.h"
#include "Scripts/ControladorMesa.h"
#include "Scripts/TiempoDeVida.h"
#include "Scripts/PiezasMesa.h"
#include "Scripts/mesa.h"
#include "engine/Audio.h"
#include "engine/Bar.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "platform/AppServices.h"

namespace tapete {

using engine::Color;
using engine::HAlign;
using engine::Node;
using engine::NodeRef;
using engine::Vec2;
namespace nm = nombresmesa;
using namespace piezasmesa;

namespace {

// --- the look
constexpr Color kMadera{58, 34, 20, 255};
constexpr Color kMaderaClara{96, 60, 34, 255};
constexpr Color kPanoBorde{10, 62, 32, 255};
constexpr Color kPanoCentro{34, 128, 66, 255};
constexpr Color kLineaPano{255, 255, 255, 34};
constexpr Color kOscuro{0, 0, 0, 150};

// The card template's size; every area scales it.
constexpr Vec2 kCarta{90, 135};
constexpr float kEscalaManoPropia = 1.22f;  // 110 x 165 on screen
constexpr float kEscalaManoOtros = 0.62f;
constexpr float kEscalaPila = 0.5f;
constexpr Vec2 kPanel{250, 80};
constexpr int kAvatares = 144;  // pictures on the avatar sheet

// Screen places (design units, centres).
constexpr Vec2 kCentroBazas{640, 300};
constexpr Vec2 kMonton{962, 300};  // the deal pile: main area's centre + 90 down
// Hands, tricks and piles are indexed by screen position: 0 is the bottom one, the local player's,
// then 1 right, 2 top and 3 left. y grows downward.
constexpr Vec2 kMano[4] = {{640, 626}, {1205, 338}, {640, 62}, {75, 338}};
constexpr float kGiroMano[4] = {0, -90, 180, 90};
constexpr Vec2 kBaza[4] = {{640, 390}, {764, 300}, {640, 210}, {516, 300}};
constexpr Vec2 kPila[4] = {{975, 650}, {1185, 528}, {430, 62}, {95, 528}};
// Panels have an order of their own: 3 lies beside the local hand, 1 at the top, 0 at the right
// and 2 at the left. Indexing this table with a screen position would pick the wrong box.
constexpr Vec2 kPanelJugador[4] = {{1140, 168}, {895, 60}, {140, 168}, {170, 658}};  // by panel
// Each offset points away from the nearest screen edge. Panel 0 at x = 1140 gets its bubble at
// 1140 - 192 = 948, while panel 3 at the bottom gets it 64 units above.
constexpr Vec2 kBurbuja[4] = {{-192, 0}, {0, 64}, {192, 0}, {0, -64}};               // from the panel

// The green cloth: a wooden rim, then nested rectangles from the dark edge to the lit centre.
// It never changes, so it is drawn once into a picture (some 20 screens of fill every frame else).
void pano(Node& root) {
    Node& fondo = nodo(root, "Fondo", {640, 360}, {1280, 720});
    fondo.setPanel(kMadera);
    fondo.setRaycastTarget(false);
    fondo.setCacheDrawing(true);
    Node& filo = nodo(fondo, "Filo", {640, 360}, {1264, 704});
    filo.setPanel(kMaderaClara);
    filo.setRaycastTarget(false);
    constexpr int kPasos = 40;
    for (int i = 0; i < kPasos; ++i) {
        const float t = static_cast<float>(i) / (kPasos - 1);
        // Example for i = 13: t = 13 / 39 = 0.333 and luz = 0.111 * 2.333 = 0.259, so the green
        // channel is 62 + 66 * 0.259 = 79. The first layer has exactly the edge colour and the
        // last one the centre colour.
        const float luz = t * t * (3 - 2 * t);  // smooth toward the centre
        auto mezcla = [&](std::uint8_t a, std::uint8_t b) {
            return static_cast<std::uint8_t>(a + (b - a) * luz + 0.5f);
        };
        const Color c{mezcla(kPanoBorde.r, kPanoCentro.r), mezcla(kPanoBorde.g, kPanoCentro.g),
                      mezcla(kPanoBorde.b, kPanoCentro.b), 255};
        // Each layer leaves a rim of 11 units at the sides and 6 above and below of the one before
        // it. The last, i = 39, measures 390 x 220. With more than 57 steps the width would turn
        // negative.
        const Vec2 tam{1248.0f - i * 22.0f, 688.0f - i * 12.0f};
        Node& capa = nodo(fondo, "Pano", {640, 352}, tam);
        capa.setPanel(c);
        capa.setRaycastTarget(false);
    }
    // A thin line printed on the cloth around the place of the trick.
    const Vec2 caja{460, 330};
    const float g = 2;
    // Each pair holds a side's offset from the centre of the trick and its size: top, bottom, left
    // and right of a 460 x 330 box.
    const Vec2 lados[4][2] = {{{0, -caja.y / 2}, {caja.x, g}},
                              {{0, caja.y / 2}, {caja.x, g}},
                              {{-caja.x / 2, 0}, {g, caja.y}},
                              {{caja.x / 2, 0}, {g, caja.y}}};
    for (const auto& l : lados) {
        Node& linea = nodo(fondo, "Linea", kCentroBazas + l[0], l[1]);
        linea.setPanel(kLineaPano);
        linea.setRaycastTarget(false);
    }
}

std::string nombreNumerado(const char* base, int i) { return std::string(base) + std::to_string(i); }

// Walks the subtree as it stands at the time of the call. Children added later keep their own
// setting, so call it once the piece is complete.
void apagarHits(Node& n) {
    n.setRaycastTarget(false);
    for (std::size_t i = 0; i < n.childCount(); ++i) apagarHits(*n.child(i));
}

// A small fan of card backs: the picture of a contract button.
void abanico(Node& padre, int cartas) {
    Node& img = padre.addChild("Imagen");
    img.setSize({110, 56});
    img.setLocalPosition({0, -14});
    for (int i = 0; i < cartas; ++i) {
        Node& c = img.addChild("Dorso");
        c.setSize({30, 45});
        // k is the distance from the middle of the fan, in cards. Four cards give -1.5, -0.5, 0.5
        // and 1.5: x runs from -21 to 21, the outer cards lie 4.5 down and the inner ones 1.5, and
        // the tilt goes from -15 to 15 degrees.
        const float k = i - (cartas - 1) * 0.5f;
        c.setLocalPosition({k * 14.0f, std::abs(k) * 3.0f});
        c.setRotation(k * 10.0f);
        c.setImage(kHojaDorso);
    }
    apagarHits(img);
}

// A null node, or one without text, is skipped, so the setters below can pass on whatever a
// reference or a findChild gave them.
void ponerTexto(Node* n, std::string_view s) {
    if (n && n->text()) n->text()->setText(std::string(s));
}
std::string leerTexto(const Node* n) { return n && n->text() ? n->text()->text() : std::string(); }

}  // namespace

// --- seat mapping

int VistaMesa::PosicionDeAsiento(int asiento) const { return PosicionPantalla(asiento, myposicion_); }
int VistaMesa::PanelDeAsiento(int asiento) const { return PanelJugador(asiento, myposicion_); }

// --- elements

Node* VistaMesa::canvasplayer(int p) const { return p >= 0 && p < 4 ? canvasplayer_[p].get() : nullptr; }
Node* VistaMesa::canvascard(int p) const { return p >= 0 && p < 4 ? canvascard_[p].get() : nullptr; }
Node* VistaMesa::canvaswin(int p) const { return p >= 0 && p < 4 ? canvaswin_[p].get() : nullptr; }
Node* VistaMesa::canvasdatosjugador(int q) const { return q >= 0 && q < 4 ? datosjugador_[q].get() : nullptr; }

CustomImageCard* VistaMesa::pinte() const {
    Node* n = pinte_.get();
    return n ? n->getBehaviour<CustomImageCard>() : nullptr;
}

void VistaMesa::VaciarPinte() {
    CustomImageCard* t = pinte();
    if (!t) return;
    // The names and the value are cleared along with the picture, so that the slot does not go on
    // describing the trump of the previous game. CardFront comes last because the new face has to
    // be in place by then.
    t->palo.clear();
    t->figura.clear();
    t->valor = 0;
    t->cardfront = engine::Image{kHojaBaraja, Reglas::kCaraTriunfoVacio};
    t->CardFront();
}

engine::Button* VistaMesa::botonApuesta(int a) const {
    // The check has to come before the lookup, because the bid itself is the index into botones_.
    if (!Reglas::EsApuesta(a)) return nullptr;
    Node* n = botones_[a].get();
    return n ? n->getBehaviour<engine::Button>() : nullptr;
}

engine::Button* VistaMesa::botonCantar(int v) const {
    Node* n = v == 40 ? cantar40_.get() : v == 20 ? cantar20_.get() : nullptr;
    return n ? n->getBehaviour<engine::Button>() : nullptr;
}

engine::Button* VistaMesa::botonRevancha() const {
    Node* n = revancha_.get();
    return n ? n->getBehaviour<engine::Button>() : nullptr;
}

engine::Button* VistaMesa::botonSalir() const {
    Node* n = salir_.get();
    return n ? n->getBehaviour<engine::Button>() : nullptr;
}

CustomImageCard* VistaMesa::CrearCarta(Node* parent) {
    Node* padre = parent ? parent : maincanvas();
    Node* n = world().instantiate(nm::kPlantillaCarta, padre);
    if (!n) return nullptr;
    // A card needs its areas and controller before it is moved or dropped, so they are filled in
    // here, before the caller gets the card.
    if (auto* card = n->getBehaviour<Card>()) equipar(*card);
    return n->getBehaviour<CustomImageCard>();
}

// The card receives copies of the view's references. A controller handed over later reaches an
// existing card only because SetControlador calls this again.
void VistaMesa::equipar(Card& carta) const {
    carta.maincanvas = maincanvas_;
    carta.player0canvas = canvasplayer_[0];
    carta.gamecontrolleronline = controladorOnline_;
    carta.gamebots = controladorBots_;
}

// --- player panels

void VistaMesa::SetJugador(int asiento, const std::string& nombre, int avatar) {
    SetNombre(asiento, nombre);
    SetAvatar(asiento, avatar);
}

void VistaMesa::SetNombre(int asiento, const std::string& nombre) {
    if (Node* p = canvasdatosjugador(PanelDeAsiento(asiento))) ponerTexto(p->findChild(nm::kNombre), nombre);
}

void VistaMesa::SetAvatar(int asiento, int avatar) {
    // Valid pictures run from 0 to 143; a number outside that range, negatives included, shows the
    // anonymous picture instead of an invalid sprite.
    if (avatar >= 0 && avatar < kAvatares)
        SetAvatarImagen(asiento, "AvataresBlack", avatar);
    else
        SetAvatarImagen(asiento, "Anonimo", 0);
}

void VistaMesa::SetAvatarImagen(int asiento, const std::string& hoja, int sprite) {
    Node* p = canvasdatosjugador(PanelDeAsiento(asiento));
    if (Node* a = p ? p->findChild(nm::kAvatar) : nullptr) a->setImage(hoja, sprite);
}

// Even seats are red and odd seats blue. Panels 3 and 1 belong to the local player and the
// partner, 0 and 2 to the opponents. With myposicion_ = 1, localRojo is false, so panels 1 and 3
// turn blue and 0 and 2 red. The result is not kept up to date: call it again after myposicion_
// changes.
void VistaMesa::ColorearPaneles() {
    const bool localRojo = myposicion_ % 2 == 0;
    for (int q = 0; q < 4; ++q) {
        Node* p = canvasdatosjugador(q);
        if (!p) continue;
        const bool equipoLocal = q == 3 || q == 1;
        const bool rojo = equipoLocal == localRojo;
        if (Node* m = p->findChild(nm::kMarco)) m->setImage(rojo ? "rectangle-red" : "rectangle-blue");
        if (Node* f = p->findChild(nm::kFondo)) f->setPanel(rojo ? mirojo : miazul);
    }
}

// --- bid bubbles

void VistaMesa::MostrarApuesta(int asiento, std::string_view s) {
    Node* p = canvasdatosjugador(PanelDeAsiento(asiento));
    Node* b = p ? p->findChild(nm::kApuesta) : nullptr;
    if (!b) return;
    ponerTexto(b->findChild(nm::kApuestaTexto), s);
    b->setActive(true);
    // Zero means that no bid is remembered for this panel. Free text shown in the bubble therefore
    // never counts as a pass in FinDeApuestas; PonerApuesta stores the real bid after this call.
    apuestas_[PanelDeAsiento(asiento)] = 0;
}

void VistaMesa::OcultarApuesta(int asiento) {
    Node* p = canvasdatosjugador(PanelDeAsiento(asiento));
    Node* b = p ? p->findChild(nm::kApuesta) : nullptr;
    if (!b) return;
    ponerTexto(b->findChild(nm::kApuestaTexto), "");
    b->setActive(false);
    apuestas_[PanelDeAsiento(asiento)] = 0;
}

void VistaMesa::OcultarApuestas() {
    for (int s = 0; s < 4; ++s) OcultarApuesta(s);
}

std::string VistaMesa::TextoApuesta(int asiento) const {
    Node* p = canvasdatosjugador(PanelDeAsiento(asiento));
    Node* b = p ? p->findChild(nm::kApuesta) : nullptr;
    return b ? leerTexto(b->findChild(nm::kApuestaTexto)) : std::string();
}

bool VistaMesa::ApuestaVisible(int asiento) const {
    Node* p = canvasdatosjugador(PanelDeAsiento(asiento));
    Node* b = p ? p->findChild(nm::kApuesta) : nullptr;
    return b && b->activeSelf();
}

// --- hand areas

void VistaMesa::MostrarMano(int posicion, bool visible) {
    if (Node* n = canvasplayer(posicion)) n->setActive(visible);
}

void VistaMesa::MostrarManos() {
    for (int p = 0; p < 4; ++p) MostrarMano(p, true);
}

bool VistaMesa::ManoVisible(int posicion) const {
    Node* n = canvasplayer(posicion);
    return n && n->activeSelf();
}

// --- texts

void VistaMesa::SetNoticias(std::string_view s) {
    Node* n = noticias_.get();
    ponerTexto(n, s);
    // The strip under the line shows only with something on it.
    if (Node* franja = n ? n->parent() : nullptr)
        if (franja->panel()) franja->panel()->color = s.empty() ? engine::kClear : kOscuro;
}
std::string VistaMesa::noticias() const { return leerTexto(noticias_.get()); }
void VistaMesa::SetHandplayer(std::string_view s) { ponerTexto(handplayer_.get(), s); }
std::string VistaMesa::handplayer() const { return leerTexto(handplayer_.get()); }

void VistaMesa::SetFondoHandplayer(Color c) {
    if (Node* n = fondohandplayer_.get()) n->setPanel(c);
}

Color VistaMesa::fondohandplayer() const {
    const Node* n = fondohandplayer_.get();
    return n && n->panel() ? n->panel()->color : engine::kClear;
}

void VistaMesa::SetJuegos(int rojos, int azules) {
    ponerTexto(juegosrojos_.get(), std::to_string(rojos));
    ponerTexto(juegosazules_.get(), std::to_string(azules));
}

std::string VistaMesa::juegosrojos() const { return leerTexto(juegosrojos_.get()); }
std::string VistaMesa::juegosazules() const { return leerTexto(juegosazules_.get()); }

void VistaMesa::ColocarMarcadores() {
    // The boards are built with red on the left. For an odd local seat they are exchanged, which
    // puts the local team, blue, on the left. The flag and the comparison of x below both keep a
    // second call from swapping them back.
    if (myposicion_ % 2 == 0 || marcadoresCambiados_) return;
    Node* jr = juegosrojos_.get();
    Node* ja = juegosazules_.get();
    if (!jr || !ja || !(jr->position().x < ja->position().x)) return;
    auto cambiar = [](Node* a, Node* b) {
        if (!a || !b) return;
        const Vec2 pa = a->position();
        a->setPosition(b->position());
        b->setPosition(pa);
    };
    cambiar(jr, ja);
    cambiar(rojos_.get(), azules_.get());
    Node* marcador = jr->parent();
    // The coloured backgrounds are separate nodes and have to move along with the figures;
    // otherwise the red count would stand on blue.
    if (marcador) cambiar(marcador->findChild("FondoRojos"), marcador->findChild("FondoAzules"));
    marcadoresCambiados_ = true;
}

// --- time bar

void VistaMesa::SetBarraTiempo(float valor, Color relleno) {
    Node* n = barratiempo_.get();
    auto* bar = n ? n->getBehaviour<engine::Bar>() : nullptr;
    if (!bar) return;
    bar->setFillAmount(valor);
    bar->setFillColor(relleno);
}

float VistaMesa::BarraTiempoValor() const {
    Node* n = barratiempo_.get();
    auto* bar = n ? n->getBehaviour<engine::Bar>() : nullptr;
    return bar ? bar->fillAmount() : 0.0f;
}

Color VistaMesa::BarraTiempoColor() const {
    Node* n = barratiempo_.get();
    auto* bar = n ? n->getBehaviour<engine::Bar>() : nullptr;
    return bar ? bar->fillColor() : engine::kClear;
}

// --- error display

void VistaMesa::MostarError(std::string_view s) {
    Node* e = canvaserror_.get();
    if (!e) return;
    ponerTexto(e->findChild(nm::kCanvasErrorTexto), s);
    e->setActive(true);
    // The order of these two moves matters: the error goes above the table first, and the dialog
    // layer then goes above the error.
    e->setAsLastSibling();
    if (Node* fp = canvasprimerplano()) fp->setAsLastSibling();  // dialogs stay on top
    startRoutine(ocultarError());
}

engine::Routine VistaMesa::ocultarError() {
    co_await engine::wait(pausas::kError);
    // The node is looked up again after the wait, since it may have gone in the meantime.
    if (Node* e = canvaserror_.get()) e->setActive(false);
}

std::string VistaMesa::TextoError() const {
    Node* e = canvaserror_.get();
    return e ? leerTexto(e->findChild(nm::kCanvasErrorTexto)) : std::string();
}

bool VistaMesa::ErrorVisible() const {
    Node* e = canvaserror_.get();
    return e && e->activeSelf();
}

// --- result panel

void VistaMesa::MostrarResultado(Reglas::Equipo ganador, int cifraRojos, int cifraAzules, bool enBazas) {
    const bool rojo = ganador == Reglas::Equipo::Rojo;
    if (Node* f = fondoganador_.get()) f->setPanel(rojo ? mirojo : miazul);
    ponerTexto(textoganador_.get(), rojo ? "Ganador: Rojos" : "Ganador: Azules");
    ponerTexto(puntosbazas_[0].get(), std::to_string(cifraRojos));
    ponerTexto(puntosbazas_[1].get(), std::to_string(cifraAzules));
    const char* etiqueta = enBazas ? "Bazas" : "Puntos";
    ponerTexto(puntosobazas_[0].get(), etiqueta);
    ponerTexto(puntosobazas_[1].get(), etiqueta);
    if (Node* m = mainfinjuego_.get()) {
        // Showing the panel does not show a child that was switched off by itself, so the direct
        // children are switched on too.
        for (std::size_t i = 0; i < m->childCount(); ++i) m->child(i)->setActive(true);
        m->setActive(true);
    }
}

void VistaMesa::OcultarResultado() {
    if (Node* m = mainfinjuego_.get()) m->setActive(false);
}

bool VistaMesa::ResultadoVisible() const {
    Node* m = mainfinjuego_.get();
    return m && m->activeSelf();
}

// --- end of match

void VistaMesa::MostrarFin(bool ganado) {
    Node* f = canvasfin_.get();
    if (!f) return;
    if (Node* img = f->findChild(nm::kCanvasFinImagen)) img->setImage(ganado ? "Copa" : "crying-emoji").preserveAspect = true;
    f->setActive(true);
}

void VistaMesa::OcultarFin() {
    if (Node* f = canvasfin_.get()) f->setActive(false);
}

bool VistaMesa::FinVisible() const {
    Node* f = canvasfin_.get();
    return f && f->activeSelf();
}

void VistaMesa::MostrarRevancha(bool visible) {
    if (Node* f = canvasfin2_.get()) f->setActive(visible);
}

bool VistaMesa::RevanchaVisible() const {
    Node* f = canvasfin2_.get();
    return f && f->activeSelf();
}

// --- bid panel

void VistaMesa::MostrarPanelApuesta(int necesidad) {
    for (int a : {Reglas::kQuintola, Reglas::kVarnela, Reglas::kSolo}) {
        Node* b = botones_[a].get();
        if (!b) continue;
        const bool ofrecida = Reglas::ApuestaOfrecida(a, necesidad);
        // A contract the score does not allow stays readable, drawn unavailable by the button.
        if (auto* btn = b->getBehaviour<engine::Button>()) btn->setInteractable(ofrecida);
    }
    // Passing does not depend on necesidad.
    if (auto* paso = botonApuesta(Reglas::kPaso)) paso->setInteractable(true);
    if (Node* p = panelapuesta_.get()) p->setActive(true);
}

void VistaMesa::OcultarPanelApuesta() {
    if (Node* p = panelapuesta_.get()) p->setActive(false);
}

bool VistaMesa::PanelApuestaVisible() const {
    Node* p = panelapuesta_.get();
    return p && p->activeSelf();
}

bool VistaMesa::ApuestaHabilitada(int a) const {
    engine::Button* b = botonApuesta(a);
    return b && b->interactable();
}

std::string_view VistaMesa::ClipDeApuesta(int apuesta) {
    switch (apuesta) {
        case Reglas::kSolo: return "solo";
        case Reglas::kVarnela: return "varnela";
        case Reglas::kQuintola: return "quintola";
        // Covers the pass and also a value that is no known bid.
        default: return "paso";
    }
}

// The song in the trump suit is the one worth 40 and has a single clip; the others use the suit's
// name followed by 20. NoticiaCante and this method must keep the same test, or voice and text
// would disagree.
std::string VistaMesa::ClipDeCante(Reglas::Palo palo, Reglas::Palo triunfo) {
    if (palo == triunfo) return "las40";
    return std::string(Reglas::NombrePalo(palo)) + "20";
}

void VistaMesa::MostrarCantesPosibles(bool posibles) {
    // Only the look changes. Unlike the bid buttons, these are not made non-interactable here, so
    // whether a song is accepted is left to the controller's Cantar.
    for (Node* n : {cantar20_.get(), cantar40_.get()})
        if (auto* b = n ? n->getBehaviour<engine::Button>() : nullptr) b->setLooksAvailable(posibles);
}

// --- keyboard and the last trick

namespace {
// The other cards of the hand while one is picked, and the last trick over the table.
constexpr engine::Look kNoElegida{0.6f, 1.0f};
// A card the rules refuse at this turn: darker still, and a little see-through.
constexpr engine::Look kRechazada{0.42f, 0.8f};
constexpr engine::Look kUltimaBazaLook{1.0f, 0.7f};

// Returns the cards of an area in child order, which is the order the number keys count in.
// Inactive cards and those waiting to be destroyed are left out: they remain children until the
// end of the frame and would otherwise shift the places.
std::vector<Node*> cartasEn(Node* area) {
    std::vector<Node*> out;
    if (!area) return out;
    for (std::size_t i = 0; i < area->childCount(); ++i) {
        Node* c = area->child(i);
        if (c->activeSelf() && !c->destroyPending() && c->getBehaviour<CustomImageCard>()) out.push_back(c);
    }
    return out;
}
}  // namespace

void VistaMesa::start() {
    engine::World& w = world();
    // The subscriptions are kept in members because the handlers capture this; onDestroy drops
    // them. The last trick has two independent holds, the L key and a press on a pile, each with
    // its own flag.
    teclas_ = w.onKey.subscribe([this](engine::Key k) { tecla(k); });
    sueltas_ = w.onKeyReleased.subscribe([this](engine::Key k) {
        if (k != engine::Key::L) return;
        verPorTecla_ = false;
        // Letting go of the key hides the trick only if no pile is being pressed; the pointer
        // release below does the same the other way round.
        MostrarUltimaBaza(verPorPila_);
    });
    pulsaciones_ = w.onPointerPressed.subscribe([this](Vec2 p) { pulsado(p); });
    liberaciones_ = w.onPointerReleased.subscribe([this](Vec2) {
        if (!verPorPila_) return;
        verPorPila_ = false;
        MostrarUltimaBaza(verPorTecla_);
    });
}

void VistaMesa::onDestroy() {
    teclas_.reset();
    sueltas_.reset();
    pulsaciones_.reset();
    liberaciones_.reset();
}

void VistaMesa::tecla(engine::Key k) {
    // Keys are ignored while the table is hidden. The release handlers in start() make no such
    // check, so a hold begun on a visible table still ends if the table was hidden meanwhile.
    if (!node().activeInHierarchy()) return;
    switch (k) {
        case engine::Key::Num1: ElegirCarta(0); break;
        case engine::Key::Num2: ElegirCarta(1); break;
        case engine::Key::Num3: ElegirCarta(2); break;
        case engine::Key::Num4: ElegirCarta(3); break;
        case engine::Key::Num5: ElegirCarta(4); break;
        case engine::Key::Enter: JugarCartaElegida(); break;
        case engine::Key::L:
            verPorTecla_ = true;
            MostrarUltimaBaza(true);
            break;
        default: break;
    }
}

void VistaMesa::pulsado(Vec2 p) {
    if (!node().activeInHierarchy()) return;
    // The pointer takes over from the keys: no card stays picked.
    if (elegida_) {
        elegida_ = {};
        marcarElegida();
    }
    // The hold starts on any of the four piles, whichever team owns it, and the search ends at the
    // first one under the pointer. The point is compared with world rectangles, which take in the
    // scale of the piles.
    for (int i = 0; i < 4; ++i)
        if (Node* pila = canvaswin(i); pila && pila->activeInHierarchy() && pila->worldRect().contains(p)) {
            verPorPila_ = true;
            MostrarUltimaBaza(true);
            return;
        }
}

// lugar counts from 0 among the cards still in the hand. With three cards left, key 4 asks for
// place 3, finds nothing and clears the pick. A card that is not marked mia clears it as well.
void VistaMesa::ElegirCarta(int lugar) {
    const std::vector<Node*> mano = cartasEn(canvasplayer(0));
    Node* c = lugar >= 0 && lugar < static_cast<int>(mano.size()) ? mano[lugar] : nullptr;
    auto* cara = c ? c->getBehaviour<CustomImageCard>() : nullptr;
    elegida_ = NodeRef(cara && cara->mia ? c : nullptr);
    // Enter now plays the card, not a button that had the focus.
    if (elegida_) world().setFocusedControl(nullptr);
    marcarElegida();
}

void VistaMesa::marcarElegida() {
    Node* elegida = elegida_.get();
    for (Node* c : cartasEn(canvasplayer(0))) {
        engine::Look look = elegida && c != elegida ? kNoElegida : engine::Look{};
        // Refusal wins over the pick: a refused card stays dark even when it is the chosen one, so
        // the player sees that it will not be taken. With no pick and no refusal the look returns
        // to the default.
        if (rechazada(*c)) look = kRechazada;
        c->setLook(look);
    }
}

bool VistaMesa::rechazada(const Node& carta) const {
    // No value in posibles_ means that there is nothing to mark, and no card is refused. That
    // differs from an empty list, which refuses each of the player's own cards whose names can be
    // read.
    if (!posibles_) return false;
    const auto* cara = carta.getBehaviour<CustomImageCard>();
    const auto c = cara && cara->mia ? Reglas::CartaDeNombres(cara->palo, cara->figura) : std::nullopt;
    return c && std::find(posibles_->begin(), posibles_->end(), *c) == posibles_->end();
}

bool VistaMesa::CartaAtenuada(const Node& carta) const { return carta.look() == kRechazada; }

// The marks follow the game: asked of the controller every frame, applied when they change.
void VistaMesa::update() {
    std::optional<std::vector<Reglas::Carta>> posibles;
    ControladorMesa* c = controlador();
    auto* servicios = platform::AppServices::find(world());
    // The marks are on unless the stored setting is 0; a world without services, or a store
    // without the setting, counts as on.
    const bool mostrar = !servicios || servicios->store().getInt(storedkey::MostrarJugables, 1) != 0;
    if (c && mostrar && c->PuedoJugarCarta()) posibles = c->CartasPosibles();
    // Comparing first avoids repainting the hand in each frame. Going from a list to no list is a
    // change too, and that is what clears the marks when the turn ends.
    if (posibles == posibles_) return;
    posibles_ = std::move(posibles);
    marcarElegida();
}

void VistaMesa::JugarCartaElegida() {
    Node* c = elegida_.get();
    // The pick is cleared before the card is dropped, so a second Enter finds nothing to play.
    elegida_ = {};
    marcarElegida();
    // The card may have left the hand since it was picked, for example by being dragged; only one
    // still lying there is dropped.
    if (!c || c->parent() != canvasplayer(0)) return;
    if (Node* zona = tapete_.get())
        if (auto* t = zona->getBehaviour<CanvasTapete>()) t->Soltar(c);
}

// Has to run while the cards still lie in the trick areas, so RecogerBaza calls it before sending
// them off. It copies the pictures and not the nodes, which lets the last trick outlive the cards.
// A position without a card is left blank.
void VistaMesa::RecordarBaza() {
    for (int p = 0; p < 4; ++p) {
        ultimas_[p].reset();
        for (Node* c : cartasEn(canvascard(p)))
            if (auto* cara = c->getBehaviour<CustomImageCard>()) ultimas_[p] = cara->cardfront;
    }
    pintarUltimaBaza();
    MostrarUltimaBaza(verPorTecla_ || verPorPila_);  // asked for before this trick was collected
}

void VistaMesa::pintarUltimaBaza() {
    for (int p = 0; p < 4; ++p) {
        Node* n = ultimabaza_ ? ultimabaza_->findChild(nombreNumerado(nm::kUltimaCarta, p)) : nullptr;
        if (!n) continue;
        n->setActive(ultimas_[p].has_value());
        // The picture is set only when there is one; a position without a card was switched off
        // just above.
        if (ultimas_[p]) n->setImage(ultimas_[p]->sheet, ultimas_[p]->sprite);
    }
}

void VistaMesa::MostrarUltimaBaza(bool visible) {
    // Before the first trick of a game no picture is remembered, and a request then shows nothing
    // instead of an empty panel.
    const bool hay = std::any_of(std::begin(ultimas_), std::end(ultimas_), [](const auto& c) { return c.has_value(); });
    if (Node* u = ultimabaza_.get()) u->setActive(visible && hay);
}

bool VistaMesa::UltimaBazaVisible() const {
    Node* u = ultimabaza_.get();
    return u && u->activeSelf();
}

// --- voice

void VistaMesa::ReproducirVoz(std::string_view clip, int voz) {
    Node* n = world().instantiate(nm::kPlantillaVoz, &node());
    auto* s = n ? n->getBehaviour<engine::SoundSource>() : nullptr;
    if (!s) return;
    s->setClip((voz == 1 ? "voz1/" : "voz0/") + std::string(clip));
}

// --- end of a game

void VistaMesa::vaciar(Node* area) const {
    if (!area) return;
    // Goes from the last child to the first, so removing one would not shift those still to be
    // visited. Nodes that are not cards stay in the area.
    for (std::size_t i = area->childCount(); i-- > 0;) {
        Node* c = area->child(i);
        if (!c->getBehaviour<CustomImageCard>()) continue;
        c->setActive(false);  // takes no room until it is freed at the end of the frame
        destroy(*c);
    }
}

void VistaMesa::VaciarBazas() {
    for (int p = 0; p < 4; ++p) vaciar(canvascard(p));
}

// Clears hands and piles but not the trick areas, which VaciarBazas empties. The pick and the
// remembered trick go too, since both belong to the cards being removed.
void VistaMesa::QuitarCartas() {
    for (int p = 0; p < 4; ++p) {
        vaciar(canvasplayer(p));
        vaciar(canvaswin(p));
    }
    elegida_ = {};
    for (auto& c : ultimas_) c.reset();
    pintarUltimaBaza();
    MostrarUltimaBaza(false);
}

// --- the steps both tables show alike

void VistaMesa::LimpiarRepartidor() {
    pasos_.push_back(PasoMesa::reparto);
    SetHandplayer("");
    SetNoticias("");
    SetFondoHandplayer(migris);
}

void VistaMesa::MostrarRepartidor(int asiento, const std::string& nombre) {
    SetHandplayer(nombre);
    SetFondoHandplayer(ColorDeAsiento(asiento));
}

void VistaMesa::DescubrirPinte(std::string palo, std::string figura, int valor) {
    CustomImageCard* t = pinte();
    if (!t) return;
    t->SetCarta(std::move(palo), std::move(figura), valor);
    t->CardFront();
}

// True means that a flight began. A caller that waits for the landing has to check this, because
// after false there is none to wait for. The card's jugador is set in either case.
bool VistaMesa::VolarAMano(CustomImageCard& carta, int posicion) {
    carta.jugador = posicion;
    auto* card = carta.node().getBehaviour<Card>();
    Node* area = canvasplayer(posicion);
    if (!card || !area) return false;
    card->MoveToCanvas(*area);
    return true;
}

// The complete bid: recorded step, bubble and voice. PonerApuesta alone puts the same state on the
// table without sound and without recording a step.
void VistaMesa::AnunciarApuesta(int asiento, int apuesta, int voz) {
    pasos_.push_back(PasoMesa::apuesta);
    PonerApuesta(asiento, apuesta);
    ReproducirVoz(ClipDeApuesta(apuesta), voz);
}

void VistaMesa::PonerApuesta(int asiento, int apuesta) {
    MostrarApuesta(asiento, Reglas::NombreApuesta(apuesta));
    // Must follow MostrarApuesta, which resets this entry to 0.
    apuestas_[PanelDeAsiento(asiento)] = apuesta;
    // A contract hides the hand of the bidder's partner. It stays hidden until MostrarMano or
    // MostrarManos shows it again, as MostrarResultadoJuego does at the end of the game.
    if (Reglas::EsContrato(apuesta)) MostrarMano(PosicionDeAsiento(Reglas::Companero(asiento)), false);
}

void VistaMesa::FinDeApuestas(std::span<const NodeRef> cartas) {
    pasos_.push_back(PasoMesa::contrato);
    for (const NodeRef& r : cartas)
        if (Node* n = r.get())
            if (auto* card = n->getBehaviour<Card>()) card->DisminuirVelocidad();
    // Only the bubbles of those who passed disappear. With bids 1, 2, 1, 1 by seat, the one of
    // seat 1 stays and shows the contract through the game.
    for (int s = 0; s < 4; ++s)
        if (apuestas_[PanelDeAsiento(s)] == Reglas::kPaso) OcultarApuesta(s);
    MostrarCantesPosibles(true);
}

bool VistaMesa::JugarCarta(CustomImageCard& carta, int asiento, bool volar) {
    pasos_.push_back(PasoMesa::carta);
    // From here on the card no longer counts as the player's own, so the number keys cannot pick
    // it and the marks skip it.
    carta.mia = false;
    carta.CardFront();
    auto* card = carta.node().getBehaviour<Card>();
    Node* area = canvascard(PosicionDeAsiento(asiento));
    // With volar false the card is just turned face up and stays where it is. As in VolarAMano,
    // false tells the caller that no landing will follow.
    if (!volar || !card || !area) return false;
    card->MoveToCanvas(*area);
    return true;
}

// Gives the first card in the local trick area that is not about to be destroyed, or null if there
// is none.
CustomImageCard* VistaMesa::CartaEnMiBaza() const {
    Node* area = canvascard(0);
    if (!area) return nullptr;
    for (std::size_t k = 0; k < area->childCount(); ++k)
        if (!area->child(k)->destroyPending())
            if (auto* c = area->child(k)->getBehaviour<CustomImageCard>()) return c;
    return nullptr;
}

void VistaMesa::DevolverALaMano(CustomImageCard& carta) { startRoutine(devolver(NodeRef(&carta.node()))); }

engine::Routine VistaMesa::devolver(NodeRef carta) {
    co_await engine::wait(pausas::kDevolver);
    // Card and hand are both looked up after the pause, because either may have been removed while
    // it ran, for example when the game ended.
    Node* n = carta.get();
    Node* mano = canvasplayer(0);
    if (!n || !mano) co_return;
    if (auto* card = n->getBehaviour<Card>()) card->MoveToCanvas(*mano);
}

int VistaMesa::RecogerBaza(int ganador) {
    pasos_.push_back(PasoMesa::baza);
    // Before any card moves, since the pictures are read from the trick areas.
    RecordarBaza();
    Node* pila = canvaswin(PosicionDeAsiento(ganador));
    if (!pila) return 0;
    // The cards are gathered first and moved afterwards, so the loops over the areas do not run
    // while MoveToCanvas changes where their children belong.
    std::vector<Card*> volar;
    for (int p = 0; p < 4; ++p)
        if (Node* area = canvascard(p))
            for (std::size_t k = 0; k < area->childCount(); ++k)
                if (!area->child(k)->destroyPending())
                    if (auto* card = area->child(k)->getBehaviour<Card>()) volar.push_back(card);
    for (Card* card : volar) card->MoveToCanvas(*pila);
    // The number of flights started, which lets the caller know how many landings to expect. It is
    // 0 when the areas are empty or the winner's pile is missing, and then none will come.
    return static_cast<int>(volar.size());
}

// Makes the card that stands for a song, with the suit as palo and a special figure in place of a
// rank. It is not turned face up here; MostrarCante does that.
CustomImageCard* VistaMesa::CrearCartaCante(Reglas::Palo palo, int valor) {
    CustomImageCard* c = CrearCarta(maincanvas());
    if (!c) return nullptr;
    if (auto* card = c->node().getBehaviour<Card>()) card->DisminuirVelocidad();
    c->SetCarta(std::string(Reglas::NombrePalo(palo)), std::string(Reglas::kFiguraCantar), valor);
    return c;
}

CustomImageCard* VistaMesa::MostrarCante(Reglas::Palo palo, int valor, Reglas::Palo triunfo, int voz) {
    pasos_.push_back(PasoMesa::cante);
    CustomImageCard* c = CrearCartaCante(palo, valor);
    // Played before the null check, so the song is heard even if its card could not be made.
    ReproducirVoz(ClipDeCante(palo, triunfo), voz);
    if (!c) return nullptr;
    c->CardFront();
    if (auto* card = c->node().getBehaviour<Card>(); card && maincanvas()) card->CanvasCard(*maincanvas());
    return c;
}

void VistaMesa::NoticiaCante(Reglas::Palo palo, Reglas::Palo triunfo) {
    if (palo == triunfo)
        SetNoticias(" Canta las 40.");
    else
        SetNoticias(" Canta las 20 en " + std::string(Reglas::NombrePalo(palo)) + ".");
}

// Takes a reference because time passes between showing the song and putting it away, and the card
// may be gone by then. The card flies to the singer's hand area; false means that no flight began.
bool VistaMesa::GuardarCante(const NodeRef& carta, int asiento) {
    Node* n = carta.get();
    auto* card = n ? n->getBehaviour<Card>() : nullptr;
    Node* area = canvasplayer(PosicionDeAsiento(asiento));
    if (!card || !area) return false;
    card->MoveToCanvas(*area);
    return true;
}

// In the arrays by team, index 0 is red and 1 is blue. The contract decides both which figures are
// shown, through CifrasResultado, and whether they are labelled as tricks or points, so the two
// calls must get the same contrato.
void VistaMesa::MostrarResultadoJuego(Reglas::Equipo ganador, int contrato, std::array<int, 2> puntos,
                                      std::array<int, 4> bazas, std::array<int, 2> juegos) {
    pasos_.push_back(PasoMesa::resultado);
    const auto cifras = Reglas::CifrasResultado(contrato, puntos, bazas);
    MostrarResultado(ganador, cifras[0], cifras[1], Reglas::ResultadoEnBazas(contrato));
    QuitarCartas();
    // Brings back the hand area that a contract had hidden, ready for the next deal.
    MostrarManos();
    SetJuegos(juegos[0], juegos[1]);
}

void VistaMesa::MostrarFinPartida(bool ganado) {
    pasos_.push_back(PasoMesa::finPartida);
    MostrarFin(ganado);
    SetNoticias(ganado ? "Ganaste !!!" : "Perdiste");
}

// The controller goes into the online or the offline slot and the other slot keeps its value. Only
// its address is stored, so it has to outlive its use by the view and the cards.
void VistaMesa::SetControlador(ControladorMesa& c) {
    (c.EsOnline() ? controladorOnline_ : controladorBots_) = &c;
    if (Node* zona = tapete_.get())
        if (auto* t = zona->getBehaviour<CanvasTapete>()) {
            t->gamecontrolleronline = controladorOnline_;
            t->gamebots = controladorBots_;
        }
    // Cards made before the controller was handed (a view built on its own, then wired).
    std::vector<Node*> pendientes{&node()};
    while (!pendientes.empty()) {
        Node* n = pendientes.back();
        pendientes.pop_back();
        if (auto* card = n->getBehaviour<Card>()) equipar(*card);
        for (std::size_t i = 0; i < n->childCount(); ++i) pendientes.push_back(n->child(i));
    }
}

// The online controller wins when both are set. Null until SetControlador has been called, so
// callers check it.
ControladorMesa* VistaMesa::controlador() const { return controladorOnline_ ? controladorOnline_ : controladorBots_; }

// --- templates

void registerTableTemplates(engine::World& world) {
    if (!world.hasTemplate(nm::kPlantillaCarta)) {
        world.registerTemplate(nm::kPlantillaCarta, [](Node& root) {
            root.setSize(kCarta);
            root.setImage(kHojaDorso);
            root.addBehaviour<CustomImageCard>();
            auto& card = root.addBehaviour<Card>();
            // The picture behaviour has to be added before this line, as the card keeps a pointer
            // to it.
            card.customImageCard = root.getBehaviour<CustomImageCard>();
        });
    }
    if (!world.hasTemplate(kPlantillaSonidoCarta)) {
        world.registerTemplate(kPlantillaSonidoCarta, [](Node& root) {
            root.addBehaviour<engine::SoundSource>("carta", 0.8f);
            root.addBehaviour<TiempoDeVida>(1.0f);
        });
    }
    if (!world.hasTemplate(nm::kPlantillaVoz)) {
        world.registerTemplate(nm::kPlantillaVoz, [](Node& root) {
            // Has no clip yet; ReproducirVoz sets it on each copy.
            root.addBehaviour<engine::SoundSource>();
            root.addBehaviour<TiempoDeVida>(3.0f);
        });
    }
}

// --- the screen

VistaMesa& BuildTableView(Node& root) {
    engine::World& world = root.world();
    registerTableTemplates(world);
    root.setSize({engine::kDesignWidth, engine::kDesignHeight});
    root.setPosition({engine::kDesignWidth / 2, engine::kDesignHeight / 2});
    auto& v = root.addBehaviour<VistaMesa>();

    pano(root);

    // Team boards, top left.
    {
        Node& m = nodo(root, "Marcador", {140, 58}, {250, 96});
        m.setPanel(kOscuro);
        m.setRaycastTarget(false);
        // The backgrounds are made before the texts, otherwise they would cover the figures. Their
        // names are the ones ColocarMarcadores looks for.
        Node& fr = nodo(m, "FondoRojos", {78, 70}, {112, 54});
        fr.setPanel(mirojo);
        Node& fa = nodo(m, "FondoAzules", {202, 70}, {112, 54});
        fa.setPanel(miazul);
        fr.setRaycastTarget(false);
        fa.setRaycastTarget(false);
        v.rojos_ = &texto(m, nm::kRojos, {78, 26}, {112, 26}, "Rojos", 19, kCrema, true);
        v.azules_ = &texto(m, nm::kAzules, {202, 26}, {112, 26}, "Azules", 19, kCrema, true);
        v.juegosrojos_ = &texto(m, nm::kJuegosRojos, {78, 70}, {112, 54}, "0", 38, engine::kWhite, true);
        v.juegosazules_ = &texto(m, nm::kJuegosAzules, {202, 70}, {112, 54}, "0", 38, engine::kWhite, true);
    }

    // Dealer label, top right.
    {
        Node& f = nodo(root, nm::kFondoHandplayer, {1150, 58}, {230, 80});
        f.setPanel(migris);
        f.setRaycastTarget(false);
        texto(f, "Reparte", {1150, 34}, {210, 24}, "Reparte", 17, kOro, true);
        v.fondohandplayer_ = &f;
        v.handplayer_ = &texto(f, nm::kHandplayer, {1150, 70}, {214, 34}, "", 23, engine::kWhite, true);
        v.handplayer_->text()->setFit();
    }

    // Player panels: frame, team background, name, bid bubble, avatar.
    for (int q = 0; q < 4; ++q) {
        const std::string nombre = nombreNumerado(nm::kDatosJugador, q);
        Node& p = nodo(root, nombre.c_str(), kPanelJugador[q], kPanel);
        p.setRaycastTarget(false);
        const Vec2 c = kPanelJugador[q];
        Node& marco = nodo(p, nm::kMarco, c, kPanel);
        marco.setImage("rectangle-red");
        Node& fondo = nodo(p, nm::kFondo, c + Vec2{28, 0}, {178, 52});
        fondo.setPanel(mirojo);
        texto(p, nm::kNombre, c + Vec2{30, 0}, {166, 40}, "", 21, engine::kWhite, true, HAlign::Left).text()->setFit();
        Node& burbuja = nodo(p, nm::kApuesta, c + kBurbuja[q], {126, 42});
        burbuja.setPanel(kCrema);
        texto(burbuja, nm::kApuestaTexto, c + kBurbuja[q], {126, 42}, "", 22, kTinta, true).text()->setFit();
        burbuja.setActive(false);
        Node& avatar = nodo(p, nm::kAvatar, c + Vec2{-88, 0}, {62, 62});
        avatar.setImage("Anonimo");
        // Comes after the last child of the panel, so that the frame, bubble and picture let
        // presses through as well.
        apagarHits(p);
        v.datosjugador_[q] = &p;
    }

    // News line and time bar, above the local hand.
    {
        Node& f = nodo(root, "Noticiero", {640, 494}, {480, 38});
        // The clear panel has to exist from the start: SetNoticias only recolours a panel that is
        // already there.
        f.setPanel(engine::kClear);
        f.setRaycastTarget(false);
        v.noticias_ = &texto(f, nm::kNoticias, {640, 494}, {470, 38}, "", 24, engine::kWhite, true);
        v.noticias_->text()->setFit();
        Node& b = nodo(root, nm::kBarraTiempo, {640, 528}, {420, 9});
        b.setPanel({0, 0, 0, 110});
        b.setRaycastTarget(false);
        auto& bar = b.addBehaviour<engine::Bar>();
        bar.setFillAmount(0.0f);
        bar.setFillColor(miblanco);
        if (Node* fill = bar.fillNode()) fill->setRaycastTarget(false);
        v.barratiempo_ = &b;
    }

    // The trump slot lies across the deal pile.
    {
        Node& pinte = nodo(root, nm::kPinte, kMonton, kCarta);
        // The same empty face that VaciarPinte restores, so the slot looks alike before the first
        // game and between games.
        pinte.setImage(kHojaBaraja, Reglas::kCaraTriunfoVacio);
        pinte.setRotation(90);
        pinte.setScale({0.92f, 0.92f});
        pinte.setRaycastTarget(false);
        auto& c = pinte.addBehaviour<CustomImageCard>();
        c.cardfront = engine::Image{kHojaBaraja, Reglas::kCaraTriunfoVacio};
        v.pinte_ = &pinte;
        texto(root, "Triunfo", kMonton + Vec2{0, 62}, {140, 24}, "Triunfo", 17, kCrema, true);
    }

    // Song buttons, bottom right.
    {
        auto& b20 = boton(root, nm::kCantar20, {1180, 628}, {168, 46}, "Cantar 20", 21);
        auto& b40 = boton(root, nm::kCantar40, {1180, 682}, {168, 46}, "Cantar 40", 21);
        // The listeners keep the view and ask it for its controller at the moment of the press.
        // That way the controller can be handed over after the screen is built, and a press before
        // that has no effect.
        VistaMesa* vp = &v;
        b20.onClick.addListener([vp] {
            if (auto* c = vp->controlador()) c->Cantar(20);
        });
        b40.onClick.addListener([vp] {
            if (auto* c = vp->controlador()) c->Cantar(40);
        });
        v.cantar20_ = &b20.node();
        v.cantar40_ = &b40.node();
    }

    // The table itself: hands, tricks, piles; deal pile and flying cards on top.
    {
        // The area is centred at (962, 210), 90 above the deal pile, and not at the middle of the
        // screen. The pieces inside are still placed in screen units, because nodo takes those.
        Node& main = nodo(root, nm::kMainCanvas, kMonton - Vec2{0, 90}, {engine::kDesignWidth, engine::kDesignHeight});
        v.maincanvas_ = &main;
        Node& zona = nodo(main, nm::kTapete, kCentroBazas, {440, 330});
        auto& tapete = zona.addBehaviour<CanvasTapete>();
        v.tapete_ = &zona;
        for (int p = 0; p < 4; ++p) {
            const std::string nb = nombreNumerado(nm::kCard, p);
            Node& baza = nodo(main, nb.c_str(), kBaza[p], kCarta);
            v.canvascard_[p] = &baza;
        }
        for (int p = 0; p < 4; ++p) {
            const std::string nw = nombreNumerado(nm::kWin, p);
            Node& pila = nodo(main, nw.c_str(), kPila[p], {kCarta.x * 3, kCarta.y});
            pila.setScale({kEscalaPila, kEscalaPila});
            // A spacing of -90 + 8 = -82 leaves 8 units of each covered card in view, or 4 on
            // screen at half scale.
            pila.setLayout({.kind = engine::LayoutKind::Horizontal, .spacing = -kCarta.x + 8});
            v.canvaswin_[p] = &pila;
        }
        for (int p = 0; p < 4; ++p) {
            const std::string np = nombreNumerado(nm::kPlayer, p);
            const bool propia = p == 0;
            Node& mano = nodo(main, np.c_str(), kMano[p], {kCarta.x * 5 + 20, kCarta.y});
            const float e = propia ? kEscalaManoPropia : kEscalaManoOtros;
            mano.setScale({e, e});
            mano.setRotation(kGiroMano[p]);
            // Five own cards take 5 * 90 - 4 * 8 = 418 units, about 510 on screen at 1.22. The
            // other hands overlap more: 450 - 4 * 26 = 346, about 215 at 0.62.
            mano.setLayout({.kind = engine::LayoutKind::Horizontal, .spacing = propia ? -8.0f : -26.0f});
            v.canvasplayer_[p] = &mano;
        }
        // Can only be set now, when the trick areas exist; the drop area itself was made before
        // them.
        tapete.canvascard0 = v.canvascard_[0];
        auto& resto = root.addBehaviour<mesa>();
        resto.canvasplayer0 = v.canvasplayer_[0];
    }

    // Bid panel.
    {
        Node& p = nodo(root, nm::kPanelApuesta, kCentroBazas, {500, 250});
        p.setPanel({12, 40, 24, 228});
        texto(p, "Titulo", kCentroBazas + Vec2{0, -100}, {500, 30}, "Tu apuesta", 24, kOro, true);
        struct Contrato {
            int valor;
            const char* nombre;
            float x;
        };
        const Contrato contratos[] = {
            {Reglas::kQuintola, nm::kBotonQuintola, -158},
            {Reglas::kVarnela, nm::kBotonVarnela, 0},
            {Reglas::kSolo, nm::kBotonSolo, 158},
        };
        VistaMesa* vp = &v;
        for (const Contrato& c : contratos) {
            auto& b = boton(p, c.nombre, kCentroBazas + Vec2{c.x, -12}, {146, 108}, c.nombre, 22);
            Node& t = *b.node().findChild("Texto");
            // Moves the label to the lower part of the button, leaving room for the fan above it.
            t.setLocalPosition({0, 32});
            // The bid's value is also the number of card backs. The fan ignores presses, so one on
            // the picture still reaches the button.
            abanico(b.node(), c.valor);
            // Copied for the listener, which outlives the local table that c refers to.
            const int a = c.valor;
            b.onClick.addListener([vp, a] {
                if (auto* ctl = vp->controlador()) ctl->Apostar(a);
            });
            // The array is indexed by bid value and not by order on the panel, as botonApuesta
            // expects.
            v.botones_[c.valor] = &b.node();
        }
        auto& paso = boton(p, nm::kBotonPaso, kCentroBazas + Vec2{0, 86}, {220, 48}, "Paso", 24);
        paso.onClick.addListener([vp] {
            if (auto* ctl = vp->controlador()) ctl->Apostar(Reglas::kPaso);
        });
        v.botones_[Reglas::kPaso] = &paso.node();
        p.setActive(false);
        v.panelapuesta_ = &p;
    }

    // The last trick, shown on request over the trick areas.
    {
        Node& u = nodo(root, nm::kUltimaBaza, kCentroBazas, {400, 350});
        // Dark enough that the trick now in play does not show through.
        u.setPanel({8, 28, 16, 255});
        for (int p = 0; p < 4; ++p) {
            const std::string nc = nombreNumerado(nm::kUltimaCarta, p);
            // Each picture lies at the place of its trick area, so a card is seen where it was
            // played. pintarUltimaBaza finds it by this numbered name.
            Node& c = nodo(u, nc.c_str(), kBaza[p], kCarta);
            c.setLook(kUltimaBazaLook);
            c.setActive(false);
        }
        apagarHits(u);
        u.setActive(false);
        v.ultimabaza_ = &u;
    }

    // Error display.
    {
        Node& e = nodo(root, nm::kCanvasError, kCentroBazas + Vec2{0, -40}, {520, 64});
        e.setPanel({130, 16, 16, 235});
        e.setRaycastTarget(false);
        // Errors come from the rules and the server: two lines at most, fitted to the panel.
        engine::Text& t = *texto(e, nm::kCanvasErrorTexto, kCentroBazas + Vec2{0, -40}, {500, 60}, "", 24,
                                 engine::kWhite, true).text();
        t.setWrap(true);
        t.setFit();
        e.setActive(false);
        v.canvaserror_ = &e;
    }

    // Result panel: winner, then each team's figure.
    {
        Node& m = nodo(root, nm::kMainFinJuego, kCentroBazas, {490, 260});
        m.setRaycastTarget(false);
        Node& g = nodo(m, nm::kFondoGanador, kCentroBazas + Vec2{0, -80}, {490, 90});
        g.setPanel(mirojo);
        v.fondoganador_ = &g;
        v.textoganador_ = &texto(g, nm::kTextoGanador, g.position(), {470, 80}, "", 36, engine::kWhite, true);
        v.textoganador_->text()->setFit();
        const char* paneles[2] = {"PanelRojos", "PanelAzules"};
        const char* cifras[2] = {nm::kPuntosBazasRojos, nm::kPuntosBazasAzules};
        const char* etiquetas[2] = {nm::kPuntosOBazasRojos, nm::kPuntosOBazasAzules};
        const char* equipos[2] = {"Rojos", "Azules"};
        const Color colores[2] = {mirojo, miazul};
        for (int i = 0; i < 2; ++i) {
            // Two panels 243 wide, centred 123.5 to either side, leave a gap of 4 in the middle
            // and reach 123.5 + 121.5 = 245, exactly half of the 490 wide result.
            const Vec2 c = kCentroBazas + Vec2{i == 0 ? -123.5f : 123.5f, 50};
            Node& t = nodo(m, paneles[i], c, {243, 160});
            t.setPanel(kCrema);
            Node& franja = nodo(t, "Equipo", c + Vec2{0, -62}, {243, 36});
            franja.setPanel(colores[i]);
            texto(franja, "Nombre", franja.position(), {250, 34}, equipos[i], 22, engine::kWhite, true);
            v.puntosobazas_[i] = &texto(t, etiquetas[i], c + Vec2{0, -20}, {250, 30}, "Puntos", 20, kTinta, true);
            v.puntosbazas_[i] = &texto(t, cifras[i], c + Vec2{0, 34}, {250, 64}, "0", 52, kTinta, true);
        }
        apagarHits(m);
        m.setActive(false);
        v.mainfinjuego_ = &m;
    }

    // End of the match, and the rematch offer under it.
    {
        Node& f = nodo(root, nm::kCanvasFin, kCentroBazas + Vec2{0, -20}, {300, 300});
        f.setPanel({0, 0, 0, 170});
        Node& img = nodo(f, nm::kCanvasFinImagen, f.position(), {256, 256});
        img.setImage("Copa").preserveAspect = true;
        apagarHits(f);
        f.setActive(false);
        v.canvasfin_ = &f;

        // A panel of its own, apart from the final picture, so the two are shown and hidden
        // independently. Hits are not switched off here as they are for the picture, because its
        // buttons must take presses.
        Node& r = nodo(root, nm::kCanvasFin2, {640, 612}, {520, 96});
        r.setPanel({12, 40, 24, 228});
        auto& rev = boton(r, nm::kBotonRevancha, {520, 612}, {220, 60}, "Revancha", 26);
        auto& sal = boton(r, nm::kBotonSalir, {760, 612}, {220, 60}, "Salir", 26);
        VistaMesa* vp = &v;
        rev.onClick.addListener([vp] {
            if (auto* ctl = vp->controlador()) ctl->Revancha();
        });
        sal.onClick.addListener([vp] {
            if (auto* ctl = vp->controlador()) ctl->AbandonarMesa();
        });
        v.revancha_ = &rev.node();
        v.salir_ = &sal.node();
        r.setActive(false);
        v.canvasfin2_ = &r;
    }

    // Dialogs go here, over everything.
    {
        Node& fp = nodo(root, nm::kPrimerPlano, {640, 360}, {engine::kDesignWidth, engine::kDesignHeight});
        // The layer covers the whole screen, so if it took presses itself nothing beneath could be
        // used while no dialog is open.
        fp.setRaycastTarget(false);
        v.primerplano_ = &fp;
    }

    // Needs the four player panels in place. It uses the myposicion_ of this moment, so the
    // colours have to be set again once the local seat is known.
    v.ColorearPaneles();
    v.SetBarraTiempo(0.0f, miblanco);
    v.SetFondoHandplayer(migris);
    return v;
}

}  // namespace tapete
