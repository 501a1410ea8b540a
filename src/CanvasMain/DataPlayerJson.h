#pragma once
// The flat JSON record of a DataPlayer, as it is sent to the server.
#include <nlohmann/json.hpp>
#include <string>

#include "CanvasMain/DataPlayer.h"

namespace tapete {

// All sixteen members in field order; a text without a value is "".
nlohmann::ordered_json playerRecordJson(const DataPlayer& p);
std::string playerRecordText(const DataPlayer& p);

}  // namespace tapete
