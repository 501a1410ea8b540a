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
  };
  for (const auto& c : casos) EXPECT_EQ(NickValido(c.escrito), c.queda) << "\"" << c.escrito << "\"";
}

TEST(Nick, ChatTextIsCutToWholeCharacters) {
  EXPECT_EQ(CortarTexto(std::string(300, 'a'), 200), std::string(200, 'a'));
  EXPECT_EQ(CortarTexto("hola", 200), "hola");
  EXPECT_EQ(CortarTexto(std::string(199, 'a') + "😀", 200), std::string(199, 'a'));  // 2 units do not fit
  EXPECT_EQ(CortarTexto(std::string(199, 'a') + "ñb", 200), std::string(199, 'a') + "ñ");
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
  EXPECT_EQ(PuntosPartida(false, 4), 4);
}
