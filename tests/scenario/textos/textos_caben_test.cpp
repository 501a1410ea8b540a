// The longest legal nick (16 wide letters) and an accented one, in every place a nick shows, and
// the chat and error texts: each text, as measured with the app's fonts, lies inside its box in
// the scene's dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Juego/EstadoJuego.h"
#include "../online/MesaGuion.h"
#include "app/ScriptDriver.h"
#include "engine/TextField.h"
#include "engine/sdl/TtfTextMetrics.h"

using namespace mesa_guion;
using tapete::engine::World;

namespace {

const std::string kAncho(16, 'M');
// Also 16 characters, but 17 bytes in UTF-8 because of the "í".
const std::string kAcentos = "María del Carmen";

// The app's fonts for the world of a test (its executable has no assets beside it).
class Fuentes {
public:
    explicit Fuentes(World& w) : world_(w) {
        // The root has to be set before the fonts are opened through the same resources. If they
        // cannot be opened, metrics_ stays null and ok() tells the test.
        w.resources().setRoot(TAPETE_ASSETS);
        metrics_ = tapete::engine::sdl::TtfTextMetrics::open(w.resources());
        w.setTextMetrics(metrics_.get());
    }
    // The world holds a bare pointer to the metrics and may live longer than this object, so the
    // pointer is cleared before metrics_ is destroyed.
    ~Fuentes() { world_.setTextMetrics(nullptr); }
    bool ok() const { return metrics_ != nullptr; }

private:
    World& world_;
    std::unique_ptr<tapete::engine::sdl::TtfTextMetrics> metrics_;
};

// Every shown, measured text at or under one of `rutas` (path suffixes) lies inside its box; each
// suffix names at least one such text. `alto`: the height is checked too.
void cabenEnSusCajas(World& w, const std::vector<std::string>& rutas, const std::string& donde, bool alto = true) {
    w.fitTexts();
    const Json escena = Json::parse(tapete::app::dumpScene(w.root()));
    for (const std::string& ruta : rutas) {
        int vistos = 0;
        for (const Json& n : escena) {
            const std::string path = n["path"].get<std::string>();
            // Hidden, unmeasured and empty texts are left out, so they do not count towards
            // `vistos` either.
            if (!n["visible"].get<bool>() || !n.contains("textSize") || n["text"].get<std::string>().empty()) continue;
            // The match is a plain substring search, so one entry checks all the texts whose path
            // contains it, such as the same cell in several ranking lines.
            if (path.find(ruta) == std::string::npos) continue;
            ++vistos;
            const double w0 = n["textSize"][0].get<double>();
            const double h0 = n["textSize"][1].get<double>();
            // Half a unit of slack: in a box 100 wide a text of 100.4 passes and one of 100.6
            // fails.
            EXPECT_LE(w0, n["size"][0].get<double>() + 0.5) << donde << ": " << path << " \"" << n.value("drawn", "")
                                                            << "\" is wider than its box";
            if (alto)
                EXPECT_LE(h0, n["size"][1].get<double>() + 0.5) << donde << ": " << path << " is taller than its box";
        }
        // Without this a renamed node would match nothing and the check would pass without
        // measuring anything.
        EXPECT_GT(vistos, 0) << donde << ": no text shown at " << ruta;
    }
}

Json Ganadores(const std::vector<std::string>& nicks) {
    Json users = Json::array();
    for (std::size_t i = 0; i < nicks.size(); ++i)
        users.push_back({{"id", "id" + std::to_string(i)}, {"nick", nicks[i]}, {"mes", "20250" + std::to_string(i + 1)}});
    return {{"users", users}};
}

TEST(TextosCaben, NicksOnTheTableChatAndErrorsStayInsideTheirBoxes) {
    Mesa m(0, false, kAncho);
    // Declared after the table, so it is destroyed first, while the world it points into still
    // exists.
    Fuentes fuentes(*m.world);
    ASSERT_TRUE(fuentes.ok()) << "the app's fonts are not in " << TAPETE_ASSETS;
    const Json jugadores = Jugadores(Persona(kAncho), Persona(kAcentos), Persona("WWWWWWWWWWWWWWWW"), Robot(kAcentos));
    ASSERT_TRUE(m.Unirse(Roster(jugadores)));
    for (int mano : {1, 2}) {  // "Reparte" names each long nick in turn
        Json datos = DatosPartida(Baraja(), mano);
        // The scripted deal's own players are replaced, so that the long nicks are still in their
        // seats after it.
        datos["jugadores"] = jugadores;
        m.server.emit("DatosPartida", datos);
        ASSERT_TRUE(m.stepUntil([&] { return m.gc() && m.gc()->carddead == 21 && !m.gc()->runevent; }));
        EXPECT_FALSE(m.texto("handplayer").empty());
        cabenEnSusCajas(*m.world, {"CanvasDatosJugador0/Nombre", "CanvasDatosJugador1/Nombre",
                                   "CanvasDatosJugador2/Nombre", "CanvasDatosJugador3/Nombre", "handplayer"},
                        "dealt by seat " + std::to_string(mano));
    }

    // A long line of chat, one long word and a sentence.
    for (const std::string& mensaje : {std::string(200, 'M'), std::string(40 * 5, 'a').replace(10, 1, " ")}) {
        m.server.emit("MensajeChat", {{"nombre", kAncho}, {"mensaje", mensaje}});
        // The first eight letters tell the two messages apart, all "M" or all "a", so the earlier
        // line cannot end the wait for the later one. The second message has its only space after
        // ten letters, with 189 more behind it.
        ASSERT_TRUE(m.stepUntil([&] { return m.texto("textochatpresento").find(mensaje.substr(0, 8)) != std::string::npos; }));
        m.gc()->ActivarDesactivarBoxChat();
        m.frames(2);
        // The history grows downward in its scrolled list: only its width is its box's.
        cabenEnSusCajas(*m.world, {"textochatpresento"}, "last chat line");
        cabenEnSusCajas(*m.world, {"boxchat"}, "chat history", false);
        // Each round opens the chat and closes it again. The calls have to stay paired, or the one
        // after the loop would close the chat instead of opening it.
        m.gc()->ActivarDesactivarBoxChat();
        m.frames(1);
    }

    // Opening the chat gives its input the keys; typing runs past its width and stays inside.
    m.gc()->ActivarDesactivarBoxChat();
    m.frames(1);
    auto* campo = m.find("inputchat")->getBehaviour<tapete::engine::TextField>();
    // The typed text below goes to whichever field has the focus, so the loop would test nothing
    // if this were another one.
    ASSERT_EQ(m.world->focusedTextField(), campo) << "opening the chat focuses its input";
    for (int i = 0; i < 200; ++i) {
        // Every seventh character, the first included, is an "ñ" of two bytes, so scrolling has to
        // cope with characters of different lengths.
        m.backend->text(i % 7 == 0 ? "ñ" : "M");
        m.step();
        if (i % 10 == 9) cabenEnSusCajas(*m.world, {"inputchat/Text"}, "chat input at " + std::to_string(i + 1));
    }
    // The text drawn no longer begins at its first character, so it stayed inside by scrolling and
    // not because it was short.
    EXPECT_GT(campo->shownFrom(), 0u) << "the start scrolled away";
    m.gc()->ActivarDesactivarBoxChat();

    // Every refusal the table shows, in the error display.
    for (int r = 0; r <= static_cast<int>(Juego::Rechazo::canteNoValido); ++r) {
        // The loop takes the values from 0 to canteNoValido; one added after that would not be
        // measured until the bound is moved. Values without a text are skipped.
        const std::string_view texto = Juego::MensajeRechazo(static_cast<Juego::Rechazo>(r));
        if (texto.empty()) continue;
        m.vista()->MostarError(texto);
        m.frames(1);
        cabenEnSusCajas(*m.world, {"canvaserror/Texto"}, std::string(texto));
    }
}

// The menus' app: no table, the shared connection on the scripted server.
struct Menus {
    ServidorGuion server;
    fs::path dataDir = freshDir();
    std::unique_ptr<tapete::app::App> app;
    std::unique_ptr<tapete::engine::HeadlessBackend> backend;
    std::unique_ptr<Fuentes> fuentes;

