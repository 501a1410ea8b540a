/*
 * Shows the online tables as a scrolling grid and lets the player take a seat. The template
 * function at the end builds the node tree and hands the controller its pointers; start then
 * registers the two message handlers and has the list asked for. HandleShowMesas replaces asientos
 * and draws the whole grid, HandleMesasCambiadas patches single tables, and Dibujar turns one
 * record into texts and colours. update repeats the layout when the window's scale changes and
 * follows the connection. A click reaches Sentarse, which checks the seat against asientos, stores
 * it and swaps this screen for the next.
 */
#include "CanvasMesas/ControllerAsientos.h"

#include <algorithm>
#include <cmath>

#include "CanvasMain/MenuStyle.h"
#include "CanvasMain/MesaGuardada.h"
#include "CanvasMain/StoredKeys.h"
#include "CanvasMain/TableKey.h"
#include "CanvasMesas/PanelPrivada.h"
#include "PopUp/PopUpStyle.h"
#include "Scripts/ColoresMesa.h"
#include "Scripts/IndicadorConexion.h"
#include "Scripts/SocketIO.h"
#include "engine/Button.h"
#include "engine/ScrollList.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;
using engine::Vec2;
using platform::logLine;

namespace {

// A table panel at its own size; it is scaled as a whole when the window is small.
constexpr Vec2 kPanel{172, 118};
constexpr float kHueco = 6;     // between panels
constexpr float kMargen = 16;   // left and right of the rows
constexpr float kBarra = 64;    // the title bar's height
constexpr float kFila = 17;     // a seat's height, leaving a line under the seats
constexpr float kCifras = 26;   // a side's games in a panel's title
// Texts are drawn at least this many window pixels high: smaller windows get larger panels.
constexpr float kZoomMaximo = 4;

constexpr engine::Color kPanelFondo{6, 56, 30, 255};
constexpr engine::Color kRojoClaro{255, 160, 150, 255};
constexpr engine::Color kAzulClaro{160, 200, 255, 255};

// The children of a panel by position.
enum Posicion : std::size_t { kTitulo = 4, kPuntosRojo = 5, kSeparador = 6, kPuntosAzul = 7, kMirando = 8 };

// Adds an empty one-line text as a new last child of `parent`, so the order of the calls fixes the
// child positions that Posicion names. It is no raycast target, which leaves a click on a seat's
// label to the seat button.
engine::Text& texto(Node& parent, const std::string& name, Vec2 size, Vec2 at, float font, engine::Color color) {
    Node& n = parent.addChild(name);
    n.setSize(size);
    n.setLocalPosition(at);
    n.setRaycastTarget(false);
    engine::Text& t = n.setText("", font, color);
    t.setWrap(false);
    return t;
}

// Sets the text just when it differs, so redrawing an unchanged table leaves its texts untouched.
// A null node or one without a text is skipped.
void ponerTexto(Node* n, const std::string& s) {
    if (n && n->text() && n->text()->text() != s) n->text()->setText(s);
}

}  // namespace

// Tables count from 1 and children from 0: table 7 is child 6. This holds as long as the content
// has the panels as its first children, in table order.
Node* ControllerAsientos::Panel(int mesa) const {
    if (!contenido_ || mesa < 1 || mesa > kMesas) return nullptr;
    return contenido_->child(static_cast<std::size_t>(mesa - 1));
}

void ControllerAsientos::start() {
    auto* servicios = platform::AppServices::find(world());
    // 1. Entering the lobby gives up the table the player may still have.
    if (servicios) {
        platform::SettingsStore& store = servicios->store();
        BorrarMesa(store);
    }
    // 2. The colours.
    miazul = tapete::miazul;
    // The qualifier is needed: inside the class a plain mirojo is the member, which would then be
    // assigned to itself.
    mirojo = tapete::mirojo;
    migris = tapete::migris;
    // 3. The list, on the shared connection; 4. the seat clicks are bound by the template.
    SocketIO* conexion = SocketIO::find(world());
    // Without the connection the notice \"Cargando\" stays up and socketNode_ stays empty, so
    // SeguirConexion returns at once on each update. The layout is still done.
    if (!conexion) {
        logLine("CanvasMesas: there is no shared connection \"SocketIO\"; no tables to show");
        Colocar();
        return;
    }
    // Held as a node reference and looked up again at each use, because the connection's node is
    // not owned by this screen and may go first.
    socketNode_ = engine::NodeRef(&conexion->node());
    // Both handlers are registered before SeguirConexion sends \"ShowMesas\", so the answer finds
    // them in place.
    mesasId_ = conexion->client().on("Mesas", [this](const sio::Json& payload) { HandleShowMesas(payload); });
    cambiadasId_ = conexion->client().on("MesasCambiadas",
                                         [this](const sio::Json& payload) { HandleMesasCambiadas(payload); });
    // 5. Ask for it, once per connection.
    SeguirConexion();
    Colocar();
}

