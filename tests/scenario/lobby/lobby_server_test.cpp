// The lobby against a real tapete-server: the tables it lists, with a seat another player took
// through the npm client, and that seat refused while a free one is taken.
#include <gtest/gtest.h>

#include "Apps.h"
#include "CanvasMesas/ControllerAsientos.h"
#include "Lobby.h"
#include "Scripts/ColoresMesa.h"

using namespace lobby_test;

namespace {

TEST(LobbyServidor, ShowsTheServersTablesAndRefusesASeatAnotherPlayerHolds) {
    prueba::Servidor servidor;
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    prueba::Clientes clientes;
    const auto otro = prueba::Identificar(clientes, "otro", servidor);
    ASSERT_TRUE(otro);
    clientes.emitir("otro", "PlayerMesa", prueba::RegistroMesa("M-3", 1));
    ASSERT_TRUE(clientes.esperar("otro", "UnidoMesa"));

    const fs::path dir = carpetaNueva("tapete-lobby-servidor-");
    const std::string url = servidor.url();
    {
        Arranque app(dir, "ws://" + url.substr(url.find("://") + 3));
        // The server hands the app its own identity (and nick) first.
        ASSERT_TRUE(app.stepUntil([&] { return !app.store->getString("nick", "").empty(); }, 10s));
        ASSERT_TRUE(app.stepUntil([&] { return app.shown("CanvasMain(Clone)/Menu/Jugar"); }));
        ASSERT_TRUE(app.click("CanvasMain(Clone)/Menu/Jugar"));
        ASSERT_TRUE(app.click("Jugar(Clone)/Opciones/OnLine"));
        ASSERT_TRUE(app.stepUntil([&] { return app.shown("CanvasMesas(Clone)/Mesas"); }, 10s));

        EXPECT_EQ(app.text("Canvas3/Titulo"), "Mesa 3: Esperando");
        EXPECT_EQ(app.text("Canvas3/Asiento1/Texto"), otro->name);
        EXPECT_EQ(app.find("Canvas3/Asiento1")->panel()->color, tapete::miazul);
        EXPECT_EQ(app.text("Canvas3/Asiento0/Texto"), "LIBRE");
        EXPECT_EQ(app.text("Canvas35/Asiento3/Texto"), "LIBRE");

        ASSERT_TRUE(app.click("Canvas3/Asiento1"));
        EXPECT_FALSE(app.store->has("Mesa")) << "another player's seat";
        ASSERT_TRUE(app.click("Canvas3/Asiento0"));
        EXPECT_EQ(app.store->getString("Mesa", ""), "M-3");
        EXPECT_EQ(app.store->getString("Asiento", ""), "0");
    }
    fs::remove_all(dir);
}

}  // namespace
