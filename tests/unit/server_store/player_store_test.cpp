// One table of behaviours, run against every store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <set>
#include <thread>

#include "PlayerStore.h"
#include "StoreKinds.h"

namespace {

using namespace tapete::server;
using namespace tapete::testing;

// GoogleTest builds a new fixture for each test, so each one starts on an empty store of its kind.
// The base class depends on the type parameter, which is why the tests reach its members through
// `this->`.
template <class Kind>
class PlayerStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Kind::SetUpSuite(); }
    static void TearDownTestSuite() { Kind::TearDownSuite(); }
    void SetUp() override {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies
        // may use `store` without checking it.
        if (auto why = Kind::SkipReason()) GTEST_SKIP() << *why;
        store = kind.open();
        ASSERT_TRUE(store);
    }

    // On failure the test is marked failed and an empty player comes back, so the caller can go on
    // without dereferencing a failed result.
    NewPlayer create() {
        auto made = store->createPlayer();
        EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.failure().message);
        return made.ok() ? *made : NewPlayer{};
    }
    // A player renamed to `nick`.
    NewPlayer named(const std::string& nick) {
        // The nick in the returned copy is set by hand, since `create()` gave it the automatic one
        // and `changeNick` works on the store.
        auto p = create();
        EXPECT_TRUE(store->changeNick(p.player.id, nick).ok());
        p.player.nick = nick;
        return p;
    }
    // This is how the tests read a player's stored state: the profile comes back from the store
    // through the id and token check, not from the local copy.
    StoredPlayer verified(const NewPlayer& p) {
        auto v = store->verifyPlayer(p.player.id, p.token);
        EXPECT_TRUE(v.ok());
        return v.ok() ? *v : StoredPlayer{};
    }
    // A fatal assertion leaves just this helper, not the test that called it; the test goes on,
    // already marked as failed.
    void add(const std::string& id, std::int64_t points, const std::string& month) {
        auto r = store->addMatchPoints(id, points, month);
        ASSERT_TRUE(r.ok()) << r.failure().message;
    }

    // Order matters here: members are destroyed in reverse, so the store closes before `kind`
    // goes, and with it the temporary directory that holds the SQLite file.
    Kind kind;
    std::unique_ptr<PlayerStore> store;
};

using AllKinds = ::testing::Types<MemoryKind, SqliteKind, PostgresKind>;
TYPED_TEST_SUITE(PlayerStoreTest, AllKinds, KindName);

TYPED_TEST(PlayerStoreTest, NewPlayerHasRandomIdentityAndDefaultProfile) {
    auto a = this->create();
    auto b = this->create();
    const std::regex hex32("[0-9a-f]{32}"), hex64("[0-9a-f]{64}"), defaultNick("Jugador[0-9]{4}");
    for (const auto* p : {&a, &b}) {
        EXPECT_TRUE(std::regex_match(p->player.id, hex32)) << p->player.id;
        EXPECT_TRUE(std::regex_match(p->token, hex64));
        EXPECT_TRUE(std::regex_match(p->player.nick, defaultNick)) << p->player.nick;
        EXPECT_EQ(p->player.idavatar, -1);
        EXPECT_EQ(p->player.voz, 0);
        EXPECT_EQ(p->player.puntos, 0);
        EXPECT_EQ(this->verified(*p), p->player);
    }
    EXPECT_NE(a.player.id, b.player.id);
    EXPECT_NE(a.token, b.token);
}

// A set drops repeats, so 60 entries mean 60 different values. Four random digits with no check
// for taken nicks would repeat within 60 players in about one run in six, as there are some 1,770
// pairs and 10,000 nicks.
TYPED_TEST(PlayerStoreTest, ManyNewPlayersGetDistinctIdsAndNicks) {
    std::set<std::string> ids, nicks;
    for (int i = 0; i < 60; ++i) {
        auto p = this->create();
        ids.insert(p.player.id);
        nicks.insert(p.player.nick);
    }
    EXPECT_EQ(ids.size(), 60u);
    EXPECT_EQ(nicks.size(), 60u);
}