// Colocar records the scale it worked with in escalaColocada_, so the layout runs again just after
// that scale changes.
void ControllerAsientos::update() {
    if (world().scaleFactor() != escalaColocada_) Colocar();
    SeguirConexion();
}

// Runs on each update, so the two flags keep it from repeating itself. pedidas_ lets one
// \"ShowMesas\" out per connection and is cleared when the connection drops, which makes the next
// one ask again. sinConexion_ shows the no-connection notice once, and not before sinServidor
// reports it: a drop that ends sooner leaves the last tables on view while the new list is
// fetched.
void ControllerAsientos::SeguirConexion() {
    Node* n = socketNode_.get();
    SocketIO* s = n ? n->getBehaviour<SocketIO>() : nullptr;
    if (!s) return;
    if (s->conectado()) {
        if (pedidas_) return;
        s->client().emit("ShowMesas");
        pedidas_ = true;
        // The tables were hidden by the no-connection notice; they stay hidden behind this one
        // until HandleShowMesas brings the new list.
        if (sinConexion_) MostrarAviso(kCargando);
        sinConexion_ = false;
        return;
    }
    pedidas_ = false;
    if (s->sinServidor() && !sinConexion_) {
        sinConexion_ = true;
        MostrarAviso(kSinConexion);
    }
}

void ControllerAsientos::MostrarAviso(std::string_view texto) {
    lista_->setActive(false);
    cargando_->setActive(true);
    if (Node* t = cargando_->findChild("Texto")) ponerTexto(t, std::string(texto));
}

// The handlers capture `this`, so they must be taken off before the controller goes. If the
// connection's node went first there is nothing to take them off. An id of 0 means not registered,
// as when start found no connection.
void ControllerAsientos::onDestroy() {
    Node* n = socketNode_.get();
    SocketIO* s = n ? n->getBehaviour<SocketIO>() : nullptr;
    if (s && mesasId_) s->client().off(mesasId_);
    if (s && cambiadasId_) s->client().off(cambiadasId_);
    mesasId_ = cambiadasId_ = 0;
}

void ControllerAsientos::HandleShowMesas(const sio::Json& payload) {
    auto lista = GameOnLine::ReadMesas(payload);
    if (!lista) return;  // the reader logged why; the last picture stays
    // Stored before drawing, since Sentarse judges a click by asientos and must see the same seats
    // as the player.
    asientos = std::move(*lista);
    auto* servicios = platform::AppServices::find(world());
    const std::string nick = servicios ? servicios->store().getString(storedkey::nick, "") : "";
    for (int m = 1; m <= kMesas; ++m) Dibujar(m, asientos->mesas[static_cast<std::size_t>(m - 1)], nick);
    cargando_->setActive(false);
    lista_->setActive(true);
}

// Updates the stored record along with the panel, keeping Sentarse in step with the picture. It
// leaves the visibility alone: after a lost connection the grid comes back with the next whole
// list, not with a change.
void ControllerAsientos::HandleMesasCambiadas(const sio::Json& payload) {
    if (!asientos) return;
    auto cambiadas = GameOnLine::ReadMesasCambiadas(payload);
    if (!cambiadas) return;  // the reader logged why; the last picture stays
    auto* servicios = platform::AppServices::find(world());
    const std::string nick = servicios ? servicios->store().getString(storedkey::nick, "") : "";
    for (const auto& c : *cambiadas) {
        asientos->mesas[static_cast<std::size_t>(c.mesa - 1)] = c.datos;
        Dibujar(c.mesa, c.datos, nick);
    }
}

