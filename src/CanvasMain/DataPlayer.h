#pragma once
// The local player's identity and match tallies, and the flat JSON record sent to the server.
// Every owner builds its own record from the store; records are never handed between screens.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SettingsStore.h"

namespace tapete {

// A text field that is "" has no value.
struct DataPlayer {
    std::string id;
    std::string name;
    std::string token;
    std::string type = "person";
    std::string idavatar;  // decimal text, "-1" for no avatar
    std::int32_t voz = 0;  // 0 male, 1 female
    std::int32_t puntos = 0;
    std::string mesa;
    std::string asiento;  // "0" to "3"
    std::int32_t myposicion = 0;
    std::int32_t puntosjuegosganados = 0;
    std::int32_t solosganados = 0;
    std::int32_t varnelasganadas = 0;
    std::int32_t quintolasganadas = 0;
    std::int32_t totalpuntos = 0;
    std::string fechaentrada;  // "yyyyMM"

    friend bool operator==(const DataPlayer&, const DataPlayer&) = default;
};

// puntosjuegosganados + 2 x solosganados + 4 x varnelasganadas + 5 x quintolasganadas.
std::int32_t computeTotalpuntos(const DataPlayer& p);

// All sixteen members in field order; a text without a value is "".
nlohmann::ordered_json playerRecordJson(const DataPlayer& p);
std::string playerRecordText(const DataPlayer& p);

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

// A whole decimal number with an optional sign that fits 32 bits; nothing else.
std::optional<std::int32_t> parseWholeNumber(std::string_view text);

}  // namespace tapete
