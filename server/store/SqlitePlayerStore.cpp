// The default store: one SQLite file. WAL with synchronous=FULL makes each commit durable before
// the call returns; a busy timeout lets two server processes share the file.
#include <sqlite3.h>

#include <mutex>
#include <unordered_map>

#include "StoreBackends.h"
#include "StoreRules.h"

namespace tapete::server {

namespace {

using namespace store_rules;

// Handed to sqlite3_busy_timeout: a statement that meets the other process's lock keeps retrying
// for up to 10 seconds, and only then fails with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 10000;

// nick_key carries the uniqueness of nicks, so two spellings with the same key collide while nick
// keeps the text as typed. month_points_rank has the same order as the ranking queries (points
// descending, then player_id), so the top of a month can be read off the index. mes is compared
// and sorted as text, which is also date order for yyyyMM.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
    id         TEXT PRIMARY KEY,
    nick       TEXT NOT NULL,
    nick_key   TEXT NOT NULL UNIQUE,
    token_salt TEXT NOT NULL,
    token_hash TEXT NOT NULL,
    idavatar   INTEGER NOT NULL DEFAULT -1,
    voz        INTEGER NOT NULL DEFAULT 0,
    puntos     INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS month_points (
    mes       TEXT NOT NULL,
    player_id TEXT NOT NULL REFERENCES players(id),
    puntosmes INTEGER NOT NULL,
    PRIMARY KEY (mes, player_id)
);
CREATE INDEX IF NOT EXISTS month_points_rank ON month_points (mes, puntosmes DESC, player_id);
CREATE TABLE IF NOT EXISTS month_winners (
    mes       TEXT PRIMARY KEY,
    player_id TEXT NOT NULL REFERENCES players(id)
);
)sql";

// sqlite3_bind_text reads a null pointer as SQL NULL; an empty text must stay a text.
const char* textOrEmpty(std::string_view v) { return v.data() ? v.data() : ""; }

// One use of a cached statement: binds, steps, reads; reset when it ends.
class Query {
public:
    Query(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
    // The statement outlives this object, so it must be left ready for the next use. Without the
    // reset, a SELECT that stopped after its first row would keep its read transaction open;
    // clearing the bindings also frees the copied texts.
    ~Query() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Parameters are numbered from 1 in call order, so the chain of text() and integer() calls
    // must follow the order of the ? marks in the SQL. SQLITE_TRANSIENT makes SQLite copy the
    // bytes, which temporaries such as the result of nickKey() need, as they are gone before
    // step() runs.
    Query& text(std::string_view v) {
        sqlite3_bind_text(s_, ++bound_, textOrEmpty(v), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Query& integer(std::int64_t v) {
        sqlite3_bind_int64(s_, ++bound_, v);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(s_); }
    // Columns count from 0, unlike parameters. The text is fetched before its byte count so that
    // the count refers to the UTF-8 form, and the copy stays valid after the next step or reset.
    // SQL NULL comes back as an empty string.
    std::string columnText(int i) const {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
        return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s_, i))) : std::string();
    }
    std::int64_t columnInt(int i) const { return sqlite3_column_int64(s_, i); }
    // Tells a missing value from a stored zero, since columnInt() reads NULL as 0.
    bool columnNull(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
    // Counts the rows matched by the last completed write on the connection, even when the new
    // value equals the old one. An UPDATE by id that gives 0 therefore means that the id does not
    // exist.
    int changes() const { return sqlite3_changes(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* s_;
    int bound_ = 0;
};

// Runs the PlayerStore operations on one connection under one mutex. A method locks, borrows a
// cached statement through query(), binds, steps, and turns the SQLite code into a result or a
// StoreFailure. Public methods must not call each other while holding the lock, because the mutex
// is not recursive. The lock is declared before the Query, so the statement is reset before
// another thread can enter.
class SqlitePlayerStore final : public CheckedPlayerStore {
public:
    explicit SqlitePlayerStore(sqlite3* db) : db_(db) {}
    // The store owns the connection it was given. Statements are finalized first, because
    // sqlite3_close_v2 would otherwise keep the connection alive until the last of them is gone.
    ~SqlitePlayerStore() override {
        for (auto& [sql, s] : statements_) sqlite3_finalize(s);
        sqlite3_close_v2(db_);
    }

    StoreResult<NewPlayer> createPlayer() override {
        std::lock_guard lock(mutex_);
        // makeNewPlayer may call this lambda many times with new nicks: true ends the search,
        // false asks for another nick, and a failure stops it. Each call resets its statement on
        // return, so the next try can bind it again.
        return makeNewPlayer([&](const StoredPlayer& player, const TokenHash& hash) -> StoreResult<bool> {
            auto q = query("INSERT INTO players (id, nick, nick_key, token_salt, token_hash) VALUES (?, ?, ?, ?, ?)");
            if (!q) return failed();
            q->text(player.id).text(player.nick).text(nickKey(player.nick)).text(hash.salt).text(hash.hash);
            const int rc = q->step();
            if (rc == SQLITE_DONE) return true;
            if (isUniqueViolation()) return false;
            return failed();
        });
    }

    StoreResult<StoredPlayer> verifyPlayer(std::string_view id, std::string_view token) override {
        std::lock_guard lock(mutex_);
        auto q = query("SELECT nick, idavatar, voz, puntos, token_salt, token_hash FROM players WHERE id = ?");
        if (!q) return failed();
        q->text(id);
        const int rc = q->step();
        if (rc == SQLITE_DONE) return unknownPlayer();
        if (rc != SQLITE_ROW) return failed();
        // Both texts go to tokenMatches as stored, hex salt first and hex hash second; their
        // positions 4 and 5 depend on the column order of the SELECT.
        if (!tokenMatches(token, q->columnText(4), q->columnText(5))) return wrongToken();
        return StoredPlayer{std::string(id), q->columnText(0), static_cast<std::int32_t>(q->columnInt(1)),
                            static_cast<std::int32_t>(q->columnInt(2)), q->columnInt(3)};
    }

    StoreStatus changeNick(std::string_view id, std::string_view nick) override {
        std::lock_guard lock(mutex_);
        auto q = query("UPDATE players SET nick = ?, nick_key = ? WHERE id = ?");
        if (!q) return failed();
        q->text(nick).text(nickKey(nick)).text(id);
        // The UNIQUE column is nick_key, so a nick that differs only in case or accents from
        // another player's is refused too. A player may change the spelling of their own nick, as
        // a row does not conflict with itself.
        if (q->step() != SQLITE_DONE) return isUniqueViolation() ? nickTaken() : failed();
        if (q->changes() == 0) return unknownPlayer();
        return Done{};
    }

    StoreStatus changeNickAndAvatar(std::string_view id, std::string_view nick, std::int32_t idavatar) override {
        std::lock_guard lock(mutex_);
        auto q = query("UPDATE players SET nick = ?, nick_key = ?, idavatar = ? WHERE id = ?");
        if (!q) return failed();
        q->text(nick).text(nickKey(nick)).integer(idavatar).text(id);
        if (q->step() != SQLITE_DONE) return isUniqueViolation() ? nickTaken() : failed();
        if (q->changes() == 0) return unknownPlayer();
        return Done{};
    }

    StoreStatus changeAvatar(std::string_view id, std::int32_t idavatar) override {
        return setColumn("UPDATE players SET idavatar = ? WHERE id = ?", id, idavatar);
    }

    StoreStatus changeVoz(std::string_view id, std::int32_t voz) override {
        return setColumn("UPDATE players SET voz = ? WHERE id = ?", id, voz);
    }

    StoreResult<std::int64_t> checkedAddMatchPoints(std::string_view id, std::int64_t points,
                                                    std::string_view month) override {
        std::lock_guard lock(mutex_);
        // IMMEDIATE takes the write lock at once, so the wait for the other process happens here
        // and not halfway through the updates.
        if (!exec("BEGIN IMMEDIATE")) return failed();
        auto result = addPointsInTransaction(id, points, month);
        if (!result) {
            // Undoes whatever part was already written, so the player's total and the month's
            // points change together or not at all. The result already holds its error text, which
            // the rollback cannot alter.
            exec("ROLLBACK");
            return result;
        }
        if (!exec("COMMIT")) {
            // The failure is built before the rollback, since failed() reads the connection's
            // latest error and ROLLBACK would replace it.
            auto f = failed();
            exec("ROLLBACK");
            return f;
        }
        return result;
    }

    StoreResult<std::vector<MonthLine>> checkedMonthTop(std::string_view month, int limit) override {
        std::lock_guard lock(mutex_);
        // Equal points are ordered by the smaller player_id. checkedMonthPosition and
        // checkedRecordMonthWinner use the same tie rule and must change along with this one, or a
        // player's position would disagree with the list.
        auto q = query(
            "SELECT p.id, p.nick, m.puntosmes FROM month_points m JOIN players p ON p.id = m.player_id "
            "WHERE m.mes = ? ORDER BY m.puntosmes DESC, m.player_id ASC LIMIT ?");
        if (!q) return failed();
        q->text(month).integer(limit);
        std::vector<MonthLine> lines;
        int rc;
        while ((rc = q->step()) == SQLITE_ROW) lines.push_back({q->columnText(0), q->columnText(1), q->columnInt(2)});
        // The loop also ends on an error, so anything but SQLITE_DONE discards the lines read so
        // far instead of returning a shortened list.
        if (rc != SQLITE_DONE) return failed();
        return lines;
    }

    StoreResult<MonthPosition> checkedMonthPosition(std::string_view id, std::string_view month) override {
        std::lock_guard lock(mutex_);
        // One statement, so the count and the player's points come from one snapshot.
        auto q = query(
            "SELECT p.id IS NOT NULL, m.puntosmes, "
            "  (SELECT COUNT(*) FROM month_points o WHERE o.mes = m.mes AND "
            "     (o.puntosmes > m.puntosmes OR (o.puntosmes = m.puntosmes AND o.player_id < m.player_id))) "
            "FROM (SELECT ? AS id) k LEFT JOIN players p ON p.id = k.id "
            "LEFT JOIN month_points m ON m.player_id = k.id AND m.mes = ?");
        if (!q) return failed();
        q->text(id).text(month);
        // The one-row subselect k with LEFT JOINs yields a row even for an unknown id, so
        // SQLITE_DONE is not a normal outcome here.
        if (q->step() != SQLITE_ROW) return failed();
        if (q->columnInt(0) == 0) return unknownPlayer();
        // The player exists but has no row for this month, which is also the case when all their
        // matches that month gave 0 points.
        if (q->columnNull(1)) return MonthPosition{};
        // Column 2 counts the players ahead. With A at 30 points and B and C at 20 each, C has A
        // above it and B before it by id, so the count is 2 and the position 3.
        return MonthPosition{q->columnInt(2) + 1, q->columnInt(1)};
    }

    StoreResult<std::optional<WinnerLine>> checkedRecordMonthWinner(std::string_view month) override {
        std::lock_guard lock(mutex_);
        {
            // The first recorded winner stays: a repeated call, or one from the other process,
            // meets the conflict on mes and changes nothing, even if points were added since. A
            // month without points selects no row and inserts none.
            auto q = query(
                "INSERT INTO month_winners (mes, player_id) "
                "SELECT mes, player_id FROM month_points WHERE mes = ? "
                "ORDER BY puntosmes DESC, player_id ASC LIMIT 1 "
                "ON CONFLICT (mes) DO NOTHING");
            if (!q) return failed();
            q->text(month);
            if (q->step() != SQLITE_DONE) return failed();
        }
        // Reads back what the table holds, which may be an earlier winner and not the current
        // leader. No row means that nobody scored, and gives an empty optional, not a failure.
        auto q = query(
            "SELECT p.id, p.nick, w.mes FROM month_winners w JOIN players p ON p.id = w.player_id WHERE w.mes = ?");
        if (!q) return failed();
        q->text(month);
        const int rc = q->step();
        if (rc == SQLITE_DONE) return std::optional<WinnerLine>{};
        if (rc != SQLITE_ROW) return failed();
        return std::optional<WinnerLine>{WinnerLine{q->columnText(0), q->columnText(1), q->columnText(2)}};
    }

    StoreResult<std::vector<WinnerLine>> winners() override {
        std::lock_guard lock(mutex_);
        auto q = query(
            "SELECT p.id, p.nick, w.mes FROM month_winners w JOIN players p ON p.id = w.player_id ORDER BY w.mes DESC");
        if (!q) return failed();
        std::vector<WinnerLine> lines;
        int rc;
        while ((rc = q->step()) == SQLITE_ROW) lines.push_back({q->columnText(0), q->columnText(1), q->columnText(2)});
        if (rc != SQLITE_DONE) return failed();
        return lines;
    }

private:
    // Needs the mutex held and a transaction open; the caller commits or rolls back. The inner
    // blocks end each statement before the next one starts. Returns the player's new overall
    // total.
    StoreResult<std::int64_t> addPointsInTransaction(std::string_view id, std::int64_t points, std::string_view month) {
        {
            auto q = query("UPDATE players SET puntos = puntos + ? WHERE id = ?");
            if (!q) return failed();
            q->integer(points).text(id);
            if (q->step() != SQLITE_DONE) return failed();
            if (q->changes() == 0) return unknownPlayer();
        }
        // Zero points leave the month table alone, so a player who has scored nothing does not
        // appear in the ranking.
        if (points > 0) {
            auto q = query(
                "INSERT INTO month_points (mes, player_id, puntosmes) VALUES (?, ?, ?) "
                "ON CONFLICT (mes, player_id) DO UPDATE SET puntosmes = puntosmes + excluded.puntosmes");
            if (!q) return failed();
            q->text(month).text(id).integer(points);
            if (q->step() != SQLITE_DONE) return failed();
        }
        auto q = query("SELECT puntos FROM players WHERE id = ?");
        if (!q) return failed();
        q->text(id);
        if (q->step() != SQLITE_ROW) return failed();
        return q->columnInt(0);
    }

    // Takes the mutex itself, so callers must not hold it. The sql must be a literal with the
    // value as its first parameter and the id as its second.
    StoreStatus setColumn(const char* sql, std::string_view id, std::int32_t value) {
        std::lock_guard lock(mutex_);
        auto q = query(sql);
        if (!q) return failed();
        q->integer(value).text(id);
        if (q->step() != SQLITE_DONE) return failed();
        if (q->changes() == 0) return unknownPlayer();
        return Done{};
    }

    // The cached statement for `sql` (a literal, so its address names it).
    std::optional<Query> query(const char* sql) {
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            sqlite3_stmt* s = nullptr;
            // Statements are compiled on first use and kept until the store is destroyed, which is
            // what the PERSISTENT hint tells SQLite. A failed prepare is not cached, so the next
            // call tries again.
            if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
                sqlite3_finalize(s);
                return std::nullopt;
            }
            it = statements_.emplace(sql, s).first;
        }
        // Query cannot be copied or moved, so it is built in place inside the optional. Two live
        // Query objects for the same sql would share one statement and disturb each other's
        // bindings.
        return std::optional<Query>(std::in_place, db_, it->second);
    }

    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Matches UNIQUE columns only, which among the players columns is nick_key. A repeated id
    // reports SQLITE_CONSTRAINT_PRIMARYKEY and so ends as failed(). Must be read before any other
    // call on the connection.
    bool isUniqueViolation() const { return sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE; }
    StoreFailure failed() const { return fail(StoreError::unavailable, std::string("SQLite: ") + sqlite3_errmsg(db_)); }

    // The connection is opened with SQLITE_OPEN_NOMUTEX, so this lock is what keeps threads apart.
    // It also covers the error code, error text and change count, which belong to the connection
    // and not to a statement.
    std::mutex mutex_;
    sqlite3* db_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// Nicks stored under an older key get today's, so their look-alikes count as taken.
bool rekey(sqlite3* db) {
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* update = nullptr;
    // Finalizing a null statement does nothing, so this also serves when a prepare fails.
    auto done = [&](bool ok) {
        sqlite3_finalize(select);
        sqlite3_finalize(update);
        return ok;
    };
    if (sqlite3_prepare_v2(db, "SELECT id, nick, nick_key FROM players", -1, &select, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "UPDATE players SET nick_key = ? WHERE id = ?", -1, &update, nullptr) != SQLITE_OK)
        return done(false);
    // All rows are read before the first update, so the scan does not run over a table that is
    // being changed.
    std::vector<StoredNickKey> rows;
    {
        Query q(db, select);
        while (q.step() == SQLITE_ROW) rows.push_back({q.columnText(0), q.columnText(1), q.columnText(2)});
    }
    bool ok = true;
    rekeyNicks(rows, [&](const std::string& id, const std::string& key) {
        Query u(db, update);
        u.text(key).text(id);
        if (u.step() == SQLITE_DONE) return true;
        // The low byte is the primary code, so every kind of constraint error counts as a taken
        // key and lets rekeyNicks try its second key. Other errors make the whole opening fail. A
        // constraint error undoes just its own statement and leaves the transaction open.
        if ((sqlite3_extended_errcode(db) & 0xFF) != SQLITE_CONSTRAINT) ok = false;
        return false;
    });
    return done(ok);
}

}  // namespace

OpenedStore openSqliteStore(const std::string& path) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    // The message is built before the close, as it reads the error from the connection. Closing
    // also rolls back an open transaction, so a refusal midway leaves no schema or key changes
    // behind. A failed open can still return a handle that has to be closed.
    auto refuse = [&](const std::string& what) -> OpenedStore {
        std::string message = "cannot use the database " + path + ": " + what + ": " +
                              (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return message;
    };
    if (rc != SQLITE_OK) return refuse("open");
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // Both settings belong to the connection, not the file, and must come before BEGIN, since
    // SQLite does not change them inside a transaction.
    if (sqlite3_exec(db, "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK)
        return refuse("settings");
    // Created and checked in one transaction, so a foreign database is refused unchanged.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return refuse("schema");
    // IF NOT EXISTS passes over a table that has the right name but other columns, so success here
    // is not enough and kSchemaCheck has to run as well.
    const bool created = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!created || sqlite3_exec(db, kSchemaCheck, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return refuse(created ? "not a Tapete database" : "schema");
    }
    if (!rekey(db)) return refuse("folding the stored nicks");
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return refuse("schema");
    // The journal mode cannot switch to WAL inside a transaction, and it is written into the file,
    // so it waits until the database has been accepted and committed.
    if (sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return refuse("journal mode");
    return std::unique_ptr<PlayerStore>(std::make_unique<SqlitePlayerStore>(db));
}

}  // namespace tapete::server
