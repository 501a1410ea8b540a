// Store calls on a store of 2,000 players who scored this month: a new identity, a re-bind,
// the points of a match, the monthly top 50 and one's own position.
// Argument 0: memory, 1: SQLite file, 2: PostgreSQL (a real server in a temporary folder).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "PlayerStore.h"
#include "PostgresServer.h"
#include "TempDir.h"

namespace {

using namespace tapete::server;

constexpr int kPlayers = 2000;
// Fixed, so the points written and the rankings read fall in the same month whatever the date of
// the run.
constexpr const char* kMonth = "202701";

struct Fixture {
    std::unique_ptr<PlayerStore> store;
    std::vector<NewPlayer> players;
    std::string problem;
};

// Created on the first call, so runs limited to memory or SQLite start no PostgreSQL server.
tapete::testing::PostgresServer* postgres() {
    static tapete::testing::PostgresServer pg;
    return &pg;
}

// One filled store per kind, made on first use and kept for every benchmark of that kind.
Fixture& fixture(int kind) {
    // Declared before the fixtures, so at exit the stores are destroyed before the folder object.
    static tapete::testing::TempDir dir;
    static Fixture fixtures[3];
    Fixture& f = fixtures[kind];
    // A recorded problem is returned as well, so a store that failed to open is not tried again by
    // each benchmark.
    if (f.store || !f.problem.empty()) return f;
    std::string arg = ":memory:";
    if (kind == 1) arg = (dir.path() / "bench.db").string();
    if (kind == 2) {
        if (!postgres()->running()) {
            f.problem = postgres()->problem();
            return f;
        }
        arg = postgres()->createDatabase("bench");
    }
    auto opened = OpenStore(arg);
    if (opened.index() == 1) {
        f.problem = std::get<1>(opened);
        return f;
    }
    f.store = std::move(std::get<0>(opened));
    for (int i = 0; i < kPlayers; ++i) {
        auto p = f.store->createPlayer();
        if (!p.ok()) {
            f.problem = p.failure().message;
            return f;
        }
        // Spreads the scores over 10 to 509 in mixed order: player 1 gets 10 + 7919 % 500 = 429,
        // player 2 gets 348. As 7919 and 500 share no factor, each score occurs four times among
        // 2,000 players, so the ranking has ties.
        f.store->addMatchPoints(p->player.id, 10 + (i * 7919) % 500, kMonth);
        f.players.push_back(*p);
    }
    return f;
}

// A macro because it declares f in the benchmark and returns from it. It belongs before the loop,
// which keeps the filling of the store out of the time.
#define STORE_OR_SKIP(state)                          \
    Fixture& f = fixture(static_cast<int>(state.range(0))); \
    if (!f.store) {                                   \
        state.SkipWithError(f.problem.c_str());       \
        return;                                       \
    }

// The store grows with each pass, but the new players are not added to f.players, so the other
// benchmarks keep cycling through the original ones.
void BM_CreatePlayer(benchmark::State& state) {
    STORE_OR_SKIP(state);
    for (auto _ : state) benchmark::DoNotOptimize(f.store->createPlayer());
}

void BM_VerifyPlayer(benchmark::State& state) {
    STORE_OR_SKIP(state);
    std::size_t i = 0;
    for (auto _ : state) {
        // Another player on each pass, with the token kept from its creation.
        const auto& p = f.players[i++ % f.players.size()];
        benchmark::DoNotOptimize(f.store->verifyPlayer(p.player.id, p.token));
    }
}

// Scores keep rising while it runs, by 12 for each player per full round.
void BM_AddMatchPoints(benchmark::State& state) {
    STORE_OR_SKIP(state);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(f.store->addMatchPoints(f.players[i++ % f.players.size()].player.id, 12, kMonth));
}

void BM_MonthTop50(benchmark::State& state) {
    STORE_OR_SKIP(state);
    for (auto _ : state) benchmark::DoNotOptimize(f.store->monthTop(kMonth, 50));
}

void BM_MonthPosition(benchmark::State& state) {
    STORE_OR_SKIP(state);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store->monthPosition(f.players[i++ % f.players.size()].player.id, kMonth));
}

// DenseRange includes both ends: 0, 1 and 2 index the three fixtures.
BENCHMARK(BM_CreatePlayer)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerifyPlayer)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddMatchPoints)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthTop50)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthPosition)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
