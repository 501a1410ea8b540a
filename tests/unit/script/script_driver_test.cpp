// The script driver on a small headless scene: what it does reaches the scene only as input
// events, and each way a line can fail is told with the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/Script.h"
#include "app/ScriptDriver.h"
#include "engine/Button.h"
#include "engine/HeadlessBackend.h"
#include "engine/ScrollList.h"
#include "engine/TextField.h"
#include "engine/World.h"
#include "platform/Log.h"

using namespace tapete;
using engine::Node;

namespace {

// Records the drag it gets, as a card would.
class Arrastrable final : public engine::Behaviour,
                          public engine::BeginDragHandler,
                          public engine::DragHandler,
                          public engine::EndDragHandler {
public:
    void onBeginDrag(engine::PointerEvent&) override { ++empiezos; }
    void onDrag(engine::PointerEvent&) override { ++movimientos; }
    void onEndDrag(engine::PointerEvent&) override { ++finales; }
    int empiezos = 0, movimientos = 0, finales = 0;
};

class Zona final : public engine::Behaviour, public engine::DropHandler {
public:
    void onDrop(engine::PointerEvent& e) override {
        // The event may come without a dragged node, so the pointer is checked before its name is
        // read.
        if (e.pointerDrag) soltado = e.pointerDrag->name();
    }
    std::string soltado;
};

// Shows its node's "Tarde" child once `segundos` of real time have passed.
class Aparece final : public engine::Behaviour {
public:
    explicit Aparece(double s) : segundos(s) {}
    void update() override {
        // Looks among the children of its own node, so it has to sit on the parent of "Tarde", and
        // that child must exist by the first update.
        if (time().realtimeSinceStartup() >= segundos) node().findChild("Tarde")->setActive(true);
    }
    double segundos;
};

// A screen with something for each kind of script line: buttons free, covered and hidden, a list
// longer than its view, a text field, a card to drag and a late node. `backend` is built from
// `world` and must stay declared after it. The listeners keep `this`, so a scene must not be
// copied or moved once built.
struct Escena {
    engine::World world;
    engine::HeadlessBackend backend{world};
    std::vector<std::string> pulsados;
    engine::ScrollList* lista = nullptr;
    engine::TextField* campo = nullptr;
    std::vector<std::string> enviados;
    int atras = 0;
    engine::Subscription atrasSub;

    Escena() {
        Node& pantalla = world.createNode("Pantalla");
        pantalla.setSize({1280, 720});
        pantalla.setLocalPosition({0, 0});
        // Positions count from the middle of the parent, while dumps and messages count from the
        // top left corner: -500, -300 on a 1280 by 720 screen is 640 - 500 = 140, 360 - 300 = 60.
        boton(pantalla, "A", {-500, -300});
        boton(pantalla, "B", {-300, -300});
        Node& velo = pantalla.addChild("Velo");  // over B only
        // 150 wide around -300, it reaches from -375 to -225: all of B is under it, and A, which
        // ends at -440, stays free.
        velo.setSize({150, 150});
        velo.setLocalPosition({-300, -300});
        velo.setPanel({0, 0, 0, 100});
        Node& oculto = pantalla.addChild("Oculto");
        // Dentro is itself active; it is hidden only through this parent.
        oculto.setActive(false);
        boton(oculto, "Dentro", {0, 0});

        Node& viewport = pantalla.addChild("Lista");
        viewport.setSize({300, 200});
        viewport.setLocalPosition({400, 0});
        lista = &viewport.addBehaviour<engine::ScrollList>();
        // Twenty rows of 50 need at least 1000 in a view 200 high, so most of them can be reached
        // only by scrolling.
        for (int i = 0; i < 20; ++i) {
            Node& fila = *lista->content();
            Node& b = boton(fila, "Fila" + std::to_string(i), {0, 0});
            b.setSize({280, 50});
        }

        Node& c = pantalla.addChild("Campo");
        c.setSize({300, 60});
        c.setLocalPosition({0, 200});
        c.setPanel({255, 255, 255, 255});
        campo = &c.addBehaviour<engine::TextField>();
        campo->onSubmit.addListener([this](const std::string& t) { enviados.push_back(t); });

        Node& carta = pantalla.addChild("Carta");
        carta.setSize({80, 120});
        carta.setLocalPosition({-400, 100});
        carta.setPanel({200, 0, 0, 255});
        carta.addBehaviour<Arrastrable>();
        Node& tapete = pantalla.addChild("Tapete");
        tapete.setSize({200, 200});
        tapete.setLocalPosition({-100, 0});
        tapete.setPanel({0, 120, 0, 255});
        tapete.addBehaviour<Zona>();
        tapete.setAsFirstSibling();

        Node& tarde = pantalla.addChild("Tarde");
        tarde.setActive(false);
        tarde.setText("Ya", 20);
        // 0.3 s is longer than the 0.1 and 0.2 s waits that must fail and well within the 2 s one
        // that must succeed.
        pantalla.addBehaviour<Aparece>(0.3);

        // The title has no text of its own, and its first child has none either, so reading it
        // means looking further down to "Texto".
        Node& titulo = pantalla.addChild("Titulo");
        titulo.setSize({400, 60});
        titulo.setLocalPosition({0, -200});
        titulo.addChild("Sombra");
        titulo.addChild("Texto").setText("Mesa 5: Esperando", 24);

        atrasSub = world.onBackKey.subscribe([this] { ++atras; });
    }