TYPED_TEST(PlayerStoreTest, ForgedCredentialsAreRefused) {
    auto a = this->create();
    auto b = this->create();
    std::string flipped = a.token;
    // The replacement is always a different but still valid hex digit, so the token keeps its
    // length and alphabet and fails on its value alone.
    flipped[10] = flipped[10] == 'a' ? 'b' : 'a';
    std::string upper = a.token;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    // The id settles which error comes back: a known id with a bad token gives `wrongToken`, an id
    // that matches nobody gives `unknownPlayer` even though the token is a real one. The token
    // must match in full and in letter case; 63 digits or 65 are both refused.
    struct Case {
        const char* what;
        std::string id, token;
        StoreError expected;
    } cases[] = {
        {"one digit changed", a.player.id, flipped, StoreError::wrongToken},
        {"another player's token", a.player.id, b.token, StoreError::wrongToken},
        {"empty token", a.player.id, "", StoreError::wrongToken},
        {"token cut short", a.player.id, a.token.substr(0, 63), StoreError::wrongToken},
        {"token with a tail", a.player.id, a.token + "0", StoreError::wrongToken},
        {"upper-case token", a.player.id, upper, StoreError::wrongToken},
        {"unknown id", std::string(32, '0'), a.token, StoreError::unknownPlayer},
        {"empty id", "", a.token, StoreError::unknownPlayer},
        {"id with SQL in it", a.player.id + "' OR '1'='1", a.token, StoreError::unknownPlayer},
    };
    for (const auto& c : cases) {
        auto r = this->store->verifyPlayer(c.id, c.token);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error(), c.expected) << c.what;
    }
    // The refused attempts must not have locked or altered the player.
    EXPECT_EQ(this->verified(a), a.player);
}

TYPED_TEST(PlayerStoreTest, NickChangesFollowUniquenessWithoutLetterCase) {
    auto pepe = this->named("Pepe");
    auto nandu = this->named("Ñandú");
    auto me = this->create();
    const std::string myOld = me.player.nick;
    // The rows run in order on one player, so each starts from the nick the last accepted row
    // left. That is why "pepa" after "Pepa" is allowed: the key is taken, but by the player
    // itself. The SQL text has to be stored as an ordinary nick.
    struct Case {
        const char* nick;
        bool ok;  // else taken
    } cases[] = {
        {"Pepe", false},     {"PEPE", false},   {"pepe", false},  {"ñANDÚ", false}, {"ÑANDÚ", false},
        {"Pepa", true},      {"pepa", true},    {"PEPA", true},   {"Pepa", true},   {"Pepe 2", true},
        {"x'); DROP TABLE players; --", true},
    };
    for (const auto& c : cases) {
        // The nick is read before each attempt so that a refusal can be shown to leave it alone.
        const std::string before = this->verified(me).nick;
        auto r = this->store->changeNick(me.player.id, c.nick);
        EXPECT_EQ(r.ok(), c.ok) << c.nick;
        if (!r.ok()) {
            EXPECT_EQ(r.error(), StoreError::nickTaken) << c.nick;
            EXPECT_EQ(this->verified(me).nick, before) << c.nick;
        } else {
            EXPECT_EQ(this->verified(me).nick, c.nick);
        }
    }
    // The others kept theirs; my first nick and every one I left are free again.
    EXPECT_EQ(this->verified(pepe).nick, "Pepe");
    EXPECT_EQ(this->verified(nandu).nick, "Ñandú");
    auto other = this->create();
    // The player has moved on from both: from the automatic nick at the first accepted row, and
    // from "pepa" at the later ones. Another player can take them only if a change releases the
    // old key.
    EXPECT_TRUE(this->store->changeNick(other.player.id, myOld).ok());
    EXPECT_TRUE(this->store->changeNick(other.player.id, "pepa").ok());
    EXPECT_EQ(this->store->changeNick(other.player.id, nandu.player.nick).error(), StoreError::nickTaken);
    // The id has the right shape but belongs to nobody, so the error comes from the lookup and not
    // from the nick.
    EXPECT_EQ(this->store->changeNick(std::string(32, 'f'), "Nadie").error(), StoreError::unknownPlayer);
}

