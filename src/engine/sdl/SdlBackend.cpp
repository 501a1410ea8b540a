/*
 * Shows a World in an SDL window and feeds it the window's input. Each step first turns SDL events
 * into queued world events, then runs the world's frame, then passes on what the frame changed
 * outside the tree, and at last hashes what drawing would read to decide whether to draw and
 * present at all. Drawing walks the node tree in order, parents beneath children, carrying a clip
 * rect and a combined look downwards; both must be put back before the next sibling. Design units
 * become output pixels through drawBox_, while pointer positions come back through pointerBox_,
 * because the two sizes differ on high-density displays. Subtrees that ask for it are kept as
 * pictures, and a frame counter tells which pictures were used lately enough to keep.
 */
#include "engine/sdl/SdlBackend.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>
#include <vector>

#include "engine/Control.h"
#include "engine/Log.h"
#include "engine/TextField.h"

namespace tapete::engine::sdl {
namespace {

// The time given to the first frame, which has no earlier one to measure from, and the frame
// length run() waits out when presenting does not.
constexpr double kFramePeriod = 1.0 / 60.0;

// A node's placement: centre, unflipped size and rotation, in design units.
struct Quad {
    // The angle is in degrees: boundsOf and drawPanel convert it to radians, and SDL's rotated
    // copies take it as it is.
    float cx, cy, w, h, angle;
    bool flipX, flipY;
};

// A negative scale mirrors the node, so the sign goes into the flip flags and the size stays
// positive. A width of 100 at scale -1.5 gives w 150 with flipX set.
Quad quadOf(const Node& node) {
    const Vec2 c = node.position();
    const Vec2 s = node.worldScale();
    const Vec2 size = node.size();
    return {c.x, c.y, size.x * std::fabs(s.x), size.y * std::fabs(s.y), node.worldRotation(), s.x < 0, s.y < 0};
}

// The smallest pixel rect holding a float rect (rotated by `angle` about its centre).
SDL_Rect boundsOf(const SDL_FRect& r, float angle) {
    // Half extents are worked on about the centre, because rotation keeps the centre and changes
    // only how far the corners reach. At 45 degrees a 100 x 100 rect has half extents of about
    // 70.7 instead of 50.
    float halfW = r.w * 0.5f;
    float halfH = r.h * 0.5f;
    if (angle != 0.0f) {
        const float rad = angle * static_cast<float>(M_PI) / 180.0f;
        const float c = std::fabs(std::cos(rad));
        const float s = std::fabs(std::sin(rad));
        const float w = halfW * c + halfH * s;
        const float h = halfW * s + halfH * c;
        halfW = w;
        halfH = h;
    }
    const float cx = r.x + r.w * 0.5f;
    const float cy = r.y + r.h * 0.5f;
    // Rounding goes outwards, so a partly touched pixel counts: an extent from 10.2 to 15.7 gives
    // x0 10 and x1 16, a width of 6. Culling with this rect therefore never drops a graphic that
    // shows by a fraction.
    const int x0 = static_cast<int>(std::floor(cx - halfW));
    const int y0 = static_cast<int>(std::floor(cy - halfH));
    const int x1 = static_cast<int>(std::ceil(cx + halfW));
    const int y1 = static_cast<int>(std::ceil(cy + halfH));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Both rects are in output pixels. An empty rect intersects nothing, so a node of zero size counts
// as not visible.
bool visibleIn(const SDL_Rect& bounds, const SDL_Rect& clip) { return SDL_HasIntersection(&bounds, &clip); }

// The largest rect with the source's proportions inside the box, centred in it. A 50 x 50 source
// in a 200 x 100 box takes k = min(4, 2) = 2, giving 100 x 100 moved right by 50. Keeping the
// centre matters to callers that rotate about it. Without a usable size the box comes back
// unchanged, which avoids a division by zero.
SDL_FRect fitInside(float x, float y, float w, float h, int srcW, int srcH) {
    if (srcW <= 0 || srcH <= 0 || w <= 0 || h <= 0) return {x, y, w, h};
    const float k = std::min(w / srcW, h / srcH);
    const float fw = srcW * k;
    const float fh = srcH * k;
    return {x + (w - fw) * 0.5f, y + (h - fh) * 0.5f, fw, fh};
}

LineAlign lineAlign(HAlign h) {
    switch (h) {
        case HAlign::Left: return LineAlign::Left;
        case HAlign::Center: return LineAlign::Centre;
        case HAlign::Right: return LineAlign::Right;
    }
    // Reached only by a value that none of the cases names.
    return LineAlign::Left;
}

// Takes the index from hIndex or vIndex: 0 start, 1 middle, 2 end. The room may be negative when
// the content is larger than its box: with -20, centred content starts 10 before the box and so
// overflows evenly on both sides.
float alignOffset(float room, int align) { return align == 0 ? 0.0f : (align == 1 ? room * 0.5f : room); }

// FNV-1a over what drawing a subtree reads, so a cached picture is drawn again only when one of
// those changes.
struct Signature {
    std::uint64_t h = 1469598103934665603ull;
    // The order of the bytes counts, so the same values added in another order give another hash.
    // Callers must keep to one fixed order from frame to frame.
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void add(const T& v) {
        // Hashes the object's raw memory, so it suits plain values without padding or pointers. A
        // type that keeps its content elsewhere needs its own overload, as std::string has below.
        bytes(&v, sizeof v);
    }
    void add(const std::string& v) {
        // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
        // would otherwise hash the same bytes as "a" then "bc".
        add(v.size());
        bytes(v.data(), v.size());
    }
};

// What drawing reads of one shown node (not its children), into a signature.
void addDrawn(Signature& sig, const Node& n, const Quad& q) {
    // The floats are hashed by their bits, so even a movement too small to shift a pixel counts as
    // a change; that costs a redraw but never leaves an old picture standing.
    for (float v : {q.cx, q.cy, q.w, q.h, q.angle}) sig.add(v);
    sig.add(q.flipX);
    sig.add(q.flipY);
    sig.add(n.clipChildren());
    sig.add(n.look().shade);
    sig.add(n.look().fade);
    // The kind of graphic is hashed before its fields, so a node that changes from one kind to
    // another gets a new signature even if the bytes that follow happen to match.
    sig.add(n.graphic().index());
    if (const Image* i = n.image()) {
        sig.add(i->sheet);
        sig.add(i->sprite);
        sig.add(i->color);
        sig.add(i->preserveAspect);
    } else if (const Panel* p = n.panel()) {
        sig.add(p->color);
    } else if (const Text* t = n.text()) {
        sig.add(t->generation());
        sig.add(t->drawnFontSize());
        sig.add(t->drawnText());
    }
}

// The pixels a filled rectangle covers: those whose centres lie inside it. A centre on an edge
// counts as the screen's rasteriser counts it (left edge in, right out; bottom in, top out, as GL
// sees the window upside down). Panels are drawn on these whole pixels, so a panel covers the
// same pixels on the screen and in a texture target, whichever way up the target is.
SDL_Rect pixelsCovered(const SDL_FRect& r) {
    // An edge shared by two panels gives the same number for both, so neighbours leave no gap and
    // no double row. For an edge at x = 20.5 the left panel ends before pixel 20 and the right one
    // starts with it; for an edge at y = 20.5 the upper panel keeps row 20 and the lower one
    // starts at 21.
    const int x0 = static_cast<int>(std::ceil(r.x - 0.5f));
    const int x1 = static_cast<int>(std::ceil(r.x + r.w - 0.5f));
    const int y0 = static_cast<int>(std::floor(r.y + 0.5f));
    const int y1 = static_cast<int>(std::floor(r.y + r.h + 0.5f));
    return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    // An empty first rect stands for nothing gathered yet, which lets drawCached start from a zero
    // rect without pulling the union towards the origin.
    if (a.w <= 0 || a.h <= 0) return b;
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

// Keys that act once per press and report their release (digits, space, L).
std::optional<Key> plainKey(SDL_Keycode sym) {
    // The digit row and the keypad give the same Key. Both key down and key up go through here, so
    // a key added to this list is reported on press and on release; anything else yields nullopt.
    switch (sym) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_1: case SDLK_KP_1: return Key::Num1;
        case SDLK_2: case SDLK_KP_2: return Key::Num2;
        case SDLK_3: case SDLK_KP_3: return Key::Num3;
        case SDLK_4: case SDLK_KP_4: return Key::Num4;
        case SDLK_5: case SDLK_KP_5: return Key::Num5;
        case SDLK_l: return Key::L;
        default: return std::nullopt;
    }
}

// These numbers are what alignOffset expects, and they must stay in step with it.
int hIndex(HAlign h) { return h == HAlign::Left ? 0 : (h == HAlign::Center ? 1 : 2); }
int vIndex(VAlign v) { return v == VAlign::Top ? 0 : (v == VAlign::Middle ? 1 : 2); }

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::create(World& world, const SdlOptions& options, std::string* error) {
    std::unique_ptr<SdlBackend> backend(new SdlBackend(world, options));
    std::string why;
    // When open() stops half way, the destructor run by the unique_ptr undoes just the stages that
    // succeeded. The caller may pass a null error when it does not want the reason.
    if (!backend->open(why)) {
        if (error) *error = why;
        return nullptr;
    }
    return backend;
}

SdlBackend::SdlBackend(World& world, SdlOptions options) : Backend(world), options_(std::move(options)) {}

SdlBackend::~SdlBackend() {
    // The world holds a plain pointer to this object as its sink, so it is taken back before
    // anything else goes. The world must therefore outlive the backend.
    world_.setAudioSink(nullptr);
    // Textures go before the renderer, since SDL frees a renderer's textures along with it and
    // destroying them later would touch dead memory. The text cache goes before the font cache it
    // refers to, and the fonts before TTF_Quit, after which they can no longer be closed.
    dropCaches();
    sound_.reset();
    texts_.reset();
    sheets_.reset();
    fonts_.reset();
    if (textInputOn_) SDL_StopTextInput();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // The flags record which libraries open() started, so a backend that failed early does not
    // shut down something it never began.
    if (ttfStarted_) TTF_Quit();
    if (imgStarted_) IMG_Quit();
    if (sdlStarted_) SDL_Quit();
}

bool SdlBackend::open(std::string& error) {
    // Touches are handled as touches; a mouse must not pretend to be one.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Asks the window manager to keep compositing the desktop while the window is up. Like the
    // hint above, it is set before the window exists.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("No display: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string driverName = driver ? driver : "";
    // SDL may settle for a driver without a screen when no display can be reached, and the program
    // would then run unseen. That is refused unless the options allow it or the environment names
    // a driver, which counts as a deliberate choice.
    if (!options_.allowOffscreen && !SDL_getenv("SDL_VIDEODRIVER") &&
        (driverName == "offscreen" || driverName == "dummy" || driverName.empty())) {
        error = "No display: the display cannot be reached (SDL video driver \"" + driverName + "\")";
        return false;
    }
    if (TTF_Init() != 0) {
        error = std::string("Fonts unavailable: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    // IMG_Init returns the set of formats that are ready rather than a success code, so the PNG
    // bit itself is tested.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        error = std::string("PNG loading unavailable: ") + IMG_GetError();
        return false;
    }
    imgStarted_ = true;

    window_ = SDL_CreateWindow("Tapete", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("No window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    // Without a usable accelerated renderer the software one is tried. It is created without the
    // vsync flag, and the wait in run() then sets the pace.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("No renderer: ") + SDL_GetError();
        return false;
    }
    // SDL's default for filled shapes is to overwrite. Translucent panels, both upright and
    // turned, rely on this mode being set.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    // The renderer and the font cache must exist before the caches built on them. With sound
    // switched off sound_ stays null, which play() allows for.
    fonts_ = std::make_unique<FontCache>(world_.resources());
    texts_ = std::make_unique<TextCache>(renderer_, *fonts_);
    sheets_ = std::make_unique<SheetStore>(renderer_, world_.resources());
    if (options_.sound) sound_ = std::make_unique<SoundPlayer>(world_.resources());
    world_.setAudioSink(this);
    SDL_StopTextInput();  // on while a text field has the focus
    updateSize();
    return true;
}

// The window size is in the units mouse events use, the output size in real pixels. On a display
// of density 2 a 1280 x 720 window has a 2560 x 1440 output, so drawBox_ scales by 2 while
// pointerBox_ scales by 1. Using one box for both would put clicks in the wrong place.
void SdlBackend::updateSize() {
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    int ow = 0;
    int oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) {
        ow = windowWidth_;
        oh = windowHeight_;
    }
    drawBox_ = Letterbox::fit(ow, oh);
    pointerBox_ = Letterbox::fit(windowWidth_, windowHeight_);
    // A minimised window can report a zero size; the world then keeps the last real one.
    if (ow > 0 && oh > 0) world_.setScreenSize(ow, oh);
}

// ---------------------------------------------------------------- frames

int SdlBackend::run(const RunOptions& options) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    long frames = 0;
    // A maxFrames of zero or less means no limit. A quit request ends the loop only after the step
    // that raised it has finished.
    while (!world_.quitRequested() && (options.maxFrames <= 0 || frames < options.maxFrames)) {
        const Uint64 start = SDL_GetPerformanceCounter();
        // A long stall (window dragged, machine asleep) must not jump the game forward at once.
        const double dt = frames == 0 ? kFramePeriod : std::min((start - last) / frequency, 0.25);
        last = start;
        step(dt);
        ++frames;
        // With vsync at 60 Hz the present already waited; otherwise wait out the frame here.
        const double spent = (SDL_GetPerformanceCounter() - start) / frequency;
        // The delay is cut down to whole milliseconds: after 5 ms of work, 11.67 ms remain and 11
        // are slept. Less than a millisecond left is not worth a sleep. This wait also paces still
        // scenes, where step() presents nothing and so vsync never blocks.
        if (spent < kFramePeriod - 0.001) {
            SDL_Delay(static_cast<Uint32>((kFramePeriod - spent) * 1000.0));
        }
    }
    return 0;
}

void SdlBackend::step(double dt) {
    // Events are queued before the frame so that it delivers them at once. The text input,
    // clipboard and screen saver settings are read after it, because the frame's handlers may have
    // changed them; they go to SDL only when they differ from what was last passed on.
    pumpEvents();
    world_.frame(dt);
    const bool wantText = world_.focusedTextField() != nullptr;
    if (wantText != textInputOn_) {
        if (wantText) SDL_StartTextInput();
        else SDL_StopTextInput();
        textInputOn_ = wantText;
    }
    // The count is compared rather than the text, so copying the same words again still replaces
    // what another program put on the clipboard in between.
    if (world_.clipboardCopies() != clipboardCopies_) {
        clipboardCopies_ = world_.clipboardCopies();
        SDL_SetClipboardText(world_.clipboard().c_str());
    }
    const int keepOn = world_.keepScreenOn() ? 1 : 0;
    if (keepOn != screenKeptOn_) {
        if (keepOn) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
        screenKeptOn_ = keepOn;
    }
    // A still scene costs no drawing: the window keeps the last frame presented.
    const std::uint64_t shown = sceneSignature();
    // redraw_ covers what the signature cannot see, such as a window uncovered again or pictures
    // lost by the renderer, where the scene is the same but the pixels are gone.
    if (shown == presented_ && !redraw_) return;
    draw();
    present();
    presented_ = shown;
    redraw_ = false;
}

void SdlBackend::present() { SDL_RenderPresent(renderer_); }

// Everything a frame's pixels depend on, hashed: the tree as drawing reads it, the output size,
// the keyboard focus and the caret's blink. Equal signatures draw equal frames.
std::uint64_t SdlBackend::sceneSignature() const {
    Signature sig;
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    sig.add(ow);
    sig.add(oh);
    sig.add(drawBox_.scale());
    // The lambda receives itself as a parameter because it cannot name itself inside its own body.
    auto walk = [&](auto& self, const Node& n) -> void {
        sig.add(n.id());
        // An inactive node adds its id and state only, and its subtree is left out, just as
        // drawNode leaves it out. Changes inside a hidden screen therefore cause no redraw.
        sig.add(n.activeSelf());
        if (!n.activeSelf()) return;
        addDrawn(sig, n, quadOf(n));
        sig.add(n.cacheDrawing());
        sig.add(n.childCount());
        for (std::size_t i = 0; i < n.childCount(); ++i) self(self, *n.child(i));
    };
    walk(walk, world_.root());
    const Control* focus = world_.focusedControl();
    sig.add(focus ? focus->node().id() : NodeId{});
    if (const TextField* field = world_.focusedTextField()) {
        sig.add(field->node().id());
        sig.add(field->caret());
        // Only the half of the second is hashed, not the time, so a blinking caret costs two draws
        // a second instead of one per frame. At 12.3 s the value is true and at 12.7 s false;
        // drawCaret must use the same limit.
        sig.add(std::fmod(world_.clock().realtimeSinceStartup(), 1.0) < 0.5);
    }
    return sig.h;
}

// ---------------------------------------------------------------- input

void SdlBackend::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
}

void SdlBackend::setPaused(bool paused) {
    // Losing the focus and going to the background can both be reported for one switch away from
    // the program. Only a real change is passed on, so the world sees pause and resume in turn.
    if (paused == paused_) return;
    paused_ = paused;
    world_.pushEvent(LifecycleEvent{paused});
}

void SdlBackend::translate(const SDL_Event& e) {
    // Points on the bars are not clamped and come out beyond the design area. In a 1600 x 720
    // window the scale is 1 and the left bar 160 wide, so x = 100 becomes -60.
    auto design = [&](float x, float y) {
        const DesignPoint p = pointerBox_.toDesign(x, y);
        return Vec2{p.x, p.y};
    };
    switch (e.type) {
        case SDL_QUIT: world_.pushEvent(QuitEvent{}); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    updateSize();
                    redraw_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED: redraw_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: setPaused(true); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: setPaused(false); break;
                default: break;
            }
            break;
        // The renderer lost what was drawn into textures: cached pictures are drawn again.
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            dropCaches();
            redraw_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND: setPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: setPaused(false); break;

        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id. They are dropped here
            // because the finger cases below already handle them, and one tap would otherwise
            // press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            world_.pushEvent(PointerDownEvent{design(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            world_.pushEvent(PointerUpEvent{design(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            world_.pushEvent(PointerMoveEvent{design(e.motion.x, e.motion.y)});
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            int mx = 0;
            int my = 0;
            // The pointer's place is asked for separately, in window units like the other mouse
            // positions, so the wheel acts on what lies under it.
            SDL_GetMouseState(&mx, &my);
            // The precise value keeps the fractions a trackpad sends. A flipped direction means
            // the system has reversed the sign, and it is turned back so that one sign means one
            // direction everywhere.
            float dy = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
            if (dy != 0.0f) world_.pushEvent(WheelEvent{design(mx, my), dy});
            break;
        }
        // One finger is the pointer; a second one is ignored until the first lifts.
        case SDL_FINGERDOWN:
            if (fingerDown_) break;
            fingerDown_ = true;
            finger_ = e.tfinger.fingerId;
            // Finger positions run from 0 to 1 across the window, so they are scaled to window
            // units before the conversion: 0.5 in a window 1280 wide is 640.
            world_.pushEvent(PointerDownEvent{design(e.tfinger.x * windowWidth_, e.tfinger.y * windowHeight_)});
            break;
        case SDL_FINGERMOTION:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            world_.pushEvent(PointerMoveEvent{design(e.tfinger.x * windowWidth_, e.tfinger.y * windowHeight_)});
            break;
        case SDL_FINGERUP:
            if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
            // The next finger to touch down becomes the pointer. One that was already resting on
            // the screen stays ignored, since only a new touch is taken up.
            fingerDown_ = false;
            world_.pushEvent(PointerUpEvent{design(e.tfinger.x * windowWidth_, e.tfinger.y * windowHeight_)});
            break;