    // Makes a button that adds its name to `pulsados` when clicked, so the tests see both which
    // buttons were pressed and in what order. The name is captured by copy because the argument is
    // gone by the time of the click.
    Node& boton(Node& parent, const std::string& name, engine::Vec2 at) {
        Node& n = parent.addChild(name);
        n.setSize({120, 60});
        n.setLocalPosition(at);
        n.setPanel({240, 240, 220, 255});
        n.addBehaviour<engine::Button>().onClick.addListener([this, name] { pulsados.push_back(name); });
        return n;
    }

    // Runs the script until it ends (or 20 s of frames).
    app::ScriptDriver& correr(const std::string& texto, app::ScriptDriver::Shot shot = {}) {
        auto parsed = app::parseScript(texto);
        // What follows << is evaluated only when the check fails, so `why` is read only when there
        // is an error to read it from.
        EXPECT_FALSE(parsed.error) << parsed.error->why;
        auto& d = world.createNode("Guion").addBehaviour<app::ScriptDriver>("t.txt", std::move(parsed.commands));
        if (shot) d.setShot(std::move(shot));
        // The driver advances as the world is stepped. If the frames run out, finished() and
        // failed() are both still false, so a test that relies on the script's end has to ask for
        // finished().
        for (int i = 0; i < 1200 && !d.finished() && !d.failed(); ++i) backend.step();
        return d;
    }
};

TEST(ScriptDriver, ClicksReachButtonsAsPointerInputOnlyWhereAPersonCouldPress) {
    Escena e;
    // "Dentro|A": the first of them shown.
    auto& d = e.correr("click A\nclick Fila15\nclick Pantalla/Lista/Content/Fila0\nclick Dentro|A");
    ASSERT_FALSE(d.failed());
    // Fila0 comes after Fila15, so the list, scrolled down for the one, has to be scrolled back up
    // for the other.
    EXPECT_EQ(e.pulsados, (std::vector<std::string>{"A", "Fila15", "Fila0", "A"}));
    EXPECT_TRUE(d.finished());
    EXPECT_FALSE(e.world.quitRequested()) << "only quit ends the run";
}

TEST(ScriptDriver, ANodeOutOfItsListIsScrolledIntoViewWithTheWheel) {
    Escena e;
    // The view starts at the top, so the offset at the end can only come from the script.
    ASSERT_EQ(e.lista->scrollOffset(), 0.0f);
    auto& d = e.correr("click Fila19");
    ASSERT_FALSE(d.failed());
    EXPECT_EQ(e.pulsados, std::vector<std::string>{"Fila19"});
    EXPECT_GT(e.lista->scrollOffset(), 0.0f);
}

TEST(ScriptDriver, TypingGoesToTheFocusedFieldAndKeysToTheWorld) {
    Escena e;
    auto& d = e.correr("click Campo\ntype Hola ñu\nkey Enter\nkey Escape\nkey Tab");
    ASSERT_FALSE(d.failed());
    // Enter submits the text but leaves it in the field. The ñ takes two bytes in UTF-8, so typing
    // byte by byte would spoil it.
    EXPECT_EQ(e.campo->text(), "Hola ñu");
    EXPECT_EQ(e.enviados, std::vector<std::string>{"Hola ñu"});
    EXPECT_EQ(e.atras, 1);
}

TEST(ScriptDriver, DragCarriesTheNodeOntoTheDropArea) {
    Escena e;
    auto& d = e.correr("drag Carta Tapete");
    ASSERT_FALSE(d.failed());
    auto* a = e.world.find("Carta")->getBehaviour<Arrastrable>();
    EXPECT_EQ(a->empiezos, 1);
    // The pointer travels in several moves instead of jumping to its goal, as the drag handlers
    // would see from a hand.
    EXPECT_GT(a->movimientos, 1);
    EXPECT_EQ(a->finales, 1);
    EXPECT_EQ(e.world.find("Tapete")->getBehaviour<Zona>()->soltado, "Carta");
}

TEST(ScriptDriver, UntilWaitsForANodeToShowExpectReadsItsText) {
    Escena e;
    // Nadie never exists, so the wait ends through the second name, once Aparece has shown Tarde.
    auto& d = e.correr("until Nadie|Tarde 2\nexpect Tarde Ya\nexpect Titulo Mesa 5: Esperando\nquit");
    ASSERT_FALSE(d.failed());
    EXPECT_GE(e.world.clock().realtimeSinceStartup(), 0.3);
    EXPECT_TRUE(d.finished());
    EXPECT_TRUE(e.world.quitRequested());
}

TEST(ScriptDriver, AFailingLineStopsTheRunWithOneMessageNamingIt) {
    struct Case {
        const char* script;
        const char* message;  // the whole logged line
    };
    // The first row fails on its second line, the others on the first. B's point, (340, 60), is
    // its centre: 640 - 300 and 360 - 300. A text has to match whole, so "Mesa 5:" is refused
    // although the title begins with it.
    const Case cases[] = {
        {"click A\nclick Nadie", "t.txt:2: \"click Nadie\": there is no node Nadie"},
        {"click Dentro", "t.txt:1: \"click Dentro\": Dentro is not shown"},
        {"click B", "t.txt:1: \"click B\": Pantalla/B cannot be pressed at (340, 60): covered by Pantalla/Velo"},
        {"type hola", "t.txt:1: \"type hola\": no text field has the focus"},
        {"until Nunca 0.2", "t.txt:1: \"until Nunca 0.2\": Nunca did not appear within 0.2 s"},
        {"until Dentro 0.1", "t.txt:1: \"until Dentro 0.1\": Dentro was still hidden after 0.1 s"},
        {"expect Titulo Mesa 5:", "t.txt:1: \"expect Titulo Mesa 5:\": Titulo shows \"Mesa 5: Esperando\", not \"Mesa 5:\""},
        {"drag Carta Oculto", "t.txt:1: \"drag Carta Oculto\": Oculto is not shown"},
        {"shot x.png", "t.txt:1: \"shot x.png\": no window to take a picture of (--headless)"},
        {"dump /nonexistent-dir/x.json", "t.txt:1: \"dump /nonexistent-dir/x.json\": could not write /nonexistent-dir/x.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        platform::LogCapture log;
        Escena e;
        // A click that would succeed is added after each script; its missing press shows that the
        // run stopped at the failing line.
        auto& d = e.correr(std::string(c.script) + "\nclick A");
        EXPECT_TRUE(d.failed());
        // A failure asks the world to quit by itself, without a quit line in the script.
        EXPECT_TRUE(e.world.quitRequested());
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.message});
        // The line after the failing one never ran.
        EXPECT_EQ(std::count(e.pulsados.begin(), e.pulsados.end(), "A"), std::string(c.script).starts_with("click A"));
    }
}

