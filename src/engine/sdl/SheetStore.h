#pragma once
// Picture sheets loaded by name from <root>/sheets/<Name>.png and <Name>.json
// ({"sprites": [[x, y, w, h], ...]}; sprite N is element N). Each sheet is one texture,
// loaded on first use and kept; a missing or broken sheet is logged once and draws nothing.
#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tapete::engine::sdl {

struct Sheet {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::vector<SDL_Rect> sprites;

    const SDL_Rect* sprite(int index) const {
        if (index < 0 || index >= static_cast<int>(sprites.size())) return nullptr;
        return &sprites[static_cast<size_t>(index)];
    }
};

// The rectangles of a sheet's JSON, or nothing with `error` set. Rectangles must have a
// positive size and lie inside a picture of `width` x `height`.
std::optional<std::vector<SDL_Rect>> parseSheetRects(std::string_view json, int width, int height,
                                                     std::string& error);

class SheetStore {
public:
    SheetStore(SDL_Renderer* renderer, std::filesystem::path sheetsDir);
    ~SheetStore();
    SheetStore(const SheetStore&) = delete;
    SheetStore& operator=(const SheetStore&) = delete;

    // The sheet, or nullptr when it cannot be loaded.
    const Sheet* get(const std::string& name);
    int loads() const { return loads_; }

private:
    std::optional<Sheet> load(const std::string& name);

    SDL_Renderer* renderer_;
    std::filesystem::path dir_;
    std::unordered_map<std::string, std::optional<Sheet>> sheets_;  // nullopt: failed, logged
    int loads_ = 0;
};

}  // namespace tapete::engine::sdl
