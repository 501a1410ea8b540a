// The profile and the rankings against a real tapete-server: what the app stores, what it sends,
// and what the server kept.
#include "Perfil.h"

#include "CanvasNick/CanvasNickNew.h"
#include "CanvasNick/ControllerNick.h"
#include "engine/ScrollList.h"

using namespace perfil_test;
using tapete::engine::Node;

namespace {

// Drives the profile screen, the nick editor and the rankings inside the test process, against a
// running server. A change is followed from the click to the app's stored settings, to the event
// it sent and, where a database file is used, to the record the server kept. Tests that need known
// players write them to that file before the server starts, and reopen it once the server has
// stopped. Answers arrive some frames later, so the tests step the app until a visible or stored
// sign appears before they check the rest.
constexpr const char* kCampo = "CanvasNick(Clone)/Nick/Input";

// The background colour is how the screen shows the outcome of a nick: white when accepted, light
// red when refused. The profile canvas must be open, as the node found is used unchecked.
tapete::engine::Color fondoNick(App& app) { return app.a->find("CanvasNick(Clone)/Nick")->panel()->color; }

// A node without a text field counts as not focused, but the node itself must exist.
bool enfocado(App& app, const char* campo) {
    auto* f = app.a->find(campo)->getBehaviour<tapete::engine::TextField>();
    return f && f->focused();
}

TEST(PerfilServidor, ANickIsStoredOnlyWhenAcceptedAndARefusalRestoresTheNickFoundAtOpening) {
    prueba::Servidor servidor;
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    prueba::Clientes clientes;
    ASSERT_TRUE(prueba::Identificar(clientes, "otro", servidor));
    tapete::DataPlayer otro;
    otro.name = "Ocupado";
    clientes.emitir("otro", "ChangeNick", prueba::Registro(otro));
    // The nick has to be taken before the app tries it. Without this wait the app's "ocupado"
    // could reach the server first and be accepted.
    ASSERT_TRUE(clientes.esperar("otro", "ChangeNickOK"));

    App app(servidor);
    ASSERT_TRUE(app.listo);
    // Read before the profile opens, because this is the value a refusal must bring back later.
    const std::string inicial = app.guardado("nick");
    ASSERT_TRUE(app.a->click("CanvasMain(Clone)/Menu/Perfil"));
    ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("CanvasNick(Clone)"); }));
    EXPECT_EQ(app.a->find(kCampo)->getBehaviour<tapete::engine::TextField>()->text(), inicial);

    // Accepted: stored trimmed, the field white.
    app.escribir(kCampo, "  Pepe Nuevo ");
    // The stored nick is the sign of acceptance: it changes only after the server's answer, and
    // without the blanks around the typed text.
    ASSERT_TRUE(app.a->stepUntil([&] { return app.guardado("nick") == "Pepe Nuevo"; })) << servidor.log().texto();
    EXPECT_EQ(app.enviados("ChangeNick").back()["name"], "Pepe Nuevo");
    EXPECT_EQ(fondoNick(app), tapete::CambioNick::kBlanco);

    // Refused (another player's nick in other letters): back to the nick found at opening,
    // not the one accepted since; the field red and ready for typing.
    app.escribir(kCampo, "ocupado");
    // The store held "Pepe Nuevo" until now, so seeing the initial nick again can only come from
    // the refusal.
    ASSERT_TRUE(app.a->stepUntil([&] { return app.guardado("nick") == inicial; })) << servidor.log().texto();
    EXPECT_EQ(app.enviados("ChangeNick").back()["name"], "ocupado");
    EXPECT_EQ(fondoNick(app), (tapete::engine::Color{255, 100, 100, 255}));
    EXPECT_TRUE(enfocado(app, kCampo));
    EXPECT_EQ(app.a->find(kCampo)->getBehaviour<tapete::engine::TextField>()->text(), inicial);

    // Blanks are not an empty field: they go as "" and the server refuses them.
    const std::size_t antes = app.enviados("ChangeNick").size();
    app.escribir(kCampo, "   ");
    ASSERT_TRUE(app.a->stepUntil([&] { return app.enviados("ChangeNick").size() == antes + 1; }));
    EXPECT_EQ(app.enviados("ChangeNick").back()["name"], "");
    ASSERT_TRUE(app.a->stepUntil([&] { return fondoNick(app) == tapete::CambioNick::kRojoClaro; }));
    EXPECT_EQ(app.guardado("nick"), inicial);

    // An empty field sends nothing.
    app.escribir(kCampo, "");
    // Something that must not happen gives no sign to wait for, so a few frames are run to let a
    // wrong request show up.
    for (int i = 0; i < 10; ++i) app.a->step();
    // The one extra request is the blank nick sent before; the empty field added none.
    EXPECT_EQ(app.enviados("ChangeNick").size(), antes + 1);

    ASSERT_TRUE(app.a->click("CanvasNick(Clone)/Barra/Volver"));
    ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("CanvasMain(Clone)/Menu/Perfil"); }));
}