        case SDL_KEYDOWN: {
            // Held keys repeat only where repetition helps, in deleting and in moving about. Back,
            // Enter and Tab act once per press, so holding one does not close several screens or
            // run through the controls.
            const bool repeat = e.key.repeat != 0;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    if (!repeat) world_.pushEvent(KeyEvent{Key::Back});
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    if (!repeat) world_.pushEvent(KeyEvent{Key::Enter});
                    break;
                case SDLK_TAB:
                    if (!repeat) world_.pushEvent(KeyEvent{Key::Tab});
                    break;
                case SDLK_BACKSPACE: world_.pushEvent(KeyEvent{Key::Backspace}); break;
                case SDLK_DELETE: world_.pushEvent(KeyEvent{Key::Delete}); break;
                case SDLK_LEFT: world_.pushEvent(KeyEvent{Key::Left}); break;
                case SDLK_RIGHT: world_.pushEvent(KeyEvent{Key::Right}); break;
                case SDLK_HOME: world_.pushEvent(KeyEvent{Key::Home}); break;
                case SDLK_END: world_.pushEvent(KeyEvent{Key::End}); break;
                case SDLK_UP: world_.pushEvent(KeyEvent{Key::Up}); break;
                case SDLK_DOWN: world_.pushEvent(KeyEvent{Key::Down}); break;
                default:
                    if (auto k = plainKey(e.key.keysym.sym); k && !repeat) world_.pushEvent(KeyEvent{*k});
                    break;
            }
            break;
        }
        case SDL_KEYUP:
            if (auto k = plainKey(e.key.keysym.sym)) world_.pushEvent(KeyEvent{*k, true});
            break;
        // Typed characters arrive here, already composed by the keyboard layout or input method,
        // and apart from the key events above.
        case SDL_TEXTINPUT: world_.pushEvent(TextInputEvent{e.text.text}); break;
        default: break;
    }
}

