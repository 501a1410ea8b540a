// The shared store: one PostgreSQL database for several server processes. Every change is one
// statement (atomic on its own), parameters are always bound, never written into the SQL, and
// nick uniqueness is a unique index, so it holds across processes.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <optional>
#include <string_view>
#include <vector>

#include "StoreBackends.h"
#include "StoreRules.h"

namespace tapete::server {

namespace {

using namespace store_rules;

constexpr const char* kUniqueViolation = "23505";
constexpr const char* kConnectTimeoutSeconds = "5";
// The longest a statement may take: a backend that stops answering on an open connection must
// not hold the game thread for good. Past it the call fails and the connection is dropped.
constexpr int kStatementDeadlineSeconds = 5;
// Pause after a failed attempt to connect again, doubling up to the longest.
constexpr auto kFirstRetry = std::chrono::milliseconds(250);
constexpr auto kLongestRetry = std::chrono::seconds(8);

// Two servers starting at once must not both create the tables: the schema is made (and its
// columns checked) under a transaction-scoped advisory lock (the number is ours, any fixed one
// would do).
constexpr const char* kSchemaTables = R"sql(
BEGIN;
SELECT pg_advisory_xact_lock(7413290);
CREATE TABLE IF NOT EXISTS players (
    id         TEXT PRIMARY KEY,
    nick       TEXT NOT NULL,
    nick_key   TEXT NOT NULL UNIQUE,
    token_salt TEXT NOT NULL,
    token_hash TEXT NOT NULL,
    idavatar   INTEGER NOT NULL DEFAULT -1,
    voz        INTEGER NOT NULL DEFAULT 0,
    puntos     BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS month_points (
    mes       TEXT NOT NULL,
    player_id TEXT NOT NULL REFERENCES players(id),
    puntosmes BIGINT NOT NULL,
    PRIMARY KEY (mes, player_id)
);
CREATE INDEX IF NOT EXISTS month_points_rank ON month_points (mes, puntosmes DESC, player_id COLLATE "C");
CREATE TABLE IF NOT EXISTS month_winners (
    mes       TEXT PRIMARY KEY,
    player_id TEXT NOT NULL REFERENCES players(id)
);
)sql";

struct ClearResult {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

void ignoreNotice(void*, const char*) {}

std::string trimmed(const char* message) {
    std::string m = message ? message : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return m;
}

class PostgresPlayerStore final : public CheckedPlayerStore {
public:
    explicit PostgresPlayerStore(std::string url) : url_(std::move(url)) {}
    ~PostgresPlayerStore() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (connector_.joinable()) connector_.join();
        disconnect();
    }

    // Connects and makes the schema; a message when that fails. Afterwards a lost connection is
    // made again by a thread of the store's own, never by a caller.
    std::optional<std::string> start() {
        std::unique_lock lock(mutex_);
        conn_ = openConnection(lastFailure_);
        if (!conn_) return lastFailure_;
        const std::string schema = std::string(kSchemaTables) + kSchemaCheck + "COMMIT;";
        if (!PQsendQuery(conn_, schema.c_str()))
            return "PostgreSQL: cannot make the schema: " + trimmed(PQerrorMessage(conn_));
        auto r = awaitResult();
        if (!r) return r.failure().message + " (making the schema)";
        if (!succeeded(*r))
            return "PostgreSQL: cannot make the schema: " + trimmed(PQresultErrorMessage(r->get()));
        if (auto f = rekey()) return f;
        connector_ = std::thread([this] { reconnectWhenLost(); });
        return std::nullopt;
    }

    StoreResult<NewPlayer> createPlayer() override {
        std::lock_guard lock(mutex_);
        return makeNewPlayer([&](const StoredPlayer& player, const TokenHash& hash) -> StoreResult<bool> {
            auto r = run("INSERT INTO players (id, nick, nick_key, token_salt, token_hash) "
                         "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (nick_key) DO NOTHING",
                         {player.id, player.nick, nickKey(player.nick), hash.salt, hash.hash});
            if (!r) return r.failure();
            return affected(*r) == 1;
        });
    }

    StoreResult<StoredPlayer> verifyPlayer(std::string_view id, std::string_view token) override {
        std::lock_guard lock(mutex_);
        auto r = run("SELECT nick, idavatar, voz, puntos, token_salt, token_hash FROM players WHERE id = $1",
                     {std::string(id)});
        if (!r) return r.failure();
        PGresult* res = r->get();
        if (PQntuples(res) == 0) return unknownPlayer();
        if (!tokenMatches(token, PQgetvalue(res, 0, 4), PQgetvalue(res, 0, 5))) return wrongToken();
        return StoredPlayer{std::string(id), PQgetvalue(res, 0, 0), static_cast<std::int32_t>(integer(res, 0, 1)),
                            static_cast<std::int32_t>(integer(res, 0, 2)), integer(res, 0, 3)};
    }