// A look-alike of a taken nick is taken: accents, other scripts' letters that look Latin,
// invisible characters and decomposed forms fold to the same key; other letters do not.
TYPED_TEST(PlayerStoreTest, LookAlikesOfATakenNickAreTaken) {
    this->named("Zorro");
    this->named("José");
    auto me = this->create();
    // The refused rows come first and the accepted ones last, so while look-alikes are tried the
    // player still has its automatic nick and cannot be the owner of the key it meets.
    struct Case {
        const char* nick;
        bool ok;  // else taken
    } cases[] = {
        {"Zorro", false},
        {"ZORRO", false},
        {"Z\u043Erro", false},        // Cyrillic o
        {"\u0396orro", false},        // Greek capital zeta
        {"Zorr\u03BF", false},        // Greek omicron
        {"Zorro\u200B", false},       // a zero-width space
        {"Zor\u00ADro", false},       // a soft hyphen
        {"Jose", false},
        {"JOSE\u0301", false},        // decomposed
        {"Jos\u00E9", false},
        {"Zorra", true},
        {"Josefa", true},
        {"Zorro 2", true},
    };
    for (const auto& c : cases) {
        auto r = this->store->changeNick(me.player.id, c.nick);
        EXPECT_EQ(r.ok(), c.ok) << c.nick;
        if (!r.ok()) {
            EXPECT_EQ(r.error(), StoreError::nickTaken) << c.nick;
        }
    }
}

TYPED_TEST(PlayerStoreTest, AvatarAndVozAreKept) {
    auto p = this->create();
    ASSERT_TRUE(this->store->changeAvatar(p.player.id, 143).ok());
    ASSERT_TRUE(this->store->changeVoz(p.player.id, 1).ok());
    auto v = this->verified(p);
    EXPECT_EQ(v.idavatar, 143);
    EXPECT_EQ(v.voz, 1);
    // -1 is the avatar a new player starts with, and it can be set again after another one.
    ASSERT_TRUE(this->store->changeAvatar(p.player.id, -1).ok());
    EXPECT_EQ(this->verified(p).idavatar, -1);
    EXPECT_EQ(this->store->changeAvatar("nobody", 3).error(), StoreError::unknownPlayer);
    EXPECT_EQ(this->store->changeVoz("nobody", 1).error(), StoreError::unknownPlayer);
}

TYPED_TEST(PlayerStoreTest, ANickAndItsAvatarChangeTogetherOrNotAtAll) {
    auto pepe = this->named("Pepe");
    auto me = this->create();
    ASSERT_TRUE(this->store->changeAvatar(me.player.id, 5).ok());
    ASSERT_TRUE(this->store->changeNickAndAvatar(me.player.id, "Lola", 13).ok());
    EXPECT_EQ(this->verified(me).nick, "Lola");
    EXPECT_EQ(this->verified(me).idavatar, 13);
    // A taken nick keeps both as they were.
    EXPECT_EQ(this->store->changeNickAndAvatar(me.player.id, "PEPE", 20).error(), StoreError::nickTaken);
    // Had the two been written separately, the avatar could be 20 by now with the nick still
    // "Lola". Both are read back to show that the refused nick stopped the whole change.
    EXPECT_EQ(this->verified(me).nick, "Lola");
    EXPECT_EQ(this->verified(me).idavatar, 13);
    EXPECT_EQ(this->verified(pepe).nick, "Pepe");
    // Its own nick again, with another avatar.
    ASSERT_TRUE(this->store->changeNickAndAvatar(me.player.id, "lola", -1).ok());
    // Only the letter case differs from "Lola", so the key is the player's own and the new
    // spelling is stored.
    EXPECT_EQ(this->verified(me).nick, "lola");
    EXPECT_EQ(this->verified(me).idavatar, -1);
    EXPECT_EQ(this->store->changeNickAndAvatar("nobody", "Nadie", 1).error(), StoreError::unknownPlayer);
}

