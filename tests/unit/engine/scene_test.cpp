/*
 * Checks the node tree: lookup by name, path and tag, the life of nodes and behaviours, and
 * placement by transforms and layouts. addBehaviour calls awake at once; a frame then runs the
 * pending starts, the updates in tree order, and at its end the removal of what was destroyed.
 * Destroying hides a node from lookups immediately but frees it later, which is what lets code
 * destroy nodes while the tree is being walked. Most lifecycle tests compare a shared log of
 * callbacks with the expected order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/HeadlessBackend.h"

using namespace tapete::engine;

namespace {

struct SceneTest : ::testing::Test {
  std::vector<std::string> log;  // outlives the world: its teardown still calls onDestroy
  World world;
  HeadlessBackend backend{world};
};

TEST_F(SceneTest, InstancesAreFoundAsNameClone) {
  world.registerTemplate("GameController", [](Node& root) {
    root.addChild("CanvasJuego").addChild("noticias").setText("");
  });
  Node& screens = world.createNode("Pantallas");
  screens.setActive(false);  // inactive nodes are found too
  Node* gc = world.instantiate("GameController", &screens);
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->name(), "GameController(Clone)");
  EXPECT_EQ(world.find("GameController(Clone)"), gc);
  // Names are compared whole, so the template's name does not find its instance.
  EXPECT_EQ(world.find("GameController"), nullptr);
  // A path may begin at a node anywhere in the tree; with a leading slash, as below, it begins
  // under the root.
  EXPECT_EQ(world.find("GameController(Clone)/CanvasJuego/noticias"), gc->findChild("CanvasJuego/noticias"));
  EXPECT_NE(gc->findChild("CanvasJuego/noticias"), nullptr);
  EXPECT_EQ(gc->findDescendant("noticias"), gc->findChild("CanvasJuego/noticias"));
  EXPECT_EQ(world.find("/Pantallas/GameController(Clone)"), gc);
  EXPECT_EQ(gc->findChild("noticias"), nullptr) << "a path names direct children";
}

TEST_F(SceneTest, TagsFindTheFirstLiveNodeInTreeOrder) {
  Node& hidden = world.createNode("Oculto");
  hidden.setActive(false);
  Node& first = hidden.addChild("Boton");
  first.setTag("CerrarPubli");
  Node& second = world.createNode("Otro");
  second.setTag("CerrarPubli");
  EXPECT_EQ(world.findWithTag("CerrarPubli"), &first) << "inactive nodes are found too";
  EXPECT_EQ(world.findWithTag(""), nullptr) << "an empty tag names no node";
  EXPECT_EQ(world.findWithTag("MainCamera"), nullptr);
  // Marks the whole subtree, so the tagged child is passed over as well, before any frame has run.
  world.destroy(hidden);
  EXPECT_EQ(world.findWithTag("CerrarPubli"), &second) << "a node being destroyed is not found";
}

TEST_F(SceneTest, UnknownTemplateGivesNullAndALogLine) {
  std::vector<std::string> lines;
  setLogSink([&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(world.instantiate("Nada"), nullptr);
  // The sink refers to the local vector, so it is removed before an assertion can leave the test.
  setLogSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Nada"), std::string::npos);
}

TEST_F(SceneTest, ADestroyedNodeIsNotFoundAtOnceAndFreedAtTheEndOfTheFrame) {
  Node* a = &world.createNode("CanvasMain(Clone)");
  NodeRef ref(a);
  Node& b = world.createNode("CanvasMain(Clone)");  // the screen that replaces it, same name
  world.destroy(*a);
  EXPECT_EQ(world.find("CanvasMain(Clone)"), &b);
  // A NodeRef lets go as soon as the node is marked, although the node itself still exists.
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.root().childCount(), 2u) << "still in the tree until the frame ends";
  backend.step();
  EXPECT_EQ(world.root().childCount(), 1u);
}

// Writes its tag and the callback's name to the log. It logs from onDestroy too, so the log has to
// live until the behaviour is really gone.
struct Lifecycle : Behaviour {
  Lifecycle(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
  std::vector<std::string>* log;
  std::string tag;
  void awake() override { log->push_back(tag + ".awake"); }
  void start() override { log->push_back(tag + ".start"); }
  void update() override { log->push_back(tag + ".update"); }
  void onDestroy() override { log->push_back(tag + ".destroy"); }
};

TEST_F(SceneTest, StartComesBeforeTheFirstUpdateAndOnlyWhenActive) {
  Node& a = world.createNode("a");
  Node& hidden = world.createNode("hidden");
  hidden.setActive(false);
  a.addBehaviour<Lifecycle>(&log, "a");
  hidden.addChild("child").addBehaviour<Lifecycle>(&log, "h");
  backend.step();
  // awake came while the nodes were being set up, for the hidden one as well; start waits until
  // the node is active.
  EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "h.awake", "a.start", "a.update"}));
  log.clear();
  hidden.setActive(true);
  backend.step();
  // Pending starts run before the frame's first update: h starts ahead of a's update although a
  // comes first in the tree.
  EXPECT_EQ(log, (std::vector<std::string>{"h.start", "a.update", "h.update"}));
}

TEST_F(SceneTest, UpdatesRunInTreeOrderAndABehaviourAddedDuringUpdateWaitsAFrame) {
  struct Spawner : Behaviour {
    std::vector<std::string>* log;
    bool done = false;
    void update() override {
      log->push_back("spawner");
      if (done) return;
      done = true;
      // Added after "c", so it comes last in tree order. awake runs right here in the middle of
      // the updates, while start and update wait for the next frame.
      node().addChild("late").addBehaviour<Lifecycle>(log, "late");
    }
  };
  Node& p = world.createNode("p");
  p.addBehaviour<Spawner>().log = &log;
  p.addChild("c").addBehaviour<Lifecycle>(&log, "c");
  backend.step();
  EXPECT_EQ(log, (std::vector<std::string>{"c.awake", "c.start", "spawner", "late.awake", "c.update"}));
  log.clear();
  backend.step();
  EXPECT_EQ(log, (std::vector<std::string>{"late.start", "spawner", "c.update", "late.update"}));
}

// Destroying during update: the node itself, its parent, a sibling updated before or after it.
enum class Victim { Self, Parent, EarlierSibling, LaterSibling, Root };

class DestroyDuringUpdate : public SceneTest, public ::testing::WithParamInterface<Victim> {};

TEST_P(DestroyDuringUpdate, IsSafeAndStopsTheVictimsAtOnce) {
  // Tree order is parent, earlier, actor, later, other. When actor's update destroys something,
  // "earlier" has had its update in that frame; "later" and "other" have not.
  Node& parent = world.createNode("parent");
  auto track = [&](Node& n, const std::string& tag) { n.addBehaviour<Lifecycle>(&log, tag); };
  Node& earlier = parent.addChild("earlier");
  Node& actor = parent.addChild("actor");
  Node& later = parent.addChild("later");
  Node& other = world.createNode("other");
  track(earlier, "earlier");
  track(later, "later");
  track(other, "other");

  struct Killer : Behaviour {
    Node* victim = nullptr;
    int updates = 0;
    void update() override {
      ++updates;
      // Acts in its second update, when the tracked behaviours have started and updated once.
      if (updates == 2) {
        destroy(*victim);
        destroy(*victim);  // twice is harmless
      }
    }
  };
  auto& killer = actor.addBehaviour<Killer>();
  const Victim v = GetParam();
  // Holds tracked tags only. The actor carries no Lifecycle, so Self leaves this empty and is
  // checked through find below.
  std::vector<std::string> dead;
  switch (v) {
    case Victim::Self: killer.victim = &actor; break;
    case Victim::Parent: killer.victim = &parent; dead = {"earlier", "later"}; break;
    case Victim::EarlierSibling: killer.victim = &earlier; dead = {"earlier"}; break;
    case Victim::LaterSibling: killer.victim = &later; dead = {"later"}; break;
    case Victim::Root: killer.victim = &world.root(); dead = {"earlier", "later", "other"}; break;
  }
  backend.step();
  // Drops the first frame, so the counts below cover the three that follow: a survivor has 3
  // updates.
  log.clear();
  backend.step();  // the destroy happens in here
  backend.step();
  backend.step();

  auto count = [&](const std::string& entry) { return std::count(log.begin(), log.end(), entry); };
  for (const std::string tag : {"earlier", "later", "other"}) {
    const bool isDead = std::find(dead.begin(), dead.end(), tag) != dead.end();
    EXPECT_EQ(count(tag + ".destroy"), isDead ? 1 : 0) << tag;
    // Frame 2: "earlier" updated before the destroy; "later" and "other" not once destroyed.
    const int expectedUpdates = !isDead ? 3 : (tag == "earlier" ? 1 : 0);
    EXPECT_EQ(count(tag + ".update"), expectedUpdates) << tag;
  }
  const bool actorDead = v == Victim::Self || v == Victim::Parent || v == Victim::Root;
  EXPECT_EQ(world.find("actor") == nullptr, actorDead);
  if (!actorDead) {
    // Read only when the actor survived, since the behaviour is freed with its node. One update
    // before the log was cleared and three after make 4.
    EXPECT_EQ(killer.updates, 4);
  }
  EXPECT_NE(world.find("Root"), nullptr) << "destroying the root clears it but keeps it";
}

std::string victimName(const ::testing::TestParamInfo<Victim>& info) {
  static const char* names[] = {"Self", "Parent", "EarlierSibling", "LaterSibling", "Root"};
  // The order must match the enumerators, which serve as the index.
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Victims, DestroyDuringUpdate,
                         ::testing::Values(Victim::Self, Victim::Parent, Victim::EarlierSibling, Victim::LaterSibling,
                                           Victim::Root),
                         victimName);

TEST_F(SceneTest, OnDestroyMayDestroyOtherNodes) {
  struct Chain : Behaviour {
    Node* next = nullptr;
    int* destroyed = nullptr;
    // Called while the frame is removing nodes, so it adds to that work as it goes on: a brings
    // down b, and b brings down c.
    void onDestroy() override {
      ++*destroyed;
      if (next) destroy(*next);
    }
  };
  int destroyed = 0;
  Node& a = world.createNode("a");
  Node& b = world.createNode("b");
  Node& c = world.createNode("c");
  auto& ca = a.addBehaviour<Chain>();
  ca.next = &b;
  ca.destroyed = &destroyed;
  auto& cb = b.addBehaviour<Chain>();
  cb.next = &c;
  cb.destroyed = &destroyed;
  c.addBehaviour<Chain>().destroyed = &destroyed;
  world.destroy(a);
  // One frame has to be enough for the whole chain.
  backend.step();
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(world.root().childCount(), 0u);
}

TEST_F(SceneTest, DelayedDestroyFollowsTheGameClock) {
  Node& n = world.createNode("TiempoDeVida");
  world.destroy(n, 1.0);
  world.clock().setTimeScale(0.0);
  // Two real seconds with the game clock stopped: the one second of delay has not begun to run
  // down.
  backend.run(120, 1.0 / 60);
  EXPECT_NE(world.find("TiempoDeVida"), nullptr);
  world.clock().setTimeScale(1.0);
  // 59 frames reach 0.983 s and two more 1.017 s, so neither check depends on how the sum rounds
  // at 1.0.
  backend.run(59, 1.0 / 60);
  EXPECT_NE(world.find("TiempoDeVida"), nullptr);
  backend.run(2, 1.0 / 60);
  EXPECT_EQ(world.find("TiempoDeVida"), nullptr);
}

TEST_F(SceneTest, RemovedBehaviourGetsOnDestroyAtTheEndOfTheFrame) {
  Node& n = world.createNode("n");
  auto& l = n.addBehaviour<Lifecycle>(&log, "l");
  backend.step();
  n.removeBehaviour(l);
  // Gone for lookups at once. In the next frame it gets no update any more, only onDestroy.
  EXPECT_EQ(n.getBehaviour<Lifecycle>(), nullptr);
  log.clear();
  backend.step();
  EXPECT_EQ(log, (std::vector<std::string>{"l.destroy"}));
  EXPECT_EQ(n.behaviourCount(), 0u);
}

TEST_F(SceneTest, FindBehaviourSearchesTheWholeTree) {
  struct Controller : Behaviour {};
  EXPECT_EQ(world.findBehaviour<Controller>(), nullptr);
  Node& deep = world.createNode("a").addChild("b").addChild("c");
  auto& c = deep.addBehaviour<Controller>();
  world.createNode("d").addBehaviour<Controller>();
  // Two nodes match; the one below "a" wins because that subtree comes before "d" in tree order,
  // however deep it lies.
  EXPECT_EQ(world.findBehaviour<Controller>(), &c);
  EXPECT_EQ(world.findBehaviours<Controller>().size(), 2u);
  // The search upwards begins at the node itself.
  EXPECT_EQ(deep.getBehaviourInParent<Controller>(), &c);
}

// --- placement

void expectNear(Vec2 a, Vec2 b) {
  // A thousandth of a unit allows for float rounding through rotations and scales.
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST_F(SceneTest, PositionsComposeThroughRotatedAndScaledParents) {
  Node& p = world.createNode("p");
  p.setLocalPosition({100, 50});  // the root's centre is (640, 360)
  expectNear(p.position(), {740, 410});
  p.setRotation(90);
  p.setScale({2, 2});
  Node& c = p.addChild("c");
  c.setLocalPosition({10, 0});
  expectNear(c.position(), {740, 430});  // 10 units right turned clockwise = 20 down at scale 2
  // The screen position is converted back through the parent: (700, 400) is (-40, -10) from p,
  // which turned back by 90 degrees and halved gives the local position (-5, 20).
  c.setPosition({700, 400});
  expectNear(c.position(), {700, 400});
  EXPECT_FLOAT_EQ(c.worldRotation(), 90);
  EXPECT_TRUE(c.containsPoint({700, 400}));
}

TEST_F(SceneTest, SetParentKeepsTheScreenPlaceOrTheLocalValues) {
  Node& a = world.createNode("a");
  a.setLocalPosition({-300, 0});
  Node& b = world.createNode("b");
  b.setLocalPosition({300, 100});
  b.setRotation(30);
  Node& card = a.addChild("card");
  card.setLocalPosition({5, 5});
  const Vec2 before = card.position();
  // Keeping the screen place includes the rotation: b is turned by 30, so the card's own rotation
  // becomes -30 to stay upright.
  card.setParent(&b, true);
  expectNear(card.position(), before);
  EXPECT_NEAR(card.worldRotation(), 0, 1e-4);
  // Now the local values are kept instead, so the -30 stays and the card is tilted under the
  // unrotated a.
  card.setParent(&a, false);
  EXPECT_EQ(card.parent(), &a);
  EXPECT_NEAR(card.rotation(), -30, 1e-4);
  card.setParent(&card, true);  // refused
  EXPECT_EQ(card.parent(), &a);
  // Either move would make a loop in the tree, so the parents stay as they were.
  a.setParent(&card, true);  // under its own child: refused
  EXPECT_EQ(a.parent(), &world.root());
}

TEST_F(SceneTest, SiblingOrderDecidesDrawingAndHits) {
  Node& a = world.createNode("a");
  a.setPanel(kWhite);
  Node& b = world.createNode("b");
  b.setPanel(kWhite);
  // Both nodes sit at the centre of the screen with the same default size; the later sibling is on
  // top and takes the hit.
  EXPECT_EQ(world.hitTest({640, 360}), &b);
  a.setAsLastSibling();
  EXPECT_EQ(a.siblingIndex(), 1);
  EXPECT_EQ(world.hitTest({640, 360}), &a);
  a.setActive(false);
  EXPECT_EQ(world.hitTest({640, 360}), &b);
}

// A hand area with a horizontal layout: cards take their resting places in order.
TEST_F(SceneTest, LayoutGivesRestingPlaces) {
  Node& hand = world.createNode("CanvasPlayer0");
  hand.setSize({600, 120});
  Layout l;
  l.kind = LayoutKind::Horizontal;
  l.spacing = 10;
  hand.setLayout(l);
  std::vector<Node*> cards;
  Node& table = world.createNode("CanvasJuego");
  for (int i = 0; i < 3; ++i) {
    Node& c = table.addChild("card" + std::to_string(i));
    c.setSize({80, 120});
    // A place the layout must overrule: the cards join the hand with their local values, and
    // without the layout they would stay at (200, 200).
    c.setLocalPosition({200, 200});
    cards.push_back(&c);
  }
  for (Node* c : cards) c->setParent(&hand, false);
  // 3 x 80 + 2 x 10 = 260 wide, centred.
  expectNear(cards[0]->localPosition(), {-90, 0});
  expectNear(cards[1]->localPosition(), {0, 0});
  expectNear(cards[2]->localPosition(), {90, 0});

  cards[1]->setParent(&table, true);  // taken out: the others close up
  // Two cards take 170, so the centres are at -85 + 40 = -45 and 45. No frame has run: a read
  // after a change already gives the new places.
  expectNear(cards[0]->localPosition(), {-45, 0});
  expectNear(cards[2]->localPosition(), {45, 0});
  expectNear(cards[1]->position(), hand.position());  // kept its screen place

  // Inactive children take no room, which leaves one card in the middle.
  cards[2]->setActive(false);
  expectNear(cards[0]->localPosition(), {0, 0});
  cards[2]->setActive(true);
  cards[2]->setAsFirstSibling();
  expectNear(cards[2]->localPosition(), {-45, 0});

  // The card is still in the tree until the frame ends, but the layout leaves it out from now on.
  world.destroy(*cards[2]);
  expectNear(cards[0]->localPosition(), {0, 0});
  // From here on the card keeps what it is given, also across a frame.
  cards[0]->setIgnoreLayout(true);
  cards[0]->setLocalPosition({7, 7});
  backend.step();
  expectNear(cards[0]->localPosition(), {7, 7});
}

// A child's gap sets it apart from the one before it; the row stays centred.
TEST_F(SceneTest, LayoutGapSetsAChildApart) {
  Node& hand = world.createNode("CanvasPlayer1");
  hand.setSize({600, 120});
  Layout l;
  l.kind = LayoutKind::Horizontal;
  // Negative spacing makes neighbours overlap: the centres are 60 apart instead of 80.
  l.spacing = -20;
  hand.setLayout(l);
  std::vector<Node*> cards;
  for (int i = 0; i < 3; ++i) {
    Node& c = hand.addChild("card" + std::to_string(i));
    c.setSize({80, 120});
    cards.push_back(&c);
  }
  cards[2]->setLayoutGap(50);
  // 3 x 80 - 2 x 20 + 50 = 250 wide, centred.
  expectNear(cards[0]->localPosition(), {-85, 0});
  expectNear(cards[1]->localPosition(), {-25, 0});
  expectNear(cards[2]->localPosition(), {85, 0});
  cards[2]->setAsFirstSibling();  // a gap before the first child takes no room
  // Without the gap the row is 3 x 80 - 2 x 20 = 200 wide, so the centres are at -60, 0 and 60.
  expectNear(cards[2]->localPosition(), {-60, 0});
  expectNear(cards[1]->localPosition(), {60, 0});
}

struct LayoutCase {
  const char* name;
  Layout layout;
  std::vector<Vec2> expected;  // four 100 x 50 children in a 400 x 400 container
  // The size after the layout ran; it differs from 400 x 400 only where the container is fitted to
  // its content.
  Vec2 containerSize;
  // GoogleTest finds this when it prints the parameter, and shows the name instead of a dump of
  // the bytes.
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class LayoutKinds : public SceneTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutKinds, PlaceChildren) {
  const LayoutCase& c = GetParam();
  Node& box = world.createNode("box");
  box.setSize({400, 400});
  for (int i = 0; i < 4; ++i) box.addChild("c").setSize({100, 50});
  box.setLayout(c.layout);
  for (int i = 0; i < 4; ++i) expectNear(box.child(i)->localPosition(), c.expected[i]);
  expectNear(box.size(), c.containerSize);
}

// The cell size equals the size of the test's children, so a grid places the same boxes as a row
// or column does.
Layout make(LayoutKind k, float spacing, LayoutAlign a, bool fit = false, int columns = 1) {
  Layout l;
  l.kind = k;
  l.spacing = spacing;
  l.align = a;
  l.fitContent = fit;
  l.columns = columns;
  l.cellSize = {100, 50};
  l.cellSpacing = {10, 10};
  return l;
}

// Overlapping row: 4 x 100 - 3 x 20 = 340 wide, first centre -170 + 50 = -120, then steps of 80.
// From the top: -200 + 25 = -175, then steps of 50. Fitted column: 4 x 50 + 3 x 10 = 230, which
// becomes the height while the width stays; first centre -115 + 25 = -90. Grid: 210 x 110 in the
// middle, filled row by row, first centre (-105 + 50, -55 + 25) = (-55, -30).
INSTANTIATE_TEST_SUITE_P(
    Kinds, LayoutKinds,
    ::testing::Values(
        LayoutCase{"HorizontalOverlapping", make(LayoutKind::Horizontal, -20, LayoutAlign::Center),
                   {{-120, 0}, {-40, 0}, {40, 0}, {120, 0}}, {400, 400}},
        LayoutCase{"VerticalFromTop", make(LayoutKind::Vertical, 0, LayoutAlign::Start),
                   {{0, -175}, {0, -125}, {0, -75}, {0, -25}}, {400, 400}},
        LayoutCase{"VerticalFitted", make(LayoutKind::Vertical, 10, LayoutAlign::Start, true),
                   {{0, -90}, {0, -30}, {0, 30}, {0, 90}}, {400, 230}},
        LayoutCase{"GridTwoColumns", make(LayoutKind::Grid, 0, LayoutAlign::Center, false, 2),
                   {{-55, -30}, {55, -30}, {-55, 30}, {55, 30}}, {400, 400}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
