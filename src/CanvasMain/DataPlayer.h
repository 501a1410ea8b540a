#pragma once
// The local player's identity and match tallies: a plain record. Its JSON form is in
// DataPlayerJson.h, its loading from the settings store in DataPlayerStore.h.
// Every owner builds its own record from the store; records are never handed between screens.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// A whole decimal number with an optional sign that fits 32 bits; nothing else.
std::optional<std::int32_t> parseWholeNumber(std::string_view text);

// The avatar picture an `idavatar` text names; -1 (none) when it is not a whole number.
inline int AvatarDeTexto(std::string_view idavatar) { return parseWholeNumber(idavatar).value_or(-1); }

}  // namespace tapete