// A player's points and how many avatars the picker must then offer. Avatars are numbered from 0,
// so with 24 offered the last is Avatar23.
struct CasoPuntos {
    std::int64_t puntos;
    int ofrecidos;
};

// The picker offers what the points allow; the last one offered is chosen, stored, shown, and kept
// by the server (which refuses any avatar the points do not allow). The voice likewise.
TEST(PerfilServidor, PointsDecideTheAvatarsOfferedAndTheChoicesReachTheServer) {
    // 4999 and 5000 lie on the two sides of a limit: a single point raises the offer from 24 to
    // 74. The third case has the largest offer, 144.
    const CasoPuntos casos[] = {{4999, 24}, {5000, 74}, {20000, 144}};
    const path dir = carpetaNueva("tapete-perfil-db-");
    const std::string db = (dir / "server.db").string();
    std::vector<Identidad> ids;
    {
        Almacen almacen(db);
        // Added in the order of the cases, so ids[k] is the player of casos[k] both in the loop
        // below and in the final check.
        for (const auto& c : casos) ids.push_back(almacen.jugador("Puntos" + std::to_string(c.puntos), c.puntos));
    }
    {
        prueba::Servidor servidor({}, db);
        ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
        for (std::size_t k = 0; k < std::size(casos); ++k) {
            SCOPED_TRACE(casos[k].puntos);
            // A new app for each case, signed in as the seeded player, so no stored choice carries
            // over from the case before.
            App app(servidor, ids[k]);
            ASSERT_TRUE(app.listo);
            EXPECT_EQ(app.a->store->getInt("puntos", -1), casos[k].puntos);
            ASSERT_TRUE(app.a->click("CanvasMain(Clone)/Menu/Perfil"));
            ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("CanvasNick(Clone)/ChangeAvatar"); }));
            // The seeded player has no avatar yet, so the change to another sheet further down
            // must come from the choice.
            EXPECT_EQ(app.a->find("CanvasNick(Clone)/MarcoAvatar/Avatar")->image()->sheet, "Anonimo");

            ASSERT_TRUE(app.a->click("CanvasNick(Clone)/ChangeAvatar"));
            ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("CanvasAvatares(Clone)"); }));
            app.a->step();
            Node* botones = app.lista("CanvasAvatares(Clone)");
            ASSERT_NE(botones, nullptr);
            EXPECT_EQ(botones->childCount(), static_cast<std::size_t>(casos[k].ofrecidos));
            // The last one may lie below the list's edge: scroll to the end first.
            auto* scroll = app.a->find("CanvasAvatares(Clone)/Lista")->getBehaviour<tapete::engine::ScrollList>();
            scroll->setNormalizedPosition(0);
            app.a->step();
            // The highest number offered is the strictest choice: 23, 73 and 143 for the three
            // cases.
            const int ultimo = casos[k].ofrecidos - 1;
            ASSERT_TRUE(app.a->click("Avatar" + std::to_string(ultimo)));
            // The picker goes away once a choice is made, so its absence marks the point where the
            // results can be read.
            ASSERT_TRUE(app.a->stepUntil([&] { return !app.a->find("CanvasAvatares(Clone)"); }));
            EXPECT_EQ(app.guardado("idavatar"), std::to_string(ultimo));
            EXPECT_EQ(app.enviados("ChangeAvatar").back()["idavatar"], std::to_string(ultimo));
            const auto* imagen = app.a->find("CanvasNick(Clone)/MarcoAvatar/Avatar")->image();
            EXPECT_EQ(imagen->sheet, "AvataresBlack");
            EXPECT_EQ(imagen->sprite, ultimo);

            ASSERT_TRUE(app.a->click("CanvasNick(Clone)/ChangeVoz"));
            ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("CanvasVoz(Clone)/Voz1"); }));
            ASSERT_TRUE(app.a->click("CanvasVoz(Clone)/Voz1"));
            ASSERT_TRUE(app.a->stepUntil([&] { return !app.a->find("CanvasVoz(Clone)"); }));
            EXPECT_EQ(app.a->store->getInt("voz", -1), 1);
            // The voice travels as a number, while the avatar above is both stored and sent as
            // text.
            EXPECT_EQ(app.enviados("ChangeVoz").back()["voz"], 1);
            EXPECT_EQ(app.a->text("CanvasNick(Clone)/TextoVoz"), "Voz Femenina");
            EXPECT_EQ(app.a->find("CanvasNick(Clone)/Voz")->image()->sheet, "female");

            // The server handles a connection's events in order: once the ranking it asked for
            // afterwards arrives, both choices were handled.
            ASSERT_TRUE(app.a->click("CanvasNick(Clone)/Barra/Volver"));
            ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("CanvasMain(Clone)/Menu/Ranking"); }));
            ASSERT_TRUE(app.a->click("CanvasMain(Clone)/Menu/Ranking"));
            ASSERT_TRUE(app.a->click("RankingMG(Clone)/Opciones/Mensual"));
            ASSERT_TRUE(app.a->stepUntil([&] {
                // The list is null until the canvas exists and empty until the server answers, so
                // both are tested on each frame.
                Node* l = app.lista("CanvasRankingMes(Clone)");
                return l && l->childCount() > 0;
            }));
        }
        // Stopped before the file is opened again, so the checks below read what the server left
        // behind.
        servidor.parar();
    }
    Almacen almacen(db);
    for (std::size_t k = 0; k < std::size(casos); ++k) {
        auto kept = almacen->verifyPlayer(ids[k].id, ids[k].token);
        ASSERT_TRUE(kept);
        // The expected avatars are 23, 73 and 143, the same numbers that were clicked.
        EXPECT_EQ(kept->idavatar, casos[k].ofrecidos - 1) << casos[k].puntos;
        EXPECT_EQ(kept->voz, 1);
    }
    lobby_test::fs::remove_all(dir);
}