TYPED_TEST(PlayerStoreTest, MatchPointsAddToTotalAndToTheirMonth) {
    auto p = this->create();
    auto q = this->create();
    this->add(p.player.id, 10, "202601");
    // The call answers with the player's total over all months, not the month's. Here they agree,
    // 10 + 15 = 25, because no other month has points yet.
    auto total = this->store->addMatchPoints(p.player.id, 15, "202601");
    ASSERT_TRUE(total.ok());
    EXPECT_EQ(*total, 25);
    this->add(p.player.id, 7, "202602");
    this->add(q.player.id, 4, "202602");
    // The total runs across months, 25 + 7 = 32, while the positions below keep 25 and 7 apart.
    EXPECT_EQ(this->verified(p).puntos, 32);
    EXPECT_EQ(*this->store->monthPosition(p.player.id, "202601"), (MonthPosition{1, 25}));
    EXPECT_EQ(*this->store->monthPosition(p.player.id, "202602"), (MonthPosition{1, 7}));
    EXPECT_EQ(*this->store->monthPosition(q.player.id, "202602"), (MonthPosition{2, 4}));
    // A known player without points that month gets position 0 with 0 points, not an error.
    EXPECT_EQ(*this->store->monthPosition(q.player.id, "202601"), (MonthPosition{0, 0}));
    // A lost match scores nothing and does not rank the player.
    auto zero = this->store->addMatchPoints(q.player.id, 0, "202601");
    // Zero is a valid amount: the call succeeds and returns the unchanged total of 4. It must not
    // create an entry for the month, or the list checked below would have two lines.
    ASSERT_TRUE(zero.ok());
    EXPECT_EQ(*zero, 4);
    EXPECT_EQ(*this->store->monthPosition(q.player.id, "202601"), (MonthPosition{0, 0}));
    EXPECT_EQ(this->store->monthTop("202601", 50)->size(), 1u);
}

TYPED_TEST(PlayerStoreTest, RefusedPointsChangeNothing) {
    auto p = this->create();
    this->add(p.player.id, 5, "202603");
    // Each row spoils one argument and leaves the others good, so the expected error can come from
    // that argument alone. A month is six digits, year then month, with the month from 01 to 12.
    struct Case {
        const char* what;
        std::string id;
        std::int64_t points;
        std::string month;
        StoreError expected;
    } cases[] = {
        {"negative points", p.player.id, -10, "202603", StoreError::badValue},
        {"month 13", p.player.id, 10, "202613", StoreError::badValue},
        {"month 00", p.player.id, 10, "202600", StoreError::badValue},
        {"short month", p.player.id, 10, "20263", StoreError::badValue},
        {"dashed month", p.player.id, 10, "2026-3", StoreError::badValue},
        {"empty month", p.player.id, 10, "", StoreError::badValue},
        {"letters", p.player.id, 10, "abcdef", StoreError::badValue},
        {"unknown player", "nobody", 10, "202603", StoreError::unknownPlayer},
    };
    for (const auto& c : cases) {
        auto r = this->store->addMatchPoints(c.id, c.points, c.month);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error(), c.expected) << c.what;
    }
    // Total and month list are both checked, since a refusal halfway through could have changed
    // one without the other.
    EXPECT_EQ(this->verified(p).puntos, 5);
    auto top = this->store->monthTop("202603", 50);
    ASSERT_TRUE(top.ok());
    EXPECT_EQ(*top, (std::vector<MonthLine>{{p.player.id, p.player.nick, 5}}));
    // The calls that read or close a month apply the same check to it as the one that adds points.
    // An unknown player is an error here, unlike a known one who has not scored.
    EXPECT_EQ(this->store->monthTop("202613", 50).error(), StoreError::badValue);
    EXPECT_EQ(this->store->monthPosition(p.player.id, "2026").error(), StoreError::badValue);
    EXPECT_EQ(this->store->monthPosition("nobody", "202603").error(), StoreError::unknownPlayer);
    EXPECT_EQ(this->store->recordMonthWinner("26-03").error(), StoreError::badValue);
}

