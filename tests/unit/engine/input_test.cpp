/*
 * Drives the engine's input without a window: the backend queues pointer, key and application
 * events, a frame delivers them, and the tests read what reached the handlers. In the drag tests a
 * card and two drop areas write to one shared log, whose order shows which handler ran when. The
 * dragged card has to stop taking pointer hits, or the release finds the card instead of the area
 * below it. The click tests count the calls of a button's listener; the last tests check keys,
 * pause, quit and clipping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/HeadlessBackend.h"

using namespace tapete::engine;

namespace {

struct Area : Behaviour, DropHandler {
  std::vector<std::string>* log;
  // What each drop carried, in order; an entry is null when the dragged node was destroyed before
  // the release.
  std::vector<Node*> dropped;
  explicit Area(std::vector<std::string>* l) : log(l) {}
  void onDrop(PointerEvent& e) override {
    log->push_back(node().name() + ".drop");
    dropped.push_back(e.pointerDrag);
  }
};

// A card as the table uses it: lifted to the table on press, follows the finger, lets the area
// underneath take the drop.
struct DraggableCard : Behaviour, PointerDownHandler, PointerUpHandler, BeginDragHandler, DragHandler,
                       EndDragHandler {
  std::vector<std::string>* log;
  Node* table;
  // True makes the card give up pointer hits during the drag, so that the release can reach an
  // area below it.
  bool passThrough;
  DraggableCard(std::vector<std::string>* l, Node* t, bool pass) : log(l), table(t), passThrough(pass) {}
  void onPointerDown(PointerEvent&) override {
    log->push_back("down");
    // Keeps the card's place on the screen while changing its parent. It becomes the table's last
    // child and so lies above the areas.
    node().setParent(table, true);
  }
  void onPointerUp(PointerEvent&) override { log->push_back("up"); }
  void onBeginDrag(PointerEvent& e) override {
    log->push_back("begin");
    EXPECT_EQ(e.pointerDrag, &node());
    if (passThrough) node().setRaycastTarget(false);
  }
  void onDrag(PointerEvent& e) override {
    // The delta is in pixels and local positions are in design units. At 1.5 pixels per unit, a
    // move of 420 pixels shifts the card by 280 units.
    node().setLocalPosition(node().localPosition() + e.delta / world().scaleFactor());
  }
  void onEndDrag(PointerEvent&) override {
    log->push_back("end");
    // Runs after the drop was delivered, so the card is still out of the way when the target is
    // looked up, and can be grabbed again afterwards.
    node().setRaycastTarget(true);
  }
};

struct TableTest : ::testing::Test {
  std::vector<std::string> log;
  World world;
  HeadlessBackend backend{world};
  Node* table = nullptr;
  Node* mesa = nullptr;
  Node* tapete = nullptr;
  Node* hand = nullptr;
  Node* card = nullptr;

  // Later children lie on top: mesa fills the screen, CanvasTapete covers x 490 to 790 and y 260
  // to 460, and the hand holds the card at x 600 to 680, y 580 to 700. The table itself carries no
  // drop handler.
  void build(bool passThrough) {
    table = &world.createNode("CanvasJuego");
    table->setSize({1280, 720});
    mesa = &table->addChild("mesa");
    mesa->setSize({1280, 720});
    mesa->addBehaviour<Area>(&log);
    tapete = &table->addChild("CanvasTapete");  // over the middle of the table
    tapete->setSize({300, 200});
    tapete->addBehaviour<Area>(&log);
    hand = &table->addChild("CanvasPlayer0");
    hand->setSize({600, 150});
    hand->setLocalPosition({0, 280});  // bottom: centre at (640, 640)
    card = &hand->addChild("Carta");
    card->setSize({80, 120});
    card->setImage("Baraja_espanhola_completa", 3);
    card->addBehaviour<DraggableCard>(&log, table, passThrough);
  }
};

TEST_F(TableTest, DragOntoTheTrickAreaDropsThereAndTheCardFollowsTheFinger) {
  world.setScreenSize(1920, 1080);  // 1.5 pixels per design unit
  build(true);
  // Pointer positions are given in design units, so (640, 640) is the card's centre at this screen
  // size too.
  backend.drag({640, 640}, {640, 360});
  EXPECT_EQ(log, (std::vector<std::string>{"down", "begin", "up", "CanvasTapete.drop", "end"}));
  auto* area = tapete->getBehaviour<Area>();
  ASSERT_EQ(area->dropped.size(), 1u);
  EXPECT_EQ(area->dropped[0], card);
  EXPECT_TRUE(mesa->getBehaviour<Area>()->dropped.empty());
  EXPECT_NEAR(card->position().x, 640, 1e-3);
  EXPECT_NEAR(card->position().y, 360, 1e-3);
  EXPECT_TRUE(card->raycastTarget());
}

TEST_F(TableTest, DragEndingElsewhereDropsOnTheTable) {
  build(true);
  // (100, 100) is outside CanvasTapete, which leaves mesa as the topmost area there.
  backend.drag({640, 640}, {100, 100});
  EXPECT_EQ(log.at(3), "mesa.drop");
  EXPECT_EQ(mesa->getBehaviour<Area>()->dropped.at(0), card);
}

TEST_F(TableTest, ACardThatStaysHittableHidesTheAreaFromTheDrop) {
  // The press moved the card under the table, so both areas are its siblings, and a search up
  // through its ancestors does not meet them.
  build(false);
  backend.drag({640, 640}, {640, 360});
  // The card is under the pointer and carries no drop handler, nor does any ancestor.
  EXPECT_EQ(log, (std::vector<std::string>{"down", "begin", "up", "end"}));
}

TEST_F(TableTest, ANodeWithItsPointerHitSwitchOffIsNotHit) {
  build(true);
  // Takes over the local position (0, 0) instead of the screen place. The checks then peel off one
  // layer at a time: card, CanvasTapete, mesa.
  card->setParent(table, false);  // centre of the table, over CanvasTapete
  EXPECT_EQ(world.hitTest({640, 360}), card);
  card->setRaycastTarget(false);
  EXPECT_EQ(world.hitTest({640, 360}), tapete);
  tapete->setActive(false);
  EXPECT_EQ(world.hitTest({640, 360}), mesa);
  EXPECT_EQ(world.hitTest({-5, -5}), nullptr);
}

TEST_F(TableTest, MovementBelowTheThresholdIsNoDrag) {
  build(true);
  // About 2.2 units of movement in all, too little to begin a drag, so there is no drop either.
  backend.drag({640, 640}, {642, 641}, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
}

TEST_F(TableTest, DestroyingTheDraggedCardMidDragIsSafe) {
  build(true);
  backend.pointerDown({640, 640});
  backend.step();
  // 140 units away from the press: the drag begins in the next frame, before the card is
  // destroyed.
  backend.pointerMove({640, 500});
  backend.step();
  world.destroy(*card);
  backend.step();
  backend.pointerMove({640, 400});
  backend.pointerUp({640, 360});
  backend.step();
  // The area still gets its drop, but the card's own up and end handlers are gone with it. A drop
  // handler therefore has to expect a null pointerDrag.
  EXPECT_EQ(log, (std::vector<std::string>{"down", "begin", "CanvasTapete.drop"}));
  EXPECT_EQ(tapete->getBehaviour<Area>()->dropped.at(0), nullptr);
  EXPECT_EQ(world.draggedNode(), nullptr);
}

// --- clicks

struct ClickTest : ::testing::Test {
  World world;
  HeadlessBackend backend{world};
  int clicks = 0;
  Node* buttonNode = nullptr;
  Button* button = nullptr;

  void SetUp() override {
    buttonNode = &world.createNode("Salir");
    buttonNode->setSize({200, 60});
    buttonNode->setPanel({40, 40, 40, 255});
    buttonNode->addChild("Texto").setText("Salir");  // the label is hit; the click bubbles up
    button = &buttonNode->addBehaviour<Button>();
    button->onClick.addListener([this] { ++clicks; });
  }
};

TEST_F(ClickTest, PressAndReleaseOverTheButtonClicks) {
  backend.click({640, 360});
  EXPECT_EQ(clicks, 1);
  // Both events wait in the queue for the same frame, which must handle them in order and not
  // merge them.
  backend.pointerDown({640, 360});
  backend.pointerUp({640, 360});  // both in one frame
  backend.step();
  EXPECT_EQ(clicks, 2);
}

TEST_F(ClickTest, NoClickWhenReleasedElsewhereNotInteractableOrInactive) {
  backend.pointerDown({640, 360});
  backend.step();
  // The press was on the button but the release is not, and a click needs both.
  backend.pointerUp({100, 100});
  backend.step();
  EXPECT_EQ(clicks, 0);

  button->setInteractable(false);
  backend.click({640, 360});
  EXPECT_EQ(clicks, 0);
  button->setInteractable(true);

  buttonNode->setActive(false);
  backend.click({640, 360});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(world.hitTest({640, 360}), nullptr);
}

TEST_F(ClickTest, ADragStartedOverAButtonInAScrollListIsNoClick) {
  Node& viewport = world.createNode("Lista");
  viewport.setSize({400, 400});
  viewport.addBehaviour<ScrollList>();
  // ScrollList has made its Content child by the time addBehaviour returns, so it can be looked up
  // here.
  buttonNode->setParent(world.find("Lista/Content"), false);
  // A move of 60 units turns the press into a drag, although it started on the button. The plain
  // click afterwards at the same point shows that the button still works.
  backend.drag({640, 200}, {640, 260});
  EXPECT_EQ(clicks, 0);
  backend.click({640, 200});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ClickTest, AButtonDestroyingItsScreenOnClickIsSafe) {
  // Runs as the second listener of the same click, so the button is destroyed while its own
  // listeners are being called. The second click then finds nothing to hit.
  button->onClick.addListener([this] { world.destroy(*buttonNode); });
  backend.click({640, 360});
  backend.click({640, 360});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(world.find("Salir"), nullptr);
}

// --- keys, lifecycle, quit

TEST(KeysTest, BackKeyPauseAndQuitReachTheirSubscribers) {
  World world;
  HeadlessBackend backend(world);
  int backs = 0;
  std::vector<bool> pauses;
  // The handle controls how long the callback stays connected: s.reset() below ends it, while
  // addListener gives the test nothing to undo.
  Subscription s = world.onBackKey.subscribe([&] { ++backs; });
  world.onApplicationPause.addListener([&](bool p) { pauses.push_back(p); });

  struct SeesBack : Behaviour {
    int seen = 0;
    // Adds one for each frame in which the key counts as down: three frames run, and the sum must
    // be 1.
    void update() override { seen += world().backKeyDown(); }
  };
  auto& sees = world.createNode("n").addBehaviour<SeesBack>();
  backend.key(Key::Back);
  backend.pause();
  backend.resume();
  backend.run(3);
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(sees.seen, 1) << "down only in the frame it was pressed";
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));

  s.reset();
  backend.key(Key::Back);
  backend.step();
  EXPECT_EQ(backs, 1) << "unsubscribed";

  EXPECT_FALSE(world.quitRequested());
  backend.quit();
  backend.step();
  EXPECT_TRUE(world.quitRequested());
  EXPECT_EQ(backend.run(RunOptions{}), 0) << "returns at once once quit was asked";
}

TEST(ClipTest, ChildrenOutsideAClippingViewportAreNotHit) {
  World world;
  Node& viewport = world.createNode("Lista");
  viewport.setSize({200, 100});
  viewport.setClipChildren(true);
  Node& row = viewport.addChild("Fila");
  row.setSize({200, 50});
  row.setPanel(kWhite);
  // The viewport spans y 310 to 410 and the row y 395 to 445. A hit at 400 lies in both; 430 lies
  // in the row but is clipped away.
  row.setLocalPosition({0, 60});  // half of it below the viewport
  EXPECT_EQ(world.hitTest({640, 400}), &row);
  EXPECT_EQ(world.hitTest({640, 430}), nullptr);
}

}  // namespace
