// The app's icon for the desktop's launcher: an ace on the green cloth.
#pragma once

#include <filesystem>

constexpr int kAppIconSize = 256;

// Writes a kAppIconSize square PNG; false with a message on stderr.
bool writeAppIcon(const std::filesystem::path& file);
