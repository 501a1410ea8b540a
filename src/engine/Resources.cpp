/*
 * Works out where the asset tree lies and turns sheet descriptions into sprite rects on demand.
 * The first request for a sheet parses its JSON and stores the outcome under its name, failures
 * included, so later requests touch no file. Paths for pictures, sounds and fonts are only
 * composed from root_, without checking that the file exists.
 */
#include "engine/Resources.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/Log.h"

namespace tapete::engine {

namespace fs = std::filesystem;

Vec2 SheetInfo::spriteSize(int index) const {
  if (index < 0 || index >= spriteCount()) return {};
  return {sprites[static_cast<std::size_t>(index)].w, sprites[static_cast<std::size_t>(index)].h};
}

Resources::Resources() : root_(assetRootFor(executableDirectory())) {}

// With neither directory present the one beside the executable is returned. For "/opt/x/bin" the
// installed candidate is "/opt/x/share/tapete/assets". The error_code overloads turn a failed
// lookup into false instead of an exception.
fs::path Resources::assetRootFor(const fs::path& exeDir) {
  const fs::path beside = exeDir / "assets";
  const fs::path installed = exeDir.parent_path() / "share" / "tapete" / "assets";
  std::error_code ec;
  if (!fs::is_directory(beside, ec) && fs::is_directory(installed, ec)) return installed;
  return beside;
}

// The /proc link exists on Linux; where it can't be read, the working directory stands in, then
// ".".
fs::path Resources::executableDirectory() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) return exe.parent_path();
  fs::path cwd = fs::current_path(ec);
  return ec ? fs::path(".") : cwd;
}

// Pointers that sheet() gave out for the erased entries dangle after this call.
void Resources::setRoot(fs::path root) {
  root_ = std::move(root);
  // Sheets added in memory stay; the ones read from files (or found missing) are read again.
  for (auto it = sheets_.begin(); it != sheets_.end();) {
    if (!it->second.added) it = sheets_.erase(it);
    else ++it;
  }
}

// The name is copied first because info is moved into the entry. An existing entry is replaced,
// even one remembered as missing.
void Resources::addSheet(SheetInfo info) {
  std::string name = info.name;
  sheets_[std::move(name)] = Entry{std::move(info), true};
}

namespace {

std::optional<SheetInfo> readSheet(const fs::path& json, std::string_view name, const fs::path& png) {
  std::ifstream in(json);
  if (!in) {
    logLine("Sheet not found: " + std::string(name) + " (" + json.string() + ")");
    return std::nullopt;
  }
  // The false argument makes bad JSON yield a discarded value instead of throwing.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_array()) {
    logLine("Sheet description unreadable: " + json.string());
    return std::nullopt;
  }
  SheetInfo info;
  info.name = std::string(name);
  info.imagePath = png;
  for (const auto& s : doc["sprites"]) {
    // One bad sprite rejects the whole sheet: skipping it would shift the index of every later
    // sprite.
    if (!s.is_array() || s.size() != 4 || !s[0].is_number() || !s[1].is_number() || !s[2].is_number() ||
        !s[3].is_number()) {
      logLine("Sheet description has a bad sprite: " + json.string());
      return std::nullopt;
    }
    info.sprites.push_back({s[0].get<float>(), s[1].get<float>(), s[2].get<float>(), s[3].get<float>()});
  }
  return info;
}

}  // namespace

// The pointer stays good while other sheets are added, since map elements don't move.
const SheetInfo* Resources::sheet(std::string_view name) {
  auto it = sheets_.find(name);
  if (it == sheets_.end()) {
    // Names are the game's own; one with a path separator is not a sheet name.
    std::optional<SheetInfo> info;
    if (name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos && !name.empty()) {
      const fs::path base = root_ / "sheets";
      info = readSheet(base / (std::string(name) + ".json"), name, base / (std::string(name) + ".png"));
    } else {
      logLine("Bad sheet name: " + std::string(name));
    }
    it = sheets_.emplace(std::string(name), Entry{std::move(info), false}).first;
  }
  return it->second.info ? &*it->second.info : nullptr;
}

// Doesn't load the sheet: an unread one, or one added without an imagePath, gets the conventional
// path.
fs::path Resources::sheetImagePath(std::string_view name) const {
  auto it = sheets_.find(name);
  if (it != sheets_.end() && it->second.info && !it->second.info->imagePath.empty()) return it->second.info->imagePath;
  return root_ / "sheets" / (std::string(name) + ".png");
}

fs::path Resources::soundPath(std::string_view clip) const { return root_ / "sounds" / (std::string(clip) + ".wav"); }

fs::path Resources::fontPath(bool bold) const {
  return root_ / "fonts" / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

}  // namespace tapete::engine