    Menus() {
        tapete::platform::LaunchOptions options;
        options.server = server.url();
        options.dataDir = dataDir;
        options.headless = true;
        {
            // The block closes the settings store before the app starts on the same folder and
            // reads the nick from it.
            auto s = tapete::platform::SqliteSettingsStore::open(dataDir);
            s->setString("nick", kAncho);
        }
        app = std::make_unique<tapete::app::App>(options);
        backend = std::make_unique<tapete::engine::HeadlessBackend>(app->world());
        fuentes = std::make_unique<Fuentes>(app->world());
    }
    ~Menus() {
        // The order matters: the fonts and the backend both refer to the app's world, so they go
        // before the app, and the folder is removed only once the app is gone.
        fuentes.reset();
        backend.reset();
        app.reset();
        fs::remove_all(dataDir);
    }
    World& world() { return app->world(); }
    // Each turn advances the app by 1/60 s but sleeps only 1 ms, while the limit is in real time.
    // The condition is looked at after a frame, and running out of time gives false.
    bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            backend->step(1.0 / 60);
            std::this_thread::sleep_for(1ms);
            if (done()) return true;
        }
        return false;
    }
    bool pedido(const std::string& name) {
        return stepUntil([&] {
            // All the lines recorded so far are searched, so a request that came in before this
            // call counts as well.
            for (const Json& j : server.lines())
                if (j.value("ev", "") == "recv" && j.value("name", "") == name) return true;
            return false;
        });
    }
    // Opens a screen over the menu once the connection is up.
    void abrir(std::string_view plantilla) {
        ASSERT_TRUE(stepUntil([&] { return server.count("connection") > 0; }));
        world().instantiate(plantilla);
    }
};

