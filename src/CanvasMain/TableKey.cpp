#include "TableKey.h"

#include "CanvasMain/StoredKeys.h"

namespace tapete {

std::string botsTableKey(const platform::SettingsStore& store, platform::RandomSource& random,
                         const platform::Clock& clock) {
    std::string who = store.getString(storedkey::id, "");
    if (who.empty()) {
        // A uniform real in [1, 1000000), cut to its whole part.
        who = std::to_string(static_cast<std::int32_t>(random.realRange(1.0, 1000000.0)));
    }
    return who + "-" + platform::localStamp(clock);
}

}  // namespace tapete
