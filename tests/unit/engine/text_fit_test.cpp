#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/HeadlessBackend.h"
#include "engine/TextLayout.h"

using namespace tapete::engine;

namespace {

// A font whose characters are all half their pixel size wide (bold 0.6), lines 1.25 apart.
class HalfWidthFont final : public TextMetrics {
 public:
  int width(std::string_view s, bool bold, int px) override {
    int chars = 0;
    for (std::size_t i = 0; i < s.size(); i = nextCharStart(s, i)) ++chars;
    return static_cast<int>(chars * px * (bold ? 0.6 : 0.5));
  }
  int height(int px) override { return px; }
  int lineSkip(int px) override { return px + px / 4; }
};

struct FitCase {
  const char* what;
  std::string text;
  float size;
  float floor;  // 0: not fitted, only measured
  bool wrap;
  Vec2 box;
  float expectedSize;
  std::string expectedText;  // "" = the text as set
};

class FitText : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitText, ShrinksToTheFloorThenCuts) {
  const FitCase& c = GetParam();
  HalfWidthFont font;
  Text t(c.text, c.size, kWhite);
  t.setWrap(c.wrap);
  if (c.floor > 0) t.setFit(c.floor);
  const FittedText f = fitText(t, c.box, 1.0f, font);
  EXPECT_FLOAT_EQ(f.fontSize, c.expectedSize) << c.what;
  EXPECT_EQ(f.text, c.expectedText.empty() ? c.text : c.expectedText) << c.what;
  if (c.floor > 0) {
    EXPECT_LE(f.extent.x, c.box.x) << c.what;
    EXPECT_LE(f.extent.y, c.box.y) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitText,
    ::testing::Values(
        FitCase{"fits as set", "Ana", 20, 13, false, {100, 30}, 20, ""},
        // 16 characters at 20 px are 160 wide: 12 px (96) is the first size that fits 100.
        FitCase{"shrinks", "MMMMMMMMMMMMMMMM", 20, 10, false, {100, 30}, 12, ""},
        FitCase{"accents count as one character", "María del Carmen", 20, 10, false, {100, 30}, 12, ""},
        // At the 13 px floor a character is 6.5 wide: 14 of them and the ellipsis make 97.
        FitCase{"cut at the floor", "MMMMMMMMMMMMMMMMMMMMMMMMM", 20, 13, false, {100, 30}, 13,
                "MMMMMMMMMMMMMM\xE2\x80\xA6"},
        FitCase{"no spaces before the ellipsis", "MMMMMMMMMMMMMM  MMMMMMMMM", 20, 13, false, {100, 30}, 13,
                "MMMMMMMMMMMMMM\xE2\x80\xA6"},
        // Wrapped in a box two lines high: the third line is dropped, the second cut.
        FitCase{"wrapped lines past the height", "aaaa bbbb cccc dddd eeee ffff gggg", 20, 20, true, {100, 45}, 20,
                "aaaa bbbb\ncccc dddd\xE2\x80\xA6"},
        // Two lines at 20 px are 45 high; at 18 px 40.
        FitCase{"wrapped text shrinks to fit the height", "aaaa bbbb cccc dddd", 20, 13, true, {100, 40}, 18, ""},
        FitCase{"not fitted: only measured", "MMMMMMMMMMMMMMMM", 20, 0, false, {100, 30}, 20, ""},
        FitCase{"bold runs keep their markup when cut", "<b>MMMMMMMMMM:</b> hola que tal", 20, 20, false,
                {100, 30}, 20, "<b>MMMMMMM\xE2\x80\xA6</b>"}));

TEST(FitText, ExtentIsTheLaidOutBlock) {
  HalfWidthFont font;
  Text t("aaaa bbbb", 20, kWhite);
  t.setWrap(true);
  const FittedText f = fitText(t, {60, 100}, 1.0f, font);
  EXPECT_EQ(f.extent, (Vec2{40, 45}));  // two lines of 4 characters: 20 + 25
  // At twice the pixels per unit the same text measures the same in design units.
  const FittedText g = fitText(t, {60, 100}, 2.0f, font);
  EXPECT_EQ(g.extent, f.extent);
}

// The world fits shown texts after every frame, again when the text or the box changes.
TEST(WorldFitsTexts, AfterTheFrameAndOnEveryChange) {
  World world;
  HeadlessBackend backend(world);
  HalfWidthFont font;
  world.setTextMetrics(&font);
  Node& n = world.createNode("Nombre");
  n.setSize({100, 30});
  Text& t = n.setText("MMMMMMMMMMMMMMMMMMMM", 20, kWhite);
  t.setWrap(false);
  t.setFit(10);
  EXPECT_FALSE(t.measured());
  backend.step();
  ASSERT_TRUE(t.measured());
  EXPECT_FLOAT_EQ(t.drawnFontSize(), 10);
  EXPECT_LE(t.extent().x, 100);
  n.setSize({400, 30});
  backend.step();
  EXPECT_FLOAT_EQ(t.drawnFontSize(), 20);
  t.setText("Ana");
  EXPECT_FALSE(t.measured());  // until the next frame, drawn as set
  backend.step();
  EXPECT_EQ(t.drawnText(), "Ana");
}

// --- a field narrower than its text

struct ScrollingField : ::testing::Test {
  World world;
  HeadlessBackend backend{world};
  HalfWidthFont font;
  Node* node = nullptr;
  TextField* field = nullptr;