// ---------------------------------------------------------------- sound

void SdlBackend::play(std::string_view clip, float volume) {
    if (sound_) sound_->play(clip, volume);
}

// ---------------------------------------------------------------- drawing

void SdlBackend::warnOnce(std::string key, const std::string& line) {
    // insert() reports whether the key was new. Drawing meets the same missing sprite frame after
    // frame, and without this the log would fill with one line.
    if (warned_.insert(std::move(key)).second) logLine(line);
}

void SdlBackend::draw() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const PixelRect v = drawBox_.viewport();
    // Clipping to the design area keeps nodes that reach past its edge from drawing over the black
    // bars.
    const SDL_Rect area = boundsOf({v.x, v.y, v.w, v.h}, 0.0f);
    SDL_RenderSetClipRect(renderer_, &area);
    drawNode(world_.root(), area);
    // The focus frame and the caret come after the whole tree and under the full area's clip, so
    // no node covers them and no clipping parent cuts them.
    drawFocus();
    drawCaret();
    SDL_RenderSetClipRect(renderer_, nullptr);
    texts_->endFrame();
    // Pictures of subtrees gone or no longer cached are freed.
    for (auto it = cached_.begin(); it != cached_.end();) {
        // drawCached stamps the pictures it uses with the current framesDrawn_, so the counter may
        // only advance after this sweep. A cached subtree lying wholly outside its clip is not
        // stamped either, and its picture is freed until it shows again.
        if (it->second.lastFrame == framesDrawn_) {
            ++it;
            continue;
        }
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = cached_.erase(it);
    }
    ++framesDrawn_;
}

