#include "engine/sdl/SheetStore.h"

#include <SDL_image.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Log.h"

namespace tapete::engine::sdl {

std::optional<std::vector<SDL_Rect>> parseSheetRects(std::string_view json, int width, int height,
                                                     std::string& error) {
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    const auto it = doc.find("sprites");
    if (it == doc.end() || !it->is_array()) {
        error = "no \"sprites\" array";
        return std::nullopt;
    }
    std::vector<SDL_Rect> rects;
    rects.reserve(it->size());
    for (const nlohmann::json& entry : *it) {
        const size_t index = rects.size();
        if (!entry.is_array() || entry.size() != 4) {
            error = "sprite " + std::to_string(index) + " is not [x, y, w, h]";
            return std::nullopt;
        }
        int v[4];
        for (size_t k = 0; k < 4; ++k) {
            if (!entry[k].is_number_integer()) {
                error = "sprite " + std::to_string(index) + " has a non-integer member";
                return std::nullopt;
            }
            v[k] = entry[k].get<int>();
        }
        const SDL_Rect r{v[0], v[1], v[2], v[3]};
        if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > width || r.y + r.h > height) {
            error = "sprite " + std::to_string(index) + " lies outside the picture";
            return std::nullopt;
        }
        rects.push_back(r);
    }
    return rects;
}

SheetStore::SheetStore(SDL_Renderer* renderer, std::filesystem::path sheetsDir)
    : renderer_(renderer), dir_(std::move(sheetsDir)) {}

SheetStore::~SheetStore() {
    for (auto& [name, sheet] : sheets_) {
        if (sheet && sheet->texture) SDL_DestroyTexture(sheet->texture);
    }
}

const Sheet* SheetStore::get(const std::string& name) {
    auto it = sheets_.find(name);
    if (it == sheets_.end()) it = sheets_.emplace(name, load(name)).first;
    return it->second ? &*it->second : nullptr;
}

std::optional<Sheet> SheetStore::load(const std::string& name) {
    // Names come from our own templates, but a name with a path in it must not leave the folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        logLine("Sheet name refused: " + name);
        return std::nullopt;
    }
    const std::filesystem::path png = dir_ / (name + ".png");
    const std::filesystem::path jsonPath = dir_ / (name + ".json");
    SDL_Surface* surface = IMG_Load(png.string().c_str());
    if (!surface) {
        logLine("Sheet " + name + " not loaded: " + IMG_GetError());
        return std::nullopt;
    }
    Sheet sheet;
    sheet.width = surface->w;
    sheet.height = surface->h;

    std::ifstream in(jsonPath, std::ios::binary);
    std::string error;
    std::optional<std::vector<SDL_Rect>> rects;
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        rects = parseSheetRects(text.str(), sheet.width, sheet.height, error);
    } else {
        // A picture without its JSON is a single picture: one sprite, the whole of it.
        rects = std::vector<SDL_Rect>{{0, 0, sheet.width, sheet.height}};
    }
    if (!rects) {
        logLine("Sheet " + name + " not loaded: " + jsonPath.string() + ": " + error);
        SDL_FreeSurface(surface);
        return std::nullopt;
    }
    sheet.sprites = std::move(*rects);

    sheet.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!sheet.texture) {
        logLine("Sheet " + name + " not loaded: " + SDL_GetError());
        return std::nullopt;
    }
    SDL_SetTextureBlendMode(sheet.texture, SDL_BLENDMODE_BLEND);
    // Sheets are drawn scaled to the window; linear filtering keeps card edges smooth.
    SDL_SetTextureScaleMode(sheet.texture, SDL_ScaleModeLinear);
    ++loads_;
    return sheet;
}

}  // namespace tapete::engine::sdl