// Draws one table. With four players the title is \"Mesa 7:\" followed by the games of both sides;
// with fewer it reads \"Mesa 7: Esperando\" and the score texts are emptied, which also wipes the
// score of a game that has ended. \" (Experto)\" goes between number and colon.
void ControllerAsientos::Dibujar(int mesa, const GameOnLine::MesaLobby& t, const std::string& nick) {
    Node* panel = Panel(mesa);
    if (!panel) return;
    const bool llena = t.njugadores > 3;
    const std::string numero = std::to_string(mesa);
    ponerTexto(panel->child(kTitulo),
               "Mesa " + numero + (t.experto ? " (Experto)" : "") + (llena ? ":" : ": Esperando"));
    ponerTexto(panel->child(kPuntosRojo), llena ? std::to_string(t.juegosequiporojo) : "");
    ponerTexto(panel->child(kSeparador), llena ? "-" : "");
    ponerTexto(panel->child(kPuntosAzul), llena ? std::to_string(t.juegosequipoazul) : "");
    ponerTexto(panel->child(kMirando), t.espectadores > 0 ? std::to_string(t.espectadores) + " mirando" : "");
    for (std::size_t s = 0; s < 4; ++s) {
        Node* asiento = panel->child(s);
        const GameOnLine::EntradaJugador& j = t.jugadores[s];
        // Grey is the starting colour, so a free seat and the player's own need no case of their
        // own. For other players seats 1 and 3 turn blue, seats 0 and 2 red.
        engine::Color color = migris;
        if (j.libre) {
            ponerTexto(asiento->child(0), std::string(kLibre));
        } else {
            ponerTexto(asiento->child(0), j.name);
            if (j.name != nick) color = s % 2 == 1 ? miazul : mirojo;
            platform::logDetail(j.name);
        }
        if (engine::Panel* fondo = asiento->panel()) fondo->color = color;
    }
}

// Checks the click against the last list received, so a seat taken since then can still get past
// here. The range test comes before asientos is indexed, and a missing connection is reported
// before anything is stored.
void ControllerAsientos::Sentarse(int mesa, int asiento) {
    platform::logDetail("Sentarse Mesa: " + std::to_string(mesa));
    platform::logDetail("Sentarse Asiento: " + std::to_string(asiento));
    if (!asientos || mesa < 1 || mesa > kMesas || asiento < 0 || asiento > 3) return;
    // The table would wait for a server that is not there.
    if (!IndicadorConexion::enLinea(world())) {
        if (conexion_) conexion_->Avisar();
        return;
    }
    const auto& j = asientos->mesas[static_cast<std::size_t>(mesa - 1)].jugadores[static_cast<std::size_t>(asiento)];
    auto* servicios = platform::AppServices::find(world());
    if (!servicios) return;
    platform::SettingsStore& store = servicios->store();
    // Free, or the player's own seat from before a restart or a lost connection.
    if (!j.libre && j.name != store.getString(storedkey::nick, "")) return;
    // Table 7, seat 2 is stored as \"M-7\" and \"2\". This comes before the change of screen,
    // which destroys the lobby.
    GuardarMesa(store, onlineTableKey(mesa), std::to_string(asiento));
    AbrirPantalla(GameController);
}

void ControllerAsientos::Salir() { AbrirPantalla(CanvasJugar); }

// Checks the template first, so an unknown name leaves the lobby standing instead of destroying it
// with nothing in its place. The new screen is created before this one is destroyed.
void ControllerAsientos::AbrirPantalla(const std::string& plantilla) {
    if (!world().hasTemplate(plantilla)) {
        logLine("Sin pantalla: " + plantilla);
        return;
    }
    instantiate(plantilla);
    destroy(node());
}

