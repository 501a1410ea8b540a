// `tapete --script` drives the real app through its menus, as a person's clicks would.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppGuion.h"
#include "platform/SettingsStore.h"

using script_test::AppGuion;

namespace {

std::vector<std::string> lineasCon(const std::string& texto, const std::string& parte) {
    std::vector<std::string> out;
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);)
        if (l.find(parte) != std::string::npos) out.push_back(l);
    return out;
}

TEST(ScriptApp, FromTheMainMenuThroughThePlayPopupToTheBotsTable) {
    AppGuion app;
    const auto s = app.correr(
        "until CanvasMain(Clone)/Menu/Jugar 5\n"
        "expect CanvasMain(Clone)/Menu/Jugar Jugar\n"
        "click CanvasMain(Clone)/Menu/Jugar\n"
        "until Jugar(Clone)/Opciones/Bots 2\n"
        "expect Jugar(Clone)/Opciones/Bots Contra la máquina\n"
        "click Jugar(Clone)/Opciones/Bots\n"
        "until NivelBots(Clone)/Opciones/Experto 2\n"
        "expect NivelBots(Clone)/Titulo Contra la máquina\n"
        "expect NivelBots(Clone)/Opciones/Normal Normal\n"
        "click NivelBots(Clone)/Opciones/Experto\n"
        "until GameBots(Clone)/NivelBots 2\n"
        "expect GameBots(Clone)/NivelBots Experto\n"
        "quit\n");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    // The click went through the popup to the play screen's rule: a bots table and seat 0.
    auto store = tapete::platform::SqliteSettingsStore::open(app.datos());
    EXPECT_EQ(store->getString("Asiento", ""), "0");
    EXPECT_FALSE(store->getString("Mesa", "").empty());
    EXPECT_EQ(store->getString("NivelBots", ""), "experto");
}

TEST(ScriptApp, TheStatisticsScreenShowsTheCountersAndItsResetClearsThem) {
    AppGuion app;
    {
        auto store = tapete::platform::SqliteSettingsStore::open(app.datos());
        store->setInt("PG", 1);
        store->setInt("PP", 3);
    }
    const std::string t = "CanvasEstadisticas(Clone)/Tabla/Partidas/";
    const auto s = app.correr(
        "click CanvasMain(Clone)/Menu/Estadisticas\n"
        "until CanvasEstadisticas(Clone) 2\n"
        "expect " + t + "PJ 4\n"
        "expect " + t + "PG100 (25%)\n"
        "click CanvasEstadisticas(Clone)/Botones/Reset\n"
        "until ConfirmarReset(Clone)/Tarjeta/Botones/Aceptar 2\n"
        "click ConfirmarReset(Clone)/Tarjeta/Botones/Aceptar\n"
        "expect " + t + "PJ 0\n"
        "click CanvasEstadisticas(Clone)/Botones/Salir\n"
        "until CanvasMain(Clone)/Menu 2\n"
        "quit\n");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    auto store = tapete::platform::SqliteSettingsStore::open(app.datos());
    EXPECT_EQ(store->getInt("PP", -1), 0);
}

TEST(ScriptApp, TheBackKeyClosesThePopupSoTheMenuTakesClicksAgain) {
    AppGuion app;
    const auto s = app.correr(
        "click CanvasMain(Clone)/Menu/Jugar\n"
        "until Jugar(Clone) 2\n"
        "key Escape\n"
        "click CanvasMain(Clone)/Menu/Estadisticas\n"
        "until CanvasEstadisticas(Clone) 2\n"
        "quit\n");
    EXPECT_EQ(s.codigo, 0) << s.texto;
}

