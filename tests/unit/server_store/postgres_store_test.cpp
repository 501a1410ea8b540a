// What only the PostgreSQL store has: a connection that can be lost, a server that may be away,
// several processes making the schema at once.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "PlayerStore.h"
#include "StoreKinds.h"

namespace {

using namespace tapete::server;
using tapete::testing::PostgresKind;

class PostgresStore : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = PostgresKind::SkipReason()) GTEST_SKIP() << *why;
        ASSERT_TRUE(pg().running()) << pg().problem();
    }
    static tapete::testing::PostgresServer& pg() { return PostgresKind::server(); }

    std::unique_ptr<PlayerStore> openNew(const std::string& database) {
        const std::string url = pg().createDatabase(database);
        EXPECT_NE(url, "") << pg().problem();
        auto opened = OpenStore(url);
        if (opened.index() == 0) return std::move(std::get<0>(opened));
        ADD_FAILURE() << std::get<1>(opened);
        return nullptr;
    }
};

// Calls until one is not refused as unavailable (the store reconnects behind its callers).
template <class Call>
auto firstAvailable(Call call) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto r = call();
    while (!r.ok() && r.error() == StoreError::unavailable && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        r = call();
    }
    return r;
}

TEST_F(PostgresStore, LostConnectionIsReportedThenReplacedBehindTheCaller) {
    auto store = openNew("lost_connection");
    ASSERT_TRUE(store);
    auto p = store->createPlayer();
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(pg().dropConnections("lost_connection")) << pg().problem();

    auto during = store->addMatchPoints(p->player.id, 10, "202601");
    ASSERT_FALSE(during.ok());
    EXPECT_EQ(during.error(), StoreError::unavailable);
    EXPECT_NE(during.failure().message.find("connection"), std::string::npos) << during.failure().message;

    auto after = firstAvailable([&] { return store->addMatchPoints(p->player.id, 10, "202601"); });
    ASSERT_TRUE(after.ok()) << after.failure().message;
    EXPECT_EQ(*after, 10) << "the failed calls added nothing";
    EXPECT_EQ(store->verifyPlayer(p->player.id, p->token)->puntos, 10);
}

TEST_F(PostgresStore, WhileTheDatabaseIsAwayCallsFailAtOnceAndItComesBackAfter) {
    auto store = openNew("away");
    ASSERT_TRUE(store);
    auto p = store->createPlayer();
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(pg().dropConnections("away")) << pg().problem();
    {
        struct Resume {
            ~Resume() { pg().resume(); }  // the server is shared by the other tests
        } resume;
        ASSERT_TRUE(pg().pause()) << pg().problem();

        // The first call finds the connection lost; the later ones are refused without trying
        // to connect to the frozen database (each would wait out the connect timeout).
        for (int i = 0; i < 5; ++i) {
            auto during = store->changeVoz(p->player.id, 1);
            ASSERT_FALSE(during.ok());
            EXPECT_EQ(during.error(), StoreError::unavailable);
            if (i > 0) {
                EXPECT_NE(during.failure().message.find("not connected"), std::string::npos)
                    << during.failure().message;
            }
        }
    }

    auto after = firstAvailable([&] { return store->verifyPlayer(p->player.id, p->token); });
    ASSERT_TRUE(after.ok()) << after.failure().message;
    EXPECT_EQ(after->voz, 0) << "a refused call changed something";
}

TEST_F(PostgresStore, ABackendThatStopsAnsweringFailsTheCallAndIsReplacedOnceBack) {
    auto store = openNew("frozen_backend");
    ASSERT_TRUE(store);
    auto p = store->createPlayer();
    ASSERT_TRUE(p.ok()) << p.failure().message;
    {
        // A call that never returned would hang the test: thawing comes first on the way out.
        std::future<StoreResult<std::int64_t>> stalled;
        struct Resume {
            ~Resume() { pg().resume(); }
        } resume;
        ASSERT_TRUE(pg().freeze()) << pg().problem();

        stalled = std::async(std::launch::async, [&] { return store->addMatchPoints(p->player.id, 10, "202601"); });
        ASSERT_EQ(stalled.wait_for(std::chrono::seconds(60)), std::future_status::ready)
            << "a statement on a frozen backend never gave up";
        const auto during = stalled.get();
        ASSERT_FALSE(during.ok());
        EXPECT_EQ(during.error(), StoreError::unavailable);
        EXPECT_NE(during.failure().message.find("no answer"), std::string::npos) << during.failure().message;

        // The connection is gone and the postmaster frozen: later calls are refused without
        // sending anything.
        for (int i = 0; i < 3; ++i) {
            auto later = store->changeVoz(p->player.id, 1);
            ASSERT_FALSE(later.ok());
            EXPECT_EQ(later.error(), StoreError::unavailable);
            EXPECT_NE(later.failure().message.find("not connected"), std::string::npos) << later.failure().message;
        }
    }

    auto fresh = firstAvailable([&] { return store->createPlayer(); });
    ASSERT_TRUE(fresh.ok()) << fresh.failure().message;
    auto back = store->verifyPlayer(fresh->player.id, fresh->token);
    ASSERT_TRUE(back.ok()) << back.failure().message;
    EXPECT_EQ(*back, fresh->player);
    auto old = store->verifyPlayer(p->player.id, p->token);
    ASSERT_TRUE(old.ok()) << old.failure().message;
    EXPECT_EQ(old->voz, 0) << "a refused call changed something";
}

TEST_F(PostgresStore, UnreachableServerIsAClearMessageWithoutThePassword) {
    const std::string url = "postgresql://tapete:sekreto@127.0.0.1:1/nada";
    auto opened = OpenStore(url);
    ASSERT_EQ(opened.index(), 1u);
    const auto& message = std::get<1>(opened);
    EXPECT_NE(message.find("PostgreSQL"), std::string::npos) << message;
    EXPECT_EQ(message.find("sekreto"), std::string::npos) << message;
}

TEST_F(PostgresStore, ServersStartingTogetherMakeTheSchemaOnce) {
    ASSERT_NE(pg().createDatabase("together"), "") << pg().problem();
    std::vector<std::string> refusals(6);
    std::vector<std::unique_ptr<PlayerStore>> stores(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < stores.size(); ++i)
        threads.emplace_back([&, i] {
            auto opened = OpenStore(pg().url("together"));
            if (opened.index() == 0) stores[i] = std::move(std::get<0>(opened));
            else refusals[i] = std::get<1>(opened);
        });
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < stores.size(); ++i) {
        ASSERT_TRUE(stores[i]) << refusals[i];
        EXPECT_TRUE(stores[i]->createPlayer().ok());
    }
}

TEST_F(PostgresStore, ForeignTablesAreRefusedAndLeftAlone) {
    ASSERT_NE(pg().createDatabase("foreign_tables"), "") << pg().problem();
    ASSERT_TRUE(pg().exec("foreign_tables", "CREATE TABLE players (name TEXT); INSERT INTO players VALUES ('ana')"));
    auto opened = OpenStore(pg().url("foreign_tables"));
    ASSERT_EQ(opened.index(), 1u);
    EXPECT_NE(std::get<1>(opened).find("schema"), std::string::npos) << std::get<1>(opened);
    EXPECT_EQ(pg().query("foreign_tables", "SELECT name FROM players").value_or(""), "ana\n");
    EXPECT_EQ(pg().query("foreign_tables", "SELECT to_regclass('month_points') IS NULL").value_or(""), "t\n");
}

}  // namespace
