// Draw cost of a table-sized scene in the SDL backend: about 80 nodes (player panels, hands,
// trick areas, boards, texts with bold runs and emoji), 20 cards moving every frame. Textures are
// cached after the first frame, as in play. Needs a display (Xvfb in CI).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using namespace tapete::engine;
using tapete::engine::sdl::SdlBackend;
using tapete::engine::sdl::SdlOptions;

// The SDL scene and its window. backend comes after world so that it is destroyed first. When
// creation fails, backend stays null, error holds the reason and no node exists, so callers check
// backend before anything else.
struct Table {
    World world;
    std::unique_ptr<SdlBackend> backend;
    std::vector<Node*> cards;
    std::string error;
    int nodes = 0;

    // Takes the rectangle in scene coordinates, even for a child, and places the node by its
    // centre: {40, 40, 90, 135} becomes size 90 x 135 at (85, 107.5). A null parent makes a
    // top-level node. Going through here keeps the node count right.
    Node& add(Node* parent, const std::string& name, Rect r) {
        Node& n = parent ? parent->addChild(name) : world.createNode(name);
        n.setSize({r.w, r.h});
        n.setPosition(r.centre());
        ++nodes;
        return n;
    }

    // Width and height only size the window; the node rectangles below are always laid out for
    // 1280 x 720.
    explicit Table(int width = 1280, int height = 720) {
        // Resources' default root: <build>/assets, next to the program.
        SdlOptions options;
        options.width = width;
        options.height = height;
        // With vsync on, a presented frame would wait for the display and the benchmark would
        // measure the refresh rate.
        options.vsync = false;
        options.sound = false;
        backend = SdlBackend::create(world, options, &error);
        if (!backend) return;

        Node& table = add(nullptr, "CanvasJuego", {0, 0, 1280, 720});
        table.setPanel({20, 90, 40, 255});
        const Rect panels[4] = {{1100, 250, 170, 200}, {520, 10, 240, 110}, {10, 250, 170, 200}, {1040, 560, 230, 150}};
        for (int q = 0; q < 4; ++q) {
            // The panel's children are placed by offsets from this rectangle, since add() wants
            // scene coordinates.
            const Rect p = panels[q];
            Node& panel = add(&table, "canvasdatosjugador" + std::to_string(q), p);
            panel.setImage(q % 2 ? "rectangle-blue" : "rectangle-red");
            add(&panel, "Fondo", {p.x + 5, p.y + 5, p.w - 10, p.h - 10})
                .setPanel(q % 2 ? Color{0, 50, 100, 255} : Color{160, 0, 0, 255});
            add(&panel, "Nombre", {p.x + 10, p.y + p.h - 40, p.w - 20, 30}).setText("<b>Jugador</b> " + std::to_string(q), 20, kWhite);
            add(&panel, "Apuesta", {p.x + 10, p.y + 10, 80, 30}).setText("Solo", 18, kWhite);
            // Indexes 0, 5, 10 and 15, so the four panels show different avatars.
            add(&panel, "Avatar", {p.x + p.w / 2 - 40, p.y + 40, 80, 80}).setImage("AvataresBlack", q * 5);
        }
        for (int s = 0; s < 4; ++s) {
            add(&table, "CanvasPlayer" + std::to_string(s), {200.0f + s * 200, 560, 180, 140});
            // Integer % and / turn s into a 2 x 2 grid: s = 3 gives column 1 and row 1, at (660,
            // 360).
            add(&table, "CanvasCard" + std::to_string(s), {560.0f + (s % 2) * 100, 260.0f + (s / 2) * 100, 90, 135});
            add(&table, "CanvasWin" + std::to_string(s), {100.0f + s * 300, 150, 90, 135});
        }
        add(&table, "pinte", {40, 40, 90, 135}).setImage("Baraja_espanhola_completa", 49);
        add(&table, "noticias", {390, 200, 500, 40}).setText("Jugando Ana", 28, kWhite);
        add(&table, "juegosrojos", {20, 660, 60, 40}).setText("7", 32, kWhite);
        add(&table, "juegosazules", {90, 660, 60, 40}).setText("4", 32, kWhite);
        add(&table, "rojos", {20, 630, 60, 30}).setText("Rojos", 16, kWhite);
        add(&table, "azules", {90, 630, 60, 30}).setText("Azules", 16, kWhite);
        add(&table, "fondohandplayer", {160, 640, 200, 40}).setPanel({160, 0, 0, 255});
        add(&table, "handplayer", {160, 640, 200, 40}).setText("Luis", 22, kWhite);
        Node& bar = add(&table, "barratiempo", {390, 250, 500, 12});
        bar.setPanel({0, 0, 0, 120});
        add(&bar, "Fill", {390, 250, 350, 12}).setPanel({40, 130, 5, 255});
        Node& chat = add(&table, "Chat", {820, 10, 270, 60});
        chat.setPanel({0, 0, 0, 100});
        add(&chat, "Linea", {825, 15, 260, 50})
            .setText("<b>Ana:</b> hola <sprite=1> que tal <sprite=4>", 16, kWhite)
            .setAlignment(HAlign::Left, VAlign::Top);
        Node& error = add(&table, "canvaserror", {440, 320, 400, 60});
        error.setPanel({0, 0, 0, 180});
        add(&error, "Texto", {440, 320, 400, 60}).setText("Carta no valida.", 24, kWhite);
        Node& bids = add(&table, "panelapuesta", {400, 420, 480, 110});
        bids.setPanel({0, 0, 0, 140});
        const char* contracts[3] = {"Solo", "Varnela", "Quintola"};
        // Buttons start at x = 410, 530 and 650; the pass button below sits at 770, the next place
        // in the same row.
        for (int b = 0; b < 3; ++b) {
            Node& button = add(&bids, contracts[b], {410.0f + b * 120, 430, 110, 90});
            button.setPanel({230, 230, 230, 255});
            add(&button, "Imagen", {430.0f + b * 120, 435, 70, 50}).setImage("Copa");
            add(&button, "Texto", {410.0f + b * 120, 490, 110, 25}).setText(contracts[b], 18, kBlack);
        }
        Node& pass = add(&bids, "Paso", {770, 430, 100, 90});
        pass.setPanel({120, 120, 120, 255});
        add(&pass, "Texto", {770, 430, 100, 90}).setText("<b>Paso</b>", 22, kWhite);
        for (int s = 0; s < 2; ++s) {
            Node& song = add(&table, s ? "Cantar40" : "Cantar20", {900.0f + s * 110, 480, 100, 50});
            song.setPanel({200, 160, 0, 255});
            add(&song, "Texto", {900.0f + s * 110, 480, 100, 50}).setText(s ? "Las 40" : "Las 20", 20, kBlack);
        }
        // Cards are created last, all at the same spot; move() gives them their real positions.
        for (int c = 0; c < 20; ++c) {
            Node& card = add(&table, "Carta" + std::to_string(c), {0, 0, 90, 135});
            // Cards 0, 3, 6 up to 18 show the back. The others get a face index from suit-like
            // steps of 12 plus 0 to 4: card 7 gives 3 * 12 + 2 = 38, and the highest possible is
            // 40.
            if (c % 3 == 0) card.setImage("card_back", 0);
            else card.setImage("Baraja_espanhola_completa", (c % 4) * 12 + c % 5);
            cards.push_back(&card);
        }
        // The cards need their places before the warm-up draw; the timed loops then go on from
        // frame 1.
        move(0);
        backend->draw();  // rasterises every text and loads every sheet once
        // SDL may hold draw commands in a batch, so this pushes the warm-up work out before timing
        // starts.
        SDL_RenderFlush(backend->renderer());
    }