TEST(ScriptDriver, ShotHandsTheFileToTheWindowAndItsRefusalFailsTheLine) {
    platform::LogCapture log;
    Escena e;
    std::vector<std::string> pedidas;
    // The callback stands in for the window: true means the picture was written, and on false the
    // text left in `why` becomes the end of the logged message.
    auto& d = e.correr("shot a.png\nshot b.png", [&](const std::filesystem::path& p, std::string& why) {
        pedidas.push_back(p.string());
        if (p == "b.png") why = "disk full";
        return p == "a.png";
    });
    EXPECT_TRUE(d.failed());
    EXPECT_EQ(pedidas, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"t.txt:2: \"shot b.png\": disk full"});
}

TEST(ScriptDriver, DumpListsTheShownNodesAndHiddenOnesWithoutTheirInsides) {
    Escena e;
    // The process number keeps test runs going on at the same time from writing to each other's
    // file.
    const auto file = std::filesystem::temp_directory_path() / ("dump-" + std::to_string(::getpid()) + ".json");
    auto& d = e.correr("dump " + file.string());
    ASSERT_FALSE(d.failed());
    std::ifstream in(file);
    const auto j = nlohmann::json::parse(in);
    // Removed as soon as it is parsed, so a failing check below leaves no file behind.
    std::filesystem::remove(file);
    std::map<std::string, nlohmann::json> porRuta;
    for (const auto& n : j) porRuta[n["path"].get<std::string>()] = n;
    // Asked first because operator[] on the map would quietly add an empty entry for a missing
    // path.
    ASSERT_TRUE(porRuta.count("Pantalla/A"));
    const auto& a = porRuta["Pantalla/A"];
    EXPECT_EQ(a["name"], "A");
    EXPECT_EQ(a["visible"], true);
    EXPECT_TRUE(a["text"].is_null());
    EXPECT_EQ(a["position"], nlohmann::json::array({140.0, 60.0}));
    EXPECT_EQ(a["size"], nlohmann::json::array({120.0, 60.0}));
    EXPECT_EQ(porRuta["Pantalla/Titulo/Texto"]["text"], "Mesa 5: Esperando");
    ASSERT_TRUE(porRuta.count("Pantalla/Oculto"));
    EXPECT_EQ(porRuta["Pantalla/Oculto"]["visible"], false);
    // A hidden node is listed itself, but the dump does not go down into it.
    EXPECT_FALSE(porRuta.count("Pantalla/Oculto/Dentro"));
    EXPECT_TRUE(porRuta.count("Pantalla/Lista/Content/Fila19")) << "clipped rows are part of the scene";
}

}  // namespace
