#pragma once
// Sheet pictures as textures. The sprite rects come from the world's Resources (the sheet's JSON);
// the PNG is loaded here on first use and kept. A missing or broken sheet is logged once and
// draws nothing.
#include <SDL.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Resources.h"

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

class SheetStore {
public:
    SheetStore(SDL_Renderer* renderer, Resources& resources);
    ~SheetStore();
    SheetStore(const SheetStore&) = delete;
    SheetStore& operator=(const SheetStore&) = delete;

    // The sheet, or nullptr when it cannot be loaded.
    const Sheet* get(std::string_view name);
    // PNG files read so far (each sheet once).
    int loads() const { return loads_; }

private:
    struct Slot {
        std::string imagePath;  // a new resource root gives a new path: load again
        bool ok = false;
        Sheet sheet;
    };
    void load(std::string_view name, const SheetInfo* info, const std::string& path, Slot& slot);

    SDL_Renderer* renderer_;
    Resources& resources_;
    std::unordered_map<std::string, Slot> slots_;
    int loads_ = 0;
};

}  // namespace tapete::engine::sdl
