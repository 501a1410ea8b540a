// The store that lives in this process only: the same rules as the database stores, kept in maps.
#include <algorithm>
#include <map>
#include <mutex>

#include "PlayerStore.h"
#include "StoreRules.h"

namespace tapete::server {

namespace {

using namespace store_rules;

// Keeps the players, their nicks, the monthly points and the winners in ordered maps under one
// mutex. Each public call holds that mutex from start to end, so it sees and leaves the maps
// consistent; the private helpers rely on the caller's lock and must not take it again, as
// std::mutex is not recursive. Ids tie the maps together: the nick index, the months and the
// winners hold ids, and profiles are looked up in players_ when a line is built. No call erases a
// player, which is why those lookups skip the check for a missing one.
class MemoryPlayerStore final : public CheckedPlayerStore {
public:
    StoreResult<NewPlayer> createPlayer() override {
        std::lock_guard lock(mutex_);
        return makeNewPlayer([&](const StoredPlayer& player, const TokenHash& hash) -> StoreResult<bool> {
            // Claiming the nick comes first: emplace never overwrites, so a clash returns false
            // with both maps untouched.
            if (!nicks_.emplace(nickKey(player.nick), player.id).second) return false;
            players_.emplace(player.id, Record{player, hash});
            return true;
        });
    }

    StoreResult<StoredPlayer> verifyPlayer(std::string_view id, std::string_view token) override {
        std::lock_guard lock(mutex_);
        auto it = players_.find(id);
        if (it == players_.end()) return unknownPlayer();
        if (!tokenMatches(token, it->second.token.salt, it->second.token.hash)) return wrongToken();
        return it->second.player;
    }

    StoreStatus changeNick(std::string_view id, std::string_view nick) override {
        std::lock_guard lock(mutex_);
        return changeNickLocked(id, nick);
    }

    StoreStatus changeNickAndAvatar(std::string_view id, std::string_view nick, std::int32_t idavatar) override {
        std::lock_guard lock(mutex_);
        auto s = changeNickLocked(id, nick);
        // Reached only once the nick has changed, so a refused nick leaves the avatar as it was.
        // The id was found under this same lock, so find cannot miss.
        if (s) players_.find(id)->second.player.idavatar = idavatar;
        return s;
    }

    StoreStatus changeAvatar(std::string_view id, std::int32_t idavatar) override {
        std::lock_guard lock(mutex_);
        auto it = players_.find(id);
        if (it == players_.end()) return unknownPlayer();
        it->second.player.idavatar = idavatar;
        return Done{};
    }

    StoreStatus changeVoz(std::string_view id, std::int32_t voz) override {
        std::lock_guard lock(mutex_);
        auto it = players_.find(id);
        if (it == players_.end()) return unknownPlayer();
        it->second.player.voz = voz;
        return Done{};
    }

    StoreResult<std::int64_t> checkedAddMatchPoints(std::string_view id, std::int64_t points,
                                                    std::string_view month) override {
        std::lock_guard lock(mutex_);
        auto it = players_.find(id);
        if (it == players_.end()) return unknownPlayer();
        // Leaves before operator[] below could create an entry: a player who scored nothing must
        // stay unranked in the month.
        if (points == 0) return it->second.player.puntos;
        it->second.player.puntos += points;
        // Missing month and player entries start at 0, so 30 and then 20 points in "202401" leave
        // 50.
        months_[std::string(month)][it->first] += points;
        return it->second.player.puntos;
    }

    StoreResult<std::vector<MonthLine>> checkedMonthTop(std::string_view month, int limit) override {
        std::lock_guard lock(mutex_);
        std::vector<MonthLine> lines;
        auto m = months_.find(month);
        if (m == months_.end() || limit == 0) return lines;
        // Sort references; copy only the lines handed out.
        using Entry = const std::pair<const std::string, std::int64_t>*;
        // Pointers into the map's nodes; they stay valid because the lock keeps the month from
        // changing until the lines are copied.
        std::vector<Entry> entries;
        entries.reserve(m->second.size());
        for (const auto& e : m->second) entries.push_back(&e);
        const auto n = std::min(entries.size(), static_cast<std::size_t>(limit));
        // Only the first n places are put in order, the rest stay unsorted: with 1000 scorers and
        // a limit of 10, just the best 10 are ranked.
        std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n), entries.end(),
                          [](Entry a, Entry b) { return ahead(a->second, a->first, b->second, b->first); });
        for (std::size_t i = 0; i < n; ++i)
            lines.push_back({entries[i]->first, players_.find(entries[i]->first)->second.player.nick, entries[i]->second});
        return lines;
    }