TEST(ScriptApp, AFailingLineEndsTheRunWithCode3AndOneMessageNamingIt) {
    struct Case {
        std::string guion;
        std::string mensaje;
    };
    // After the file's path and a colon.
    const std::vector<Case> cases = {
        {"expect CanvasMain(Clone)/Menu/Jugar Salir\nquit\n",
         "1: \"expect CanvasMain(Clone)/Menu/Jugar Salir\": CanvasMain(Clone)/Menu/Jugar shows \"Jugar\", not "
             "\"Salir\""},
        // The popup's veil covers the menu: a person could not press it either.
        {"click CanvasMain(Clone)/Menu/Jugar\nwait 0.1\nclick CanvasMain(Clone)/Menu/Salir\nquit\n",
         "3: \"click CanvasMain(Clone)/Menu/Salir\": CanvasMain(Clone)/Menu/Salir cannot be pressed at"},
        {"until CanvasMesas(Clone) 0.5\nquit\n", "1: \"until CanvasMesas(Clone) 0.5\": CanvasMesas(Clone) did not appear within 0.5 s"},
        {"shot menu.png\nquit\n", "1: \"shot menu.png\": no window to take a picture of (--headless)"},
        {"wait 0.1\npulsar Jugar\n", "2: \"pulsar Jugar\": unknown command: pulsar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guion);
        AppGuion app;
        const auto s = app.correr(c.guion);
        EXPECT_EQ(s.codigo, 3) << s.texto;
        const std::string esperado = (app.dir / "guion.txt").string() + ":" + c.mensaje;
        const auto mensajes = lineasCon(s.texto, "guion.txt:");
        ASSERT_EQ(mensajes.size(), 1u) << s.texto;
        EXPECT_EQ(mensajes[0].substr(0, esperado.size()), esperado);
    }
}

TEST(ScriptApp, AScriptThatCannotBeReadIsABadOption) {
    AppGuion app;
    const auto s = app.lanzar("--headless --script " + (app.dir / "no-such-file.txt").string());
    EXPECT_EQ(s.codigo, 2) << s.texto;
    EXPECT_NE(s.texto.find("--script: cannot read"), std::string::npos) << s.texto;
}

// The window's picture of the main menu: a PNG of the whole frame with the menu on it.
TEST(ScriptApp, ShotWritesThePictureOfTheWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (./test runs the suite under Xvfb)";
    AppGuion app;
    const auto png = app.dir / "menu.png";
    const auto s = app.correr("until CanvasMain(Clone)/Menu/Jugar 5\nshot " + png.string() + "\nquit\n", "");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    ASSERT_TRUE(script_test::fs::exists(png)) << s.texto;
    // The window opens quietly: with no sound device, one line of ours and none of the library's.
    EXPECT_TRUE(lineasCon(s.texto, "ALSA").empty()) << s.texto;
    EXPECT_LE(lineasCon(s.texto, "no sound device, running silent").size(), 1u) << s.texto;

    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* px = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px->w, 1280);
    EXPECT_EQ(px->h, 720);
    // Not blank: the cloth, the cards, the title and the buttons make many colours.
    std::set<Uint32> colores;
    for (int y = 0; y < px->h; y += 4)
        for (int x = 0; x < px->w; x += 4)
            colores.insert(static_cast<const Uint32*>(px->pixels)[y * (px->pitch / 4) + x]);
    SDL_FreeSurface(px);
    EXPECT_GT(colores.size(), 50u);
}

// A menu button's drawn look (shade, fade in the dump): plain, under the pointer, held down, and
// once the held pointer has moved off it. The pixels of each look are checked on a real window
// by the engine's window tests.
TEST(ScriptApp, AButtonLooksDifferentUnderThePointerAndWhileHeld) {
    AppGuion app;
    const std::string b = "CanvasMain(Clone)/Menu/Estadisticas";
    auto dump = [&](const char* n) { return (app.dir / (std::string(n) + ".json")).string(); };
    const auto s = app.correr("until " + b + " 5\n"
                              "dump " + dump("plano") + "\n"
                              "hover " + b + "\n"
                              "dump " + dump("encima") + "\n"
                              "press " + b + "\n"
                              "dump " + dump("pulsado") + "\n"
                              "hover CanvasMain(Clone)/Menu/Salir\n"
                              "dump " + dump("fuera") + "\n"
                              "quit\n");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    auto sombra = [&](const char* n) {
        std::ifstream in(dump(n));
        for (const auto& nodo : nlohmann::json::parse(in))
            if (nodo["path"] == b) return nodo.contains("look") ? nodo["look"][0].get<double>() : 1.0;
        ADD_FAILURE() << b << " is not in " << n;
        return -1.0;
    };
    EXPECT_EQ(sombra("plano"), 1.0);
    EXPECT_LT(sombra("encima"), 1.0);
    EXPECT_LT(sombra("pulsado"), sombra("encima"));
    EXPECT_EQ(sombra("fuera"), 1.0);
}

}  // namespace
