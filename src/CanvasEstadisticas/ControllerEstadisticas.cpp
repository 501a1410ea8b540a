/*
 * Turns pairs of stored counters, won and lost, into a table of figures on screen. One static
 * table of rows drives both halves of the work: the template builder creates the cells and stores
 * their nodes in the controller's fields, and `Recargar` later walks the same rows to fill those
 * fields. Played games and percentages are derived at each reading and not stored. `Reset` opens a
 * dialog and `update` watches it, so the figures are read again once it has gone.
 */
#include "CanvasEstadisticas/ControllerEstadisticas.h"

#include <cmath>

#include "CanvasEstadisticas/Estadisticas.h"
#include "CanvasMain/MenuStyle.h"
#include "engine/Button.h"
#include "platform/AppServices.h"
#include "platform/Log.h"

namespace tapete {

using engine::Node;

// The two percentages of a row are rounded separately. With 1 won and 7 lost they are 12.5 and
// 87.5: 12 is even and stays, 87 is odd and becomes 88, so the pair still adds up to 100. Rounding
// both halves up would show 13 and 88.
std::string PorcentajeTexto(std::int64_t parte, std::int64_t jugadas) {
    // Keeps the division below away from zero, as in a row with no games yet.
    if (jugadas <= 0) return "(0%)";
    const float v = static_cast<float>(parte) * 100.0f / static_cast<float>(jugadas);
    float entero = std::floor(v);
    const float resto = v - entero;
    // The fmod test picks out an odd whole part, which goes up on an exact half; an even one keeps
    // its value.
    if (resto > 0.5f || (resto == 0.5f && std::fmod(entero, 2.0f) != 0.0f)) entero += 1.0f;
    return "(" + std::to_string(static_cast<long long>(entero)) + "%)";
}

namespace {

using Campo = Node* ControllerEstadisticas::*;

// One row of the table: the two store keys it reads and the five controller fields that hold its
// cells. The fields are pointers to members, so a constant table can serve whichever screen
// instance is being built or refreshed.
struct Fila {
    const char* nombre;  // node of the row
    const char* titulo;
    std::string_view ganadas;
    std::string_view perdidas;
    Campo j, g, g100, p, p100;
    const char* nj;  // names of the figures, as the fields
    const char* ng;
    const char* ng100;
    const char* np;
    const char* np100;
};

using C = ControllerEstadisticas;
// The order here is the order on screen, top to bottom. Within a row, each field pointer and the
// node name in the same place must name the same figure.
const Fila kFilas[] = {
    {"Partidas", "Partidas", estadisticas::PG, estadisticas::PP, &C::PJ, &C::PG, &C::PG100, &C::PP, &C::PP100,
     "PJ", "PG", "PG100", "PP", "PP100"},
    {"Solo", "Solo", estadisticas::SG, estadisticas::SP, &C::SJ, &C::SG, &C::SG100, &C::SP, &C::SP100,
     "SJ", "SG", "SG100", "SP", "SP100"},
    {"Varnela", "Varnela", estadisticas::VG, estadisticas::VP, &C::VJ, &C::VG, &C::VG100, &C::VP, &C::VP100,
     "VJ", "VG", "VG100", "VP", "VP100"},
    {"Quintola", "Quíntola", estadisticas::QG, estadisticas::QP, &C::QJ, &C::QG, &C::QG100, &C::QP, &C::QP100,
     "QJ", "QG", "QG100", "QP", "QP100"},
};

// A figure whose node was not set, or has no text, is skipped, so a partly built screen can still
// be refreshed.
void mostrar(Node* n, const std::string& texto) {
    if (n && n->text()) n->text()->setText(texto);
}

}  // namespace

void ControllerEstadisticas::start() { Recargar(); }

// While the dialog lives, each frame raises the flag; the first frame after it has gone finds the
// flag up and reads the store once. Recargar lowers it again, so later frames cost nothing.
void ControllerEstadisticas::update() {
    if (confirmar_reset) recargar = true;
    else if (recargar) Recargar();
}

void ControllerEstadisticas::Recargar() {
    // Both are cleared before the services are looked up: with the flag still up after the early
    // return, update would try again and log on each frame.
    confirmar_reset = {};
    recargar = false;
    auto* servicios = platform::AppServices::find(world());
    if (!servicios) {
        platform::logLine("Estadisticas: sin servicios de la app");
        return;
    }
    const platform::SettingsStore& store = servicios->store();
    for (const Fila& f : kFilas) {
        const std::int64_t g = store.getInt(f.ganadas, 0);
        const std::int64_t p = store.getInt(f.perdidas, 0);
        // Played is the sum of the two counters, so the row cannot disagree with itself. With 3
        // won and 1 lost it shows 4, (75%) and (25%).
        const std::int64_t j = g + p;
        mostrar(this->*f.j, std::to_string(j));
        mostrar(this->*f.g, std::to_string(g));
        mostrar(this->*f.p, std::to_string(p));
        mostrar(this->*f.g100, PorcentajeTexto(g, j));
        mostrar(this->*f.p100, PorcentajeTexto(p, j));
    }
}

void ControllerEstadisticas::Reset() {
    // A second press while the dialog is open must not stack another one on it.
    if (confirmar_reset) return;
    if (!world().hasTemplate(ConfirmarReset)) {
        platform::logLine("Sin ventana: " + ConfirmarReset);
        return;
    }
    // The reference kept here is what makes update reload later; no counter is touched in this
    // method.
    confirmar_reset = instantiate(ConfirmarReset, CanvasEstadisticas ? CanvasEstadisticas : &node());
}

void ControllerEstadisticas::Salir() {
    // Checked before anything is destroyed, so a missing template leaves the player on this screen
    // and not on none.
    if (!world().hasTemplate(CanvasMain)) {
        platform::logLine("Sin pantalla: " + CanvasMain);
        return;
    }
    instantiate(CanvasMain);
    destroy(node());
}

namespace {

constexpr engine::Color kOro{242, 196, 72, 255};
constexpr engine::Color kCifra{250, 246, 232, 255};
constexpr engine::Color kPorcentaje{196, 226, 204, 255};

// Column centres and widths across the table (x relative to its centre); the first one holds
// the row headings, left aligned.
constexpr float kAncho = 1060;
constexpr float kAlto = 390;
constexpr float kCol[] = {-350, -150, 10, 150, 300, 440};
// Indexed like kCol. The first column spans -500 to -200 and the last 375 to 505, inside the
// table's half width of 530.
constexpr float kColAncho[] = {300, 160, 160, 130, 160, 130};
constexpr float kFilaAlto = 70;

// Adds one cell, centred on its column and on the row's middle line, and returns it so that the
// caller can keep its address or move it.
Node& celda(Node& fila, const char* nombre, int col, const std::string& texto, float tam, engine::Color color,
            bool negrita) {
    Node& c = fila.addChild(nombre);
    c.setSize({kColAncho[col], kFilaAlto});
    c.setLocalPosition({kCol[col], 0});
    engine::Text& t = c.setText(texto, tam, color);
    t.setBold(negrita);
    t.setWrap(false);
    if (col == 0) t.setAlignment(engine::HAlign::Left);
    c.setRaycastTarget(false);
    return c;
}

}  // namespace

void registerCanvasEstadisticasTemplate(engine::World& world) {
    world.registerTemplate(std::string(ControllerEstadisticas::kTemplate), [](Node& root) {
        root.setSize({engine::kDesignWidth, engine::kDesignHeight});
        root.setLocalPosition({0, 0});
        auto& pantalla = root.addBehaviour<ControllerEstadisticas>();
        // The root doubles as the parent that Reset gives to its dialog.
        pantalla.CanvasEstadisticas = &root;

        menustyle::addTableBackground(root);

        Node& title = root.addChild("Titulo");
        title.setSize({900, 110});
        title.setLocalPosition({0, -282});
        engine::Text& t = title.setText("Estadísticas", 76, menustyle::kTitle);
        t.setBold(true);
        t.setWrap(false);

        Node& tabla = root.addChild("Tabla");
        tabla.setSize({kAncho, kAlto});
        tabla.setLocalPosition({0, -18});
        tabla.setPanel(menustyle::kClothEdge);
        tabla.setRaycastTarget(false);

        // y grows downwards from the table's centre: -195 + 35 + 10 puts the header's centre at
        // -150, 10 below the top edge.
        const float primera = -kAlto / 2 + kFilaAlto / 2 + 10;
        Node& cabecera = tabla.addChild("Cabecera");
        cabecera.setSize({kAncho, kFilaAlto});
        cabecera.setLocalPosition({0, primera});
        cabecera.setRaycastTarget(false);
        const char* columnas[] = {"", "Jugadas", "Ganadas", "%", "Perdidas", "%"};
        // Starts at 1 because the column of row headings has no header of its own.
        for (int col = 1; col < 6; ++col)
            celda(cabecera, (std::string("Columna") + std::to_string(col)).c_str(), col, columnas[col], 30, kOro,
                  true);

        // The rows get centres -72, 4, 80 and 156. The last one ends at 191, just inside the
        // table's lower edge at 195, so a fifth row or a taller one needs a larger kAlto.
        float y = primera + kFilaAlto + 8;
        int i = 0;
        for (const Fila& f : kFilas) {
            Node& fila = tabla.addChild(f.nombre);
            fila.setSize({kAncho - 24, kFilaAlto});
            fila.setLocalPosition({0, y});
            // Every other row a shade lighter, so the eye keeps to its line.
            if (i++ % 2 == 0) fila.setPanel({255, 255, 255, 22});
            fila.setRaycastTarget(false);
            celda(fila, "Titulo", 0, f.titulo, 34, kCifra, true).setLocalPosition({kCol[0] + 14, 0});
            // The column numbers 1 to 5 follow the header's order. The texts are placeholders that
            // stand until start calls Recargar.
            pantalla.*f.j = &celda(fila, f.nj, 1, "0", 38, kCifra, true);
            pantalla.*f.g = &celda(fila, f.ng, 2, "0", 38, kCifra, false);
            pantalla.*f.g100 = &celda(fila, f.ng100, 3, "(0%)", 30, kPorcentaje, false);
            pantalla.*f.p = &celda(fila, f.np, 4, "0", 38, kCifra, false);
            pantalla.*f.p100 = &celda(fila, f.np100, 5, "(0%)", 30, kPorcentaje, false);
            y += kFilaAlto + 6;
        }

        Node& botones = root.addChild("Botones");
        botones.setSize({800, 90});
        botones.setLocalPosition({0, 262});
        botones.setLayout({.kind = engine::LayoutKind::Horizontal, .spacing = 40});
        menustyle::addButton(botones, "Reset", "Borrar").onClick.addListener([&pantalla] { pantalla.Reset(); });
        menustyle::addButton(botones, "Salir", "Volver").onClick.addListener([&pantalla] { pantalla.Salir(); });
    });
}

}  // namespace tapete
