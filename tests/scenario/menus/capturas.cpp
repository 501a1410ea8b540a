// menus_capturas DIR: pictures of the menus as a player sees them, for a person to look at
// (run under a display, e.g. xvfb-run). Not a test: it checks nothing.
#include <iostream>
#include <string>

#include "Escena.h"
#include "engine/Button.h"
#include "engine/sdl/SdlBackend.h"

using namespace tapete;

namespace {

// Runs three frames of a sixtieth of a second before saving, so that what was just opened or
// clicked has been drawn. Returns whether the picture was written.
bool foto(prueba::Escena&, engine::sdl::SdlBackend& sdl, const std::string& dir, const char* nombre) {
    for (int i = 0; i < 3; ++i) sdl.step(1.0 / 60);
    const bool ok = sdl.saveScreenshot(dir + "/" + nombre + ".png");
    std::cout << (ok ? "saved " : "FAILED ") << dir << "/" << nombre << ".png\n";
    return ok;
}

void limpiar(prueba::Escena& e) {
    for (std::size_t i = 0; i < e.world.root().childCount(); ++i) {
        engine::Node* n = e.world.root().child(i);
        // Opened screens are told apart by the suffix that instantiate adds; root nodes without it
        // stay for the next picture.
        if (n->name().ends_with("(Clone)")) e.world.destroy(*n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    prueba::Escena e;
    std::string error;
    // Without a display no window can be made; the reason goes to stderr and the program ends with
    // 1 before taking any picture.
    auto sdl = engine::sdl::SdlBackend::create(e.world, {.vsync = false, .sound = false}, &error);
    if (!sdl) {
        std::cerr << "no window: " << error << "\n";
        return 1;
    }
    // Gathered with &=, which does not short-circuit, so one failed picture does not stop the
    // rest.
    bool ok = true;
    e.world.instantiate("CanvasMain");
    ok &= foto(e, *sdl, dir, "menu");
    e.world.find("CanvasMain(Clone)/Menu/Jugar")->getBehaviour<engine::Button>()->click();
    ok &= foto(e, *sdl, dir, "menu_jugar");
    limpiar(e);

    e.store.setString("Mesa", "M-7");
    e.store.setString("Asiento", "2");
    // Stands for 12:53:00, just under three minutes before the scene's clock at 12:55:59, recent
    // enough for the menu to offer the way back to the table.
    e.store.setString("HoraConexion", "20250314125300");
    e.world.instantiate("CanvasMain");
    ok &= foto(e, *sdl, dir, "menu_reconectar");
    limpiar(e);
    e.store.remove("HoraConexion");

    e.store.setString("HoraConexion", "20250314125300");
    // Mesa and Asiento are still stored from the menu picture, so this screen has a seat to return
    // to as well.
    e.world.instantiate("CanvasJugar");
    ok &= foto(e, *sdl, dir, "jugar");
    e.store.remove("HoraConexion");
    limpiar(e);

    // Won and lost counts for each row; the screen works out the rest. SG 12 and SP 4, for
    // example, make 16 played, 75% won and 25% lost.
    for (auto [k, v] : {std::pair{"PG", 3}, {"PP", 5}, {"SG", 12}, {"SP", 4}, {"VG", 1}, {"VP", 2}, {"QG", 0}, {"QP", 1}})
        e.store.setInt(k, v);
    e.world.instantiate("CanvasEstadisticas");
    ok &= foto(e, *sdl, dir, "estadisticas");
    e.world.find("CanvasEstadisticas(Clone)/Botones/Reset")->getBehaviour<engine::Button>()->click();
    ok &= foto(e, *sdl, dir, "estadisticas_reset");
    limpiar(e);

    // The menu once the profile and the rankings exist (stand-ins until then).
    for (const char* plantilla : {"CanvasNick", "CanvasMesas", "CanvasRankingMes", "CanvasRankingGanadores"})
        if (!e.world.hasTemplate(plantilla)) e.world.registerTemplate(plantilla, [](engine::Node&) {});
    e.world.instantiate("CanvasMain");
    ok &= foto(e, *sdl, dir, "menu_completo");
    e.world.find("CanvasMain(Clone)/Menu/Ranking")->getBehaviour<engine::Button>()->click();
    ok &= foto(e, *sdl, dir, "menu_ranking");
    limpiar(e);
    e.world.instantiate("CanvasMain");
    e.world.find("CanvasMain(Clone)/Menu/Jugar")->getBehaviour<engine::Button>()->click();
    ok &= foto(e, *sdl, dir, "menu_jugar_completo");
    limpiar(e);
    // 0 only when every picture was saved.
    return ok ? 0 : 1;
}
