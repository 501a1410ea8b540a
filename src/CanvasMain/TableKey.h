#pragma once
// Keys of the table the player sits at, as stored under "Mesa".
#include <optional>
#include <string>
#include <string_view>

#include "platform/LocalTime.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"

namespace tapete {

inline constexpr int kMesasOnline = 35;

// "M-" and the table number (1 to 35): table 7 is "M-7".
std::string onlineTableKey(int numero);
// The number of an online table key ("M-7": 7); nothing for any other text (a bots-table key).
std::optional<int> numeroMesaOnline(std::string_view clave);

// The stored "id", "-" and the local time "yyyyMMddHHmmss". Without a stored "id" (or with an
// empty one) a random whole number from 1 to 1000000 takes its place; it is not stored.
std::string botsTableKey(const platform::SettingsStore& store, platform::RandomSource& random,
                         const platform::Clock& clock);

}  // namespace tapete
