#pragma once
// Keys of the table the player sits at, as stored under "Mesa".
#include <string>

#include "CanvasMain/OnlineTableKey.h"
#include "platform/LocalTime.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"

namespace tapete {

// The stored "id", "-" and the local time "yyyyMMddHHmmss". Without a stored "id" (or with an
// empty one) a random whole number from 1 to 1000000 takes its place; it is not stored.
std::string botsTableKey(const platform::SettingsStore& store, platform::RandomSource& random,
                         const platform::Clock& clock);

}  // namespace tapete
