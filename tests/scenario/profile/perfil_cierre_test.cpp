// Answers that arrive after a screen closed are dropped: the scripted npm server answers only once
// the test has closed the screen. Events are handled in order, so a later "SincronizarDatos" that
// the test waits for shows the late answer has been through the app.
#include <gtest/gtest.h>

#include <algorithm>

#include "Lobby.h"
#include "ServidorGuion.h"

using camera_test::ServidorGuion;
using lobby_test::Arranque;
using lobby_test::Json;
using namespace std::chrono_literals;

namespace {

Json identidad(const std::string& id, const std::string& nick) {
    return {{"id", id}, {"name", nick}, {"token", "t"}, {"idavatar", -1}, {"voz", 0}, {"puntos", 0}};
}

struct Cierre : ::testing::Test {
    ServidorGuion server;
    lobby_test::fs::path dir = lobby_test::carpetaNueva("tapete-perfil-cierre-");
    std::unique_ptr<Arranque> app;

    void SetUp() override {
        ASSERT_NE(server.port(), 0) << "the npm server did not start (npm ci in tests/scenario/camera/server)";
        app = std::make_unique<Arranque>(dir, server.url());
        ASSERT_TRUE(app->stepUntil([&] { return server.firstRecv("PlayerData").has_value(); }));
        server.emit("SincronizarDatos", identidad("uno", "Antes"));
        ASSERT_TRUE(app->stepUntil([&] { return app->store->getString("nick", "") == "Antes"; }));
        ASSERT_TRUE(app->stepUntil([&] { return app->shown("CanvasMain(Clone)/Menu/Perfil"); }));
    }
    void TearDown() override {
        app.reset();
        lobby_test::fs::remove_all(dir);
    }
    // Sends a new identity with the same nick and waits until the app stored it.
    bool despuesDeTodo() {
        server.emit("SincronizarDatos", identidad("dos", "Antes"));
        return app->stepUntil([&] { return app->store->getString("id", "") == "dos"; });
    }
};

TEST_F(Cierre, ANickAnswerAfterTheProfileClosedIsDropped) {
    ASSERT_TRUE(app->click("CanvasMain(Clone)/Menu/Perfil"));
    ASSERT_TRUE(app->stepUntil([&] { return app->shown("CanvasNick(Clone)/Nick/Input"); }));
    ASSERT_TRUE(app->click("CanvasNick(Clone)/Nick/Input"));
    app->backend->text("Tarde");
    app->backend->key(tapete::engine::Key::Enter);
    app->step();
    ASSERT_TRUE(server.waitFor([](const Json& j) { return j.value("name", "") == "ChangeNick"; }, 5s));
    ASSERT_TRUE(app->click("CanvasNick(Clone)/Barra/Volver"));
    ASSERT_TRUE(app->stepUntil([&] { return app->shown("CanvasMain(Clone)/Menu/Perfil"); }));
    ASSERT_EQ(app->find("CanvasNick(Clone)"), nullptr);

    server.emit("ChangeNickOK");
    ASSERT_TRUE(despuesDeTodo());
    EXPECT_EQ(app->store->getString("nick", ""), "Antes");
}

TEST_F(Cierre, RankingAnswersAfterTheScreenClosedAreDropped) {
    ASSERT_TRUE(app->click("CanvasMain(Clone)/Menu/Ranking"));
    ASSERT_TRUE(app->click("RankingMG(Clone)/Opciones/Mensual"));
    ASSERT_TRUE(server.waitFor([](const Json& j) { return j.value("name", "") == "PedirRankingMensual"; }, 5s));
    ASSERT_TRUE(app->stepUntil([&] { return app->shown("CanvasRankingMes(Clone)/Barra/Salir"); }));
    ASSERT_TRUE(app->click("CanvasRankingMes(Clone)/Barra/Salir"));
    ASSERT_TRUE(app->stepUntil([&] { return app->shown("CanvasMain(Clone)/Menu/Ranking"); }));

    // An empty list would make an open screen ask for the player's own position.
    server.emit("RecibirRankingMensual", {{"users", Json::array()}});
    ASSERT_TRUE(despuesDeTodo());
    // What the app sends arrives in order: once the next request is in, an own-position request
    // from the late answer would be in too.
    ASSERT_TRUE(app->click("CanvasMain(Clone)/Menu/Ranking"));
    ASSERT_TRUE(app->click("RankingMG(Clone)/Opciones/Ganadores"));
    ASSERT_TRUE(server.waitFor([](const Json& j) { return j.value("name", "") == "PedirRankingGanadores"; }, 5s));
    const auto nombres = server.received();
    EXPECT_EQ(std::count(nombres.begin(), nombres.end(), "PedirMiPosicionRanking"), 0);
}

}  // namespace
