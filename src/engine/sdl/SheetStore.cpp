/*
 * Turns a sheet name into a texture plus pixel rects, loading on demand. A lookup asks the
 * resources for the current image path and compares it with the one remembered in the sheet's
 * slot; a difference triggers a load, otherwise the stored result is reused, failures included.
 * The slots own the textures, so the renderer must outlive the store.
 */
#include "engine/sdl/SheetStore.h"

#include <SDL_image.h>

#include <cmath>

#include "engine/Log.h"

namespace tapete::engine::sdl {

SheetStore::SheetStore(SDL_Renderer* renderer, Resources& resources)
    : renderer_(renderer), resources_(resources) {}

SheetStore::~SheetStore() {
    for (auto& [name, slot] : slots_) {
        if (slot.sheet.texture) SDL_DestroyTexture(slot.sheet.texture);
    }
}

const Sheet* SheetStore::get(std::string_view name) {
    const SheetInfo* info = resources_.sheet(name);
    auto it = slots_.find(std::string(name));
    if (it == slots_.end()) it = slots_.emplace(std::string(name), Slot{}).first;
    Slot& slot = it->second;
    if (!info) return nullptr;  // Resources logged it
    const std::string path =
        info->imagePath.empty() ? resources_.sheetImagePath(name).string() : info->imagePath.string();
    // The path is compared, not the success flag, so a sheet that failed is not read again until
    // its path changes.
    if (slot.imagePath != path) load(name, info, path, slot);
    return slot.ok ? &slot.sheet : nullptr;
}

void SheetStore::load(std::string_view name, const SheetInfo* info, const std::string& path, Slot& slot) {
    if (slot.sheet.texture) SDL_DestroyTexture(slot.sheet.texture);
    slot.sheet = Sheet{};
    slot.ok = false;
    // Stored before anything can fail; otherwise a broken sheet would be read and logged on each
    // lookup.
    slot.imagePath = path;

    SDL_Surface* surface = IMG_Load(slot.imagePath.c_str());
    if (!surface) {
        logLine("Sheet " + std::string(name) + " not loaded: " + IMG_GetError());
        return;
    }
    ++loads_;
    Sheet sheet;
    sheet.width = surface->w;
    sheet.height = surface->h;
    for (const Rect& r : info->sprites) {
        SDL_Rect px{static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                    static_cast<int>(std::lround(r.w)), static_cast<int>(std::lround(r.h))};
        // One bad rect rejects the whole sheet: in a picture 64 wide, x 60 with w 8 ends at 68.
        // The check runs before the texture exists, so the surface is all there is to free.
        if (px.w <= 0 || px.h <= 0 || px.x < 0 || px.y < 0 || px.x + px.w > sheet.width ||
            px.y + px.h > sheet.height) {
            logLine("Sheet " + std::string(name) + ": sprite " + std::to_string(sheet.sprites.size()) +
                    " lies outside its picture");
            SDL_FreeSurface(surface);
            return;
        }
        sheet.sprites.push_back(px);
    }
    sheet.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!sheet.texture) {
        logLine("Sheet " + std::string(name) + " not loaded: " + SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(sheet.texture, SDL_BLENDMODE_BLEND);
    // Sheets are drawn scaled to the window; linear filtering keeps edges smooth.
    SDL_SetTextureScaleMode(sheet.texture, SDL_ScaleModeLinear);
    slot.sheet = std::move(sheet);
    slot.ok = true;
}

}  // namespace tapete::engine::sdl
