/*
 * Copies a player's record member by member into an ordered JSON object. The order of the
 * assignments is the order of the output, so moving a line changes the text sent.
 */
#include "CanvasMain/DataPlayerJson.h"

namespace tapete {

nlohmann::ordered_json playerRecordJson(const DataPlayer& p) {
    nlohmann::ordered_json j;
    j["id"] = p.id;
    j["name"] = p.name;
    j["token"] = p.token;
    j["type"] = p.type;
    // Goes out as text, like asiento, while voz and myposicion are numbers.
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

// dump() writes one line without indentation, and throws if a text is not valid UTF-8.
std::string playerRecordText(const DataPlayer& p) { return playerRecordJson(p).dump(); }

}  // namespace tapete
