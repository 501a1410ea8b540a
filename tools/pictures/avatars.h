// The avatar sheet "AvataresBlack": faces on a dark background.
#pragma once

#include "sheet.h"

constexpr int kAvatarCount = 144;
constexpr int kAvatarSize = 128;

SheetDef avatarSheet();
