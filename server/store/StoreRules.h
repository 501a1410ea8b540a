#pragma once
// Rules every store shares, so the SQLite, PostgreSQL and memory stores agree to the letter.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "PlayerStore.h"

namespace tapete::server::store_rules {

// The form in which nicks are compared: ASCII and Latin-1 letters (UTF-8) folded to lower case.
std::string nickKey(std::string_view nick);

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

}  // namespace tapete::server::store_rules