    StoreStatus changeNick(std::string_view id, std::string_view nick) override {
        std::lock_guard lock(mutex_);
        bool taken = false;
        auto r = run("UPDATE players SET nick = $1, nick_key = $2 WHERE id = $3",
                     {std::string(nick), nickKey(nick), std::string(id)}, &taken);
        if (taken) return nickTaken();
        if (!r) return r.failure();
        if (affected(*r) == 0) return unknownPlayer();
        return Done{};
    }

    StoreStatus changeNickAndAvatar(std::string_view id, std::string_view nick, std::int32_t idavatar) override {
        std::lock_guard lock(mutex_);
        bool taken = false;
        auto r = run("UPDATE players SET nick = $1, nick_key = $2, idavatar = $3::integer WHERE id = $4",
                     {std::string(nick), nickKey(nick), std::to_string(idavatar), std::string(id)}, &taken);
        if (taken) return nickTaken();
        if (!r) return r.failure();
        if (affected(*r) == 0) return unknownPlayer();
        return Done{};
    }

    StoreStatus changeAvatar(std::string_view id, std::int32_t idavatar) override {
        return setColumn("UPDATE players SET idavatar = $1 WHERE id = $2", id, idavatar);
    }

    StoreStatus changeVoz(std::string_view id, std::int32_t voz) override {
        return setColumn("UPDATE players SET voz = $1 WHERE id = $2", id, voz);
    }

    StoreResult<std::int64_t> checkedAddMatchPoints(std::string_view id, std::int64_t points,
                                                    std::string_view month) override {
        std::lock_guard lock(mutex_);
        // One statement: the total and the month change together or not at all.
        auto r = run(
            "WITH player AS (UPDATE players SET puntos = puntos + $1::bigint WHERE id = $2 RETURNING id, puntos), "
            "month AS (INSERT INTO month_points (mes, player_id, puntosmes) "
            "  SELECT $3, id, $1::bigint FROM player WHERE $1::bigint > 0 "
            "  ON CONFLICT (mes, player_id) DO UPDATE SET puntosmes = month_points.puntosmes + EXCLUDED.puntosmes) "
            "SELECT puntos FROM player",
            {std::to_string(points), std::string(id), std::string(month)});
        if (!r) return r.failure();
        if (PQntuples(r->get()) == 0) return unknownPlayer();
        return integer(r->get(), 0, 0);
    }

    StoreResult<std::vector<MonthLine>> checkedMonthTop(std::string_view month, int limit) override {
        std::lock_guard lock(mutex_);
        auto r = run("SELECT p.id, p.nick, m.puntosmes FROM month_points m JOIN players p ON p.id = m.player_id "
                     "WHERE m.mes = $1 ORDER BY m.puntosmes DESC, m.player_id COLLATE \"C\" ASC LIMIT $2::integer",
                     {std::string(month), std::to_string(limit)});
        if (!r) return r.failure();
        std::vector<MonthLine> lines;
        PGresult* res = r->get();
        for (int i = 0; i < PQntuples(res); ++i)
            lines.push_back({PQgetvalue(res, i, 0), PQgetvalue(res, i, 1), integer(res, i, 2)});
        return lines;
    }

    StoreResult<MonthPosition> checkedMonthPosition(std::string_view id, std::string_view month) override {
        std::lock_guard lock(mutex_);
        auto r = run(
            "SELECT p.id IS NOT NULL, m.puntosmes, "
            "  (SELECT COUNT(*) FROM month_points o WHERE o.mes = m.mes AND (o.puntosmes > m.puntosmes OR "
            "     (o.puntosmes = m.puntosmes AND o.player_id COLLATE \"C\" < m.player_id COLLATE \"C\"))) "
            "FROM (SELECT $1::text AS id) k LEFT JOIN players p ON p.id = k.id "
            "LEFT JOIN month_points m ON m.player_id = k.id AND m.mes = $2",
            {std::string(id), std::string(month)});
        if (!r) return r.failure();
        PGresult* res = r->get();
        if (PQntuples(res) != 1) return fail(StoreError::unavailable, "PostgreSQL: no row for the position");
        if (std::string_view(PQgetvalue(res, 0, 0)) != "t") return unknownPlayer();
        if (PQgetisnull(res, 0, 1)) return MonthPosition{};
        return MonthPosition{integer(res, 0, 2) + 1, integer(res, 0, 1)};
    }

