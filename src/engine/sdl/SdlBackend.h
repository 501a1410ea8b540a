#pragma once
// The SDL2 backend: a resizable window titled "Tapete" showing the 1280 x 720 design area
// letterboxed, the node tree drawn after every frame, SDL input turned into the world's events,
// sounds through SDL_mixer. Frames run at 60 per second (vsync or a delay).
//
//   World world;
//   std::string error;
//   auto sdl = tapete::engine::sdl::SdlBackend::create(world, {}, &error);
//   if (!sdl) { /* no display: say so, suggest --headless */ }
//   return sdl->run({});
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <set>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/Audio.h"
#include "engine/Backend.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/World.h"
#include "engine/sdl/FontCache.h"
#include "engine/sdl/Letterbox.h"
#include "engine/sdl/SheetStore.h"
#include "engine/sdl/SoundPlayer.h"
#include "engine/sdl/TextCache.h"

namespace tapete::engine::sdl {

struct SdlOptions {
    int width = 1280;  // window size in screen points
    int height = 720;
    bool vsync = true;
    bool sound = true;  // false: no audio device is opened at all
    // Without a display SDL falls back to an invisible offscreen window. That is refused as "no
    // display" unless allowed here (tests that read pixels back) or asked for by SDL_VIDEODRIVER.
    bool allowOffscreen = false;
    // Sheet of the pictures of "<sprite=N>" when a text names none (the chat's emoji).
    std::string defaultSpriteSheet = "Emoji";
};

class SdlBackend final : public Backend, private AudioSink {
public:
    // Opens the window, or gives null with `error` set (no display, no renderer). Once created,
    // the world's screen size and audio sink are this backend's.
    static std::unique_ptr<SdlBackend> create(World& world, const SdlOptions& options = {},
                                              std::string* error = nullptr);
    ~SdlBackend() override;

    // Frames until the world asks to quit (window closed, requestQuit) or maxFrames; returns 0.
    int run(const RunOptions& options) override;

    // One frame with the given dt: SDL events to the world, world.frame(dt), then draw and present
    // when the scene changed since the last frame presented (or the window needs its pixels).
    void step(double dt);
    // A hash of everything the next frame's pixels depend on.
    std::uint64_t sceneSignature() const;
    // SDL events turned into world events (queued for the next frame); window size changes applied.
    void pumpEvents();
    // Draws the tree into the back buffer without presenting it (read it back with capture()).
    void draw();
    void present();
    // draw() and read the result: ARGB8888 pixels of the whole output; caller frees. Null on error.
    SDL_Surface* capture();
    bool saveScreenshot(const std::filesystem::path& png);

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Output pixels (drawing) and window points (pointer input); the same shape.
    const Letterbox& letterbox() const { return drawBox_; }
    const Letterbox& pointerLetterbox() const { return pointerBox_; }
    TextCache& texts() { return *texts_; }
    SheetStore& sheets() { return *sheets_; }
    SoundPlayer* sound() { return sound_.get(); }
    long framesDrawn() const { return framesDrawn_; }
    // Times a cached subtree (Node::cacheDrawing) was drawn into its picture.
    long cacheRedraws() const { return cacheRedraws_; }

private:
    SdlBackend(World& world, SdlOptions options);
    bool open(std::string& error);
    void updateSize();
    void translate(const SDL_Event& e);
    void setPaused(bool paused);
    void play(std::string_view clip, float volume) override;

    void drawNode(const Node& node, const SDL_Rect& clip);
    void drawSubtree(const Node& node, const SDL_Rect& clip);
    void drawCached(const Node& node, const SDL_Rect& clip);
    void dropCaches();
    void drawImage(const Node& node, const Image& image);
    void drawPanel(const Node& node, const Panel& panel);
    void drawText(const Node& node, const Text& text);
    void drawCaret();
    void drawFocus();
    void drawOwn(const Node& node);
    void drawChildren(const Node& node, const SDL_Rect& clip);
    void warnOnce(std::string key, const std::string& line);

    SdlOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool sdlStarted_ = false;
    bool ttfStarted_ = false;
    bool imgStarted_ = false;
    std::unique_ptr<FontCache> fonts_;
    std::unique_ptr<TextCache> texts_;
    std::unique_ptr<SheetStore> sheets_;
    std::unique_ptr<SoundPlayer> sound_;
    Letterbox drawBox_;
    Letterbox pointerBox_;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    bool paused_ = false;
    bool textInputOn_ = false;
    int screenKeptOn_ = -1;  // the world's keepScreenOn last applied; -1 before the first frame
    std::uint64_t clipboardCopies_ = 0;  // the world's clipboardCopies last handed to SDL
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
    long framesDrawn_ = 0;
    std::uint64_t presented_ = 0;  // sceneSignature() of the frame last presented
    bool redraw_ = true;           // the window lost its pixels or changed size
    SDL_Rect clip_{};  // pixels drawing is clipped to, for skipping what cannot show

    // A cached subtree's picture: the whole output's size, drawn at the subtree's own place.
    struct CachedDrawing {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t signature = 0;  // of what was drawn into it; 0: nothing yet
        long lastFrame = 0;
    };
    std::unordered_map<NodeId, CachedDrawing> cached_;
    Look look_{};  // the looks of the ancestors of the node being drawn
    bool drawingCache_ = false;
    long cacheRedraws_ = 0;
    std::set<std::string> warned_;
};

}  // namespace tapete::engine::sdl
