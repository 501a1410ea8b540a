#include "DataPlayer.h"

#include <charconv>

#include "CanvasMain/StoredKeys.h"
#include "platform/Log.h"

namespace tapete {

std::int32_t computeTotalpuntos(const DataPlayer& p) {
    return p.puntosjuegosganados + 2 * p.solosganados + 4 * p.varnelasganadas + 5 * p.quintolasganadas;
}

nlohmann::ordered_json playerRecordJson(const DataPlayer& p) {
    nlohmann::ordered_json j;
    j["id"] = p.id;
    j["name"] = p.name;
    j["token"] = p.token;
    j["type"] = p.type;
    j["idavatar"] = p.idavatar;
    j["voz"] = p.voz;
    j["puntos"] = p.puntos;
    j["mesa"] = p.mesa;
    j["asiento"] = p.asiento;
    j["myposicion"] = p.myposicion;
    j["puntosjuegosganados"] = p.puntosjuegosganados;
    j["solosganados"] = p.solosganados;
    j["varnelasganadas"] = p.varnelasganadas;
    j["quintolasganadas"] = p.quintolasganadas;
    j["totalpuntos"] = p.totalpuntos;
    j["fechaentrada"] = p.fechaentrada;
    return j;
}

std::string playerRecordText(const DataPlayer& p) { return playerRecordJson(p).dump(); }

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

namespace {
using platform::SettingsStore;

void copyText(std::string& field, const SettingsStore& store, std::string_view key) {
    field = store.getString(key, "");
}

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
    if (p.asiento.empty()) return;
    if (auto seat = parseWholeNumber(p.asiento)) p.myposicion = *seat;
    else platform::logLine("Asiento guardado no es un numero: " + p.asiento);
}

}  // namespace tapete
