/*
 * Checks how a player record is filled from the settings store, how its total is computed, how it
 * is written as JSON, and how table keys are built. Stores are filled by hand, passed to a loader
 * or key builder, and the result is compared as a whole record or text. Scripted random numbers
 * and fixed clocks make the keys predictable, except in the last test, which checks only the shape
 * of a real one.
 */
#include <gtest/gtest.h>

#include <regex>

#include "CanvasMain/DataPlayer.h"
#include "CanvasMain/DataPlayerJson.h"
#include "CanvasMain/DataPlayerStore.h"
#include "CanvasMain/TableKey.h"
#include "platform/Log.h"

using namespace tapete;
using platform::FixedClock;
using platform::MemorySettingsStore;
using platform::ScriptedRandom;

namespace {

// Every identity and table key with a distinct value, so a field filled from the wrong key shows.
MemorySettingsStore fullStore() {
    MemorySettingsStore s;
    s.setString("id", "ID-1");
    s.setString("nick", "Nick-2");
    s.setString("token", "Tok-3");
    s.setString("idavatar", "14");
    s.setInt("voz", 1);
    s.setInt("puntos", 250);
    s.setString("Mesa", "M-9");
    s.setString("Asiento", "3");
    s.setString("HoraConexion", "20240101101010");
    // The next three keys differ from the real ones ("nick", "Mesa", "Asiento") in name or only in
    // case, so a loader that mixes them up brings a "wrong-key" text into the record.
    s.setString("name", "wrong-key-name");
    s.setString("mesa", "wrong-key-mesa");
    s.setString("asiento", "wrong-key-asiento");
    // No expected record below takes these last three: the type stays "person", the position comes
    // from "Asiento" and the date stays empty.
    s.setString("type", "bot");
    s.setInt("myposicion", 2);
    s.setString("fechaentrada", "199901");
    return s;
}

}  // namespace

TEST(DataPlayer, EmptyStoreGivesTheFirstStartRecordInFieldOrder) {
    MemorySettingsStore empty;
    DataPlayer p;
    loadForCameraMain(p, empty);
    EXPECT_EQ(playerRecordText(p),
              R"({"id":"","name":"","token":"","type":"person","idavatar":"","voz":0,"puntos":0,"mesa":"",)"
              R"("asiento":"","myposicion":0,"puntosjuegosganados":0,"solosganados":0,"varnelasganadas":0,)"
              R"("quintolasganadas":0,"totalpuntos":0,"fechaentrada":""})");
    EXPECT_EQ(p, DataPlayer{});
    // The object keeps the order too, for whoever sends it.
    const auto j = playerRecordJson(p);
    // Sixteen members with the right first and last key show that the object keeps insertion
    // order; a sorted one would begin with "asiento".
    ASSERT_EQ(j.size(), 16u);
    EXPECT_EQ(j.begin().key(), "id");
    EXPECT_EQ((--j.end()).key(), "fechaentrada");
}

TEST(DataPlayer, FilledRecordWritesEveryMemberWithItsType) {
    DataPlayer p;
    p.id = "a\"b";
    // The literal is split because a hex escape takes in as many hex digits as follow, and the "a"
    // would become part of \xB1.
    p.name = "Pe\xC3\xB1" "a";
    p.idavatar = "-1";
    p.voz = 1;
    p.puntos = -5;
    p.mesa = "M-7";
    p.asiento = "2";
    p.myposicion = 2;
    p.puntosjuegosganados = 10;
    p.solosganados = 1;
    p.varnelasganadas = 0;
    p.quintolasganadas = 1;
    // The total is computed from the four counters, so they have to be set before this call.
    p.totalpuntos = computeTotalpuntos(p);
    p.fechaentrada = "202403";
    EXPECT_EQ(p.totalpuntos, 17);  // 10 + 2x1 + 4x0 + 5x1
    const auto j = nlohmann::json::parse(playerRecordText(p));
    EXPECT_EQ(j["id"], "a\"b");
    EXPECT_EQ(j["name"], "Pe\xC3\xB1" "a");
    EXPECT_EQ(j["idavatar"], "-1");
    EXPECT_TRUE(j["voz"].is_number_integer());
    EXPECT_EQ(j["puntos"], -5);
    EXPECT_EQ(j["asiento"], "2");
    EXPECT_EQ(j["myposicion"], 2);
    EXPECT_EQ(j["totalpuntos"], 17);
    EXPECT_EQ(j["fechaentrada"], "202403");
}

TEST(DataPlayer, TotalpuntosWeighsEachContract) {
    struct Case {
        int ganados, solos, varnelas, quintolas, total;
    };
    // The third row, for example, is 0 + 2x3 + 4x2 + 5x1 = 19. Each contract has a weight of its
    // own, so swapped counters change the sum.
    for (auto c : {Case{0, 0, 0, 0, 0}, Case{10, 1, 0, 1, 17}, Case{0, 3, 2, 1, 19}, Case{10, 0, 1, 0, 14}}) {
        DataPlayer p;
        p.puntosjuegosganados = c.ganados;
        p.solosganados = c.solos;
        p.varnelasganadas = c.varnelas;
        p.quintolasganadas = c.quintolas;
        EXPECT_EQ(computeTotalpuntos(p), c.total);
    }
}