// Lays out bar, notice and grid for the current scale. Positions run from the parent's centre with
// y growing downwards, so the bar's top edge is at -pantalla.y / 2. A scale of 0.5 gives zoom 2,
// which cancels the shrinking; below 0.25 the zoom stays at 4. Panels and bar keep their own sizes
// and are scaled as a whole, so positions inside them are in unscaled units.
void ControllerAsientos::Colocar() {
    const float escala = world().scaleFactor();
    escalaColocada_ = escala;
    // At 1280 x 720 everything fits as drawn; a smaller window gets it larger, up to kZoomMaximo.
    const float zoom = std::clamp(1.0f / escala, 1.0f, kZoomMaximo);
    const Vec2 pantalla = node().size();

    const float barra = kBarra * zoom;
    barra_->setScale({zoom, zoom});
    // Divided by the zoom because the scale multiplies it again: at zoom 2 a 1280 wide screen
    // needs a bar of 640.
    barra_->setSize({pantalla.x / zoom, kBarra});
    barra_->setLocalPosition({0, -pantalla.y / 2 + barra / 2});
    // Keeps the button's left edge 20 units from the bar's: with a width of 1280, zoom 1 and a
    // button of 170 the centre is at -640 + 20 + 85 = -535.
    if (Node* salir = barra_->findChild("Salir")) salir->setLocalPosition({-pantalla.x / zoom / 2 + 20 + salir->size().x / 2, 0});
    if (Node* privada = barra_->findChild("MesaPrivada"))
        privada->setLocalPosition({pantalla.x / zoom / 2 - 20 - privada->size().x / 2, 0});
    cargando_->setScale({zoom, zoom});

    const Vec2 celda = (kPanel + Vec2{kHueco, kHueco}) * zoom;
    // One gap is added back because the last column needs none after it. At 1280 and zoom 1 this
    // is (1280 - 32 + 6) / 178, so 7 columns; at zoom 2 it is 1260 / 356, so 3. A very narrow
    // screen still gets 1, which also keeps the next division from being by zero.
    const int columnas = std::max(1, static_cast<int>((pantalla.x - 2 * kMargen + kHueco * zoom) / celda.x));
    // Rounded up, so a last row that is not full counts: 35 tables in 7 columns take 5 rows, in 3
    // columns 12.
    const int filas = (kMesas + columnas - 1) / columnas;
    const float alto = filas * celda.y + kHueco * zoom;

    lista_->setSize({pantalla.x, pantalla.y - barra});
    lista_->setLocalPosition({0, barra / 2});
    contenido_->setSize({pantalla.x, alto});
    for (int i = 0; i < kMesas; ++i) {
        Node* panel = contenido_->child(static_cast<std::size_t>(i));
        const int col = i % columnas;
        const int fila = i / columnas;
        panel->setScale({zoom, zoom});
        // Centres the columns around 0: with 7 of them column 0 is at -3 cells and column 3 in the
        // middle. The rows start one gap below the content's top edge.
        panel->setLocalPosition({(col - (columnas - 1) / 2.0f) * celda.x,
                                 -alto / 2 + kHueco * zoom + fila * celda.y + kPanel.y * zoom / 2});
    }
    // The content's height has just changed with the number of rows, so the current offset is
    // applied again.
    if (auto* scroll = lista_->getBehaviour<engine::ScrollList>()) scroll->setScrollOffset(scroll->scrollOffset());
}

