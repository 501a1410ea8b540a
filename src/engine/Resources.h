#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Types.h"

namespace tapete::engine {

// What the toolkit knows of a picture sheet: the rect of each sprite in the PNG.
struct SheetInfo {
  std::string name;
  std::vector<Rect> sprites;  // sprite N = element N, in pixels of the sheet's PNG
  std::filesystem::path imagePath;

  int spriteCount() const { return static_cast<int>(sprites.size()); }
  Vec2 spriteSize(int index) const;  // (0,0) for an index out of range
};

// The asset tree: <root>/sheets/<Name>.png + <Name>.json ({"sprites": [[x, y, w, h], ...]}),
// <root>/sounds/<clip>.wav ("voz0/paso", "carta"), <root>/fonts/DejaVuSans[-Bold].ttf.
// Only the JSON of a sheet is read here, so headless runs need no PNG; a missing or bad sheet gives
// null and one log line. Tests may register sheets in memory with addSheet.
class Resources {
 public:
  Resources();  // root = assetRootFor(executableDirectory())

  const std::filesystem::path& root() const { return root_; }
  void setRoot(std::filesystem::path root);  // forgets sheets read from the old root

  const SheetInfo* sheet(std::string_view name);
  void addSheet(SheetInfo info);

  std::filesystem::path sheetImagePath(std::string_view name) const;
  std::filesystem::path soundPath(std::string_view clip) const;
  std::filesystem::path fontPath(bool bold) const;

  static std::filesystem::path executableDirectory();
  // "<exe dir>/assets" in a build tree; "<exe dir>/../share/tapete/assets" once installed
  // (bin/ and share/ under one prefix), when only that one exists.
  static std::filesystem::path assetRootFor(const std::filesystem::path& exeDir);

 private:
  std::filesystem::path root_;
  struct Entry {
    std::optional<SheetInfo> info;  // nullopt = known missing
    bool added = false;             // by addSheet, kept across setRoot
  };
  std::map<std::string, Entry, std::less<>> sheets_;
};

}  // namespace tapete::engine
