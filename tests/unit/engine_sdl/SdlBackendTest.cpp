// The SDL backend in a real window (Xvfb in CI): what it draws, read back from the renderer, and
// how SDL events reach the world.
#include "engine/sdl/SdlBackend.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace tapete::engine::sdl {
namespace {

constexpr Color kBackground{0, 80, 0, 255};
constexpr SDL_Color kCyan{0, 255, 255, 255};
constexpr SDL_Color kMagenta{255, 0, 255, 255};

// A read-back frame.
class Pixels {
public:
    explicit Pixels(SDL_Surface* s) : surface_(s) {}
    ~Pixels() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    SDL_Color at(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        const Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
    }
    SDL_Surface* surface() const { return surface_; }

private:
    SDL_Surface* surface_;
};

int difference(SDL_Color a, SDL_Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}
bool near(SDL_Color a, SDL_Color b, int tolerance = 24) { return difference(a, b) <= tolerance; }
SDL_Color sdl(Color c) { return {c.r, c.g, c.b, 255}; }

// Columns, within a box, holding pixels far from the background: [first, last], or {-1, -1}.
std::pair<int, int> inkColumns(const Pixels& px, SDL_Rect box, SDL_Color background) {
    int first = -1;
    int last = -1;
    for (int x = box.x; x < box.x + box.w; ++x) {
        for (int y = box.y; y < box.y + box.h; ++y) {
            if (difference(px.at(x, y), background) > 80) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

int countNear(const Pixels& px, SDL_Rect box, SDL_Color colour, int tolerance = 24) {
    int n = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
            if (near(px.at(x, y), colour, tolerance)) ++n;
    return n;
}

class PointerRecorder : public Behaviour, public PointerDownHandler {
public:
    std::vector<Vec2> downs;
    void onPointerDown(PointerEvent& e) override { downs.push_back(e.position); }
};

class SdlWindow : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code ignored;
        if (!png_.empty()) std::filesystem::remove(png_, ignored);
    }

    void SetUp() override {
        world.resources().setRoot(TAPETE_TEST_ASSETS);
        addFixtureSheet();
        std::string error;
        SdlOptions options;
        options.sound = false;
        options.vsync = false;
        options.allowOffscreen = true;  // pixels read back are real without a screen too
        backend = SdlBackend::create(world, options, &error);
        if (!backend) {
            if (error.rfind("No display", 0) == 0) GTEST_SKIP() << error;
            FAIL() << error;
        }
        Node& back = world.createNode("Fondo");
        back.setSize({1280, 720});
        back.setPosition({640, 360});
        back.setPanel(kBackground);
    }

    // Two flat sprites (0 cyan, 1 magenta) standing in for the emoji, so a test knows the colours.
    void addFixtureSheet() {
        // One file per process: ctest runs these tests side by side, and a sheet rewritten
        // while another test loads it comes out without its sprites.
        png_ = std::filesystem::path(::testing::TempDir()) /
               ("engine_sdl_flat_" + std::to_string(::getpid()) + ".png");
        const std::filesystem::path& png = png_;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        SDL_Rect left{0, 0, 32, 32};
        SDL_Rect right{32, 0, 32, 32};
        SDL_FillRect(s, &left, SDL_MapRGBA(s->format, kCyan.r, kCyan.g, kCyan.b, 255));
        SDL_FillRect(s, &right, SDL_MapRGBA(s->format, kMagenta.r, kMagenta.g, kMagenta.b, 255));
        ASSERT_EQ(IMG_SavePNG(s, png.string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        world.resources().addSheet({"FlatTest", {{0, 0, 32, 32}, {32, 0, 32, 32}}, png});
    }

    Node& place(const std::string& name, Rect r) {
        Node& n = world.createNode(name);
        n.setSize({r.w, r.h});
        n.setPosition(r.centre());
        return n;
    }

    Node& text(const std::string& name, Rect r, std::string s, bool bold = false) {
        Node& n = place(name, r);
        Text& t = n.setText(std::move(s), 32, kWhite);
        t.setAlignment(HAlign::Left, VAlign::Middle);
        t.setWrap(false);
        t.setBold(bold);
        return n;
    }

    void resize(int w, int h) {
        SDL_SetWindowSize(backend->window(), w, h);
        // The window manager (or Xvfb) answers asynchronously.
        for (int i = 0; i < 200; ++i) {
            backend->pumpEvents();
            int ow = 0;
            int oh = 0;
            SDL_GetRendererOutputSize(backend->renderer(), &ow, &oh);
            if (ow == w && oh == h && backend->letterbox().viewport().w > 0 &&
                std::abs(backend->letterbox().scale() - std::min(w / 1280.0f, h / 720.0f)) < 1e-4f)
                return;
            SDL_Delay(10);
        }
        FAIL() << "window did not take the size " << w << "x" << h;
    }

    World world;
    std::unique_ptr<SdlBackend> backend;
    std::filesystem::path png_;
};

TEST_F(SdlWindow, DrawsCardsTextsAndInlineSpritesWhereTheyBelong) {
    // Card faces from the game's sheet: plain, tinted red, turned a quarter.
    place("Carta", {100, 100, 90, 135}).setImage("Baraja_espanhola_completa", 0);
    place("Roja", {250, 100, 90, 135}).setImage("Baraja_espanhola_completa", 0, {255, 0, 0, 255});
    Node& turned = place("Girada", {400, 100, 90, 135});
    turned.setImage("Baraja_espanhola_completa", 0);
    turned.setRotation(90);
    // Regular and bold, the bold one once by weight and once by markup.
    text("Normal", {100, 300, 600, 50}, "Tapete Tapete");
    text("Negrita", {100, 360, 600, 50}, "Tapete Tapete", true);
    text("Marcada", {100, 420, 600, 50}, "<b>Tapete Tapete</b>");
    text("Emoji", {100, 500, 600, 50}, "ab<sprite=1>").text()->setSpriteSheet("FlatTest");
    // A clipping viewport holding a child larger than itself, and a turned panel.
    Node& view = place("Vista", {900, 100, 200, 100});
    view.setClipChildren(true);
    Node& inside = view.addChild("Dentro");
    inside.setSize({400, 400});
    inside.setPosition({1000, 150});
    inside.setPanel({200, 0, 0, 255});
    Node& bar = place("Barra", {900, 440, 200, 20});
    bar.setPanel({0, 0, 255, 255});
    bar.setRotation(90);

    backend->step(1.0 / 60);
    Pixels px(backend->capture());
    ASSERT_TRUE(px.ok()) << SDL_GetError();
    ASSERT_EQ(px.width(), 1280);
    IMG_SavePNG(px.surface(), "engine_sdl_scene.png");  // for a person to look at
    const SDL_Color bg = sdl(kBackground);

    // The card covers its rect and nothing outside it.
    int covered = 0;
    int samples = 0;
    for (int y = 105; y < 230; y += 5) {
        for (int x = 105; x < 185; x += 5) {
            ++samples;
            if (!near(px.at(x, y), bg)) ++covered;
        }
    }
    EXPECT_GT(covered, samples * 9 / 10) << covered << " of " << samples;
    EXPECT_TRUE(near(px.at(95, 160), bg));
    EXPECT_TRUE(near(px.at(195, 160), bg));
    // Tinted red: where the plain card is light, the red one has no green or blue left.
    int lightPairs = 0;
    for (int y = 105; y < 230; y += 5) {
        for (int x = 105; x < 185; x += 5) {
            const SDL_Color plain = px.at(x, y);
            if (plain.r > 200 && plain.g > 200 && plain.b > 200) {
                ++lightPairs;
                const SDL_Color red = px.at(x + 150, y);
                EXPECT_GT(red.r, 150);
                EXPECT_LT(red.g, 40);
                EXPECT_LT(red.b, 40);
            }
        }
    }
    EXPECT_GT(lightPairs, 10) << "the card face should be mostly light";
    // Turned a quarter: it now lies across (135 wide, 90 high) about the same centre (445, 167.5).
    EXPECT_FALSE(near(px.at(445 + 60, 167), bg));
    EXPECT_FALSE(near(px.at(445 - 60, 167), bg));
    EXPECT_TRUE(near(px.at(445, 167 + 55), bg));
    EXPECT_TRUE(near(px.at(445, 167 - 55), bg));

    // Text: ink inside each text box, starting at the left edge; bold is wider than regular.
    const auto regular = inkColumns(px, {100, 300, 600, 50}, bg);
    const auto bold = inkColumns(px, {100, 360, 600, 50}, bg);
    const auto marked = inkColumns(px, {100, 420, 600, 50}, bg);
    ASSERT_GE(regular.first, 100);
    ASSERT_GE(bold.first, 100);
    EXPECT_LT(regular.first, 110);
    EXPECT_GT(regular.second - regular.first, 150);  // thirteen characters at 32 px
    EXPECT_GT(bold.second - bold.first, regular.second - regular.first + 10);
    EXPECT_EQ(marked, bold);
    EXPECT_GT(countNear(px, {100, 300, 600, 50}, {255, 255, 255, 255}, 4), 0);
    // The text is white on green: no other colour shows up in its box.
    EXPECT_EQ(countNear(px, {100, 300, 600, 50}, kMagenta), 0);

    // The inline sprite: a square of magenta about a line high, right after "ab", none of cyan.
    const auto ab = inkColumns(px, {100, 500, 600, 50}, bg);
    const int magenta = countNear(px, {100, 500, 600, 50}, kMagenta);
    EXPECT_GT(magenta, 28 * 28);
    EXPECT_LT(magenta, 45 * 45);
    EXPECT_EQ(countNear(px, {100, 500, 600, 50}, kCyan), 0);
    int firstMagenta = -1;
    int lastMagenta = -1;
    for (int x = 100; x < 700; ++x) {
        if (near(px.at(x, 525), kMagenta)) {
            if (firstMagenta < 0) firstMagenta = x;
            lastMagenta = x;
        }
    }
    ASSERT_GT(firstMagenta, 0);
    EXPECT_GT(firstMagenta, ab.first + 30);  // after the two letters
    EXPECT_LT(firstMagenta, ab.first + 60);
    EXPECT_NEAR(ab.second, lastMagenta, 1);  // and nothing after the sprite

    // Clipping: the child shows only inside its viewport.
    EXPECT_TRUE(near(px.at(1000, 150), {200, 0, 0, 255}));
    EXPECT_TRUE(near(px.at(1000, 250), bg));
    EXPECT_TRUE(near(px.at(1150, 150), bg));
    // The turned bar stands upright.
    EXPECT_TRUE(near(px.at(1000, 450 + 80), {0, 0, 255, 255}));
    EXPECT_TRUE(near(px.at(1000 + 80, 450), bg));
}

TEST_F(SdlWindow, WindowIsTitledTapeteAndResizable) {
    EXPECT_STREQ(SDL_GetWindowTitle(backend->window()), "Tapete");
    EXPECT_NE(SDL_GetWindowFlags(backend->window()) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_EQ(world.screenWidth(), 1280);
    EXPECT_EQ(world.screenHeight(), 720);
}

TEST_F(SdlWindow, UnchangedTextIsRasterisedOnce) {
    Node& n = text("Noticias", {100, 100, 600, 50}, "Mi turno");
    text("Otro", {100, 200, 600, 50}, "Hablando Ana");
    backend->step(1.0 / 60);
    const int afterFirst = backend->texts().rasterisations();
    EXPECT_EQ(afterFirst, 2);
    for (int i = 0; i < 10; ++i) backend->step(1.0 / 60);
    EXPECT_EQ(backend->texts().rasterisations(), afterFirst);

    n.text()->setText("Hablo");
    backend->step(1.0 / 60);
    EXPECT_EQ(backend->texts().rasterisations(), afterFirst + 1);
    // Opacity is applied when drawing; the text seen before is still cached.
    n.text()->setColor({255, 255, 255, 100});
    n.text()->setText("Mi turno");
    backend->step(1.0 / 60);
    EXPECT_EQ(backend->texts().rasterisations(), afterFirst + 1);
    // A new colour changes the pixels.
    n.text()->setColor({255, 0, 0, 255});
    backend->step(1.0 / 60);
    EXPECT_EQ(backend->texts().rasterisations(), afterFirst + 2);
}

// A background of many layers drawn once into a picture: the frame is the same pixel for pixel,
// and the picture is drawn again only when something in the subtree or the window size changes.
TEST_F(SdlWindow, CachedSubtreeShowsTheSamePixelsAndIsRedrawnOnlyOnChange) {
    Node& cloth = place("Cloth", {200, 100, 600, 400});
    cloth.setPanel({90, 40, 20, 255});
    for (int i = 0; i < 12; ++i) {
        Node& layer = cloth.addChild("Layer");
        layer.setSize({580.0f - i * 40, 380.0f - i * 25});
        layer.setPosition({500, 300});
        layer.setPanel({static_cast<Uint8>(10 + i * 8), static_cast<Uint8>(60 + i * 10), 30, 255});
    }
    Node& line = cloth.addChild("Line");
    line.setSize({400, 4});
    line.setPosition({500, 200});
    line.setPanel({255, 255, 255, 60});
    Node& picture = cloth.addChild("Picture");
    picture.setSize({64, 64});
    picture.setPosition({300, 400});
    picture.setRotation(30);
    picture.setImage("FlatTest", 1);
    Node& card = place("Card", {450, 250, 90, 135});  // above the cloth, moves every frame
    card.setImage("FlatTest", 0);

    // At the design size and at a size where edges fall between pixels.
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1366, 768}, std::pair{1280, 720}}) {
        resize(w, h);
        cloth.setCacheDrawing(false);
        // The first frames after a resize can be read back before the new buffer is filled.
        for (int i = 0; i < 3; ++i) backend->step(1.0 / 60);
        Pixels plain(backend->capture());
        cloth.setCacheDrawing(true);
        const long redraws = backend->cacheRedraws();
        Pixels cached(backend->capture());
        ASSERT_TRUE(plain.ok() && cached.ok());
        EXPECT_EQ(backend->cacheRedraws(), redraws + 1);
        int different = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) different += difference(plain.at(x, y), cached.at(x, y)) != 0;
        EXPECT_EQ(different, 0) << w << "x" << h;
    }
    EXPECT_EQ(backend->cacheRedraws(), 3);

    for (int i = 0; i < 10; ++i) {
        card.setPosition(card.position() + Vec2{5, 0});
        backend->step(1.0 / 60);
    }
    EXPECT_EQ(backend->cacheRedraws(), 3);
    Pixels moved(backend->capture());
    EXPECT_TRUE(near(moved.at(550, 300), kCyan));

    // A change inside shows at once.
    cloth.child(11)->setPanel({200, 0, 0, 255});
    Pixels changed(backend->capture());
    EXPECT_EQ(backend->cacheRedraws(), 4);
    EXPECT_TRUE(near(changed.at(440, 300), {200, 0, 0, 255}, 2));

    resize(960, 540);
    for (int i = 0; i < 3; ++i) backend->step(1.0 / 60);
    Pixels smaller(backend->capture());
    EXPECT_EQ(backend->cacheRedraws(), 5);  // once, for the new size
    EXPECT_TRUE(near(smaller.at(330, 225), {200, 0, 0, 255}, 2));

    cloth.setActive(false);
    Pixels gone(backend->capture());
    EXPECT_TRUE(near(gone.at(330, 225), sdl(kBackground), 2));
}

struct WindowCase {
    int width;
    int height;
};

class SdlWindowSizes : public SdlWindow, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(SdlWindowSizes, PointerAtTheWindowCentreIsTheDesignCentre) {
    const WindowCase c = GetParam();
    Node& area = place("Area", {0, 0, 1280, 720});
    auto& recorder = area.addBehaviour<PointerRecorder>();
    resize(c.width, c.height);
    ASSERT_FALSE(HasFatalFailure());

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(backend->window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = c.width / 2;
    e.button.y = c.height / 2;
    SDL_PushEvent(&e);
    backend->step(1.0 / 60);
    ASSERT_EQ(recorder.downs.size(), 1u);
    EXPECT_NEAR(recorder.downs[0].x, 640.0f, 0.01f);
    EXPECT_NEAR(recorder.downs[0].y, 360.0f, 0.01f);
    EXPECT_EQ(world.screenWidth(), c.width);
    EXPECT_EQ(world.screenHeight(), c.height);

    // The design area fills the window's shorter way; the rest is black bars.
    Pixels px(backend->capture());
    ASSERT_TRUE(px.ok());
    const PixelRect v = backend->letterbox().viewport();
    EXPECT_TRUE(near(px.at(c.width / 2, c.height / 2), sdl(kBackground)));
    if (v.y >= 2) {
        EXPECT_TRUE(near(px.at(c.width / 2, static_cast<int>(v.y / 2)), {0, 0, 0, 255}));
        EXPECT_TRUE(near(px.at(c.width / 2, static_cast<int>(v.y) + 2), sdl(kBackground)));
    }
    if (v.x >= 2) {
        EXPECT_TRUE(near(px.at(static_cast<int>(v.x / 2), c.height / 2), {0, 0, 0, 255}));
        EXPECT_TRUE(near(px.at(static_cast<int>(v.x) + 2, c.height / 2), sdl(kBackground)));
    }
}

INSTANTIATE_TEST_SUITE_P(Letterbox, SdlWindowSizes,
                         ::testing::Values(WindowCase{1280, 720}, WindowCase{1000, 1000}, WindowCase{800, 600},
                                           WindowCase{1600, 600}, WindowCase{1920, 1080}));

// SDL events and what the world makes of them.
TEST_F(SdlWindow, TurnsSdlEventsIntoWorldEvents) {
    int backs = 0;
    std::vector<bool> pauses;
    std::string typed;
    world.onBackKey.addListener([&] { ++backs; });
    world.onApplicationPause.addListener([&](bool paused) { pauses.push_back(paused); });

    // Other windows on the same display (tests run in parallel) move the real focus; only the
    // focus changes made here count.
    constexpr Sint32 kOurs = 0x7A7E;
    SDL_SetEventFilter(
        [](void*, SDL_Event* e) {
            const bool focus = e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                                             e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            return focus && e->window.data1 != kOurs ? 0 : 1;
        },
        nullptr);
    auto push = [&](SDL_Event e) {
        if (e.type == SDL_WINDOWEVENT) {
            e.window.windowID = SDL_GetWindowID(backend->window());
            e.window.data1 = kOurs;
        }
        SDL_PushEvent(&e);
    };
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    push(key);
    key.key.repeat = 1;  // a held key is one back press
    push(key);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    push(focus);  // reported once
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(focus);
    backend->step(1.0 / 60);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(world.quitRequested());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_EQ(backend->run({}), 0);  // returns once the world has seen the quit
    EXPECT_TRUE(world.quitRequested());
    SDL_SetEventFilter(nullptr, nullptr);
}

// The window's own mouse events reach a button, and each state is drawn: darker under the pointer,
// darker still while held, dim when it cannot act.
TEST_F(SdlWindow, AButtonIsDrawnByItsState) {
    // Windows of tests running beside this one move under the real pointer; only our events count.
    constexpr Uint32 kOurMouse = 7;
    SDL_SetEventFilter(
        [](void*, SDL_Event* e) {
            const bool mouse = e->type == SDL_MOUSEMOTION || e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP;
            const Uint32 which = e->type == SDL_MOUSEMOTION ? e->motion.which : e->button.which;
            return mouse && which != kOurMouse ? 0 : 1;
        },
        nullptr);
    Node& n = place("Boton", {100, 100, 200, 80});
    n.setPanel({240, 240, 240, 255});
    Button& b = n.addBehaviour<Button>();
    backend->step(1.0 / 60);
    auto light = [&] {
        Pixels px(backend->capture());
        const SDL_Color c = px.at(200, 140);
        return c.r + c.g + c.b;
    };
    auto mouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = kOurMouse;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = kOurMouse;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        e.motion.windowID = SDL_GetWindowID(backend->window());
        SDL_PushEvent(&e);
        backend->step(1.0 / 60);
    };
    const int plain = light();
    mouse(SDL_MOUSEMOTION, 200, 140);
    const int hovered = light();
    mouse(SDL_MOUSEBUTTONDOWN, 200, 140);
    const int held = light();
    mouse(SDL_MOUSEBUTTONUP, 200, 140);
    mouse(SDL_MOUSEMOTION, 900, 600);
    const int away = light();
    b.setInteractable(false);
    backend->step(1.0 / 60);
    const int dead = light();
    SDL_SetEventFilter(nullptr, nullptr);

