/*
 * Builds and fills two full-screen ranking lists. One template function lays out the title bar,
 * headings and scroll list for both, and a common base binds socket events, sends requests and
 * appends lines. On start a screen sets its highlight colour, binds its handlers and only then
 * asks; each answer goes through a GameOnLine reader and becomes lines. The bindings are kept by
 * id and removed when the screen is destroyed, because the handlers hold a pointer to it.
 */
#include "Ranking/Ranking.h"

#include <array>
#include <utility>

#include "CanvasMain/MenuStyle.h"
#include "CanvasMain/StoredKeys.h"
#include "PopUp/PopUpStyle.h"
#include "Scripts/SocketIO.h"
#include "engine/ScrollList.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;
using engine::Vec2;

namespace {

constexpr engine::Color kMiAzul{10, 160, 210, 180};
constexpr engine::Color kLineaFondo{6, 56, 30, 255};
// The cell widths add up to 860, which leaves a margin of 20 at each end of the 900.
constexpr Vec2 kLinea{900, 54};
constexpr float kBarra = 64;
// The three cells: position, then the two wider ones.
constexpr std::array<float, 3> kAnchoCelda{160, 400, 300};

constexpr std::array<std::string_view, 12> kMeses{"Enero", "Febrero", "Marzo",     "Abril",   "Mayo",      "Junio",
                                                   "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

}  // namespace

std::string enNegrita(std::string_view texto) { return "<b>" + std::string(texto) + "</b>"; }

std::string_view nombreMes(int mes) { return mes >= 1 && mes <= 12 ? kMeses[static_cast<std::size_t>(mes - 1)] : ""; }

// Only characters 5 and 6 decide: "202403" gives 3 and so "Marzo", "202413" gives 13 and so "".
// The year is not checked, and anything after the sixth character is ignored.
std::string_view nombreMesDe(std::string_view yyyymm) {
    if (yyyymm.size() < 6) return "";
    const char d = yyyymm[4], u = yyyymm[5];
    if (d < '0' || d > '9' || u < '0' || u > '9') return "";
    return nombreMes((d - '0') * 10 + (u - '0'));
}

// --- shared

bool RankingBase::Escuchar(std::string evento, sio::Client::Handler h) {
    SocketIO* conexion = SocketIO::find(world());
    if (!conexion) {
        platform::logLine(node().name() + ": there is no shared connection \"SocketIO\"; the ranking stays empty");
        return false;
    }
    // Held as a NodeRef and looked up again at each use, so Pedir and onDestroy can cope with a
    // connection node that has gone in the meantime.
    socketNode_ = engine::NodeRef(&conexion->node());
    escuchas_.push_back(conexion->client().on(std::move(evento), std::move(h)));
    return true;
}

void RankingBase::Pedir(std::string_view evento) {
    Node* n = socketNode_.get();
    if (SocketIO* s = n ? n->getBehaviour<SocketIO>() : nullptr) s->client().emit(evento);
}

// The handlers capture this screen, so they must come off the shared client before it dies. If the
// connection has already gone, only the ids are dropped.
void RankingBase::onDestroy() {
    Node* n = socketNode_.get();
    SocketIO* s = n ? n->getBehaviour<SocketIO>() : nullptr;
    for (auto id : escuchas_)
        if (s) s->client().off(id);
    escuchas_.clear();
}

void RankingBase::Salir() {
    // Checked first, so the ranking is not closed when there is no menu to take its place.
    if (!world().hasTemplate(CanvasMain)) {
        platform::logLine("Sin pantalla: " + CanvasMain);
        return;
    }
    instantiate(CanvasMain);
    destroy(node());
}

// Without app services the result is "", the same as when nothing is stored; callers treat an
// empty id as matching no entry.
std::string RankingBase::IdGuardado() const {
    auto* s = platform::AppServices::find(world());
    return s ? s->store().getString(storedkey::id, "") : "";
}

std::string RankingBase::NickGuardado() const {
    auto* s = platform::AppServices::find(world());
    return s ? s->store().getString(storedkey::nick, "") : "";
}

Node* RankingBase::contenido() const {
    Node* lista = node().findChild("Lista");
    auto* scroll = lista ? lista->getBehaviour<engine::ScrollList>() : nullptr;
    return scroll ? scroll->content() : nullptr;
}

// Needs a "Lista" child with a ScrollList, as the templates below build it, because the result of
// contenido() is used without a null test. The highlight colour must also be set by then, which
// start does before binding.
Node& RankingBase::AnadirLinea(const std::string& c1, const std::string& c2, const std::string& c3, bool propia) {
    Node& linea = contenido()->addChild("LineaRanking");
    linea.setSize(kLinea);
    Node& fondo = linea.addChild("Fondo");
    fondo.setSize(kLinea);
    fondo.setPanel(propia ? miazul : kLineaFondo);
    fondo.setRaycastTarget(false);
    const std::array<const std::string*, 3> textos{&c1, &c2, &c3};
    // x is the left edge of the next cell, while positions are centres: starting at -430, the
    // three cells are centred at -350, -70 and 280.
    float x = -kLinea.x / 2 + 20;
    for (std::size_t i = 0; i < 3; ++i) {
        Node& celda = linea.addChild("Celda" + std::to_string(i + 1));
        celda.setSize({kAnchoCelda[i], kLinea.y});
        celda.setLocalPosition({x + kAnchoCelda[i] / 2, 0});
        celda.setRaycastTarget(false);
        engine::Text& t = celda.setText(*textos[i], 28, menustyle::kTitle);
        t.setRichText(true);
        t.setWrap(false);
        t.setFit();  // nicks and figures come from the server
        t.setAlignment(i == 0 ? engine::HAlign::Center : engine::HAlign::Left);
        x += kAnchoCelda[i];
    }
    return linea;
}

// --- the month

void Ranking::start() {
    miazul = kMiAzul;
    // Bound before asking, so the answer cannot come first.
    if (!Escuchar("RecibirRankingMensual", [this](const sio::Json& p) { HandheldRecibirRankingMensual(p); }))
        return;
    // The result can be ignored: the first binding has just shown that the connection exists.
    Escuchar("RecibirMiPosicionRanking", [this](const sio::Json& p) { HandheldRecibirMiPosicionRanking(p); });
    Pedir("PedirRankingMensual");
}

// The position shown is the place in the received list, counted from 1, so the server's order is
// the ranking. Each list that arrives adds its lines below those already there.
void Ranking::HandheldRecibirRankingMensual(const sio::Json& payload) {
    auto lista = GameOnLine::ReadRecibirRankingMensual(payload);
    if (!lista) return;  // the reader logged why
    const std::string id = IdGuardado();
    bool encontrado = false;
    for (std::size_t i = 0; i < lista->size(); ++i) {
        const auto& e = (*lista)[i];
        // The test for an empty id keeps entries without an id from being highlighted when no
        // player is stored.
        const bool propia = !id.empty() && e.id == id;
        encontrado = encontrado || propia;
        AnadirLinea(enNegrita(std::to_string(i + 1)), enNegrita(e.nick), enNegrita(std::to_string(e.puntosmes)), propia);
    }
    // Also reached with an empty list or with no stored id, since neither can produce a match.
    if (!encontrado) Pedir("PedirMiPosicionRanking");
}

void Ranking::HandheldRecibirMiPosicionRanking(const sio::Json& payload) {
    auto lista = GameOnLine::ReadRecibirMiPosicionRanking(payload);
    if (!lista) return;
    const std::string nick = NickGuardado();
    for (const auto& e : *lista) {
        // Position 0 stands for last place and is shown as a word; any other number is shown as it
        // came. The nick is the stored one, and the line is always highlighted.
        const std::string posicion = e.posicion == 0 ? "<b>Último</b>" : enNegrita(std::to_string(e.posicion));
        AnadirLinea(posicion, enNegrita(nick), enNegrita(std::to_string(e.puntosmes)), true);
    }
}

// --- the winners

void Ranking2::start() {
    miazul = kMiAzul;
    if (!Escuchar("RecibirRankingGanadores", [this](const sio::Json& p) { HandheldRecibirRankingGanadores(p); }))
        return;
    Pedir("PedirRankingGanadores");
}

void Ranking2::HandheldRecibirRankingGanadores(const sio::Json& payload) {
    auto lista = GameOnLine::ReadRecibirRankingGanadores(payload);
    if (!lista) return;
    const std::string id = IdGuardado();
    for (const auto& e : *lista) {
        const std::string_view mes = nombreMesDe(e.mes);
        // A bad month is only logged; its line is still added, with an empty month cell. For
        // "202403" the cells read 2024, Marzo and the nick.
        if (mes.empty()) platform::logLine("RecibirRankingGanadores: \"" + e.mes + "\" is not a month yyyyMM");
        AnadirLinea(enNegrita(e.mes.substr(0, 4)), enNegrita(mes), enNegrita(e.nick), !id.empty() && e.id == id);
    }
}

// --- templates

namespace {

template <class Pantalla>
void registrar(engine::World& world, const std::string& titulo, const std::array<const char*, 3>& cabecera) {
    // The title and headings are captured by copy because the builder runs later, whenever the
    // screen is instantiated, when the caller's arguments no longer exist.
    world.registerTemplate(std::string(Pantalla::kTemplate), [titulo, cabecera](Node& root) {
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        auto& pantalla = root.addBehaviour<Pantalla>();
        menustyle::addTableBackground(root);

        Node& barra = root.addChild("Barra");
        barra.setSize({root.size().x, kBarra});
        barra.setLocalPosition({0, -root.size().y / 2 + kBarra / 2});
        barra.setPanel(menustyle::kClothEdge);
        Node& t = barra.addChild("Titulo");
        t.setSize({600, kBarra});
        t.setRaycastTarget(false);
        t.setText(titulo, 40, menustyle::kTitle).setBold(true);
        auto& salir = menustyle::addButton(barra, "Salir", "Volver");
        popupstyle::resizeButton(salir.node(), {170, 46}, 26);
        // 20 is the margin from the left edge and 85 half the button's width of 170.
        salir.node().setLocalPosition({-root.size().x / 2 + 20 + 85, 0});
        salir.onClick.addListener([&pantalla] { pantalla.Salir(); });

        // The column headings over the list, in the cells' places.
        Node& cab = root.addChild("Cabecera");
        cab.setSize({kLinea.x, 40});
        cab.setLocalPosition({0, -root.size().y / 2 + kBarra + 30});
        // Same start and widths as in AnadirLinea; a change to one must be made in the other or
        // the headings leave their columns.
        float x = -kLinea.x / 2 + 20;
        for (std::size_t i = 0; i < 3; ++i) {
            Node& c = cab.addChild("Cabecera" + std::to_string(i + 1));
            c.setSize({kAnchoCelda[i], 40});
            c.setLocalPosition({x + kAnchoCelda[i] / 2, 0});
            c.setRaycastTarget(false);
            engine::Text& ct = c.setText(cabecera[i], 24, {220, 230, 200, 255});
            ct.setAlignment(i == 0 ? engine::HAlign::Center : engine::HAlign::Left);
            x += kAnchoCelda[i];
        }

        // Between the headings and the cloth's rim.
        const float arriba = kBarra + 60;
        const float abajo = 34;
        Node& lista = root.addChild("Lista");
        lista.setSize({kLinea.x, root.size().y - arriba - abajo});
        // With 124 taken at the top and 34 at the bottom, the centre moves down by 45, which puts
        // the list's edges exactly at those two distances.
        lista.setLocalPosition({0, (arriba - abajo) / 2});
        auto& scroll = lista.addBehaviour<engine::ScrollList>();
        scroll.setWheelStep(60);
        Node* contenido = scroll.content();
        // The layout is read, changed and written back so that only the spacing differs from what
        // ScrollList set up.
        engine::Layout l = contenido->layout();
        l.spacing = 6;
        contenido->setLayout(l);
    });
}

}  // namespace

void registerRankingTemplates(engine::World& world) {
    // The headings follow the order in which each class passes its cells to AnadirLinea.
    registrar<Ranking>(world, "Ranking del mes", {"Puesto", "Jugador", "Puntos"});
    registrar<Ranking2>(world, "Ganadores", {"Año", "Mes", "Jugador"});
}

}  // namespace tapete
