// `tapete --script` through the profile and the monthly ranking against a real tapete-server, as
// a person would: the nick typed, an avatar and a voice chosen; then what the server kept.
#include <gtest/gtest.h>

#include "AppGuion.h"
#include "Perfil.h"

using namespace perfil_test;

namespace {

// Seeds a database with one leader for the current month, then drives the real app by script
// against a server running on that file. The evidence is checked in turn: the scene the script
// dumped from the ranking, the settings the app left in its data directory, and the player's
// record in the database. The id and token in those settings are what lead to the server's record,
// so they are read before the lookup.
TEST(PerfilGuion, APersonChangesNickAvatarAndVoiceAndSeesTheirOwnRankingLine) {
    const path dir = carpetaNueva("tapete-perfil-guion-db-");
    const std::string db = (dir / "server.db").string();
    {
        // The block closes this handle on the database before the server opens the same file.
        Almacen almacen(db);
        almacen.jugador("Lider", 700, mesActual());
    }
    // Declared outside the server's block because its destructor deletes the data directory, and
    // the settings in it are read after the server has stopped.
    script_test::AppGuion app;
    {
        prueba::Servidor servidor({}, db);
        ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
        const std::string url = servidor.url();
        app.servidor = "ws://" + url.substr(url.find("://") + 3);
        const auto s = app.correr(
            "until CanvasMain(Clone)/Menu/Perfil 10\n"
            "click CanvasMain(Clone)/Menu/Perfil\n"
            "until CanvasNick(Clone)/ChangeAvatar\n"
            "expect CanvasNick(Clone)/TextoVoz Voz Masculina\n"
            "click CanvasNick(Clone)/Nick/Input\n"
            "type X1\n"
            "key Enter\n"
            "wait 0.5\n"
            "click CanvasNick(Clone)/ChangeAvatar\n"
            "until CanvasAvatares(Clone)/Lista\n"
            "click CanvasAvatares(Clone)/Lista/Content/Avatar20\n"
            "click CanvasNick(Clone)/ChangeVoz\n"
            "until CanvasVoz(Clone)/Voz1\n"
            "click CanvasVoz(Clone)/Voz1\n"
            "expect CanvasNick(Clone)/TextoVoz Voz Femenina\n"
            "click CanvasNick(Clone)/Barra/Volver\n"
            "until CanvasMain(Clone)/Menu/Ranking\n"
            "click CanvasMain(Clone)/Menu/Ranking\n"
            "until RankingMG(Clone)/Opciones/Mensual\n"
            "click RankingMG(Clone)/Opciones/Mensual\n"
            "until CanvasRankingMes(Clone)/Lista/Content/LineaRanking\n"
            "expect CanvasRankingMes(Clone)/Lista/Content/LineaRanking/Celda2 <b>Lider</b>\n"
            "expect CanvasRankingMes(Clone)/Lista/Content/LineaRanking/Celda3 <b>700</b>\n"
            "wait 0.5\n"
            "dump " + (app.dir / "mes.json").string() + "\n"
            "quit\n");
        // The code is -1 when the app did not exit normally, so a crash fails here too, with the
        // app's output as the message.
        ASSERT_EQ(s.codigo, 0) << s.texto;
        // The own line follows the leader's, highlighted, with the stored nick.
        std::ifstream in(app.dir / "mes.json");
        const Json escena = Json::parse(in);
        std::vector<std::string> celdas;
        // Each ranking line has a Celda1, so the texts gathered give the lines in the order of the
        // dump.
        for (const auto& n : escena)
            if (n.value("name", "") == "Celda1") celdas.push_back(n.value("text", ""));
        EXPECT_EQ(celdas, (std::vector<std::string>{"<b>1</b>", "<b>Último</b>"}));
        servidor.parar();
    }
    // The app has already exited, since correr returns only once the process has ended.
    auto ajustes = tapete::platform::SqliteSettingsStore::open(app.datos());
    const std::string nick = ajustes->getString("nick", "");
    // The typed letters are added to a nick the test does not know, so only the ending is fixed; a
    // length over 2 shows that the earlier text was kept.
    EXPECT_TRUE(nick.size() > 2 && nick.ends_with("X1")) << nick;
    EXPECT_EQ(ajustes->getString("idavatar", ""), "20");
    // The default of -1 makes a key that was never stored fail, instead of passing for a real
    // voice.
    EXPECT_EQ(ajustes->getInt("voz", -1), 1);
    Almacen almacen(db);
    auto kept = almacen->verifyPlayer(ajustes->getString("id", ""), ajustes->getString("token", ""));
    ASSERT_TRUE(kept) << kept.failure().message;
    EXPECT_EQ(kept->nick, nick);
    EXPECT_EQ(kept->idavatar, 20);
    EXPECT_EQ(kept->voz, 1);
    lobby_test::fs::remove_all(dir);
}

}  // namespace