    EXPECT_LT(hovered, plain);
    EXPECT_LT(held, hovered);
    EXPECT_EQ(away, plain);
    EXPECT_LT(dead, plain);
}

TEST_F(SdlWindow, OneFingerIsThePointerAndTouchIsNotCountedTwice) {
    Node& area = place("Area", {0, 0, 1280, 720});
    auto& recorder = area.addBehaviour<PointerRecorder>();
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 8, 0.75f, 0.5f);  // a second finger meanwhile
    SDL_Event synthetic{};                   // the mouse press SDL makes from the touch
    synthetic.type = SDL_MOUSEBUTTONDOWN;
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    synthetic.button.button = SDL_BUTTON_LEFT;
    synthetic.button.x = 320;
    synthetic.button.y = 360;
    SDL_PushEvent(&synthetic);
    backend->step(1.0 / 60);
    ASSERT_EQ(recorder.downs.size(), 1u);
    EXPECT_NEAR(recorder.downs[0].x, 320.0f, 0.01f);
    EXPECT_NEAR(recorder.downs[0].y, 360.0f, 0.01f);

    finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 8, 0.75f, 0.5f);  // after the first lifts, another one is the pointer
    backend->step(1.0 / 60);
    ASSERT_EQ(recorder.downs.size(), 2u);
    EXPECT_NEAR(recorder.downs[1].x, 960.0f, 0.01f);
}