    StoreResult<std::optional<WinnerLine>> checkedRecordMonthWinner(std::string_view month) override {
        std::lock_guard lock(mutex_);
        const std::string mes(month);
        auto inserted = run("INSERT INTO month_winners (mes, player_id) "
                            "SELECT mes, player_id FROM month_points WHERE mes = $1 "
                            "ORDER BY puntosmes DESC, player_id COLLATE \"C\" ASC LIMIT 1 "
                            "ON CONFLICT (mes) DO NOTHING",
                            {mes});
        if (!inserted) return inserted.failure();
        auto r = run("SELECT p.id, p.nick, w.mes FROM month_winners w JOIN players p ON p.id = w.player_id "
                     "WHERE w.mes = $1",
                     {mes});
        if (!r) return r.failure();
        PGresult* res = r->get();
        if (PQntuples(res) == 0) return std::optional<WinnerLine>{};
        return std::optional<WinnerLine>{WinnerLine{PQgetvalue(res, 0, 0), PQgetvalue(res, 0, 1), PQgetvalue(res, 0, 2)}};
    }

    StoreResult<std::vector<WinnerLine>> winners() override {
        std::lock_guard lock(mutex_);
        auto r = run("SELECT p.id, p.nick, w.mes FROM month_winners w JOIN players p ON p.id = w.player_id "
                     "ORDER BY w.mes DESC",
                     {});
        if (!r) return r.failure();
        std::vector<WinnerLine> lines;
        PGresult* res = r->get();
        for (int i = 0; i < PQntuples(res); ++i)
            lines.push_back({PQgetvalue(res, i, 0), PQgetvalue(res, i, 1), PQgetvalue(res, i, 2)});
        return lines;
    }

private:
    StoreStatus setColumn(const char* sql, std::string_view id, std::int32_t value) {
        std::lock_guard lock(mutex_);
        auto r = run(sql, {std::to_string(value), std::string(id)});
        if (!r) return r.failure();
        if (affected(*r) == 0) return unknownPlayer();
        return Done{};
    }

    // The live connection, or a failure at once: while the database is away callers (the game
    // thread) must not wait for it; the connector thread tries again behind them.
    std::optional<StoreFailure> connected() {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return std::nullopt;
        disconnect();
        wake_.notify_all();
        return fail(StoreError::unavailable, "PostgreSQL: not connected (" + lastFailure_ + "); connecting again");
    }

    // The connector thread: whenever the connection is gone, opens a new one, pausing longer
    // after each failed attempt.
    void reconnectWhenLost() {
        std::unique_lock lock(mutex_);
        auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(kFirstRetry);
        while (!stopping_) {
            wake_.wait(lock, [&] { return stopping_ || !conn_; });
            if (stopping_) break;
            lock.unlock();
            std::string why;
            PGconn* opened = openConnection(why);
            lock.lock();
            if (opened) {
                conn_ = opened;
                pause = std::chrono::duration_cast<std::chrono::milliseconds>(kFirstRetry);
                continue;
            }
            lastFailure_ = why;
            wake_.wait_for(lock, pause, [&] { return stopping_; });
            pause = std::min(pause * 2, std::chrono::duration_cast<std::chrono::milliseconds>(kLongestRetry));
        }
    }

    // A new connection, or none with `why` set; takes up to the connect timeout.
    PGconn* openConnection(std::string& why) const {
        // The URL comes last, so a connect_timeout written in it wins over ours.
        const char* keys[] = {"connect_timeout", "dbname", nullptr};
        const char* values[] = {kConnectTimeoutSeconds, url_.c_str(), nullptr};
        PGconn* c = PQconnectdbParams(keys, values, 1);
        // Non-blocking, so neither sending a statement nor closing can wait on a frozen peer.
        if (c && PQstatus(c) == CONNECTION_OK && PQsetnonblocking(c, 1) == 0) {
            PQsetNoticeProcessor(c, ignoreNotice, nullptr);
            return c;
        }
        why = "PostgreSQL: cannot connect: " + trimmed(c ? PQerrorMessage(c) : "out of memory");
        if (c) PQfinish(c);
        return nullptr;
    }

    void disconnect() {
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
    }

