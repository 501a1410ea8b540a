/*
 * Checks parseMarkup and plainText by comparing short strings. Each input is parsed into runs,
 * describe flattens the runs into one line, and that line is matched against the expected one, so
 * order, weight and content are judged together. The table relies on the default arguments; the
 * tests after it set the base weight and switch tag parsing off.
 */
#include "engine/TextMarkup.h"

#include <gtest/gtest.h>

#include <string>

namespace tapete::engine {
namespace {

// "T:" regular text, "B:" bold text, "S:n" sprite (or "SB:n" inside bold), joined by '|'.
std::string describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const TextRun& run : runs) {
        // Every run writes at least its prefix, so an empty text run would still show up as "T:"
        // or "B:"; an expected "" therefore means no runs at all.
        if (!out.empty()) out += '|';
        if (run.kind == TextRun::Kind::Sprite) {
            out += (run.bold ? "SB:" : "S:") + std::to_string(run.sprite);
        } else {
            out += (run.bold ? "B:" : "T:") + run.text;
        }
    }
    return out;
}

struct MarkupCase {
    const char* markup;
    const char* runs;
};

class TextMarkupCases : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(TextMarkupCases, SplitsIntoRuns) {
    EXPECT_EQ(describe(parseMarkup(GetParam().markup)), GetParam().runs) << GetParam().markup;
}

// Neighbouring text of equal weight must merge: in "<b>a<b>b</b>c</b>d" the bold depth goes 1, 2,
// 1, 0, giving "B:abc" and then "T:d". A stray "</b>" disappears without effect, while a sprite
// number too large for a 32-bit int leaves its tag as text.
INSTANTIATE_TEST_SUITE_P(
    Markup, TextMarkupCases,
    ::testing::Values(
        MarkupCase{"", ""},
        MarkupCase{"hola", "T:hola"},
        MarkupCase{"<b>Ana:</b> hola", "B:Ana:|T: hola"},
        MarkupCase{"<b>\xC3\x9Altimo</b>", "B:\xC3\x9Altimo"},
        MarkupCase{"a<sprite=12>b", "T:a|S:12|T:b"},
        MarkupCase{"<sprite=0><sprite=5>", "S:0|S:5"},
        MarkupCase{"<sprite=\"4\">", "S:4"},
        MarkupCase{"<sprite index=7>", "S:7"},
        MarkupCase{"<SPRITE=1>", "S:1"},
        MarkupCase{"<B>x</B>", "B:x"},
        MarkupCase{"<b><sprite=2></b>", "SB:2"},
        // Nesting: the inner close does not end the outer bold.
        MarkupCase{"<b>a<b>b</b>c</b>d", "B:abc|T:d"},
        MarkupCase{"</b>x", "T:x"},
        MarkupCase{"<b>x", "B:x"},
        MarkupCase{"<b></b>", ""},
        MarkupCase{"line1\nline2", "T:line1\nline2"},
        MarkupCase{"<b>Ana:</b> hola\n<b>Luis:</b> ok\n", "B:Ana:|T: hola\n|B:Luis:|T: ok\n"},
        // Not tags: kept exactly as typed.
        MarkupCase{"a < b > c", "T:a < b > c"},
        MarkupCase{"<<b>x", "T:<|B:x"},
        MarkupCase{"<i>x</i>", "T:<i>x</i>"},
        MarkupCase{"<sprite=>", "T:<sprite=>"},
        MarkupCase{"<sprite=x>", "T:<sprite=x>"},
        MarkupCase{"<sprite=3", "T:<sprite=3"},
        MarkupCase{"<sprite= 3>", "T:<sprite= 3>"},
        MarkupCase{"<sprite=\"3>", "T:<sprite=\"3>"},
        MarkupCase{"<sprite=99999999999>", "T:<sprite=99999999999>"},
        MarkupCase{"<b", "T:<b"},
        MarkupCase{"<", "T:<"}));

// With a bold base, "a" and "b" share one weight and join, and the closing tag falls back to bold,
// not regular.
TEST(TextMarkup, BaseWeightAppliesOutsideBoldTags) {
    EXPECT_EQ(describe(parseMarkup("a<b>b</b><sprite=1>", true)), "B:ab|SB:1");
}

// The third argument turns tags off, while the second still picks the weight of the single run.
TEST(TextMarkup, PlainModeKeepsMarkupAsTyped) {
    EXPECT_EQ(describe(parseMarkup("<b>x</b><sprite=2>", false, false)), "T:<b>x</b><sprite=2>");
    EXPECT_EQ(describe(parseMarkup("<b>x</b>", true, false)), "B:<b>x</b>");
    EXPECT_TRUE(parseMarkup("", false, false).empty());
}

TEST(TextMarkup, PlainTextDropsTagsAndSprites) {
    EXPECT_EQ(plainText("<b>Ana:</b> hola<sprite=3>!"), "Ana: hola!");
    EXPECT_EQ(plainText("a < b"), "a < b");
}

}  // namespace
}  // namespace tapete::engine