TEST_F(SdlWindow, TypedTextReachesTheFocusedField) {
    Node& box = place("Chat", {100, 100, 400, 40});
    box.setPanel({255, 255, 255, 255});
    auto& field = box.addBehaviour<TextField>();
    backend->step(1.0 / 60);
    field.focus();
    backend->step(1.0 / 60);
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "hol\xC3\xA1", sizeof(e.text.text));
    SDL_PushEvent(&e);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&key);
    backend->step(1.0 / 60);
    EXPECT_EQ(field.text(), "hol");
    field.blur();
    backend->step(1.0 / 60);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Frames of a still scene present nothing; any change the drawing reads presents once more.
TEST_F(SdlWindow, OnlyAChangedSceneIsDrawnAgain) {
    Node& panel = place("Panel", {100, 100, 200, 100});
    panel.setPanel({10, 200, 30, 255});
    Node& label = place("Texto", {100, 300, 300, 40});
    label.setText("Hola", 24, kWhite);
    // The window's own events (shown, exposed) may ask for its pixels once or twice at first.
    auto quieto = [&] {
        for (int i = 0, sin = 0; i < 300 && sin < 10; ++i) {
            const long antes = backend->framesDrawn();
            backend->step(1.0 / 60);
            sin = backend->framesDrawn() == antes ? sin + 1 : 0;
        }
    };
    quieto();
    const long still = backend->framesDrawn();
    for (int i = 0; i < 20; ++i) backend->step(1.0 / 60);
    EXPECT_LE(backend->framesDrawn(), still + 1) << "a still scene is not drawn again";

    struct Cambio {
        const char* what;
        std::function<void()> apply;
    };
    const Cambio cambios[] = {
        {"moved", [&] { panel.setPosition(panel.position() + Vec2{4, 0}); }},
        {"recoloured", [&] { panel.setPanel({200, 10, 30, 255}); }},
        {"new text", [&] { label.text()->setText("Adiós"); }},
        {"hidden", [&] { label.setActive(false); }},
        {"dimmed", [&] { panel.setLook({0.5f, 1.0f}); }},
    };
    for (const Cambio& c : cambios) {
        quieto();
        const long before = backend->framesDrawn();
        c.apply();
        backend->step(1.0 / 60);
        EXPECT_EQ(backend->framesDrawn(), before + 1) << c.what;
        for (int i = 0; i < 10; ++i) backend->step(1.0 / 60);
        EXPECT_LE(backend->framesDrawn(), before + 2) << c.what << ", then still";
    }
}

