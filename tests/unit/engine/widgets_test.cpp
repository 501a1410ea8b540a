/*
 * Checks UTF-16 text helpers and the text field, toggle, bar and scroll list behaviours without
 * opening a window. The helpers run from tables of cases; the behaviours are added to nodes of a
 * World, which a HeadlessBackend drives where input matters. Typed text, keys and wheel turns are
 * followed by step() before a result is read, while the effects of click() and drag() are read
 * straight away. Listeners write events into vectors, so order and repeats are compared as well as
 * final state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/HeadlessBackend.h"

using namespace tapete::engine;

namespace {

// --- 16-bit units

struct UnitCase {
  const char* text;
  std::size_t units;
};

class Utf16Length : public ::testing::TestWithParam<UnitCase> {};

TEST_P(Utf16Length, CountsSixteenBitUnits) { EXPECT_EQ(utf16Length(GetParam().text), GetParam().units); }

// Units are neither bytes nor characters: "€" takes three UTF-8 bytes but one unit, and the emoji
// takes four bytes and two units. Bytes that do not decode count one unit each.
INSTANTIATE_TEST_SUITE_P(Texts, Utf16Length,
                         ::testing::Values(UnitCase{"", 0}, UnitCase{"Paso", 4}, UnitCase{"Quíntola", 8},
                                           UnitCase{"ñandú", 5}, UnitCase{"€", 1}, UnitCase{"😀", 2},
                                           UnitCase{"a😀b", 4}, UnitCase{"\xff\xfe", 2},      // invalid bytes
                                           UnitCase{"\xe2\x82", 2}));                       // cut sequence

struct CutCase {
  const char* text;
  std::size_t max;
  const char* expected;
};

class TruncateUtf16 : public ::testing::TestWithParam<CutCase> {};

// A character that does not fit whole is dropped: in "ab😀" with max 3, a and b use two units and
// the emoji needs two more, so "ab" remains.
TEST_P(TruncateUtf16, NeverSplitsACharacter) {
  EXPECT_EQ(truncateUtf16(GetParam().text, GetParam().max), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, TruncateUtf16,
                         ::testing::Values(CutCase{"Varnela", 4, "Varn"}, CutCase{"ñandú", 2, "ña"},
                                           CutCase{"ab😀", 3, "ab"}, CutCase{"ab😀", 4, "ab😀"},
                                           CutCase{"😀😀", 1, ""}, CutCase{"abc", 0, ""}, CutCase{"abc", 9, "abc"}));

// --- text field

struct FieldTest : ::testing::Test {
  // Must stay above backend, whose initialiser takes it: members are built in declaration order
  // and destroyed in reverse.
  World world;
  HeadlessBackend backend{world};
  Node* fieldNode = nullptr;
  TextField* field = nullptr;
  std::vector<std::string> changes;
  std::vector<std::string> ends;
  std::vector<std::string> submits;

  void SetUp() override {
    fieldNode = &world.createNode("InputNick");
    // Centred on {640, 360}, the field spans x 490 to 790 and y 335 to 385, so a click at {10, 10}
    // misses it.
    fieldNode->setSize({300, 50});
    fieldNode->setPanel(kWhite);
    field = &fieldNode->addBehaviour<TextField>();
    field->onValueChanged.addListener([this](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.addListener([this](const std::string& s) { ends.push_back(s); });
    field->onSubmit.addListener([this](const std::string& s) { submits.push_back(s); });
  }
  // Text goes through the backend, not straight to the field, so it arrives only if the field has
  // focus.
  void type(const std::string& s) {
    backend.text(s);
    backend.step();
  }
  void press(Key k) {
    backend.key(k);
    backend.step();
  }
};

TEST_F(FieldTest, APressFocusesAndAPressElsewhereEndsTheEdit) {
  type("x");
  EXPECT_EQ(field->text(), "") << "no focus, no typing";
  backend.click({640, 360});
  EXPECT_TRUE(field->focused());
  type("Pepe");
  EXPECT_EQ(field->text(), "Pepe");
  EXPECT_EQ(fieldNode->findChild("Text")->text()->text(), "Pepe");
  EXPECT_FALSE(fieldNode->findChild("Text")->text()->richText());
  backend.click({10, 10});
  EXPECT_FALSE(field->focused());
  // Comparing the whole vector also catches an end-edit event fired twice.
  EXPECT_EQ(ends, (std::vector<std::string>{"Pepe"}));
}

TEST_F(FieldTest, EditingMovesByWholeCharacters) {
  field->focus();
  type("añ😀b");
  press(Key::Left);   // before b
  press(Key::Left);   // before 😀
  press(Key::Backspace);  // removes ñ (2 bytes)
  EXPECT_EQ(field->text(), "a😀b");
  // The caret stands between a and 😀 after the Backspace, and Delete removes what follows it.
  press(Key::Delete);  // removes 😀 (4 bytes)
  EXPECT_EQ(field->text(), "ab");
  press(Key::Home);
  type("¡");
  press(Key::End);
  type("!");
  EXPECT_EQ(field->text(), "¡ab!");
  press(Key::Right);  // at the end: stays
  press(Key::Delete);
  EXPECT_EQ(field->text(), "¡ab!");
  // Enter fires both submit and end edit, then drops the focus.
  press(Key::Enter);
  EXPECT_EQ(submits, (std::vector<std::string>{"¡ab!"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"¡ab!"}));
  EXPECT_FALSE(field->focused());
  EXPECT_EQ(changes.back(), "¡ab!");
}

TEST_F(FieldTest, TheLimitCountsSixteenBitUnits) {
  field->setCharacterLimit(5);
  field->focus();
  type("ab😀cd");  // a b 😀(2) c = 5 units
  EXPECT_EQ(field->text(), "ab😀c");
  EXPECT_EQ(utf16Length(field->text()), 5u);
  type("z");
  EXPECT_EQ(field->text(), "ab😀c");
  // The first Backspace removes c, the second both units of the emoji, leaving two of the five
  // units used.
  press(Key::Backspace);
  press(Key::Backspace);  // "ab"
  press(Key::End);
  type("xx😀");  // 3 units of room: xx fit, the emoji would split
  EXPECT_EQ(field->text(), "abxx");
  // The limit also applies to text set from code, and lowering it below trims the text already
  // there.
  field->setText("ñandúes");
  EXPECT_EQ(field->text(), "ñandú");
  field->setCharacterLimit(3);
  EXPECT_EQ(field->text(), "ñan");
}

TEST_F(FieldTest, TypedTextIsCleanedAndOneLine) {
  field->focus();
  // The literal is split because a hex escape takes every hex digit after it, and c is one.
  // Newline, tab and the invalid byte are dropped, not replaced by spaces.
  type("a\nb\t\xff" "c");
  EXPECT_EQ(field->text(), "abc");
}

TEST_F(FieldTest, ANotInteractableFieldTakesNoFocusAndNoInput) {
  field->setInteractable(false);
  backend.click({640, 360});
  EXPECT_FALSE(field->focused());
}

TEST_F(FieldTest, DestroyingTheFocusedFieldIsSafe) {
  field->focus();
  // The world has to forget the focused field here, or the text and key that follow would be sent
  // to a destroyed object.
  world.destroy(*fieldNode);
  type("abc");
  press(Key::Backspace);
  EXPECT_EQ(world.focusedTextField(), nullptr);
}

// --- toggles

TEST(ToggleTest, AGroupKeepsOneOn) {
  World world;
  HeadlessBackend backend(world);
  Node& g = world.createNode("Voces");
  auto& group = g.addBehaviour<ToggleGroup>();
  std::vector<Toggle*> t;
  std::vector<std::string> log;
  for (int i = 0; i < 2; ++i) {
    Node& n = g.addChild("Voz" + std::to_string(i));
    n.setSize({100, 50});
    n.setPanel(kWhite);
    // Offsets of 0 and 200 from the centre put the toggles at x = 640 and 840; at 100 wide they do
    // not overlap.
    n.setLocalPosition({i * 200.0f, 0});
    Node& check = n.addChild("Check");
    auto& toggle = n.addBehaviour<Toggle>();
    toggle.setCheckmark(&check);
    toggle.setGroup(&group);
    // i is captured by value because the loop variable is gone by the time the listener runs.
    toggle.onValueChanged.addListener([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "on" : "off")); });
    t.push_back(&toggle);
  }
  t[0]->setIsOn(true);
  EXPECT_TRUE(t[0]->checkmark()->activeSelf());
  EXPECT_FALSE(t[1]->checkmark()->activeSelf());
  backend.click({840, 360});  // the second
  EXPECT_TRUE(t[1]->isOn());
  EXPECT_FALSE(t[0]->isOn());
  EXPECT_FALSE(t[0]->checkmark()->activeSelf());
  backend.click({840, 360});  // the one that is on stays on
  EXPECT_TRUE(t[1]->isOn());
  // The toggle being replaced reports off before the new one reports on, and the refused click
  // adds no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"0on", "0off", "1on"}));
  group.setAllowSwitchOff(true);
  backend.click({840, 360});
  EXPECT_FALSE(group.anyTogglesOn());
}

// --- bar

TEST(BarTest, FillWidthFollowsTheAmountFromTheLeft) {
  World world;
  Node& n = world.createNode("barratiempo");
  n.setSize({400, 20});
  auto& bar = n.addBehaviour<Bar>();
  bar.setFillColor({40, 130, 5, 255});
  bar.setFillAmount(0.25f);
  Node* fill = bar.fillNode();
  ASSERT_NE(fill, nullptr);
  EXPECT_FLOAT_EQ(fill->size().x, 100);
  // A quarter of 400 is 100; a fill shrunk about its centre would start 150 further right.
  EXPECT_FLOAT_EQ(fill->worldRect().x, n.worldRect().x);
  EXPECT_EQ(*fill->color(), (Color{40, 130, 5, 255}));
  // Amounts are clamped to 0..1, so 3 reads back as 1 and -1 gives an empty fill.
  bar.setFillAmount(3.0f);
  EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
  bar.setFillAmount(-1.0f);
  EXPECT_FLOAT_EQ(fill->size().x, 0);
}

// --- scroll list

TEST(ScrollListTest, DragAndWheelScrollWithinTheContent) {
  World world;
  HeadlessBackend backend(world);
  Node& v = world.createNode("Ranking");
  v.setSize({400, 200});  // top at y = 260
  auto& list = v.addBehaviour<ScrollList>();
  for (int i = 0; i < 10; ++i) list.content()->addChild("Fila").setSize({400, 50});
  // The step lays out the rows before sizes are read: ten rows of 50 make 500, and less the 200
  // visible that leaves 300 to scroll.
  backend.step();
  EXPECT_FLOAT_EQ(list.content()->size().y, 500);
  EXPECT_FLOAT_EQ(list.maxScrollOffset(), 300);
  EXPECT_NEAR(list.content()->child(0)->worldRect().y, 260, 1e-3);
  backend.drag({640, 400}, {640, 300});  // finger up: content up
  EXPECT_NEAR(list.scrollOffset(), 100, 1e-3);
  EXPECT_NEAR(list.content()->child(0)->worldRect().y, 160, 1e-3);
  backend.wheel({640, 360}, -20);  // far down: clamped
  backend.step();
  EXPECT_FLOAT_EQ(list.scrollOffset(), 300);
  // The normalised position runs against the offset: 0 is the bottom of the list and 1 the top.
  EXPECT_FLOAT_EQ(list.normalizedPosition(), 0);
  list.setNormalizedPosition(1);
  EXPECT_FLOAT_EQ(list.scrollOffset(), 0);
}

}  // namespace
