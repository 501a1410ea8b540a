#pragma once
// Starting a match against the bots, from the main menu's play chooser and from the play screen
// alike: a fresh bots-table key under "Mesa", "0" under "Asiento", then the offline table opens.
#include <string_view>

#include "engine/Node.h"
#include "engine/World.h"
#include "platform/LocalTime.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"

namespace tapete {

// The offline table's template.
inline constexpr std::string_view kPlantillaMesaBots = "GameBots";
// The online table's template (the lobby and the reconnection offers open it too).
inline constexpr std::string_view kPlantillaMesaOnline = "GameController";

// A fresh bots-table key under "Mesa" and "0" under "Asiento", whatever they held.
void GuardarMesaBots(platform::SettingsStore& store, platform::RandomSource& random, const platform::Clock& clock);

// Stores the keys and opens `plantilla` under the root. Without that template, or without the
// app's services, it logs, stores nothing and returns null. The caller closes its own screen.
engine::Node* EmpezarMesaBots(engine::World& world, std::string_view plantilla = kPlantillaMesaBots);

}  // namespace tapete