    StoreResult<MonthPosition> checkedMonthPosition(std::string_view id, std::string_view month) override {
        std::lock_guard lock(mutex_);
        if (players_.find(id) == players_.end()) return unknownPlayer();
        auto m = months_.find(month);
        if (m == months_.end()) return MonthPosition{};
        auto mine = m->second.find(id);
        if (mine == m->second.end()) return MonthPosition{};
        std::int64_t before = 0;
        // Each true counts as 1, and a player is never ahead of itself. With a and b at 50 and c
        // at 30, b has only a before it and gets position 2, c gets 3.
        for (const auto& [other, pts] : m->second) before += ahead(pts, other, mine->second, mine->first);
        return MonthPosition{before + 1, mine->second};
    }

    StoreResult<std::optional<WinnerLine>> checkedRecordMonthWinner(std::string_view month) override {
        std::lock_guard lock(mutex_);
        auto won = winners_.find(month);
        // A recorded winner is final: points added to that month later do not change it.
        if (won == winners_.end()) {
            auto m = months_.find(month);
            if (m == months_.end() || m->second.empty()) return std::optional<WinnerLine>{};
            auto best = m->second.begin();
            for (auto it = m->second.begin(); it != m->second.end(); ++it)
                if (ahead(it->second, it->first, best->second, best->first)) best = it;
            won = winners_.emplace(std::string(month), best->first).first;
        }
        return std::optional<WinnerLine>{line(won->first, won->second)};
    }

    StoreResult<std::vector<WinnerLine>> winners() override {
        std::lock_guard lock(mutex_);
        std::vector<WinnerLine> out;
        // Keys of the form "yyyyMM" sort as text in date order, so walking backwards gives
        // "202401" before "202312".
        for (auto it = winners_.rbegin(); it != winners_.rend(); ++it) out.push_back(line(it->first, it->second));
        return out;
    }

private:
    struct Record {
        StoredPlayer player;
        TokenHash token;
    };

    // The ranking order: more points first, then the smaller id.
    static bool ahead(std::int64_t points, const std::string& id, std::int64_t otherPoints, const std::string& otherId) {
        // Ids are unique, so two players never tie. Strings compare byte by byte, the same order
        // as the PostgreSQL store's COLLATE "C".
        return points != otherPoints ? points > otherPoints : id < otherId;
    }

    WinnerLine line(const std::string& month, const std::string& id) const {
        return {id, players_.find(id)->second.player.nick, month};
    }

    // With mutex_ held.
    StoreStatus changeNickLocked(std::string_view id, std::string_view nick) {
        auto it = players_.find(id);
        if (it == players_.end()) return unknownPlayer();
        const std::string key = nickKey(nick);
        // A key held by this same player is no clash, so "Pepe" may become "PEPE".
        if (auto holder = nicks_.find(key); holder != nicks_.end() && holder->second != it->first) return nickTaken();
        // The old key is derived from the stored nick, so this must run before the nick is
        // replaced. It must also precede the insert: when only the letter case changes both keys
        // are equal, and erasing afterwards would free the nick just claimed.
        nicks_.erase(nickKey(it->second.player.nick));
        nicks_.insert_or_assign(key, it->first);
        it->second.player.nick = std::string(nick);
        return Done{};
    }

    std::mutex mutex_;
    // std::less<> lets find take a string_view without building a std::string first.
    std::map<std::string, Record, std::less<>> players_;
    std::map<std::string, std::string, std::less<>> nicks_;  // nickKey -> id
    // month -> player id -> points in that month; an entry exists only once the player has scored
    // there.
    std::map<std::string, std::map<std::string, std::int64_t, std::less<>>, std::less<>> months_;
    std::map<std::string, std::string, std::less<>> winners_;  // month -> id
};

}  // namespace

std::unique_ptr<PlayerStore> MakeMemoryStore() { return std::make_unique<MemoryPlayerStore>(); }

}  // namespace tapete::server