// Arrows and sets of the nick editor, then `Cancel` after a nick the server accepted: both keys
// back, and the server told so.
TEST(EditorNickServidor, ArrowsStayInTheSetAndCancelPutsBackNickAndAvatar) {
    const path dir = carpetaNueva("tapete-editor-db-");
    const std::string db = (dir / "server.db").string();
    Identidad yo;
    {
        Almacen almacen(db);
        yo = almacen.jugador("Original");
        // Avatar 11 is the last of the male set, so the editor opens at an edge, where the right
        // arrow must be hidden.
        EXPECT_TRUE(almacen->changeAvatar(yo.id, 11));
    }
    {
        prueba::Servidor servidor({}, db);
        ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
        App app(servidor, yo);
        ASSERT_TRUE(app.listo);
        EXPECT_EQ(app.guardado("idavatar"), "11");
        ASSERT_TRUE(app.a->click("CanvasMain(Clone)/Menu/Perfil"));
        ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("CanvasNick(Clone)/EditarNick"); }));
        ASSERT_TRUE(app.a->click("CanvasNick(Clone)/EditarNick"));
        ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("ControllerNick(Clone)"); }));
        app.a->step();
        // Kept for the steps below, which all run while the editor is open; it is not used after
        // Cancel closes the canvas.
        auto* editor = app.a->find("ControllerNick(Clone)")->getBehaviour<tapete::ControllerNick>();

        // One press and what must hold after it: the avatar shown, and whether the left and right
        // arrows are visible.
        struct Paso {
            const char* pulsar;  // null: as it opened
            int avatar;
            bool izquierda, derecha;
        };
        // Each row starts from the state the row before left, so their order matters. The male set
        // runs from 0 to 11 and the female set starts at 12. Changing set goes to the first avatar
        // of the new one, from 10 to 12 or from 15 to 0, and an arrow is hidden where its step
        // would leave the set.
        const Paso pasos[] = {
            {nullptr, 11, true, false},           // the male set's last
            {"ArrowLeft", 10, true, true},
            {"Female", 12, false, true},          // the female set's first
            {"ArrowRight", 13, true, true},
            {"ArrowRight", 14, true, true},
            {"ArrowRight", 15, true, true},
            {"Female", 15, true, true},           // already in it: nothing changes
            {"Male", 0, false, true},
            {"Female", 12, false, true},
        };
        for (const Paso& p : pasos) {
            SCOPED_TRACE(p.pulsar ? p.pulsar : "opened");
            if (p.pulsar) {
                ASSERT_TRUE(app.a->click(std::string("ControllerNick(Clone)/") + p.pulsar));
            }
            // Runs a frame after the click so that the picture and the arrows are up to date when
            // they are checked.
            app.a->step();
            EXPECT_EQ(editor->idavatar(), p.avatar);
            EXPECT_EQ(app.a->find("ControllerNick(Clone)/MarcoAvatar/Avatar")->image()->sprite, p.avatar);
            EXPECT_EQ(app.a->shown("ControllerNick(Clone)/ArrowLeft"), p.izquierda);
            EXPECT_EQ(app.a->shown("ControllerNick(Clone)/ArrowRight"), p.derecha);
        }
        EXPECT_EQ(app.guardado("idavatar"), "11") << "stepping stores nothing";
        EXPECT_TRUE(app.enviados("ChangeAvatar").empty());

        app.escribir("ControllerNick(Clone)/Nick/Input", "Cambiado");
        // An accepted nick is stored at once, without pressing Guardar, so Cancel has a real
        // change to undo both here and on the server.
        ASSERT_TRUE(app.a->stepUntil([&] { return app.guardado("nick") == "Cambiado"; })) << servidor.log().texto();

        ASSERT_TRUE(app.a->click("ControllerNick(Clone)/Barra/Cancel"));
        ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("CanvasMain(Clone)/Menu/Perfil"); }));
        EXPECT_EQ(app.guardado("nick"), "Original");
        EXPECT_EQ(app.guardado("idavatar"), "11");
        // One ChangeNick event carries both old values back, the avatar included, although no
        // avatar was sent while stepping.
        const Json ultimo = app.enviados("ChangeNick").back();
        EXPECT_EQ(ultimo["name"], "Original");
        EXPECT_EQ(ultimo["idavatar"], "11");
        // The server's answer to the cancel arrives after the editor closed: nothing changes.
        ASSERT_TRUE(app.a->click("CanvasMain(Clone)/Menu/Ranking"));
        ASSERT_TRUE(app.a->click("RankingMG(Clone)/Opciones/Mensual"));
        // The ranking serves as a marker: it was requested after the cancel on the same
        // connection, so once its lines are here the server has handled the cancel as well.
        ASSERT_TRUE(app.a->stepUntil([&] {
            Node* l = app.lista("CanvasRankingMes(Clone)");
            return l && l->childCount() > 0;
        }));
        EXPECT_EQ(app.guardado("nick"), "Original");
        servidor.parar();
    }
    Almacen almacen(db);
    auto kept = almacen->verifyPlayer(yo.id, yo.token);
    ASSERT_TRUE(kept);
    // Had the cancel stayed local, the record would still say "Cambiado".
    EXPECT_EQ(kept->nick, "Original");
    lobby_test::fs::remove_all(dir);
}