TEST_F(SdlWindow, RunStopsAfterMaxFramesAtSixtyPerSecond) {
    const Uint64 start = SDL_GetTicks64();
    EXPECT_EQ(backend->run({.maxFrames = 30}), 0);
    const Uint64 elapsed = SDL_GetTicks64() - start;
    EXPECT_EQ(world.clock().frameCount(), 30);
    EXPECT_LT(backend->framesDrawn(), 10) << "a still scene is drawn once (and again when the window is exposed)";
    // Paced, not free-running: 30 frames at 60 Hz take about half a second.
    EXPECT_GE(elapsed, 400u);
}

TEST(SdlDisplay, AnInvisibleFallbackWindowCountsAsNoDisplay) {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    if (old) GTEST_SKIP() << "SDL_VIDEODRIVER is set to " << old;
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    unsetenv("DISPLAY");
    World world;
    std::string error;
    auto backend = SdlBackend::create(world, {}, &error);
    if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (backend) GTEST_SKIP() << "a display is reachable without DISPLAY (Wayland?)";
    EXPECT_EQ(error.rfind("No display", 0), 0u) << error;
}

TEST(SdlSound, WithoutAudioDeviceItLogsOnceAndStaysSilent) {
    std::vector<std::string> lines;
    setLogSink([&](std::string_view l) { lines.emplace_back(l); });
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no_such_audio_driver", 1);
    {
        Resources resources;
        resources.setRoot(TAPETE_TEST_ASSETS);
        SoundPlayer player(resources);
        EXPECT_FALSE(player.available());
        EXPECT_FALSE(player.play("carta"));
        EXPECT_FALSE(player.play("voz0/paso"));
    }
    if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    setLogSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "no sound device, running silent");
}

}  // namespace
}  // namespace tapete::engine::sdl
