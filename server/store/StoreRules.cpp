/*
 * Holds the rules a store applies around its SQL: how nicks are compared, how ids, tokens and
 * default nicks are made, how tokens are hashed and checked, and which arguments are refused. A
 * nick is reduced to a key, and two nicks with equal keys count as the same. Tokens are stored as
 * a salt and a keyed hash, both in hex, and a check repeats the hash with the stored salt. The
 * CheckedPlayerStore methods at the end validate their arguments and then call the backend's
 * checked counterpart, so a backend receives well-formed months and no negative points or limits.
 */
#include "StoreRules.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <sodium.h>

#include <array>
#include <cstdio>
#include <vector>

namespace tapete::server::store_rules {

namespace {

// Safe to call many times and from several threads.
void initSodium() {
    static const int ready = sodium_init();
    (void)ready;
}

std::string toHex(const unsigned char* data, std::size_t size) {
    // sodium_bin2hex also writes a closing NUL, hence the extra byte, which is dropped again
    // afterwards: 32 bytes need 65 characters and give 64.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}

// Succeeds only for exactly size * 2 hex digits. The check on len also rejects a text where
// decoding stopped early at another character.
bool fromHex(std::string_view hex, unsigned char* out, std::size_t size) {
    std::size_t len = 0;
    return hex.size() == size * 2 &&
           sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &len, nullptr) == 0 && len == size;
}

// The salt is used as the key of the hash, so its length is the key length of crypto_generichash.
constexpr std::size_t kSaltBytes = crypto_generichash_KEYBYTES;  // 32
constexpr std::size_t kHashBytes = crypto_generichash_BYTES;     // 32

// salt must point to kSaltBytes bytes, as no length is passed with it.
std::array<unsigned char, kHashBytes> keyedHash(std::string_view token, const unsigned char* salt) {
    std::array<unsigned char, kHashBytes> out{};
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       salt, kSaltBytes);
    return out;
}

}  // namespace

// "Peña" and "PENA" get the same key: NFD splits ñ into n and a tilde, the tilde is dropped,
// capitals give PENA, and the look-alike skeleton is folded to lower case. Changing any step
// changes stored keys, which rekeyNicks then has to bring up to date.
std::string nickKey(std::string_view nick) {
    UErrorCode e = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(e);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(e);
    // A checker that is only read is safe to share between threads.
    static USpoofChecker* const checker = [] {
        UErrorCode e2 = U_ZERO_ERROR;
        USpoofChecker* c = uspoof_open(&e2);
        return U_SUCCESS(e2) ? c : nullptr;
    }();
    // Without ICU's data the simpler byte-based key is used, so nicks still get a key, though
    // look-alikes are no longer caught.
    if (U_FAILURE(e) || !checker) return oldNickKey(nick);
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(nick.data(), static_cast<int32_t>(nick.size())));
    s = nfd->normalize(s, e);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < s.length();) {
        const UChar32 c = s.char32At(i);
        // Characters outside the basic plane take two UTF-16 units, so the step is 1 or 2.
        i += U16_LENGTH(c);
        if (u_charType(c) == U_NON_SPACING_MARK || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) continue;
        bare.append(c);
    }
    // The skeleton of the capitals: one form for both cases (the skeleton of "I" is "l", of
    // "i" is "i"), and capitals are where other scripts look Latin (a capital zeta is a Z).
    bare.toUpper(icu::Locale::getRoot());
    icu::UnicodeString skeleton;
    uspoof_getSkeletonUnicodeString(checker, 0, bare, skeleton, &e);
    skeleton.foldCase();
    skeleton = nfc->normalize(skeleton, e);
    // ICU calls do nothing once e holds an error, so this one check covers the normalizing and
    // skeleton steps above.
    if (U_FAILURE(e)) return oldNickKey(nick);
    std::string key;
    skeleton.toUTF8String(key);
    return key;
}

void rekeyNicks(const std::vector<StoredNickKey>& rows,
                const std::function<bool(const std::string& id, const std::string& key)>& update) {
    for (const auto& r : rows) {
        const std::string key = nickKey(r.nick);
        if (key == r.key) continue;
        // The id keeps the key unique while its start still matches nobody's new key.
        if (!update(r.id, key)) update(r.id, key + '\x1f' + r.id);
    }
}