  void SetUp() override {
    world.setTextMetrics(&font);
    node = &world.createNode("InputChat");
    node->setSize({200, 40});
    node->setPanel(kWhite);
    field = &node->addBehaviour<TextField>();  // 24 px text: 12 a character, 16 fit in 197
    field->focus();
    backend.step();
  }
  std::string shown() const { return field->textNode()->text()->text(); }
  void press(Key k) {
    backend.key(k);
    backend.step();
  }
  // The caret lies within what is shown, and what is shown is the text from shownFrom on.
  void expectCaretShown() {
    ASSERT_GE(field->caret(), field->shownFrom());
    EXPECT_LE(field->caret() - field->shownFrom(), shown().size());
    EXPECT_EQ(field->text().substr(field->shownFrom(), shown().size()), shown());
    EXPECT_LE(font.width(shown(), false, 24), 200);
  }
};

TEST_F(ScrollingField, FollowsTheCaretWhileTypingAndEditing) {
  std::string typed;
  for (int i = 0; i < 200; ++i) {
    const std::string ch(1, static_cast<char>('a' + i % 26));
    typed += ch;
    backend.text(ch);
    backend.step();
    expectCaretShown();
  }
  EXPECT_EQ(field->text(), typed);
  EXPECT_EQ(shown(), typed.substr(typed.size() - 16));  // the end of what was typed
  press(Key::Home);
  EXPECT_EQ(field->shownFrom(), 0u);
  EXPECT_EQ(shown(), typed.substr(0, 16));
  expectCaretShown();
  for (int i = 0; i < 20; ++i) press(Key::Right);
  expectCaretShown();
  EXPECT_EQ(field->caret(), 20u);
  press(Key::Delete);
  EXPECT_EQ(field->text(), typed.substr(0, 20) + typed.substr(21));
  expectCaretShown();
  press(Key::End);
  expectCaretShown();
  EXPECT_EQ(field->caret(), field->text().size());
}

TEST_F(ScrollingField, DeletingAtTheEndBringsTheStartBack) {
  backend.text("abcdefghijklmnopqrst");  // 20 characters, 16 show
  backend.step();
  EXPECT_EQ(shown(), "efghijklmnopqrst");
  for (int i = 0; i < 4; ++i) press(Key::Backspace);
  EXPECT_EQ(shown(), "abcdefghijklmnop");
  EXPECT_EQ(field->shownFrom(), 0u);
}

TEST_F(ScrollingField, AccentedTextIsCutAtCharacters) {
  backend.text("ññññññññññññññññññññ");
  backend.step();
  expectCaretShown();
  EXPECT_EQ(shown(), "ññññññññññññññññ");
}

}  // namespace
