#pragma once
// The game server's lasting record: players (identity and profile), their points, the
// monthly ranking and the winners of past months.
//
// Contract, the same for every store:
// - Every call is synchronous and its change is committed (durable for the SQLite and
//   PostgreSQL stores) before it returns. A store may be called from any thread.
// - No call throws. Failures come back as a StoreError value with a message for the log;
//   a failed call changes nothing.
// - Tokens are never kept: a player's token is handed out once by createPlayer and only a
//   salted hash of it is stored; verifyPlayer compares in constant time.
// - Nicks are unique among all players without regard to letter case ("Pepe" and "pepe"
//   clash); the store only enforces uniqueness, the caller checks what a nick may contain.
//   Uniqueness holds across several server processes sharing one PostgreSQL.
// - Months are "yyyyMM" texts. A player is ranked in a month once it has scored points in
//   it; ties are ordered by player id, so every store and every caller sees one order.
// - A month's winner is recorded at most once, whoever asks and however often.
// - The PostgreSQL store reports a lost or missing connection as StoreError::unavailable at
//   once, never waiting for an unreachable database; its own thread connects again behind the
//   callers, pausing longer after each failed attempt (up to 8 s). A statement that gets no
//   answer within 5 s fails the same way and its connection is made again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tapete::server {

enum class StoreError {
    unknownPlayer,  // no player with that id
    wrongToken,     // the id exists, the token does not verify
    nickTaken,      // another player holds that nick (in any letter case)
    badValue,       // an argument the store refuses (a month that is not "yyyyMM", negative points)
    noFreeNick,     // no free default nick was found (only with most of a billion in use)
    unavailable,    // the database could not be reached or failed
};

struct StoreFailure {
    StoreError error;
    std::string message;  // for the log; never holds a token
};

// A value or a failure.
template <class T>
class StoreResult {
public:
    StoreResult(T value) : v_(std::move(value)) {}
    StoreResult(StoreFailure failure) : v_(std::move(failure)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const T* operator->() const { return &value(); }
    const T& operator*() const { return value(); }
    // Only when !ok().
    const StoreFailure& failure() const { return std::get<1>(v_); }
    StoreError error() const { return failure().error; }

private:
    std::variant<T, StoreFailure> v_;
};

struct Done {};
using StoreStatus = StoreResult<Done>;

struct StoredPlayer {
    std::string id;
    std::string nick;
    std::int32_t idavatar = -1;
    std::int32_t voz = 0;
    std::int64_t puntos = 0;
    friend bool operator==(const StoredPlayer&, const StoredPlayer&) = default;
};

struct NewPlayer {
    StoredPlayer player;
    std::string token;  // 32 random bytes as 64 hex digits; the store keeps only its hash
};

struct MonthLine {
    std::string id;
    std::string nick;
    std::int64_t puntosmes = 0;
    friend bool operator==(const MonthLine&, const MonthLine&) = default;
};

struct MonthPosition {
    std::int64_t posicion = 0;  // 1 for the leader; 0 when unranked in that month
    std::int64_t puntosmes = 0;
    friend bool operator==(const MonthPosition&, const MonthPosition&) = default;
};

struct WinnerLine {
    std::string id;
    std::string nick;  // the player's nick now
    std::string mes;   // "yyyyMM"
    friend bool operator==(const WinnerLine&, const WinnerLine&) = default;
};

class PlayerStore {
public:
    virtual ~PlayerStore() = default;

    // A new player: random id, random token, a free default nick ("Jugador" and 4 random digits;
    // a digit more each time 4 are crowded), "idavatar" -1, "voz" 0, no points.
    virtual StoreResult<NewPlayer> createPlayer() = 0;
    // The player with that id when the token verifies.
    virtual StoreResult<StoredPlayer> verifyPlayer(std::string_view id, std::string_view token) = 0;
    // Keeping one's own nick, or changing only its letter case, is allowed.
    virtual StoreStatus changeNick(std::string_view id, std::string_view nick) = 0;
    // The nick (as changeNick) and the avatar in one write: both change, or neither.
    virtual StoreStatus changeNickAndAvatar(std::string_view id, std::string_view nick, std::int32_t idavatar) = 0;
    virtual StoreStatus changeAvatar(std::string_view id, std::int32_t idavatar) = 0;
    virtual StoreStatus changeVoz(std::string_view id, std::int32_t voz) = 0;
    // Adds `points` (>= 0) to the player's total and to `month`, in one transaction;
    // gives the new total.
    virtual StoreResult<std::int64_t> addMatchPoints(std::string_view id, std::int64_t points,
                                                     std::string_view month) = 0;
    // The month's best `limit` players, best first.
    virtual StoreResult<std::vector<MonthLine>> monthTop(std::string_view month, int limit) = 0;
    virtual StoreResult<MonthPosition> monthPosition(std::string_view id, std::string_view month) = 0;
    // Records the month's leader as its winner unless a winner is recorded already.
    // Gives the month's winner (the one recorded now or before); none when nobody scored.
    virtual StoreResult<std::optional<WinnerLine>> recordMonthWinner(std::string_view month) = 0;
    // Every recorded winner, newest month first.
    virtual StoreResult<std::vector<WinnerLine>> winners() = 0;
};

// "postgresql://..." (or "postgres://...") opens the PostgreSQL store, ":memory:" a store that
// lives only in this process, anything else is a SQLite file path (created when missing).
// Gives the store or a message saying why it could not be opened.
std::variant<std::unique_ptr<PlayerStore>, std::string> OpenStore(const std::string& dbArg);

// A store kept in this process only (tests, and `--db :memory:`).
std::unique_ptr<PlayerStore> MakeMemoryStore();

}  // namespace tapete::server