// Guardar must keep the avatar reached in the editor, in the app and on the server, while the nick
// stays as it was. The avatar goes out in the same ChangeNick event as the nick, so the record in
// the database is checked for both.
TEST(EditorNickServidor, GuardarStoresTheAvatarAndSendsTheRecordWhichTheServerKeepsWithTheNick) {
    const path dir = carpetaNueva("tapete-guardar-db-");
    const std::string db = (dir / "server.db").string();
    Identidad yo;
    {
        Almacen almacen(db);
        yo = almacen.jugador("Guardado");
    }
    prueba::Servidor servidor({}, db);
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();
    App app(servidor, yo);
    ASSERT_TRUE(app.listo);
    ASSERT_TRUE(app.a->click("CanvasMain(Clone)/Menu/Perfil"));
    ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("CanvasNick(Clone)/EditarNick"); }));
    ASSERT_TRUE(app.a->click("CanvasNick(Clone)/EditarNick"));
    ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("ControllerNick(Clone)/Female"); }));
    // A new player has no avatar: the male set, and a step enters it.
    EXPECT_EQ(app.a->find("ControllerNick(Clone)/MarcoAvatar/Avatar")->image()->sheet, "Anonimo");
    // Female goes to 12, the first of its set, and one step to the right gives 13, the number
    // expected in the store, in the event and in the database.
    ASSERT_TRUE(app.a->click("ControllerNick(Clone)/Female"));
    ASSERT_TRUE(app.a->click("ControllerNick(Clone)/ArrowRight"));
    ASSERT_TRUE(app.a->click("ControllerNick(Clone)/Guardar"));
    ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("CanvasMain(Clone)/Menu/Perfil"); }));
    EXPECT_EQ(app.guardado("idavatar"), "13");
    EXPECT_EQ(app.enviados("ChangeNick").back()["idavatar"], "13");
    // The menu is back before the server is known to have handled the record. Waiting for its log
    // line keeps the stop below from coming too early. The nick is the same on both sides because
    // only the avatar changed.
    EXPECT_TRUE(servidor.log().esperar("player \"Guardado\" is now \"Guardado\"")) << servidor.log().texto();
    servidor.parar();
    Almacen almacen(db);
    auto kept = almacen->verifyPlayer(yo.id, yo.token);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->nick, "Guardado");
    EXPECT_EQ(kept->idavatar, 13);
    lobby_test::fs::remove_all(dir);
}

