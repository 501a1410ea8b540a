// Draws every picture sheet of the game into OUTPUT_DIR, and the app icon into ICON_FILE when given.
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "appicon.h"
#include "avatars.h"
#include "cards.h"
#include "icons.h"
#include "sheet.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR [ICON_FILE]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  // A directory that already exists is not an error here, so the tool can be run again over its
  // earlier output.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }

  std::vector<SheetDef> sheets = {cardSheet(), cardBack(), avatarSheet()};
  for (SheetDef& s : iconSheets()) sheets.push_back(std::move(s));

  int failures = 0;
  // A failed sheet is counted and the loop goes on, so one run reports every sheet that fails; a
  // single failure still makes the exit code 1.
  for (const SheetDef& s : sheets)
    if (!writeSheet(dir, s)) ++failures;
  if (argc == 3 && !writeAppIcon(argv[2])) ++failures;
  return failures == 0 ? 0 : 1;
}
