/*
 * Checks how the server's command line becomes settings: the defaults, the two ways of writing an
 * option, the limits of each value and the refusals. A call to `LeerOpciones` gives a result
 * holding either the parsed options or an error text, plus a flag for help, so the tests look at
 * `opciones` before reading through it. Parsing an empty list gives the defaults, and that result
 * is kept beside a fully specified one to compare the two. Nothing is opened or listened on; the
 * values are only parsed.
 */
#include <gtest/gtest.h>

#include "Opciones.h"

using tapete::server::LeerOpciones;

TEST(Opciones, DefaultsAndEveryOptionInBothForms) {
  auto d = LeerOpciones({});
  ASSERT_TRUE(d.opciones);
  EXPECT_EQ(d.opciones->bind, "127.0.0.1");
  EXPECT_EQ(d.opciones->port, 3000);
  EXPECT_EQ(d.opciones->gamesToWin, 11);
  EXPECT_DOUBLE_EQ(d.opciones->botDelay, 0.8);
  EXPECT_FALSE(d.opciones->db.empty());
  EXPECT_EQ(d.opciones->botLevel, tapete::NivelBot::libro);
  EXPECT_EQ(d.opciones->maxPrivateTables, 200);
  EXPECT_EQ(d.opciones->maxSpectators, 20);

  // Both forms are mixed on purpose, "--name value" and "--name=value". The two `--port` entries
  // also show that 0 is an accepted port, since a refused value would leave no options at all.
  auto r = LeerOpciones({"--bind", "0.0.0.0", "--port=0", "--db", "postgresql://u@h/tapete", "--games-to-win", "5",
                         "--bot-delay=0", "--turn-time", "2.5", "--background-time", "90", "--trace", "t.jsonl",
                         "--max-per-address", "5000", "--port", "3100", "--tls-cert", "c.pem", "--tls-key=k.pem",
                         "--metrics", "[::1]:9100", "--bot-level=experto", "--max-private-tables", "0",
                         "--max-spectators=3"});
  ASSERT_TRUE(r.opciones) << r.error;
  EXPECT_EQ(r.opciones->bind, "0.0.0.0");
  EXPECT_EQ(r.opciones->port, 3100);  // a later repeat wins
  EXPECT_EQ(r.opciones->db, "postgresql://u@h/tapete");
  EXPECT_EQ(r.opciones->gamesToWin, 5);
  EXPECT_DOUBLE_EQ(r.opciones->botDelay, 0);
  EXPECT_DOUBLE_EQ(r.opciones->turnTime, 2.5);
  EXPECT_DOUBLE_EQ(r.opciones->backgroundTime, 90);
  EXPECT_EQ(r.opciones->trace, "t.jsonl");
  EXPECT_EQ(r.opciones->maxPerAddress, 5000);
  EXPECT_EQ(r.opciones->tlsCert, "c.pem");
  EXPECT_EQ(r.opciones->tlsKey, "k.pem");
  // The brackets keep the colons of an IPv6 address apart from the one before the port; they are
  // dropped from the stored address.
  EXPECT_EQ(r.opciones->metricsAddr, "::1");
  EXPECT_EQ(r.opciones->metricsPort, 9100);
  EXPECT_TRUE(d.opciones->tlsCert.empty());
  EXPECT_TRUE(d.opciones->metricsAddr.empty());
  EXPECT_EQ(r.opciones->maxPrivateTables, 0);
  EXPECT_EQ(r.opciones->maxSpectators, 3);

  // The budgets and request limits, each its own setting.
  using tapete::server::Opciones;
  // A pointer to member lets one loop read a different field of `Opciones` for each row, so a new
  // integer limit needs just a new row.
  struct Limite {
    const char* opcion;
    int Opciones::*campo;
    int porDefecto;
  };
  const std::vector<Limite> limites{
      {"--max-message", &Opciones::maxMessage, 16384},
      {"--memory-budget", &Opciones::memoryBudgetMb, 256},
      {"--identities-per-minute", &Opciones::identitiesPerMinute, 3},
      {"--new-identities-per-address", &Opciones::newIdentitiesPerAddress, 20},
      {"--forged-tokens-per-minute", &Opciones::forgedTokensPerMinute, 2},
      {"--nick-changes-per-minute", &Opciones::nickChangesPerMinute, 6},
      {"--seat-changes-per-minute", &Opciones::seatChangesPerMinute, 12},
      {"--bots-per-minute", &Opciones::botsPerMinute, 3},
  };
  // Each limit must take 4096 and refuse both 0 and 2,000,000. Zero is no way to switch one of
  // these off, unlike `--max-private-tables`, which accepted 0 above.
  for (const Limite& l : limites) {
    EXPECT_EQ((*d.opciones).*l.campo, l.porDefecto) << l.opcion;
    auto x = LeerOpciones({l.opcion, "4096"});
    ASSERT_TRUE(x.opciones) << l.opcion << ": " << x.error;
    EXPECT_EQ((*x.opciones).*l.campo, 4096) << l.opcion;
    EXPECT_FALSE(LeerOpciones({l.opcion, "0"}).opciones) << l.opcion;
    EXPECT_FALSE(LeerOpciones({l.opcion, "2000000"}).opciones) << l.opcion;
  }
  EXPECT_EQ(r.opciones->botLevel, tapete::NivelBot::experto);
  EXPECT_EQ(LeerOpciones({"--bot-level", "libro"}).opciones->botLevel, tapete::NivelBot::libro);
}

TEST(Opciones, BadValuesAreRefusedWithAMessage) {
  // Besides values out of range, these cover an option with no value, an unknown option, a name
  // without dashes, a certificate without its key and the reverse, a metrics address that is a
  // host name or lacks a part, and a level in the wrong letter case.
  const std::vector<std::vector<std::string>> casos{
      {"--port", "65536"}, {"--port", "-1"}, {"--port", "80x"}, {"--games-to-win", "0"}, {"--games-to-win", "100"},
      {"--bot-delay", "-0.1"}, {"--bot-delay", "nan"}, {"--turn-time", "0"}, {"--turn-time", "inf"},
      {"--background-time", ""}, {"--max-per-address", "0"}, {"--db", ""}, {"--trace"}, {"--colour", "red"},
      {"port", "3000"}, {"--tls-cert", "c.pem"}, {"--tls-key", "k.pem"}, {"--tls-cert", ""},
      {"--metrics", "9100"}, {"--metrics", "localhost:9100"}, {"--metrics", "127.0.0.1:"},
      {"--metrics", "127.0.0.1:70000"}, {"--metrics", ":9100"},
      {"--bot-level", "Experto"}, {"--bot-level", ""},
      {"--max-private-tables", "-1"}, {"--max-spectators", "1001"}, {"--max-spectators", "2.5"}};
  for (const auto& c : casos) {
    auto r = LeerOpciones(c);
    // The lone "--trace" case has no second element, hence the size check before `c[1]`.
    EXPECT_FALSE(r.opciones) << c[0] << " " << (c.size() > 1 ? c[1] : "");
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(r.ayuda);
  }
  EXPECT_TRUE(LeerOpciones({"--port", "3000", "--help"}).ayuda);
}