    // Nicks stored under an older key get today's, so their look-alikes count as taken.
    std::optional<std::string> rekey() {
        auto r = run("SELECT id, nick, nick_key FROM players", {});
        if (!r) return r.failure().message + " (folding the stored nicks)";
        std::vector<StoredNickKey> rows;
        for (int i = 0; i < PQntuples(r->get()); ++i)
            rows.push_back({PQgetvalue(r->get(), i, 0), PQgetvalue(r->get(), i, 1), PQgetvalue(r->get(), i, 2)});
        rekeyNicks(rows, [&](const std::string& id, const std::string& key) {
            bool taken = false;
            auto u = run("UPDATE players SET nick_key = $1 WHERE id = $2", {key, id}, &taken);
            return static_cast<bool>(u) || !taken;
        });
        return std::nullopt;
    }

    // Runs one statement with bound text parameters. A unique-index conflict sets *uniqueViolation
    // when asked for; a lost or silent connection is dropped and the connector makes a new one.
    // A statement that timed out may still commit on the server: it is reported as failed.
    StoreResult<Result> run(const char* sql, const std::vector<std::string>& params, bool* uniqueViolation = nullptr) {
        if (auto f = connected()) return *f;
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const auto& p : params) values.push_back(p.c_str());
        if (!PQsendQueryParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0))
            return lost();
        auto r = awaitResult();
        if (!r) return r.failure();
        if (succeeded(*r)) return r;
        const char* state = PQresultErrorField(r->get(), PG_DIAG_SQLSTATE);
        if (uniqueViolation && state && std::string_view(state) == kUniqueViolation) {
            *uniqueViolation = true;
            return fail(StoreError::nickTaken, "the nick is taken");
        }
        if (PQstatus(conn_) != CONNECTION_OK) return lost();
        return fail(StoreError::unavailable, "PostgreSQL: " + trimmed(PQresultErrorMessage(r->get())));
    }

    // The outcome of the statement just sent, waiting at most the statement deadline: its first
    // failed result, else its last. A silent or lost connection is dropped.
    StoreResult<Result> awaitResult() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStatementDeadlineSeconds);
        for (int unsent = PQflush(conn_); unsent != 0; unsent = PQflush(conn_)) {
            if (unsent < 0) return lost();
            if (auto f = waitForSocket(POLLIN | POLLOUT, deadline)) return *f;
            if (!PQconsumeInput(conn_)) return lost();
        }
        Result kept;
        for (;;) {
            while (PQisBusy(conn_)) {
                if (auto f = waitForSocket(POLLIN, deadline)) return *f;
                if (!PQconsumeInput(conn_)) return lost();
            }
            Result next(PQgetResult(conn_));
            if (!next) break;
            if (!kept || succeeded(kept)) kept = std::move(next);
        }
        if (!kept) return lost();
        return kept;
    }

    // Waits until the connection's socket is ready for `events`; past the deadline the
    // connection is dropped.
    std::optional<StoreFailure> waitForSocket(short events, std::chrono::steady_clock::time_point deadline) {
        pollfd p{PQsocket(conn_), events, 0};
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            const int n = ::poll(&p, 1, static_cast<int>(left.count()));
            if (n > 0) return std::nullopt;
            if (n < 0 && errno != EINTR) return lost();
        }
        return dropped("no answer within " + std::to_string(kStatementDeadlineSeconds) + " s");
    }

    StoreFailure lost() { return dropped("connection lost: " + trimmed(PQerrorMessage(conn_))); }

    // Gives up the connection without waiting for its peer; the connector makes a new one.
    StoreFailure dropped(const std::string& why) {
        lastFailure_ = why;
        disconnect();
        wake_.notify_all();
        return fail(StoreError::unavailable, "PostgreSQL: " + why + "; connecting again");
    }

    static bool succeeded(const Result& r) {
        const auto status = PQresultStatus(r.get());
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    static int affected(const Result& r) { return std::atoi(PQcmdTuples(r.get())); }
    static std::int64_t integer(PGresult* res, int row, int col) { return std::strtoll(PQgetvalue(res, row, col), nullptr, 10); }

    std::mutex mutex_;  // guards all below
    std::condition_variable wake_;
    std::string url_;
    PGconn* conn_ = nullptr;
    std::string lastFailure_;  // why the last attempt to connect failed
    bool stopping_ = false;
    std::thread connector_;
};

}  // namespace

OpenedStore openPostgresStore(const std::string& url) {
    auto store = std::make_unique<PostgresPlayerStore>(url);
    if (auto why = store->start()) return *why;
    return std::unique_ptr<PlayerStore>(std::move(store));
}

}  // namespace tapete::server
