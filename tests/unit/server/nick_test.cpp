#include <gtest/gtest.h>

#include "Limite.h"
#include "Nick.h"
#include "Ranking.h"

using namespace tapete::server;

TEST(Nick, TrimmedOneToSixteenUnitsPrintableUtf8) {
  struct Caso {
    std::string escrito;
    std::optional<std::string> queda;
  };
  const std::vector<Caso> casos{
      {"Pepe", "Pepe"},
      {"  Pepe \t", "Pepe"},
      {"Pepa la Grande", "Pepa la Grande"},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"1234567890123456", "1234567890123456"},
      {"12345678901234567", std::nullopt},
      {"ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ", "ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ"},  // 16 letters, 32 bytes
      {"😀😀😀😀😀😀😀😀", "😀😀😀😀😀😀😀😀"},          // 8 characters, 16 units
      {"😀😀😀😀😀😀😀😀😀", std::nullopt},             // 18 units
      {"Pe\npe", std::nullopt},
      {"Pe\x7fpe", std::nullopt},
      {"Pe\xc3", std::nullopt},       // cut UTF-8
      {"\xc0\xafPepe", std::nullopt}, // overlong
      {"\xed\xa0\x80", std::nullopt}, // a surrogate
      // Nothing that shows nothing, or turns the text round.
      {"\u200B", std::nullopt},
      {"\u202E\u202E", std::nullopt},
      {"Zorro\u200B", std::nullopt},
      {"Zor\u00ADro", std::nullopt},
      {"Pe\u2060pe", std::nullopt},
      {"\u202Eepep", std::nullopt},
      {"Pe\u3000pe", std::nullopt},   // a space that is not U+0020
      {"\uFEFFPepe", std::nullopt},
      {"Pe\u3164pe", std::nullopt},   // a Hangul filler
      {"\u0301Pepe", std::nullopt},   // starts with an accent alone
      {"Pe\uE000pe", std::nullopt},   // private use
      // NFC: a decomposed nick is stored composed, and counts its composed length.
      {"Jose\u0301", "Jos\u00E9"},
      {"123456789012345e\u0301", "123456789012345\u00E9"},
      {"\u0396\u03BF\u03C1\u03C1\u03BF", "\u0396\u03BF\u03C1\u03C1\u03BF"},  // Greek is a script like another
  };
  for (const auto& c : casos) EXPECT_EQ(NickValido(c.escrito), c.queda) << "\"" << c.escrito << "\"";
}

TEST(Nick, ChatLinesLoseControlAndDirectionCharacters) {
  struct Caso {
    std::string escrito, queda;
  };
  const std::vector<Caso> casos{
      {"hola", "hola"},
      {std::string("ho\0la", 5), "hola"},
      {"\x1b[2Jhola", "[2Jhola"},
      {"una\r\nlinea", "unalinea"},
      {"abc\u202Efed", "abcfed"},
      {"\u2066a\u2069\u200Fb\u061C", "ab"},
      {"caf\u00E9 \U0001F600", "caf\u00E9 \U0001F600"},
      {"a\xff" "b", "ab"},
  };
  for (const auto& c : casos) EXPECT_EQ(TextoDeChat(c.escrito, 200), c.queda) << c.escrito;
  EXPECT_EQ(TextoDeChat(std::string(50, '\x07') + std::string(250, 'a'), 200), std::string(200, 'a'));
}

TEST(Nick, ChatTextIsCutToWholeCharacters) {
  EXPECT_EQ(CortarTexto(std::string(300, 'a'), 200), std::string(200, 'a'));
  EXPECT_EQ(CortarTexto("hola", 200), "hola");
  EXPECT_EQ(CortarTexto(std::string(199, 'a') + "😀", 200), std::string(199, 'a'));  // 2 units do not fit
  // ñ takes two bytes but one unit, so it fills place 200 and b is dropped.
  EXPECT_EQ(CortarTexto(std::string(199, 'a') + "ñb", 200), std::string(199, 'a') + "ñ");
  // The invalid byte is left out. The literal is split because \xffb would be read as one hex
  // escape.
  EXPECT_EQ(CortarTexto("a\xff" "b", 200), "ab");
}

TEST(LimiteChat, FiveInAnyFiveSeconds) {
  using namespace std::chrono;
  Limite l = LimiteChat();
  const auto t0 = steady_clock::time_point{} + hours(1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(l.Admitir(t0 + milliseconds(100 * i)));
  EXPECT_FALSE(l.Admitir(t0 + milliseconds(500)));
  EXPECT_FALSE(l.Admitir(t0 + milliseconds(4999)));
  EXPECT_TRUE(l.Admitir(t0 + milliseconds(5000)));   // the first has left the window
  EXPECT_FALSE(l.Admitir(t0 + milliseconds(5050)));  // the second has not
  EXPECT_TRUE(l.Admitir(t0 + milliseconds(5100)));
}

TEST(Ranking, WonMatchTenPlusContractsWonAsDeclarer) {
  EXPECT_EQ(PuntosPartida(false, 0), 0);
  EXPECT_EQ(PuntosPartida(true, 0), 10);
  EXPECT_EQ(PuntosPartida(true, 2 + 4 + 5), 21);
  // Contract points count even when the match is lost.
  EXPECT_EQ(PuntosPartida(false, 4), 4);
}