void SdlBackend::dropCaches() {
    for (auto& [id, c] : cached_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    cached_.clear();
}

void SdlBackend::drawNode(const Node& node, const SDL_Rect& clip) {
    if (!node.activeSelf()) return;
    // While a picture is being made, cached nodes inside it are drawn straight into it. That
    // avoids switching render targets within each other, and keeps cached_ from growing while
    // drawCached holds a reference into it.
    if (node.cacheDrawing() && !drawingCache_) {
        drawCached(node, clip);
        return;
    }
    drawSubtree(node, clip);
}

// A subtree marked cacheDrawing is drawn into a picture the size of the output, in its own place,
// whenever what it shows (or the output size) changes; every frame only that picture is copied.
// Where the subtree's root is an opaque panel holding all of it, the copy replaces the pixels; else
// it is blended, which is exact where the subtree is opaque beneath its translucent parts.
void SdlBackend::drawCached(const Node& node, const SDL_Rect& clip) {
    int ow = 0;
    int oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;

    Signature sig;
    sig.add(ow);
    sig.add(oh);
    // The picture is made under this clip and in the look handed down by the ancestors, and the
    // walk below sees neither, so both are hashed here. Without them a fading parent would leave
    // its cached child as it was.
    sig.add(clip);
    sig.add(drawBox_.scale());
    sig.add(look_.shade);
    sig.add(look_.fade);
    SDL_Rect bounds{0, 0, 0, 0};
    bool hasText = false;
    // Everything drawing reads, and the pixels it covers.
    auto walk = [&](auto& self, const Node& n) -> void {
        sig.add(n.activeSelf());
        if (!n.activeSelf()) return;
        const Quad q = quadOf(n);
        addDrawn(sig, n, q);
        if (n.text()) hasText = true;  // a text may overflow its rect
        if (n.hasGraphic()) {
            const PixelRect r = drawBox_.toPixels(q.cx - q.w * 0.5f, q.cy - q.h * 0.5f, q.w, q.h);
            bounds = unite(bounds, boundsOf({r.x, r.y, r.w, r.h}, q.angle));
        }
        sig.add(n.childCount());
        for (std::size_t i = 0; i < n.childCount(); ++i) self(self, *n.child(i));
    };
    walk(walk, node);
    // With a text inside, the reach of the drawing is unknown, so the whole clip is copied instead
    // of a rect that might cut letters off.
    if (hasText) bounds = clip;

    // An opaque panel holding the whole subtree: its own pixels are replaced, nothing blended.
    bool opaque = false;
    if (const Panel* p = node.panel(); p && p->color.a == 255 && !hasText) {
        const Quad q = quadOf(node);
        const PixelRect r = drawBox_.toPixels(q.cx - q.w * 0.5f, q.cy - q.h * 0.5f, q.w, q.h);
        const SDL_Rect own = boundsOf({r.x, r.y, r.w, r.h}, q.angle);
        if (q.angle == 0.0f && SDL_RectEquals(&own, &bounds)) {
            opaque = true;
            // boundsOf rounds outwards, and an unblended copy of its edge pixels would overwrite
            // the scene with empty ones. For a panel from x 10.6 to 20.4 it spans pixels 10 to 20,
            // while the fill covers only 11 to 19.
            bounds = pixelsCovered({r.x, r.y, r.w, r.h});
        }
    }
    SDL_Rect shown{};
    if (!SDL_IntersectRect(&bounds, &clip, &shown)) return;

    CachedDrawing& c = cached_[node.id()];
    c.lastFrame = framesDrawn_;
    if (c.texture && (c.width != ow || c.height != oh)) {
        SDL_DestroyTexture(c.texture);
        c.texture = nullptr;
    }
    if (!c.texture) {
        c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ow, oh);
        c.width = ow;
        c.height = oh;
        // Sets the stored signature apart from the computed one, so a new and still empty texture
        // is drawn into before it is copied.
        c.signature = 0;
    }
    // The target is switched only when the picture is out of date. If there is no texture or the
    // switch fails, the subtree is drawn directly, and since the stored signature is left alone
    // the next draw tries again.
    if (!c.texture || (c.signature != sig.h && SDL_SetRenderTarget(renderer_, c.texture) != 0)) {
        warnOnce("cache", std::string("Drawing without a cached picture: ") + SDL_GetError());
        drawSubtree(node, clip);
        return;
    }
    if (c.signature != sig.h) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        // The picture starts fully transparent, so that where the subtree draws nothing a blended
        // copy lets the scene beneath through.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_RenderSetClipRect(renderer_, &clip);
        drawingCache_ = true;
        drawSubtree(node, clip);
        drawingCache_ = false;
        SDL_SetRenderTarget(renderer_, nullptr);
        // The viewport kept across the target switch can be the one from before a resize.
        SDL_RenderSetViewport(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, &clip);
        c.signature = sig.h;
        ++cacheRedraws_;
    }
    // Set at each copy, because the same picture can change between the two ways of copying as its
    // subtree changes.
    SDL_SetTextureBlendMode(c.texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Source and target rect are the same, because the picture has the size of the output and the
    // subtree was drawn in its own place. Nothing is scaled or moved, so the pixels match a direct
    // drawing.
    SDL_RenderCopy(renderer_, c.texture, &shown, &shown);
}