TYPED_TEST(PlayerStoreTest, MonthTopIsBestFirstWithTiesByIdAndHonoursTheLimit) {
    // Three players tie on 30. Their ids are random, so their order is known only after the sort
    // below.
    const std::int64_t points[] = {30, 10, 30, 50, 20, 30};
    std::vector<MonthLine> expected;
    for (auto pts : points) {
        auto p = this->create();
        this->add(p.player.id, pts, "202604");
        expected.push_back({p.player.id, p.player.nick, pts});
    }
    auto outsider = this->create();
    // The highest score of all sits in another month; it would head the list if months were mixed.
    this->add(outsider.player.id, 99, "202605");
    std::sort(expected.begin(), expected.end(), [](const MonthLine& a, const MonthLine& b) {
        return a.puntosmes != b.puntosmes ? a.puntosmes > b.puntosmes : a.id < b.id;
    });
    EXPECT_EQ(*this->store->monthTop("202604", 50), expected);
    // The sorted points are 50, 30, 30, 30, 20, 10, so a limit of 3 cuts through the tie. The
    // order by id must therefore be applied before the limit, or any two of the tied players could
    // appear.
    EXPECT_EQ(*this->store->monthTop("202604", 3), std::vector<MonthLine>(expected.begin(), expected.begin() + 3));
    EXPECT_TRUE(this->store->monthTop("202604", 0)->empty());
    EXPECT_TRUE(this->store->monthTop("202606", 50)->empty());
    // Each player's own line agrees with the list.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Tied players do not share a position: the three with 30 points are 2, 3 and 4, in order
        // of id.
        auto pos = this->store->monthPosition(expected[i].id, "202604");
        ASSERT_TRUE(pos.ok());
        EXPECT_EQ(*pos, (MonthPosition{static_cast<std::int64_t>(i + 1), expected[i].puntosmes}));
    }
}

TYPED_TEST(PlayerStoreTest, RankingShowsTheCurrentNick) {
    auto p = this->create();
    this->add(p.player.id, 10, "202607");
    ASSERT_TRUE(this->store->recordMonthWinner("202607").ok());
    // The change comes after the points and the winner are recorded, so a nick copied at either
    // moment would show up as the old one.
    ASSERT_TRUE(this->store->changeNick(p.player.id, "Campeona").ok());
    EXPECT_EQ(this->store->monthTop("202607", 1)->front().nick, "Campeona");
    EXPECT_EQ(this->store->winners()->front().nick, "Campeona");
}

TYPED_TEST(PlayerStoreTest, MonthWinnerIsRecordedOnce) {
    auto first = this->create();
    auto second = this->create();
    // A month without points gives a successful but empty result. Nothing is recorded by it, so
    // the same month can still get its winner below.
    EXPECT_FALSE(this->store->recordMonthWinner("202608")->has_value());  // nobody scored yet
    this->add(first.player.id, 20, "202608");
    this->add(second.player.id, 10, "202608");
    auto won = this->store->recordMonthWinner("202608");
    ASSERT_TRUE(won.ok());
    ASSERT_TRUE(won->has_value());
    EXPECT_EQ(**won, (WinnerLine{first.player.id, first.player.nick, "202608"}));
    // Late points change the month's list, not its recorded winner.
    this->add(second.player.id, 50, "202608");
    // The second player now has 10 + 50 = 60 against 20 and leads the list, which makes the next
    // call a real test: choosing again would give another winner.
    EXPECT_EQ(this->store->monthTop("202608", 1)->front().id, second.player.id);
    auto again = this->store->recordMonthWinner("202608");
    ASSERT_TRUE(again.ok() && again->has_value());
    EXPECT_EQ((*again)->id, first.player.id);
    EXPECT_EQ(*this->store->winners(), (std::vector<WinnerLine>{{first.player.id, first.player.nick, "202608"}}));
}

TYPED_TEST(PlayerStoreTest, WinnersAreListedNewestFirst) {
    auto a = this->create();
    auto b = this->create();
    this->add(a.player.id, 10, "202512");
    this->add(b.player.id, 10, "202602");
    this->add(a.player.id, 30, "202601");
    this->add(b.player.id, 20, "202601");
    // The months are closed in an order that is neither oldest nor newest first, so the expected
    // list cannot come from the order of recording.
    for (const char* month : {"202602", "202512", "202601"}) ASSERT_TRUE(this->store->recordMonthWinner(month).ok());
    EXPECT_EQ(*this->store->winners(), (std::vector<WinnerLine>{{b.player.id, b.player.nick, "202602"},
                                                                {a.player.id, a.player.nick, "202601"},
                                                                {a.player.id, a.player.nick, "202512"}}));
}

TYPED_TEST(PlayerStoreTest, ConcurrentCallersOnOneStoreStayConsistent) {
    auto p = this->create();
    auto q = this->create();
    this->add(q.player.id, 1, "202609");
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    // Four threads add 2 points 25 times each, 4 × 25 × 2 = 200. A read and a write that were not
    // one step would lose some and leave a lower total. Each thread also closes the month on every
    // turn, 100 calls that must leave one winner.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                if (!this->store->addMatchPoints(p.player.id, 2, "202609").ok()) ++refused;
                if (!this->store->recordMonthWinner("202609").ok()) ++refused;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(this->verified(p).puntos, 200);
    EXPECT_EQ(this->store->winners()->size(), 1u);
}