    // Positions depend only on the frame number and the card's index, with nothing accumulated, so
    // every run draws the same sequence. The centres stay within x 160 to 1120 and y 110 to 610,
    // inside the scene.
    void move(long frame) {
        for (size_t i = 0; i < cards.size(); ++i) {
            // Each card runs one unit ahead of the one before, which spreads them along the path:
            // card 5 at frame 100 has t = 2 + 5 = 7.
            const float t = static_cast<float>(frame) * 0.02f + static_cast<float>(i);
            cards[i]->setPosition({640 + 480 * std::sin(t * 0.7f), 360 + 250 * std::cos(t * 0.9f)});
            // Every fourth card turns, by 0.6 degrees a frame (0.02 * 30) and wrapped below 360;
            // the rest stay upright, so both kinds of draw are in the mix.
            cards[i]->setRotation(i % 4 == 0 ? std::fmod(t * 30.0f, 360.0f) : 0.0f);
        }
    }
};

std::string rendererName(SDL_Renderer* r) {
    // Zeroed first, so if SDL cannot fill it in, name is null and the label becomes "?".
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    return info.name ? info.name : "?";
}

// Drawing the tree and flushing the renderer's command batch (what a frame costs before present).
void BM_SdlDrawTable(benchmark::State& state) {
    Table table(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!table.backend) {
        state.SkipWithError(table.error.c_str());
        return;
    }
    // Read after the constructor's draw, which has already rasterised the scene's texts; the timed
    // frames should add none.
    const int rasterised = table.backend->texts().rasterisations();
    long frame = 0;
    for (auto _ : state) {
        // Moving the cards is inside the timed loop, so its cost is part of the result.
        table.move(++frame);
        table.backend->draw();
        // Without the flush the loop could time only the queueing of commands.
        SDL_RenderFlush(table.backend->renderer());
    }
    // A changed count means the time includes text rasterising, so the run is reported as an error
    // instead of as a draw cost.
    if (table.backend->texts().rasterisations() != rasterised) state.SkipWithError("texts were rasterised again");
    state.counters["nodes"] = table.nodes;
    state.SetLabel(rendererName(table.backend->renderer()));
}
// The arguments are the window's width and height. Real time is used because a driver may work or
// wait outside this thread's CPU time.
BENCHMARK(BM_SdlDrawTable)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the present (no vsync): the whole frame as the window shows it.
void BM_SdlDrawAndPresentTable(benchmark::State& state) {
    Table table;
    if (!table.backend) {
        state.SkipWithError(table.error.c_str());
        return;
    }
    long frame = 0;
    for (auto _ : state) {
        table.move(++frame);
        table.backend->draw();
        // Takes the place of the explicit flush in the benchmark above.
        table.backend->present();
    }
    state.counters["nodes"] = table.nodes;
    state.SetLabel(rendererName(table.backend->renderer()));
}
BENCHMARK(BM_SdlDrawAndPresentTable)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