// Builds the screen and wires it up. The controller uses lista_, contenido_, barra_ and cargando_
// without a null check in its layout and notices, so they must be set here before start runs. The
// listeners hold a reference to the controller, which lives on the same root.
void registerCanvasMesasTemplate(engine::World& world) {
    world.registerTemplate(std::string(ControllerAsientos::kTemplate), [](Node& root) {
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        auto& lobby = root.addBehaviour<ControllerAsientos>();
        menustyle::addTableBackground(root);

        Node& viewport = root.addChild("Mesas");
        viewport.setSize(root.size());
        // Made before the scroll list, so the list takes it as its content as it is.
        Node& contenido = viewport.addChild("Content");
        auto& scroll = viewport.addBehaviour<engine::ScrollList>();
        scroll.setWheelStep(60);
        // The order of creation matters: the four seats come first and take child positions 0 to
        // 3, then title, red score, separator, blue score and watchers take 4 to 8 as in Posicion.
        // A child added in between would shift the ones Dibujar looks up.
        for (int m = 1; m <= ControllerAsientos::kMesas; ++m) {
            Node& panel = contenido.addChild("Canvas" + std::to_string(m));
            panel.setSize(kPanel);
            panel.setPanel(kPanelFondo);
            for (int a = 0; a < 4; ++a) {
                Node& asiento = panel.addChild("Asiento" + std::to_string(a));
                asiento.setSize({kPanel.x - 12, kFila});
                // Seats are 19 units apart: their centres run from -20.5 to 36.5 in a panel
                // reaching from -59 to 59.
                asiento.setLocalPosition({0, -kPanel.y / 2 + 30 + a * (kFila + 2) + kFila / 2});
                asiento.setPanel(tapete::migris);
                asiento.setClipChildren(true);  // a long nick stays inside its seat
                texto(asiento, "Texto", asiento.size() - Vec2{8, 0}, {0, 0}, 14, menustyle::kTitle).setFit();
                asiento.addBehaviour<engine::Button>().onClick.addListener([&lobby, m, a] { lobby.Sentarse(m, a); });
            }
            const float arriba = -kPanel.y / 2 + 15;
            texto(panel, "Titulo", {kPanel.x - 12, 22}, {0, arriba}, 14, menustyle::kTitle)
                .setAlignment(engine::HAlign::Left);
            panel.child(kTitulo)->text()->setText("Mesa " + std::to_string(m));
            panel.child(kTitulo)->text()->setBold(true);
            // Each side's games against the separator, room for two figures each.
            const float derecha = kPanel.x / 2 - 6;
            // The three texts meet edge to edge: with derecha at 80 the red score spans 18 to 44,
            // the separator 44 to 54 and the blue score 54 to 80. Red is aligned right and blue
            // left, so both sit against the separator whatever their digits.
            engine::Text& rojo = texto(panel, "PuntosRojo", {kCifras, 22}, {derecha - kCifras * 1.5f - 10, arriba}, 15,
                                       kRojoClaro);
            rojo.setAlignment(engine::HAlign::Right);
            texto(panel, "Separador", {10, 22}, {derecha - kCifras - 5, arriba}, 15, menustyle::kTitle).setBold(true);
            engine::Text& azul = texto(panel, "PuntosAzul", {kCifras, 22}, {derecha - kCifras / 2, arriba}, 15,
                                       kAzulClaro);
            azul.setAlignment(engine::HAlign::Left);
            for (engine::Text* t : {&rojo, &azul}) {
                t->setBold(true);
                t->setFit();
            }
            texto(panel, "Mirando", {kPanel.x - 12, 13}, {0, kPanel.y / 2 - 8}, 11, menustyle::kTitle);
        }
        viewport.setActive(false);  // until the first list
        lobby.lista_ = &viewport;
        lobby.contenido_ = &contenido;

        Node& barra = root.addChild("Barra");
        barra.setSize({root.size().x, kBarra});
        barra.setPanel(menustyle::kClothEdge);
        texto(barra, "Titulo", {400, kBarra}, {0, 0}, 40, menustyle::kTitle).setBold(true);
        barra.findChild("Titulo")->text()->setText("Mesas");
        auto& salir = menustyle::addButton(barra, "Salir", "Volver");
        popupstyle::resizeButton(salir.node(), {170, 46}, 26);
        salir.onClick.addListener([&lobby] { lobby.Salir(); });
        auto& privada = menustyle::addButton(barra, "MesaPrivada", "Mesa privada");
        popupstyle::resizeButton(privada.node(), {220, 46}, 26);
        lobby.barra_ = &barra;

        Node& cargando = root.addChild("Cargando");
        cargando.setSize({800, 60});
        texto(cargando, "Texto", {800, 60}, {0, 0}, 30, menustyle::kTitle)
            .setText(std::string(ControllerAsientos::kCargando));
        lobby.cargando_ = &cargando;
        lobby.conexion_ = &IndicadorConexion::add(root);

        // Sets lobby.privada_, so it has to come before the callback is assigned. By the time the
        // card calls alSentarse it has stored table and seat itself, and just the change of screen
        // is left.
        construirPanelPrivada(root, lobby.privada_);
        lobby.privada_->alSentarse = [&lobby] { lobby.AbrirPantalla(lobby.GameController); };
        privada.onClick.addListener([&lobby] { lobby.privada_->Abrir(); });
    });
}

}  // namespace tapete