// ---- stores that several server processes share -------------------------------------------

template <class Kind>
class SharedStoreTest : public PlayerStoreTest<Kind> {};

using SharedKinds = ::testing::Types<SqliteKind, PostgresKind>;
// The memory kind is left out because its `open()` names no file or database that a second store
// could share. The fixture is inherited, but the tests of the first table are not run again for
// it.
TYPED_TEST_SUITE(SharedStoreTest, SharedKinds, KindName);

TYPED_TEST(SharedStoreTest, TwoServersShareAPlayerAndItsNick) {
    // The second store stands for another server process: same file or database, separate object.
    // Writes through either one must show in the other straight away, which a profile kept in
    // memory by one store would break.
    auto other = this->kind.open();
    ASSERT_TRUE(other);
    auto p = this->create();
    auto seen = other->verifyPlayer(p.player.id, p.token);
    ASSERT_TRUE(seen.ok());
    EXPECT_EQ(*seen, p.player);
    ASSERT_TRUE(this->store->changeNick(p.player.id, "Lola").ok());
    auto q = other->createPlayer();
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(other->changeNick(q->player.id, "LOLA").error(), StoreError::nickTaken);
    ASSERT_TRUE(other->addMatchPoints(p.player.id, 10, "202610").ok());
    EXPECT_EQ(this->store->verifyPlayer(p.player.id, p.token)->puntos, 10);
    EXPECT_EQ(this->store->verifyPlayer(p.player.id, p.token)->nick, "Lola");
}

TYPED_TEST(SharedStoreTest, RacingServersRecordOneWinnerAndOneNickOwner) {
    auto other = this->kind.open();
    ASSERT_TRUE(other);
    auto p = this->create();
    auto q = this->create();
    this->add(p.player.id, 10, "202611");
    std::atomic<int> failures{0}, nickWins{0};
    std::atomic<bool> go{false};
    // Each thread has its own store and player. Only p scored in 202611, so any other winner, or
    // none, is a failure. The points go to 202612, which leaves that result undisturbed.
    auto race = [&](PlayerStore& s, const std::string& id) {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 20; ++i) {
            auto w = s.recordMonthWinner("202611");
            if (!w.ok() || !w->has_value() || (*w)->id != p.player.id) ++failures;
            if (!s.addMatchPoints(id, 1, "202612").ok()) ++failures;
        }
        // Both ask for the same free nick. The loser has to be told `nickTaken`; any other error,
        // such as a store that was busy, counts as a failure.
        auto n = s.changeNick(id, "Disputado");
        if (n.ok()) ++nickWins;
        else if (n.error() != StoreError::nickTaken) ++failures;
    };
    // `std::thread` copies its arguments, so the stores need `std::ref` to arrive as references.
    // Both threads wait on `go`, so neither gets a head start while the other is being created.
    std::thread a(race, std::ref(*this->store), p.player.id);
    std::thread b(race, std::ref(*other), q.player.id);
    go = true;
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(nickWins.load(), 1);
    EXPECT_EQ(this->store->winners()->size(), 1u);
    // Both players end with 20 points in that month, so the tie by id decides: p is first if its
    // id is the smaller, otherwise second.
    EXPECT_EQ(*this->store->monthPosition(p.player.id, "202612"), (MonthPosition{p.player.id < q.player.id ? 1 : 2, 20}));
    EXPECT_EQ(this->verified(q).puntos, 20);
}

TYPED_TEST(SharedStoreTest, EverythingSurvivesReopening) {
    auto p = this->create();
    ASSERT_TRUE(this->store->changeNick(p.player.id, "Duradera").ok());
    ASSERT_TRUE(this->store->changeAvatar(p.player.id, 30).ok());
    this->add(p.player.id, 12, "202701");
    ASSERT_TRUE(this->store->recordMonthWinner("202701").ok());
    // The only open store is closed first, so what follows can come only from the file or
    // database.
    this->store.reset();
    auto reopened = this->kind.open();
    ASSERT_TRUE(reopened);
    auto v = reopened->verifyPlayer(p.player.id, p.token);
    ASSERT_TRUE(v.ok());
    // Voz was never changed and keeps its 0; the other values are those written before closing.
    EXPECT_EQ(*v, (StoredPlayer{p.player.id, "Duradera", 30, 0, 12}));
    EXPECT_EQ(reopened->winners()->size(), 1u);
    EXPECT_EQ(*reopened->monthPosition(p.player.id, "202701"), (MonthPosition{1, 12}));
}