// Monthly ranking: the server's order, whole points, the player's own line highlighted, and the
// own position asked for only when the player is not listed. Winners: year and month name.
TEST(RankingServidor, OwnLineMonthNamesAndTheOwnPositionOnlyWhenAbsent) {
    const path dir = carpetaNueva("tapete-ranking-db-");
    const std::string db = (dir / "server.db").string();
    const std::string mes = mesActual();
    Identidad tercero;
    {
        Almacen almacen(db);
        // Three players score in the current month. Rosa and Pedro score in earlier months, so
        // they must appear among the winners but not in the monthly list.
        almacen.jugador("Ana", 300, mes);
        almacen.jugador("Luis", 120, mes);
        tercero = almacen.jugador("Tercero", 50, mes);
        almacen.jugador("Rosa", 80, "202412");
        // The month is written as year and month together, so "202412" must be shown as 2024 and
        // Diciembre.
        EXPECT_TRUE(almacen->recordMonthWinner("202412"));
        almacen.jugador("Pedro", 90, "202503");
        EXPECT_TRUE(almacen->recordMonthWinner("202503"));
    }
    prueba::Servidor servidor({}, db);
    ASSERT_TRUE(servidor.listo()) << servidor.log().texto();

    // Opens the monthly ranking from the main menu and waits for at least the given number of
    // lines; the callers then check the exact count, which catches extra ones. It uses EXPECT
    // because the ASSERT macros cannot be used in a function that returns a value.
    auto abrirMensual = [](App& app, std::size_t lineas) {
        EXPECT_TRUE(app.a->click("CanvasMain(Clone)/Menu/Ranking"));
        EXPECT_TRUE(app.a->click("RankingMG(Clone)/Opciones/Mensual"));
        EXPECT_TRUE(app.a->stepUntil([&] {
            Node* l = app.lista("CanvasRankingMes(Clone)");
            return l && l->childCount() >= lineas;
        }));
        return app.lista("CanvasRankingMes(Clone)");
    };

    {
        SCOPED_TRACE("absent");
        App app(servidor);
        ASSERT_TRUE(app.listo);
        // Three seeded players plus the own line. That line needs a second answer from the server,
        // so waiting for only three could end too soon.
        Node* l = abrirMensual(app, 4);
        ASSERT_EQ(l->childCount(), 4u);
        const char* esperadas[3][3] = {{"<b>1</b>", "<b>Ana</b>", "<b>300</b>"},
                                       {"<b>2</b>", "<b>Luis</b>", "<b>120</b>"},
                                       {"<b>3</b>", "<b>Tercero</b>", "<b>50</b>"}};
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(celda(*l->child(i), c + 1), esperadas[i][c]);
            EXPECT_FALSE(resaltada(*l->child(i)));
        }
        const Node& propia = *l->child(3);
        EXPECT_TRUE(resaltada(propia));
        // A player without points this month gets a word in place of a position, and a score of 0.
        EXPECT_EQ(celda(propia, 1), "<b>Último</b>");
        EXPECT_EQ(celda(propia, 2), "<b>" + app.guardado("nick") + "</b>");
        EXPECT_EQ(celda(propia, 3), "<b>0</b>");
        // Exactly one request: the position is asked for once, not again on later frames.
        EXPECT_EQ(app.enviados("PedirMiPosicionRanking").size(), 1u);

        ASSERT_TRUE(app.a->click("CanvasRankingMes(Clone)/Barra/Salir"));
        ASSERT_TRUE(app.a->stepUntil([&] { return app.a->shown("CanvasMain(Clone)/Menu/Ranking"); }));
        ASSERT_TRUE(app.a->click("CanvasMain(Clone)/Menu/Ranking"));
        ASSERT_TRUE(app.a->click("RankingMG(Clone)/Opciones/Ganadores"));
        ASSERT_TRUE(app.a->stepUntil([&] {
            Node* g = app.lista("CanvasRankingGanadores(Clone)");
            return g && g->childCount() >= 2;
        }));
        Node* g = app.lista("CanvasRankingGanadores(Clone)");
        ASSERT_EQ(g->childCount(), 2u);
        // Newest month first, as the server sends them.
        EXPECT_EQ(celda(*g->child(0), 1), "<b>2025</b>");
        EXPECT_EQ(celda(*g->child(0), 2), "<b>Marzo</b>");
        EXPECT_EQ(celda(*g->child(0), 3), "<b>Pedro</b>");
        EXPECT_EQ(celda(*g->child(1), 1), "<b>2024</b>");
        EXPECT_EQ(celda(*g->child(1), 2), "<b>Diciembre</b>");
        EXPECT_EQ(celda(*g->child(1), 3), "<b>Rosa</b>");
        EXPECT_FALSE(resaltada(*g->child(1)));
    }
    {
        SCOPED_TRACE("third");
        // Signs in as a player who is already on the list, so three lines are enough and no fourth
        // may be added.
        App app(servidor, tercero);
        ASSERT_TRUE(app.listo);
        Node* l = abrirMensual(app, 3);
        ASSERT_EQ(l->childCount(), 3u);
        // Index 2 is third place: Tercero's 50 points come after Ana's 300 and Luis's 120.
        EXPECT_TRUE(resaltada(*l->child(2)));
        EXPECT_FALSE(resaltada(*l->child(0)));
        // The request would have gone out with the list, in the same frame.
        EXPECT_TRUE(app.enviados("PedirMiPosicionRanking").empty());
    }
    lobby_test::fs::remove_all(dir);
}

}  // namespace
