#pragma once
// Rules every store shares, so the SQLite, PostgreSQL and memory stores agree to the letter.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "PlayerStore.h"

namespace tapete::server::store_rules {

// The form in which nicks are compared, so that a look-alike of a taken nick is taken too:
// accents and invisible characters dropped, then the Unicode confusables skeleton of the
// capitals, folded (Cyrillic and Greek letters that look Latin, "0" and "O", "I" and "l").
std::string nickKey(std::string_view nick);

// The key an older store kept, before look-alikes were folded (lower-case ASCII and Latin-1).
std::string oldNickKey(std::string_view nick);

// Brings the keys of stored nicks to nickKey(): `rows` are (id, nick, key) as kept;
// `update(id, key)` stores a key, false when another player holds it already (two older
// nicks that fold alike), and that one then keeps a key of its own that still blocks the fold.
struct StoredNickKey {
    std::string id, nick, key;
};
void rekeyNicks(const std::vector<StoredNickKey>& rows,
                const std::function<bool(const std::string& id, const std::string& key)>& update);

// "yyyyMM" with a month from 01 to 12.
bool validMonth(std::string_view month);

// `bytes` random bytes from the system's cryptographic source, as lower-case hex.
std::string randomHex(std::size_t bytes);

constexpr std::size_t kIdBytes = 16;
constexpr std::size_t kTokenBytes = 32;

// A token as kept: a random salt and the keyed hash of the token under it (both hex).
struct TokenHash {
    std::string salt;
    std::string hash;
};
TokenHash hashToken(std::string_view token);
// Constant time in the token's content.
bool tokenMatches(std::string_view token, std::string_view salt, std::string_view hash);

// Makes a new player (random id and token, the token's hash, a free default nick: "Jugador" and
// four digits) and has the store keep it. Numbers are drawn at random; after kRandomNickTries
// taken ones the number gets a digit more, so a crowded server (or a client asking for identity
// after identity) still gets players in. `insert(player, hash)` stores the player under its
// `nick`: true when stored, false when the nick was taken (maybe by another server a moment
// ago), or a failure.
constexpr int kDefaultNickDigits = 4;
constexpr int kMostDefaultNickDigits = 9;
constexpr int kRandomNickTries = 24;
StoreResult<NewPlayer> makeNewPlayer(
    const std::function<StoreResult<bool>(const StoredPlayer& player, const TokenHash& hash)>& insert);

inline StoreFailure fail(StoreError e, std::string message) { return StoreFailure{e, std::move(message)}; }
StoreFailure unknownPlayer();
StoreFailure wrongToken();
StoreFailure nickTaken();
StoreFailure badMonth(std::string_view month);
StoreFailure badPoints(std::int64_t points);

// The columns every store's tables must have: a file or database whose tables of these names
// lack one is refused when opened.
inline constexpr const char* kSchemaCheck =
    "SELECT id, nick, nick_key, token_salt, token_hash, idavatar, voz, puntos FROM players LIMIT 0;"
    "SELECT mes, player_id, puntosmes FROM month_points LIMIT 0;"
    "SELECT mes, player_id FROM month_winners LIMIT 0;";

}  // namespace tapete::server::store_rules

namespace tapete::server {

// The argument checks every store makes before it reads or changes anything. A store implements
// the calls below through their `checked` twins, which see a "yyyyMM" month, points >= 0 and a
// limit >= 0 only.
class CheckedPlayerStore : public PlayerStore {
public:
    StoreResult<std::int64_t> addMatchPoints(std::string_view id, std::int64_t points,
                                             std::string_view month) final;
    StoreResult<std::vector<MonthLine>> monthTop(std::string_view month, int limit) final;
    StoreResult<MonthPosition> monthPosition(std::string_view id, std::string_view month) final;
    StoreResult<std::optional<WinnerLine>> recordMonthWinner(std::string_view month) final;

protected:
    virtual StoreResult<std::int64_t> checkedAddMatchPoints(std::string_view id, std::int64_t points,
                                                            std::string_view month) = 0;
    virtual StoreResult<std::vector<MonthLine>> checkedMonthTop(std::string_view month, int limit) = 0;
    virtual StoreResult<MonthPosition> checkedMonthPosition(std::string_view id, std::string_view month) = 0;
    virtual StoreResult<std::optional<WinnerLine>> checkedRecordMonthWinner(std::string_view month) = 0;
};

}  // namespace tapete::server