// Works on UTF-8 bytes: A to Z move by 32, and a Latin-1 capital after the lead byte 0xC3 moves by
// 0x20, so Á (C3 81) becomes á (C3 A1). Other characters stay as they are.
std::string oldNickKey(std::string_view nick) {
    std::string key(nick);
    for (std::size_t i = 0; i < key.size(); ++i) {
        auto c = static_cast<unsigned char>(key[i]);
        if (c >= 'A' && c <= 'Z') {
            key[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < key.size()) {
            // U+00C0..U+00DE are the Latin-1 capitals (U+00D7 is the multiplication sign).
            auto next = static_cast<unsigned char>(key[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) key[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        }
    }
    return key;
}

// "202412" passes, while "202413" fails on month 13 and "2024-1" on the dash. The year may be any
// four digits.
bool validMonth(std::string_view month) {
    if (month.size() != 6) return false;
    for (char c : month)
        if (c < '0' || c > '9') return false;
    const int mm = (month[4] - '0') * 10 + (month[5] - '0');
    return mm >= 1 && mm <= 12;
}

std::string randomHex(std::size_t bytes) {
    initSodium();
    std::vector<unsigned char> buf(bytes);
    randombytes_buf(buf.data(), buf.size());
    return toHex(buf.data(), buf.size());
}

StoreResult<NewPlayer> makeNewPlayer(
    const std::function<StoreResult<bool>(const StoredPlayer& player, const TokenHash& hash)>& insert) {
    initSodium();
    NewPlayer made;
    // The id and token are drawn once and kept through all nick tries. insert gets only the
    // token's hash; the plain token leaves in the returned NewPlayer and cannot be recovered from
    // the store.
    made.player.id = randomHex(kIdBytes);
    made.token = randomHex(kTokenBytes);
    const TokenHash hash = hashToken(made.token);
    std::uint32_t bound = 1;
    for (int i = 0; i < kDefaultNickDigits; ++i) bound *= 10;
    // bound is 10 to the power of digits, so with 4 digits a draw of 37 from 0 to 9999 gives
    // "Jugador0037". After kRandomNickTries taken nicks the number grows by one digit, which makes
    // a free one ten times more likely to exist.
    for (int digits = kDefaultNickDigits; digits <= kMostDefaultNickDigits; ++digits, bound *= 10) {
        for (int i = 0; i < kRandomNickTries; ++i) {
            char nick[24];
            std::snprintf(nick, sizeof nick, "Jugador%0*u", digits, randombytes_uniform(bound));
            made.player.nick = nick;
            auto stored = insert(made.player, hash);
            // A store failure ends the search at once; only a plain false, meaning a taken nick,
            // leads to another try.
            if (!stored) return stored.failure();
            if (*stored) return made;
        }
    }
    return fail(StoreError::noFreeNick, "no free default nick found");
}

TokenHash hashToken(std::string_view token) {
    initSodium();
    std::array<unsigned char, kSaltBytes> salt{};
    randombytes_buf(salt.data(), salt.size());
    auto hash = keyedHash(token, salt.data());
    return {toHex(salt.data(), salt.size()), toHex(hash.data(), hash.size())};
}

bool tokenMatches(std::string_view token, std::string_view salt, std::string_view hash) {
    initSodium();
    std::array<unsigned char, kSaltBytes> saltBin{};
    std::array<unsigned char, kHashBytes> stored{};
    // A stored salt or hash that is not proper hex counts as a mismatch, not as an error.
    if (!fromHex(salt, saltBin.data(), saltBin.size()) || !fromHex(hash, stored.data(), stored.size())) return false;
    auto computed = keyedHash(token, saltBin.data());
    // sodium_memcmp takes the same time wherever the bytes differ, so timing does not show how
    // much of a hash matched.
    return sodium_memcmp(computed.data(), stored.data(), stored.size()) == 0;
}

StoreFailure unknownPlayer() { return fail(StoreError::unknownPlayer, "no player with that id"); }
StoreFailure wrongToken() { return fail(StoreError::wrongToken, "the token does not match the player"); }
StoreFailure nickTaken() { return fail(StoreError::nickTaken, "the nick is taken"); }
StoreFailure badMonth(std::string_view month) {
    return fail(StoreError::badValue, "month \"" + std::string(month) + "\" is not yyyyMM");
}
StoreFailure badPoints(std::int64_t points) {
    return fail(StoreError::badValue, "match points " + std::to_string(points) + " are negative");
}

}  // namespace tapete::server::store_rules

namespace tapete::server {

using namespace store_rules;

StoreResult<std::int64_t> CheckedPlayerStore::addMatchPoints(std::string_view id, std::int64_t points,
                                                             std::string_view month) {
    // Zero is allowed and passed on; only negative points are refused.
    if (points < 0) return badPoints(points);
    if (!validMonth(month)) return badMonth(month);
    return checkedAddMatchPoints(id, points, month);
}

StoreResult<std::vector<MonthLine>> CheckedPlayerStore::monthTop(std::string_view month, int limit) {
    if (!validMonth(month)) return badMonth(month);
    // A negative limit becomes 0 and gives an empty list, because SQLite reads a negative LIMIT as
    // no limit at all.
    return checkedMonthTop(month, limit < 0 ? 0 : limit);
}

StoreResult<MonthPosition> CheckedPlayerStore::monthPosition(std::string_view id, std::string_view month) {
    if (!validMonth(month)) return badMonth(month);
    return checkedMonthPosition(id, month);
}

StoreResult<std::optional<WinnerLine>> CheckedPlayerStore::recordMonthWinner(std::string_view month) {
    if (!validMonth(month)) return badMonth(month);
    return checkedRecordMonthWinner(month);
}

}  // namespace tapete::server
