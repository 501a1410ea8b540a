/*
 * Checks that the statistics screen works out its figures from the stored won and lost counters,
 * and that they are zeroed only after the player confirms. Each test fills the in-memory store
 * first, opens the screen, and compares all twenty cells at once with a table of expected texts.
 * The reset runs through a dialog that is a child of the screen, so the tests click its buttons,
 * run a frame, and then look at the store and the screen together.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "CanvasEstadisticas/ControllerEstadisticas.h"
#include "Escena.h"

using namespace tapete;
using engine::Node;
using prueba::Escena;

namespace {

constexpr const char* kPantalla = "CanvasEstadisticas(Clone)";
constexpr const char* kDialogo = "CanvasEstadisticas(Clone)/ConfirmarReset(Clone)";

// The twenty figures, row by row: played, won, won %, lost, lost %.
using Cifras = std::array<std::array<std::string, 5>, 4>;

Cifras cifras(const Escena& e) {
    Cifras out;
    const char* filas[] = {"P", "S", "V", "Q"};
    const char* columnas[] = {"J", "G", "G100", "P", "P100"};
    Node* pantalla = e.world.find(kPantalla);
    for (int f = 0; f < 4; ++f)
        for (int c = 0; c < 5; ++c) {
            Node* n = pantalla ? pantalla->findDescendant(std::string(filas[f]) + columnas[c]) : nullptr;
            out[f][c] = n && n->text() ? n->text()->text() : "<none>";
        }
    return out;
}

// With nothing played both percentages are 0%, so the screen must not divide by the zero total.
const Cifras kCeros = {{{"0", "0", "(0%)", "0", "(0%)"},
                        {"0", "0", "(0%)", "0", "(0%)"},
                        {"0", "0", "(0%)", "0", "(0%)"},
                        {"0", "0", "(0%)", "0", "(0%)"}}};

void guardar(platform::SettingsStore& store, const std::map<std::string, int>& valores) {
    for (const auto& [k, v] : valores) store.setInt(k, v);
}

// QG is left out on purpose of the expected figures: a counter never written counts as 0, and the
// cancel test relies on its absence.
const std::map<std::string, int> kAlgunas = {{"PG", 1}, {"PP", 7}, {"SG", 1}, {"SP", 2},
                                             {"VG", 2}, {"VP", 0}, {"QP", 3}};
// Played is won plus lost: 1 and 7 make 8. Won is 12.5%, shown as 12, and lost is 87.5%, shown as
// 88, which is what rounding halves to the even number gives. Cutting would show 87 and rounding
// halves up would show 13.
const Cifras kCifrasAlgunas = {{{"8", "1", "(12%)", "7", "(88%)"},
                                {"3", "1", "(33%)", "2", "(67%)"},
                                {"2", "2", "(100%)", "0", "(0%)"},
                                {"3", "0", "(0%)", "3", "(100%)"}}};

TEST(Estadisticas, FiguresOfTheStoredCounters) {
    struct Caso {
        const char* nombre;
        std::map<std::string, int> guardado;
        Cifras esperadas;
    };
    const Caso casos[] = {
        {"nothing recorded", {}, kCeros},
        {"some of each", kAlgunas, kCifrasAlgunas},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Escena e;
        // Stored before the screen opens, so the figures are there to read when it starts.
        guardar(e.store, c.guardado);
        e.abrir("CanvasEstadisticas");
        EXPECT_EQ(cifras(e), c.esperadas);
    }
}

TEST(Estadisticas, AceptarZeroesTheCountersAndTheScreenAtOnce) {
    Escena e;
    guardar(e.store, kAlgunas);
    Node* pantalla = e.abrir("CanvasEstadisticas");
    ASSERT_TRUE(e.pulsar("CanvasEstadisticas(Clone)/Botones/Reset"));
    ASSERT_NE(e.world.find(kDialogo), nullptr);
    e.pasos(3);
    EXPECT_EQ(cifras(e), kCifrasAlgunas);  // nothing changes while the dialog asks

    ASSERT_TRUE(e.pulsar(std::string(kDialogo) + "/Tarjeta/Botones/Aceptar"));
    e.pasos();
    EXPECT_EQ(e.world.find(kDialogo), nullptr);
    // Compares the node's address, so a screen closed and opened again under the same name would
    // not pass.
    EXPECT_EQ(e.world.find(kPantalla), pantalla);  // the same screen, not reopened
    EXPECT_EQ(cifras(e), kCeros);
    for (const char* k : {"PG", "PP", "SG", "SP", "VG", "VP", "QG", "QP"}) {
        EXPECT_TRUE(e.store.has(k)) << k;  // written as 0, not removed
        EXPECT_EQ(e.store.getInt(k, -1), 0) << k;
    }
}

TEST(Estadisticas, CancelarKeepsEverything) {
    Escena e;
    guardar(e.store, kAlgunas);
    e.abrir("CanvasEstadisticas");
    ASSERT_TRUE(e.pulsar("CanvasEstadisticas(Clone)/Botones/Reset"));
    ASSERT_TRUE(e.pulsar(std::string(kDialogo) + "/Tarjeta/Botones/Cancelar"));
    e.pasos();
    EXPECT_EQ(e.world.find(kDialogo), nullptr);
    EXPECT_EQ(cifras(e), kCifrasAlgunas);
    EXPECT_EQ(e.store.getInt("PP"), 7);
    // QG was never stored, so finding it here would mean that cancelling had written the counters.
    EXPECT_FALSE(e.store.has("QG"));
}

TEST(Estadisticas, ASecondResetOpensNoSecondDialog) {
    Escena e;
    Node* pantalla = e.abrir("CanvasEstadisticas");
    auto* controller = pantalla->getBehaviour<ControllerEstadisticas>();
    ASSERT_TRUE(e.pulsar("CanvasEstadisticas(Clone)/Botones/Reset"));
    // Calls the handler itself, which a click cannot reach while the dialog covers the button; the
    // handler has to refuse a second dialog on its own.
    controller->Reset();
    // A click on the button under the dialog does not reach it either.
    e.backend.click(e.world.find("CanvasEstadisticas(Clone)/Botones/Reset")->position());
    e.pasos();
    // The children are counted because find gives back a single node and would not reveal a
    // duplicate.
    int dialogos = 0;
    for (std::size_t i = 0; i < pantalla->childCount(); ++i)
        if (pantalla->child(i)->name() == "ConfirmarReset(Clone)") ++dialogos;
    EXPECT_EQ(dialogos, 1);
    // While the dialog is open recargar stays true and confirmar_reset points to that dialog;
    // closing it turns recargar false again, after which Reset may open another.
    EXPECT_TRUE(controller->recargar);
    EXPECT_EQ(controller->confirmar_reset.get(), e.world.find(kDialogo));

    // Once it has closed, Reset opens one again.
    ASSERT_TRUE(e.pulsar(std::string(kDialogo) + "/Tarjeta/Botones/Cancelar"));
    e.pasos();
    EXPECT_FALSE(controller->recargar);
    controller->Reset();
    EXPECT_NE(e.world.find(kDialogo), nullptr);
}

TEST(Estadisticas, SalirGoesBackToTheMainMenu) {
    Escena e;
    e.abrir("CanvasEstadisticas");
    ASSERT_TRUE(e.pulsar("CanvasEstadisticas(Clone)/Botones/Salir"));
    // The change of screen is checked after a frame, when the old screen must be gone and the menu
    // open.
    e.pasos();
    EXPECT_NE(e.world.find("CanvasMain(Clone)"), nullptr);
    EXPECT_EQ(e.world.find(kPantalla), nullptr);
}

}  // namespace