void SdlBackend::drawSubtree(const Node& node, const SDL_Rect& clip) {
    // clip_ serves the visibility tests in drawOwn. It is not restored afterwards, which works
    // because this method sets it anew before each node draws its own graphic.
    clip_ = clip;
    const Look outer = look_;
    // The node's look is combined with that of its ancestors and so reaches the whole subtree. The
    // outer look returns at the end; otherwise it would spill over to the next sibling.
    look_ = combined(outer, node.look());
    drawOwn(node);
    drawChildren(node, clip);
    look_ = outer;
}

void SdlBackend::drawOwn(const Node& node) {
    if (const Image* image = node.image()) drawImage(node, *image);
    else if (const Panel* panel = node.panel()) drawPanel(node, *panel);
    else if (const Text* text = node.text()) drawText(node, *text);
}

void SdlBackend::drawChildren(const Node& node, const SDL_Rect& clip) {
    const std::size_t count = node.childCount();
    if (count == 0) return;
    SDL_Rect inner = clip;
    if (node.clipChildren()) {
        const Quad q = quadOf(node);
        const PixelRect r = drawBox_.toPixels(q.cx - q.w * 0.5f, q.cy - q.h * 0.5f, q.w, q.h);
        // SDL clips to upright rects only, so the node's rotation is left out here. Clips narrow
        // on the way down: a nested one is cut to what its parent already allows.
        const SDL_Rect bounds = boundsOf({r.x, r.y, r.w, r.h}, 0.0f);
        if (!SDL_IntersectRect(&clip, &bounds, &inner)) return;  // nothing of the children shows
        SDL_RenderSetClipRect(renderer_, &inner);
    }
    for (std::size_t i = 0; i < count; ++i) drawNode(*node.child(i), inner);
    // The node's siblings are drawn next and must not inherit the narrower clip. The early return
    // above happens before the clip is set, so it has nothing to undo.
    if (node.clipChildren()) SDL_RenderSetClipRect(renderer_, &clip);
}

