#pragma once
// The offline table says how its computer players play: "Normal" or "Experto", in a small
// label "NivelBots" under the team board.
#include "GameBots/BotExperto.h"
#include "engine/Node.h"
#include "platform/SettingsStore.h"

namespace tapete {

inline constexpr const char* kNodoNivelBots = "NivelBots";

// The level stored for the offline table: the book when nothing, or nothing known, is stored.
NivelBot NivelGuardado(const platform::SettingsStore& store);

// "Normal" for the book, "Experto" for the expert.
const char* TextoNivel(NivelBot nivel);

// Makes or updates the label on the table's root.
void MostrarNivelEnMesa(engine::Node& mesa, NivelBot nivel);

}  // namespace tapete