TEST(TextosCaben, NicksInTheLobbySeatsAndTheRankingLinesStayInsideTheirBoxes) {
    {
        Menus m;
        ASSERT_TRUE(m.fuentes->ok());
        m.abrir("CanvasMesas");
        ASSERT_TRUE(m.pedido("ShowMesas"));
        Json lista = {{"Mesas", Json::object()}};
        for (int t = 1; t <= 35; ++t)
            lista["Mesas"]["M-" + std::to_string(t)] = {
                {"njugadores", 4}, {"juegosequiporojo", 10}, {"juegosequipoazul", 3},
                {"jugadores", Jugadores(Persona(kAncho), Persona(kAcentos), Persona("WWWWWWWWWWWWWWWW"), Robot(kAcentos))}};
        m.server.emit("Mesas", lista);
        ASSERT_TRUE(m.stepUntil([&] {
            // The accented nick in a seat of the first table shows that the list has reached the
            // screen; measuring earlier would look at the seats as they were before it.
            auto* n = m.world().find("Canvas1/Asiento1/Texto");
            return n && n->text() && n->text()->text() == kAcentos;
        }));
        cabenEnSusCajas(m.world(), {"Asiento0/Texto", "Asiento1/Texto", "Asiento2/Texto", "Asiento3/Texto", "PuntosRojo"},
                        "lobby");
    }
    {
        Menus m;
        m.abrir("CanvasRankingMes");
        ASSERT_TRUE(m.pedido("PedirRankingMensual"));
        Json users = Json::array();
        for (const std::string& nick : {kAncho, kAcentos, std::string("WWWWWWWWWWWWWWWW")})
            users.push_back({{"id", nick}, {"nick", nick}, {"puntosmes", 123456}});
        m.server.emit("RecibirRankingMensual", {{"users", users}});
        ASSERT_TRUE(m.stepUntil([&] { return m.world().find("LineaRanking") != nullptr; }));
        // A condition that is never true just runs frames for 100 ms, which gives the new lines
        // time to be laid out. The false it returns is expected and ignored.
        m.stepUntil([] { return false; }, 100ms);
        cabenEnSusCajas(m.world(), {"Celda1", "Celda2", "Celda3"}, "monthly ranking");
    }
    {
        Menus m;
        // This screen gets an app and a scripted server of its own, so the "LineaRanking" waited
        // for cannot be one left by the monthly ranking.
        m.abrir("CanvasRankingGanadores");
        ASSERT_TRUE(m.pedido("PedirRankingGanadores"));
        m.server.emit("RecibirRankingGanadores", Ganadores({kAncho, kAcentos, "WWWWWWWWWWWWWWWW"}));
        ASSERT_TRUE(m.stepUntil([&] { return m.world().find("LineaRanking") != nullptr; }));
        m.stepUntil([] { return false; }, 100ms);
        cabenEnSusCajas(m.world(), {"Celda1", "Celda2", "Celda3"}, "winners");
    }
}

}  // namespace