// A server killed right after its answers: everything it answered for is there.
TYPED_TEST(SharedStoreTest, AKilledServerLosesNothingItAnswered) {
    // After the fork the two processes no longer share memory, so the child sends the id and token
    // through this pipe.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // The child opens a store of its own, as a database connection must not be carried across
        // a fork. `kind` already has its file or database from SetUp, so this one works on the
        // same data as the parent's.
        auto store = this->kind.open();
        std::string report;
        // A store that did not open is turned into a failed result, so both failures take the same
        // path and end in an empty report.
        auto p = store ? store->createPlayer() : StoreResult<NewPlayer>(StoreFailure{StoreError::unavailable, ""});
        // The report is filled only once all three calls have answered, so the parent never looks
        // for a change that was not confirmed.
        if (p.ok() && store->changeNick(p->player.id, "Superviviente").ok() &&
            store->addMatchPoints(p->player.id, 17, "202702").ok())
            report = p->player.id + " " + p->token;
        // The report goes out before the kill. If the write fails, `_exit` ends the child without
        // running the test program's own cleanup, and the parent sees a normal exit instead of a
        // signal.
        if (::write(pipeFds[1], report.data(), report.size()) < 0) ::_exit(3);
        ::raise(SIGKILL);  // no destructor, no close: the process just ends
    }
    ::close(pipeFds[1]);
    std::string report;
    char buf[256];
    // `read` returns 0 only when no write end is left open. The parent has closed its own, and the
    // child's goes when the child dies, so the loop also ends if nothing was sent.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // This proves the child really died by a signal; a clean exit would have closed the store and
    // tested nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    const auto space = report.find(' ');
    ASSERT_NE(space, std::string::npos) << "the killed server did not finish its calls";
    // The parent's store was open before the child wrote, so it must pick up another process's
    // changes too.
    auto v = this->store->verifyPlayer(report.substr(0, space), report.substr(space + 1));
    ASSERT_TRUE(v.ok()) << v.failure().message;
    EXPECT_EQ(v->nick, "Superviviente");
    EXPECT_EQ(v->puntos, 17);
    EXPECT_EQ(*this->store->monthPosition(v->id, "202702"), (MonthPosition{1, 17}));
}

TYPED_TEST(SharedStoreTest, NewPlayersStillGetInWhenEveryFourDigitNickIsTaken) {
    ASSERT_TRUE(this->kind.occupyFourDigitNicks());
    // Opened again, the store folds the keys of the rows written past it.
    this->store = this->kind.open();
    ASSERT_TRUE(this->store);
    std::set<std::string> nicks;
    // All 10,000 four-digit nicks are in use, so the store has to move on to five digits instead
    // of failing or trying for ever. Several players are made to see that the longer nicks are
    // distinct as well.
    for (int i = 0; i < 3; ++i) {
        auto p = this->create();
        EXPECT_TRUE(std::regex_match(p.player.nick, std::regex("Jugador[0-9]{5}"))) << p.player.nick;
        EXPECT_EQ(this->verified(p), p.player);
        nicks.insert(p.player.nick);
    }
    EXPECT_EQ(nicks.size(), 3u);
}

TYPED_TEST(SharedStoreTest, TokensAreNotStoredInTheClear) {
    auto p = this->create();
    ASSERT_TRUE(this->store->changeNick(p.player.id, "Visible").ok());
    // The nick and the id are looked for first as a control: without them in the raw text, the
    // missing token would prove nothing.
    const std::string raw = this->kind.rawContents();
    ASSERT_NE(raw.find("Visible"), std::string::npos) << "the raw view does not show the stored rows";
    ASSERT_NE(raw.find(p.player.id), std::string::npos);
    EXPECT_EQ(raw.find(p.token), std::string::npos);
}

}  // namespace
