#pragma once
// Loading a DataPlayer from the settings store.
#include "CanvasMain/DataPlayer.h"
#include "platform/SettingsStore.h"

namespace tapete {

// Each owner copies the keys it needs into its record, and only those.
// connection supervisor: id, token, name <- "nick", idavatar
void loadForCameraMain(DataPlayer& p, const platform::SettingsStore& store);
// profile screen: name <- "nick", id, idavatar, voz
void loadForCanvasNickNew(DataPlayer& p, const platform::SettingsStore& store);
// nick editor: name <- "nick", id, idavatar
void loadForControllerNick(DataPlayer& p, const platform::SettingsStore& store);
// offline host: id, name <- "nick", idavatar, voz, mesa <- "Mesa", asiento <- "Asiento"
void loadForGameBots(DataPlayer& p, const platform::SettingsStore& store);
// online client: as the offline host, plus puntos and myposicion <- "Asiento" as a decimal integer
// (left at 0, with a log line, when "Asiento" is not a whole number)
void loadForGameController(DataPlayer& p, const platform::SettingsStore& store);

}  // namespace tapete