TEST(DataPlayer, EachOwnerLoadsOnlyItsKeys) {
    const MemorySettingsStore store = fullStore();
    DataPlayer supervisor;
    supervisor.id = "ID-1";
    supervisor.token = "Tok-3";
    supervisor.name = "Nick-2";
    supervisor.idavatar = "14";

    DataPlayer nickEditor;
    nickEditor.name = "Nick-2";
    nickEditor.id = "ID-1";
    nickEditor.idavatar = "14";

    // The expected records grow by copying: each later owner reads what the previous one reads
    // plus the fields set here. The token is in none of them.
    DataPlayer profile = nickEditor;
    profile.voz = 1;

    DataPlayer offline = profile;
    offline.mesa = "M-9";
    offline.asiento = "3";

    DataPlayer online = offline;
    online.puntos = 250;
    // The position is the seat text "3" as a number; the 2 stored under "myposicion" would show up
    // here if it were read.
    online.myposicion = 3;

    struct Case {
        const char* owner;
        void (*load)(DataPlayer&, const platform::SettingsStore&);
        DataPlayer expected;
    };
    const Case cases[] = {
        {"CameraMain", loadForCameraMain, supervisor},
        {"CanvasNickNew", loadForCanvasNickNew, profile},
        {"ControllerNick", loadForControllerNick, nickEditor},
        {"GameBots", loadForGameBots, offline},
        {"GameController", loadForGameController, online},
    };
    for (const auto& c : cases) {
        DataPlayer p;
        c.load(p, store);
        // Comparing the texts covers all members at once, and a failure prints both records.
        EXPECT_EQ(playerRecordText(p), playerRecordText(c.expected)) << c.owner;
        // Only the supervisor's record carries the token.
        EXPECT_EQ(p.token.empty(), std::string_view(c.owner) != "CameraMain") << c.owner;
    }
}

TEST(DataPlayer, MissingNumbersReadZeroAndABadSeatIsNotTaken) {
    MemorySettingsStore s;
    // The seat text is kept as it stands, but it gives no position: that stays 0 and the log names
    // the bad text.
    s.setString("Asiento", "dos");
    platform::LogCapture log;
    DataPlayer p;
    loadForGameController(p, s);
    EXPECT_EQ(p.voz, 0);
    EXPECT_EQ(p.puntos, 0);
    EXPECT_EQ(p.asiento, "dos");
    EXPECT_EQ(p.myposicion, 0);
    EXPECT_TRUE(log.contains("dos"));
}

TEST(DataPlayer, WholeNumbersOnly) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // The whole text has to be a number that fits 32 signed bits: 2147483647 is accepted and one
    // more is refused, as are spaces, a lone sign and a fraction.
    const Case cases[] = {
        {"0", 0},           {"3", 3},     {"-1", -1},        {"+7", 7},         {"2147483647", 2147483647},
        {"", std::nullopt}, {"-", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1.0", std::nullopt},
        {"0x1", std::nullopt}, {"2147483648", std::nullopt}, {"dos", std::nullopt}, {"+-1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(TableKey, OnlineTables) {
    EXPECT_EQ(onlineTableKey(7), "M-7");
    EXPECT_EQ(onlineTableKey(1), "M-1");
    EXPECT_EQ(onlineTableKey(35), "M-35");
}

TEST(TableKey, BotsTableFromTheStoredId) {
    MemorySettingsStore s;
    s.setString("id", "abc123");
    ScriptedRandom r;
    FixedClock clock({2024, 3, 5, 7, 8, 9});
    // Month, day and time are padded to two digits, so the stamp has 14 digits even for 5 March,
    // 07:08:09.
    EXPECT_EQ(botsTableKey(s, r, clock), "abc123-20240305070809");
}

TEST(TableKey, BotsTableWithoutIdUsesARandomNumberAndStoresNothing) {
    struct Case {
        double real;
        const char* key;
    };
    const Case cases[] = {
        {0.0, "1-20251231235959"},
        {0.5, "500000-20251231235959"},  // 1 + 999999 x 0.5 = 500000.5, cut
        {0.999999999, "999999-20251231235959"},
    };
    FixedClock clock({2025, 12, 31, 23, 59, 59});
    for (const auto& c : cases) {
        MemorySettingsStore s;
        ScriptedRandom r;
        r.pushReal(c.real);
        EXPECT_EQ(botsTableKey(s, r, clock), c.key);
        // An empty queue proves that the key used the scripted number, and the empty store that
        // the made-up id was not saved.
        EXPECT_EQ(r.realsLeft(), 0u);
        EXPECT_TRUE(s.values().empty());
    }
    // The real thing: a number, "-", 14 digits.
    MemorySettingsStore s;
    platform::DefaultRandom r(1);
    const std::string key = botsTableKey(s, r, platform::SystemClock{});
    // The random part has one to seven digits and no leading zero, as it starts at 1.
    EXPECT_TRUE(std::regex_match(key, std::regex("[1-9][0-9]{0,6}-[0-9]{14}"))) << key;
    EXPECT_FALSE(s.has("id"));
}
