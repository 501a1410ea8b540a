// Headless frame cost of a table-sized scene: about 80 nodes, 20 cards in flight, each stepping
// toward its target area every frame and moving on to the next area when it lands.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/HeadlessBackend.h"

using namespace tapete::engine;

namespace {

// One card's endless trip: update() steps it toward its target area, and on landing it is reset
// there, given its next target and put back under the table by fly() in the same call.
class Flight : public Behaviour {
 public:
  // Shared by the flights of every Table in the process, so a benchmark has to zero it before
  // counting.
  static inline long landings = 0;
  Flight(Node* table, std::vector<Node*>* areas, int first) : table_(table), areas_(areas), next_(first) {}
  void start() override { fly(); }
  void update() override {
    Node* target = (*areas_)[static_cast<std::size_t>(next_)];
    // Scaled by the frame's delta: with 1/60 s the step is 1.78 * 1000 / 60, about 29.7 units.
    const float step = velocidad_ * 1000.0f * static_cast<float>(world().clock().deltaTime());
    node().setPosition(moveTowards(node().position(), target->position(), step));
    if (distance(node().position(), target->position()) < 1.0f) {
      node().setParent(target, false);
      node().setLocalPosition({0, 0});
      node().setRotation(0);
      // 5 and the 12 areas share no factor, so a card visits every area before repeating: 4, 9, 2,
      // 7, 0, 5 and so on. With 10 areas it would only alternate between two.
      next_ = (next_ + 5) % static_cast<int>(areas_->size());
      ++landings;
      fly();
    }
  }

 private:
  void fly() { node().setParent(table_, true); }
  Node* table_;
  std::vector<Node*>* areas_;
  int next_;
  float velocidad_ = 1.78f;
};

// world is declared before backend because backend is built from it and must be destroyed first.
// The flights keep the address of areas, so a Table has to stay where it was built.
struct Table {
  World world;
  HeadlessBackend backend{world};
  std::vector<Node*> areas;

  Table() {
    Node& screen = world.createNode("GameBots(Clone)");
    screen.setSize({1280, 720});
    Node& table = screen.addChild("CanvasJuego");
    table.setSize({1280, 720});
    table.setPanel({0, 90, 30, 255});
    // Local offsets, one per seat. The trick area uses 0.4 of the offset, and the pile 0.7 plus
    // 150 in x: seat 1 gives {208, 0} and {514, 0}.
    const Vec2 seat[4] = {{0, 280}, {520, 0}, {0, -280}, {-520, 0}};
    for (int p = 0; p < 4; ++p) {
      Node& hand = table.addChild("CanvasPlayer" + std::to_string(p));
      hand.setSize({500, 120});
      hand.setLocalPosition(seat[p]);
      Layout row;
      row.kind = LayoutKind::Horizontal;
      row.spacing = -20;
      hand.setLayout(row);
      Node& trick = table.addChild("CanvasCard" + std::to_string(p));
      trick.setSize({80, 120});
      trick.setLocalPosition(seat[p] * 0.4f);
      Node& pile = table.addChild("CanvasWin" + std::to_string(p));
      pile.setSize({80, 120});
      pile.setLocalPosition(seat[p] * 0.7f + Vec2{150, 0});
      areas.push_back(&hand);
      areas.push_back(&trick);
      areas.push_back(&pile);

      Node& panel = screen.addChild("CanvasDatosJugador" + std::to_string(p));
      panel.setSize({200, 80});
      panel.addChild("Marco").setImage("rectangle-red");
      panel.addChild("Fondo").setPanel({160, 0, 0, 255});
      panel.addChild("Nombre").setText("Jugador", 20, kWhite);
      panel.addChild("Apuesta").setText("Paso", 18, kBlack);
      panel.addChild("Avatar").setImage("AvataresBlack", p);
    }
    for (const char* name : {"noticias", "handplayer", "juegosrojos", "juegosazules", "rojos", "azules"})
      screen.addChild(name).setText(name, 22, kWhite);
    Node& bar = screen.addChild("barratiempo");
    bar.setSize({400, 16});
    bar.addBehaviour<Bar>().setFillAmount(0.5f);
    Node& bids = screen.addChild("panelapuesta");
    for (const char* name : {"Solo", "Varnela", "Quintola", "Paso"}) {
      Node& b = bids.addChild(name);
      b.setPanel({40, 40, 40, 255});
      b.addChild("Texto").setText(name, 20, kWhite);
      b.addBehaviour<Button>();
    }
    Node& error = screen.addChild("canvaserror");
    error.setPanel({0, 0, 0, 200});
    error.addChild("Texto").setText("Carta no valida.", 22, kWhite);
    error.setActive(false);
    screen.addChild("canvasprimerplano");
    Node& pinte = screen.addChild("pinte");
    pinte.setImage("Baraja_espanhola_completa", 49);
    // Needs all 12 areas in place. Card 0 starts in area 0 and heads for area 4; cards 12 to 19
    // share areas 0 to 7 with earlier ones.
    for (int c = 0; c < 20; ++c) {
      Node& card = areas[static_cast<std::size_t>(c % 12)]->addChild("Carta");
      card.setSize({80, 120});
      card.setImage("Baraja_espanhola_completa", c);
      card.addBehaviour<Flight>(&table, &areas, (c + 4) % 12);
    }
    // Taken here so that start() is not paid for inside the timed loop.
    backend.step();  // starts
  }

  std::size_t nodeCount(const Node& n) const {
    std::size_t count = 1;
    for (std::size_t i = 0; i < n.childCount(); ++i) count += nodeCount(*n.child(i));
    return count;
  }
};

void BM_HeadlessTableFrame(benchmark::State& state) {
  Table t;
  // Reset after the constructor, whose own step may already have moved cards.
  Flight::landings = 0;
  // A fixed simulated delta keeps the movement per frame the same however fast the loop runs.
  for (auto _ : state) t.backend.step(1.0 / 60.0);
  state.counters["landings_per_frame"] =
      static_cast<double>(Flight::landings) / static_cast<double>(state.iterations());
  state.counters["nodes"] = static_cast<double>(t.nodeCount(t.world.root()));
  // Written by hand: it has to follow the number of cards Table creates.
  state.counters["cards_moving"] = 20;
}
BENCHMARK(BM_HeadlessTableFrame)->Unit(benchmark::kMicrosecond);

// The same scene with the cards resting: the floor cost of walking the tree.
void BM_HeadlessTableFrameIdle(benchmark::State& state) {
  Table t;
  // Only the flights are disabled; the bar and the buttons stay as in the moving benchmark, so the
  // difference between the two results is the cards.
  for (Behaviour* f : t.world.findBehaviours<Flight>()) f->setEnabled(false);
  for (auto _ : state) t.backend.step(1.0 / 60.0);
}
BENCHMARK(BM_HeadlessTableFrameIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
