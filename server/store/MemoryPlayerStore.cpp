// The store that lives in this process only: the same rules as the database stores, kept in maps.
#include <algorithm>
#include <map>
#include <mutex>

#include "PlayerStore.h"
#include "StoreRules.h"

namespace tapete::server {

namespace {

using namespace store_rules;

class MemoryPlayerStore final : public PlayerStore {
public:
    StoreResult<NewPlayer> createPlayer() override {
        std::lock_guard lock(mutex_);
        NewPlayer made;
        made.player.id = randomHex(kIdBytes);
        made.token = randomHex(kTokenBytes);
        const TokenHash hash = hashToken(made.token);
        auto nick = placeWithDefaultNick(
            [&](const std::string& candidate) -> StoreResult<bool> {
                if (!nicks_.emplace(nickKey(candidate), made.player.id).second) return false;
                made.player.nick = candidate;
                players_.emplace(made.player.id, Record{made.player, hash});
                return true;
            },
            [&]() -> StoreResult<std::vector<std::string>> {
                std::vector<std::string> keys;
                for (const auto& [key, id] : nicks_) keys.push_back(key);
                return keys;
            });
        if (!nick) return nick.failure();
        return made;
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
        auto it = players_.find(id);
        if (it == players_.end()) return unknownPlayer();
        const std::string key = nickKey(nick);
        if (auto holder = nicks_.find(key); holder != nicks_.end() && holder->second != it->first) return nickTaken();
        nicks_.erase(nickKey(it->second.player.nick));
        nicks_.insert_or_assign(key, it->first);
        it->second.player.nick = std::string(nick);
        return Done{};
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

    StoreResult<std::int64_t> addMatchPoints(std::string_view id, std::int64_t points,
                                             std::string_view month) override {
        std::lock_guard lock(mutex_);
        if (points < 0) return badPoints(points);
        if (!validMonth(month)) return badMonth(month);
        auto it = players_.find(id);
        if (it == players_.end()) return unknownPlayer();
        if (points == 0) return it->second.player.puntos;
        it->second.player.puntos += points;
        months_[std::string(month)][it->first] += points;
        return it->second.player.puntos;
    }

    StoreResult<std::vector<MonthLine>> monthTop(std::string_view month, int limit) override {
        std::lock_guard lock(mutex_);
        if (!validMonth(month)) return badMonth(month);
        auto lines = ranked(month);
        if (limit < 0) limit = 0;
        if (lines.size() > static_cast<std::size_t>(limit)) lines.resize(static_cast<std::size_t>(limit));
        return lines;
    }

    StoreResult<MonthPosition> monthPosition(std::string_view id, std::string_view month) override {
        std::lock_guard lock(mutex_);
        if (!validMonth(month)) return badMonth(month);
        if (players_.find(id) == players_.end()) return unknownPlayer();
        auto lines = ranked(month);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].id == id) return MonthPosition{static_cast<std::int64_t>(i + 1), lines[i].puntosmes};
        return MonthPosition{};
    }

    StoreResult<std::optional<WinnerLine>> recordMonthWinner(std::string_view month) override {
        std::lock_guard lock(mutex_);
        if (!validMonth(month)) return badMonth(month);
        auto won = winners_.find(month);
        if (won == winners_.end()) {
            auto lines = ranked(month);
            if (lines.empty()) return std::optional<WinnerLine>{};
            won = winners_.emplace(std::string(month), lines.front().id).first;
        }
        return std::optional<WinnerLine>{line(won->first, won->second)};
    }

    StoreResult<std::vector<WinnerLine>> winners() override {
        std::lock_guard lock(mutex_);
        std::vector<WinnerLine> out;
        for (auto it = winners_.rbegin(); it != winners_.rend(); ++it) out.push_back(line(it->first, it->second));
        return out;
    }

private:
    struct Record {
        StoredPlayer player;
        TokenHash token;
    };

    std::vector<MonthLine> ranked(std::string_view month) const {
        std::vector<MonthLine> lines;
        auto m = months_.find(month);
        if (m == months_.end()) return lines;
        for (const auto& [id, pts] : m->second) lines.push_back({id, players_.find(id)->second.player.nick, pts});
        std::stable_sort(lines.begin(), lines.end(),
                         [](const MonthLine& a, const MonthLine& b) { return a.puntosmes > b.puntosmes; });
        return lines;  // the map gave them by id, so ties stay in id order
    }

    WinnerLine line(const std::string& month, const std::string& id) const {
        return {id, players_.find(id)->second.player.nick, month};
    }

    std::mutex mutex_;
    std::map<std::string, Record, std::less<>> players_;
    std::map<std::string, std::string, std::less<>> nicks_;  // nickKey -> id
    std::map<std::string, std::map<std::string, std::int64_t>, std::less<>> months_;
    std::map<std::string, std::string, std::less<>> winners_;  // month -> id
};

}  // namespace

std::unique_ptr<PlayerStore> MakeMemoryStore() { return std::make_unique<MemoryPlayerStore>(); }

}  // namespace tapete::server