void SdlBackend::drawImage(const Node& node, const Image& plain) {
    // A copy with the look worked into its colour; the node's own image stays as it was, since
    // drawing may not change the tree.
    const Image image{plain.sheet, plain.sprite, shaded(plain.color, look_), plain.preserveAspect};
    if (image.color.a == 0) return;
    const Sheet* sheet = sheets_->get(image.sheet);
    if (!sheet) return;  // logged where it failed
    const SDL_Rect* src = sheet->sprite(image.sprite);
    if (!src) {
        warnOnce("sprite:" + image.sheet + ":" + std::to_string(image.sprite),
                 "Sheet " + image.sheet + " has no sprite " + std::to_string(image.sprite));
        return;
    }
    const Quad q = quadOf(node);
    const PixelRect r = drawBox_.toPixels(q.cx - q.w * 0.5f, q.cy - q.h * 0.5f, q.w, q.h);
    SDL_FRect dst{r.x, r.y, r.w, r.h};
    if (image.preserveAspect) dst = fitInside(r.x, r.y, r.w, r.h, src->w, src->h);
    // Tested after fitting and with the rotation included, so an image is skipped only when its
    // real outline misses the clip.
    if (!visibleIn(boundsOf(dst, q.angle), clip_)) return;

    // Tint and alpha belong to the texture, which all sprites of the sheet share, so they are set
    // before each copy or the previous image's colour would carry over.
    SDL_SetTextureColorMod(sheet->texture, image.color.r, image.color.g, image.color.b);
    SDL_SetTextureAlphaMod(sheet->texture, image.color.a);
    const int flip = (q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0);
    if (q.angle == 0.0f && flip == 0) {
        SDL_RenderCopyF(renderer_, sheet->texture, src, &dst);
    } else {
        // The null centre makes SDL turn the image about the middle of dst. fitInside keeps that
        // middle, so it is the node's centre with or without preserved proportions.
        SDL_RenderCopyExF(renderer_, sheet->texture, src, &dst, q.angle, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

void SdlBackend::drawPanel(const Node& node, const Panel& plain) {
    const Panel panel{shaded(plain.color, look_)};
    if (panel.color.a == 0) return;
    const Quad q = quadOf(node);
    const PixelRect r = drawBox_.toPixels(q.cx - q.w * 0.5f, q.cy - q.h * 0.5f, q.w, q.h);
    const SDL_FRect dst{r.x, r.y, r.w, r.h};
    if (!visibleIn(boundsOf(dst, q.angle), clip_)) return;
    const Color c = panel.color;
    if (q.angle == 0.0f) {
        const SDL_Rect snapped = pixelsCovered(dst);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer_, &snapped);
        return;
    }
    // A turned rectangle: two triangles around its centre.
    const float rad = q.angle * static_cast<float>(M_PI) / 180.0f;
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    const float cx = r.x + r.w * 0.5f;
    const float cy = r.y + r.h * 0.5f;
    const float hx = r.w * 0.5f;
    const float hy = r.h * 0.5f;
    const SDL_Color colour{c.r, c.g, c.b, c.a};
    SDL_Vertex v[4];
    const float corners[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0];
        const float y = corners[i][1];
        // With y pointing down this turns clockwise for a positive angle, as SDL's rotated copies
        // do. At 90 degrees the corner (50, -20) moves to (20, 50) from the centre.
        v[i].position = {cx + x * cs - y * sn, cy + x * sn + y * cs};
        v[i].color = colour;
        v[i].tex_coord = {0, 0};
    }
    // The two triangles share the diagonal from corner 0 to corner 2, so together they fill the
    // rectangle without overlapping, which would show in a translucent panel.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
}

void SdlBackend::drawText(const Node& node, const Text& text) {
    // Labels keep their colour (a lighter label on a light face would be lost): only the fade.
    const Color c = shaded(text.color(), {1.0f, look_.fade});
    if (text.drawnText().empty() || c.a == 0) return;
    const Quad q = quadOf(node);
    const float scale = drawBox_.scale();
    // The text is rasterised at its final size on the output instead of being stretched: size 24
    // at node scale 0.5 and output scale 1.5 asks for 18 pixels. What rounds to nothing is not
    // drawn.
    const int pixelSize =
        static_cast<int>(std::lround(text.drawnFontSize() * std::fabs(node.worldScale().y) * scale));
    if (pixelSize < 1) return;
    const PixelRect r = drawBox_.toPixels(q.cx - q.w * 0.5f, q.cy - q.h * 0.5f, q.w, q.h);

    TextStyle style;
    style.pixelSize = pixelSize;
    // The image is asked for in full opacity and the fade is applied when it is copied, so the
    // style stays the same through a whole fade.
    style.colour = {c.r, c.g, c.b, 255};
    style.bold = text.bold();
    style.richText = text.richText();
    // The width is in output pixels like the font size. It is at least 1 because 0 stands for no
    // wrapping, which a very narrow box must not turn into.
    style.wrapWidth = text.wrap() ? std::max(1, static_cast<int>(std::lround(r.w))) : 0;
    style.align = lineAlign(text.hAlign());

    const int h = hIndex(text.hAlign());
    const int v = vIndex(text.vAlign());
    // Rows of a long list far outside its viewport are not rasterised at all. A text may overflow
    // its rect, so only a rect well away from the visible area is skipped.
    const SDL_Rect nodeBounds = boundsOf({r.x, r.y, r.w, r.h}, q.angle);
    if (q.angle == 0.0f && !visibleIn(nodeBounds, clip_)) {
        // The rect grows on each side by its own size plus four times the pixel size. A box 100
        // wide at x = 0 with 20 pixel text is tested from -180 to 280. Turned texts skip this test
        // and are always laid out.
        const SDL_Rect grown{nodeBounds.x - nodeBounds.w - pixelSize * 4, nodeBounds.y - nodeBounds.h - pixelSize * 4,
                             nodeBounds.w * 3 + pixelSize * 8, nodeBounds.h * 3 + pixelSize * 8};
        if (!visibleIn(grown, clip_)) return;
    }
    const TextImage* img = texts_->get(text.drawnText(), style);
    if (!img) return;
    // Whole pixels at the text's own size: glyphs stay sharp.
    const float x = std::round(r.x + alignOffset(r.w - img->width, h));
    const float y = std::round(r.y + alignOffset(r.h - img->height, v));
    const SDL_FRect dst{x, y, static_cast<float>(img->width), static_cast<float>(img->height)};
    const float pivotX = r.x + r.w * 0.5f;
    const float pivotY = r.y + r.h * 0.5f;
    if (img->texture) {
        SDL_SetTextureAlphaMod(img->texture, c.a);
        if (q.angle == 0.0f) {
            SDL_RenderCopyF(renderer_, img->texture, nullptr, &dst);
        } else {
            // SDL takes the pivot relative to the image's corner, and the text has to turn about
            // its node's centre even when alignment puts it to one side. For a node from 100 to
            // 300 with an 80 wide image at its left edge the pivot is 100, beyond the image
            // itself.
            const SDL_FPoint pivot{pivotX - dst.x, pivotY - dst.y};
            SDL_RenderCopyExF(renderer_, img->texture, nullptr, &dst, q.angle, &pivot, SDL_FLIP_NONE);
        }
    }
    if (img->sprites.empty()) return;
    const std::string& sheetName = text.spriteSheet().empty() ? options_.defaultSpriteSheet : text.spriteSheet();
    const Sheet* sheet = sheets_->get(sheetName);
    if (!sheet) return;
    // drawImage may have left its tint on this shared sheet. Inline sprites show their own colours
    // rather than the text's, and only follow its alpha.
    SDL_SetTextureColorMod(sheet->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(sheet->texture, c.a);
    for (const InlineSprite& s : img->sprites) {
        const SDL_Rect* src = sheet->sprite(s.index);
        if (!src) {
            warnOnce("sprite:" + sheetName + ":" + std::to_string(s.index),
                     "Sheet " + sheetName + " has no sprite " + std::to_string(s.index));
            continue;
        }
        // The sprite boxes are relative to the text image, so they move with its alignment. Each
        // sprite keeps its proportions inside the room left for it.
        const SDL_FRect box = fitInside(dst.x + s.box.x, dst.y + s.box.y, static_cast<float>(s.box.w),
                                        static_cast<float>(s.box.h), src->w, src->h);
        if (q.angle == 0.0f) {
            SDL_RenderCopyF(renderer_, sheet->texture, src, &box);
        } else {
            // The same centre as for the letters, measured from this sprite's corner, so that text
            // and sprites turn as one piece.
            const SDL_FPoint pivot{pivotX - box.x, pivotY - box.y};
            SDL_RenderCopyExF(renderer_, sheet->texture, src, &box, q.angle, &pivot, SDL_FLIP_NONE);
        }
    }
}

// The keyboard focus: a bright frame around the focused control.
void SdlBackend::drawFocus() {
    Control* control = world_.focusedControl();
    if (!control || !control->isActiveAndEnabled()) return;
    const Quad q = quadOf(control->node());
    const PixelRect r = drawBox_.toPixels(q.cx - q.w * 0.5f, q.cy - q.h * 0.5f, q.w, q.h);
    // The thickness follows the output scale but stays at 2 pixels or more, so the frame remains
    // visible in a small window: scale 2 gives 6, scale 0.5 gives 2.
    const float t = std::max(2.0f, std::round(3.0f * drawBox_.scale()));
    SDL_SetRenderDrawColor(renderer_, 255, 214, 64, 255);
    // The frame lies wholly outside the control's rect. The top and bottom bars include the
    // corners, and the side bars fill only the height between them.
    const SDL_FRect sides[4] = {{r.x - t, r.y - t, r.w + 2 * t, t},
                                {r.x - t, r.y + r.h, r.w + 2 * t, t},
                                {r.x - t, r.y, t, r.h},
                                {r.x + r.w, r.y, t, r.h}};
    SDL_RenderFillRectsF(renderer_, sides, 4);
}

// The caret of the focused text field: a thin bar after the character before it, blinking.
void SdlBackend::drawCaret() {
    TextField* field = world_.focusedTextField();
    if (!field) return;
    Node* textNode = field->textNode();
    if (!textNode || !textNode->activeInHierarchy()) return;
    const Text* text = textNode->text();
    if (!text) return;
    // The caret shows in the first half of each second; sceneSignature hashes the same condition,
    // which is what brings about the redraw when it flips.
    if (std::fmod(world_.clock().realtimeSinceStartup(), 1.0) >= 0.5) return;

    const Quad q = quadOf(*textNode);
    const float scale = drawBox_.scale();
    const int pixelSize = static_cast<int>(std::lround(text->fontSize() * std::fabs(textNode->worldScale().y) * scale));
    TTF_Font* font = fonts_->get(text->bold(), pixelSize);
    if (!font) return;
    const PixelRect r = drawBox_.toPixels(q.cx - q.w * 0.5f, q.cy - q.h * 0.5f, q.w, q.h);
    const std::string& shown = text->text();
    // The caret counts from the start of the field's whole text, but the text node may show only a
    // part beginning at shownFrom(). With caret 12 and 5 hidden in front, 7 remain before the bar.
    // A caret ahead of the shown part is held at its start, and one past the end is cut to the
    // length below.
    const std::size_t caret = field->caret() >= field->shownFrom() ? field->caret() - field->shownFrom() : 0;
    const std::string prefix = shown.substr(0, std::min(caret, shown.size()));
    int prefixWidth = 0;
    int fullWidth = 0;
    TTF_SizeUTF8(font, prefix.c_str(), &prefixWidth, nullptr);
    TTF_SizeUTF8(font, shown.c_str(), &fullWidth, nullptr);
    const int lineHeight = TTF_FontHeight(font);
    // The whole text decides where the line starts, the part before the caret how far in the bar
    // stands. Centred in 200 pixels, a text 80 wide with 50 before the caret gives 60 + 50 = 110.
    const float x = std::round(r.x + alignOffset(r.w - fullWidth, hIndex(text->hAlign()))) + prefixWidth;
    const float y = std::round(r.y + alignOffset(r.h - lineHeight, vIndex(text->vAlign())));
    const Color c = text->color();
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    const SDL_FRect bar{x, y, std::max(1.0f, std::round(2.0f * scale)), static_cast<float>(lineHeight)};
    SDL_RenderFillRectF(renderer_, &bar);
}

// ---------------------------------------------------------------- read back

SDL_Surface* SdlBackend::capture() {
    // Drawn anew and read before any present, because SDL does not promise what the back buffer
    // holds after presenting. The caller owns the returned surface and frees it with
    // SDL_FreeSurface; null means that it could not be made or read.
    draw();
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) != 0) {
        logLine(std::string("Screen not read back: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

bool SdlBackend::saveScreenshot(const std::filesystem::path& png) {
    SDL_Surface* surface = capture();
    if (!surface) return false;
    // IMG_SavePNG returns 0 on success. The surface is freed on both outcomes, and the result
    // tells only whether the file was written.
    const bool ok = IMG_SavePNG(surface, png.string().c_str()) == 0;
    if (!ok) logLine("Screenshot not saved: " + png.string() + ": " + IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace tapete::engine::sdl
