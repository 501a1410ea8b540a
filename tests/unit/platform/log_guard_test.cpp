#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/LogGuard.h"

using tapete::platform::forLog;
using tapete::platform::LogCapture;
using tapete::platform::RepeatedLine;

// A peer's text can neither end the log line, pose as another one, hide what it says
// behind direction or invisible characters, nor make the line long.
TEST(LogGuard, PeerTextIsQuotedEscapedAndCut) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases{
      {"Zorro", "\"Zorro\""},
      {"a\nb", "\"a\\nb\""},
      {"x\r\ntapete-server: SIGTERM, stopping", "\"x\\x0D\\ntapete-server: SIGTERM, stopping\""},
      {"\x1b[31mrojo", "\"\\x1B[31mrojo\""},
      {std::string("a\0b", 3), "\"a\\x00b\""},
      {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
      {"abc\u202Efed", "\"abc\\u202Efed\""},
      {"Zorro\u200B", "\"Zorro\\u200B\""},
      {"Jos\u00E9 \u00D1", "\"Jos\u00E9 \u00D1\""},
      {"\xff\xfe", "\"\\xFF\\xFE\""},
      {std::string(100, 'a'), "\"" + std::string(80, 'a') + "...\""},
      {std::string(80, 'a'), "\"" + std::string(80, 'a') + "\""},
  };
  for (const Case& c : cases) EXPECT_EQ(forLog(c.in), c.out) << c.in;
  EXPECT_EQ(forLog(std::string(999000, 'x')).size(), 80u + 5u);
  EXPECT_EQ(forLog("\u00F1\u00F1\u00F1", 2), "\"\u00F1\u00F1...\"");  // characters, not bytes
}

TEST(LogGuard, RepeatsAreCountedAndSummarisedOncePerPeriod) {
  using namespace std::chrono;
  LogCapture log;
  RepeatedLine r(seconds(10), 2);
  const auto t0 = steady_clock::time_point{} + hours(1);
  for (int i = 0; i < 1000; ++i) r.log("refused", "refused " + std::to_string(i), t0 + milliseconds(i));
  r.log("other", "other kind", t0 + seconds(1));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"refused 0", "refused 1", "other kind"}));
  EXPECT_TRUE(r.summarise(t0 + seconds(5)));  // the period is not over: nothing yet
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_FALSE(r.summarise(t0 + seconds(10)));
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_EQ(log.lines()[3], "(refused: 998 more in the last 10 s)");
  // A new period logs again, and a repeat after a period reports the count first.
  r.log("refused", "refused again", t0 + seconds(11));
  r.log("refused", "refused again", t0 + seconds(12));
  r.log("refused", "refused again", t0 + seconds(13));
  r.log("refused", "refused later", t0 + seconds(25));
  const auto l = log.lines();
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[6], "(refused: 1 more in the last 14 s)");
  EXPECT_EQ(l[7], "refused later");
}
