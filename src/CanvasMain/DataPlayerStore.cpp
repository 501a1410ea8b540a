/*
 * Fills parts of a player's record from stored settings, one function per owner. Members that a
 * function does not name keep the value they had, so a loader can run on a record that already
 * holds other data.
 */
#include "CanvasMain/DataPlayerStore.h"

#include "CanvasMain/StoredKeys.h"
#include "platform/Log.h"

namespace tapete {

namespace {
using platform::SettingsStore;

// An absent key overwrites the field with "", so no old text survives a reload.
void copyText(std::string& field, const SettingsStore& store, std::string_view key) {
    field = store.getString(key, "");
}

// The part that both tables share; a key added here reaches the offline and the online one.
void loadTableSeat(DataPlayer& p, const SettingsStore& store) {
    copyText(p.id, store, storedkey::id);
    copyText(p.name, store, storedkey::nick);
    copyText(p.idavatar, store, storedkey::idavatar);
    p.voz = store.getInt(storedkey::voz);
    copyText(p.mesa, store, storedkey::Mesa);
    copyText(p.asiento, store, storedkey::Asiento);
}
}  // namespace

void loadForCameraMain(DataPlayer& p, const SettingsStore& store) {
    copyText(p.id, store, storedkey::id);
    copyText(p.token, store, storedkey::token);
    copyText(p.name, store, storedkey::nick);
    copyText(p.idavatar, store, storedkey::idavatar);
}

void loadForCanvasNickNew(DataPlayer& p, const SettingsStore& store) {
    copyText(p.name, store, storedkey::nick);
    copyText(p.id, store, storedkey::id);
    copyText(p.idavatar, store, storedkey::idavatar);
    p.voz = store.getInt(storedkey::voz);
}

void loadForControllerNick(DataPlayer& p, const SettingsStore& store) {
    copyText(p.name, store, storedkey::nick);
    copyText(p.id, store, storedkey::id);
    copyText(p.idavatar, store, storedkey::idavatar);
}

void loadForGameBots(DataPlayer& p, const SettingsStore& store) { loadTableSeat(p, store); }

void loadForGameController(DataPlayer& p, const SettingsStore& store) {
    loadTableSeat(p, store);
    p.puntos = store.getInt(storedkey::puntos);
    // No stored seat is an ordinary case and is passed over without a log line.
    if (p.asiento.empty()) return;
    // "2" gives position 2; text such as "2a" leaves the position untouched.
    if (auto seat = parseWholeNumber(p.asiento)) p.myposicion = *seat;
    else platform::logLine("Asiento guardado no es un numero: " + p.asiento);
}

}  // namespace tapete
