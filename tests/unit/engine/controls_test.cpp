// Controls show their state (hover, pressed, unavailable) and take the keyboard focus.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/HeadlessBackend.h"

using namespace tapete::engine;

namespace {

// Fixture with a windowless world. A button made by button() notes its name in pressed when it is
// clicked, and keys collects what the world hands on to its key listeners. The backend is built
// from world, so world has to be declared first.
struct Controls : ::testing::Test {
  World world;
  HeadlessBackend backend{world};
  std::vector<std::string> pressed;
  std::vector<Key> keys;

  // The position is the button's centre on the screen, also when a parent is given. At (200, 200)
  // the button covers x 150 to 250 and y 180 to 220, so buttons placed 100 or more apart do not
  // overlap.
  Button& button(const char* name, Vec2 at, Node* parent = nullptr) {
    Node& n = world.createNode(name, parent);
    n.setPosition(at);
    n.setSize({100, 40});
    n.setPanel({200, 200, 200, 255});
    Button& b = n.addBehaviour<Button>();
    // The lambda keeps the bare pointer, so name has to outlive the button; the tests pass string
    // literals.
    b.onClick.addListener([this, name] { pressed.push_back(name); });
    return b;
  }
  void step() { backend.step(1.0 / 60.0); }
  // Queues the event and runs one frame, so that a check right after it sees the outcome.
  void push(InputEvent e) {
    world.pushEvent(std::move(e));
    step();
  }
  void SetUp() override {
    world.onKey.addListener([this](Key k) { keys.push_back(k); });
  }
};

TEST_F(Controls, TheLookFollowsThePointerOverPressAndRelease) {
  Button& a = button("A", {200, 200});
  Button& b = button("B", {400, 200});
  step();
  EXPECT_EQ(a.state(), Control::State::Normal);
  EXPECT_EQ(a.node().look(), Look{});

  push(PointerMoveEvent{{200, 200}});
  EXPECT_EQ(a.state(), Control::State::Hovered);
  EXPECT_LT(a.node().look().shade, 1.0f);
  const Look hovered = a.node().look();

  push(PointerDownEvent{{200, 200}});
  EXPECT_EQ(a.state(), Control::State::Pressed);
  // Shade falls in two stages: neutral, then hovered, then pressed.
  EXPECT_LT(a.node().look().shade, hovered.shade);

  // Held but moved off: neither pressed nor hovered; the other one is under the pointer now.
  push(PointerMoveEvent{{400, 200}});
  EXPECT_EQ(a.state(), Control::State::Normal);
  EXPECT_EQ(b.state(), Control::State::Hovered);
  // No new press is sent: the first one is still held, so coming back over A is enough to show it
  // pressed again.
  push(PointerMoveEvent{{200, 200}});
  EXPECT_EQ(a.state(), Control::State::Pressed);

  // Released over the control that took the press, so this counts as a click, and the pointer
  // still rests there.
  push(PointerUpEvent{{200, 200}});
  EXPECT_EQ(a.state(), Control::State::Hovered);
  EXPECT_EQ(pressed, std::vector<std::string>{"A"});

  push(PointerMoveEvent{{700, 600}});
  EXPECT_EQ(a.node().look(), Look{});
}

TEST_F(Controls, AControlThatCannotActLooksItAndOneThatOnlyLooksSoStillActs) {
  Button& a = button("A", {200, 200});
  Toggle& t = world.createNode("T").addBehaviour<Toggle>();
  t.node().setPosition({400, 200});
  t.node().setSize({40, 40});
  step();

  a.setInteractable(false);
  t.setInteractable(false);
  // The state follows the switch at once, with no frame in between.
  EXPECT_EQ(a.state(), Control::State::Unavailable);
  EXPECT_EQ(t.state(), Control::State::Unavailable);
  EXPECT_LT(a.node().look().fade, 1.0f);
  push(PointerMoveEvent{{200, 200}});
  EXPECT_EQ(a.state(), Control::State::Unavailable);  // no hover on a dead control
  a.click();
  EXPECT_TRUE(pressed.empty());

  a.setInteractable(true);
  // The pointer came to rest on A while it was unavailable; that was remembered, so no further
  // move is needed for the hover.
  EXPECT_EQ(a.state(), Control::State::Hovered);
  a.setLooksAvailable(false);
  EXPECT_EQ(a.state(), Control::State::Unavailable);
  a.click();
  EXPECT_EQ(pressed, std::vector<std::string>{"A"});
}

TEST_F(Controls, TabAndArrowsMoveTheFocusAmongTheControlsAPersonCouldPressNow) {
  button("A", {200, 200});
  Button& hidden = button("Hidden", {300, 200});
  button("B", {400, 200});
  Button& dead = button("Dead", {500, 200});
  button("C", {600, 200});
  Button& grey = button("Grey", {700, 200});
  hidden.node().setActive(false);
  dead.setInteractable(false);
  grey.setLooksAvailable(false);  // takes a click, but is drawn as not acting now
  step();

  // Gives "-" when nothing has the focus, so a wrong move fails the comparison instead of
  // dereferencing null.
  auto focused = [&] { return world.focusedControl() ? world.focusedControl()->node().name() : std::string("-"); };
  // Hidden, Dead and Grey are skipped, which leaves the ring A, B, C. Tab, Right and Down go
  // forward, Left and Up go back, and both ends wrap: Down from C gives A, Left from A gives C.
  const std::vector<std::pair<Key, std::string>> moves = {
      {Key::Tab, "A"}, {Key::Tab, "B"}, {Key::Right, "C"}, {Key::Down, "A"}, {Key::Left, "C"}, {Key::Up, "B"}};
  for (const auto& [k, expected] : moves) {
    push(KeyEvent{k});
    EXPECT_EQ(focused(), expected);
  }
  EXPECT_EQ(world.focusedControl()->state(), Control::State::Focused);
  push(KeyEvent{Key::Enter});
  EXPECT_EQ(pressed, std::vector<std::string>{"B"});
  EXPECT_TRUE(keys.empty()) << "focus moves and presses are not handed on";

  // A popup over them: only its own button can be reached.
  Node& veil = world.createNode("Veil");
  // Covers the whole 1280 x 720 screen, so the buttons below it can no longer be pressed and drop
  // out of the ring.
  veil.setPosition({640, 360});
  veil.setSize({1280, 720});
  veil.setPanel({0, 0, 0, 128});
  button("Popup", {640, 500}, &veil);
  step();
  push(KeyEvent{Key::Tab});
  EXPECT_EQ(focused(), "Popup");
  // The ring has one member now, so Tab comes back to it.
  push(KeyEvent{Key::Tab});
  EXPECT_EQ(focused(), "Popup");
}

TEST_F(Controls, KeysNobodyTookGoToListenersAndReleasesAreReported) {
  button("A", {200, 200});
  std::vector<Key> released;
  world.onKeyReleased.addListener([&](Key k) { released.push_back(k); });
  step();
  push(KeyEvent{Key::Num3});
  push(KeyEvent{Key::Enter});  // nothing focused: the table's Enter
  // The second field marks a release, so L must not turn up in keys.
  push(KeyEvent{Key::L, true});
  EXPECT_EQ(keys, (std::vector<Key>{Key::Num3, Key::Enter}));
  EXPECT_EQ(released, std::vector<Key>{Key::L});

  world.setFocusNavigation(false);  // a screen that steps with the arrows
  push(KeyEvent{Key::Right});
  EXPECT_EQ(keys.back(), Key::Right);
  EXPECT_EQ(world.focusedControl(), nullptr);
}

TEST_F(Controls, AFocusedTextFieldTakesTheKeysAndEnterSends) {
  button("A", {200, 200});
  Node& n = world.createNode("Campo");
  n.setPosition({640, 400});
  n.setSize({300, 50});
  TextField& field = n.addBehaviour<TextField>();
  std::vector<std::string> sent;
  field.onSubmit.addListener([&](const std::string& s) { sent.push_back(s); });
  step();
  // A press and release on the field is what makes it take the typing.
  push(PointerDownEvent{{640, 400}});
  push(PointerUpEvent{{640, 400}});
  push(TextInputEvent{"hola"});
  // While the field is being edited, Tab neither moves the focus to A nor reaches the key
  // listeners, and it adds nothing to the text sent.
  push(KeyEvent{Key::Tab});
  push(KeyEvent{Key::Enter});
  EXPECT_EQ(sent, std::vector<std::string>{"hola"});
  EXPECT_EQ(world.focusedControl(), nullptr);
  EXPECT_TRUE(keys.empty());
}

}  // namespace
