// Single pictures (each a one-sprite sheet) and the chat's emoji sheet.
#pragma once

#include <vector>

#include "sheet.h"

std::vector<SheetDef> iconSheets();
