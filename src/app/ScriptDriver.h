#pragma once
// Runs the commands of `--script FILE` as a person would: pointer, key and text events are queued
// into the world's input (World::pushEvent), exactly where a backend puts a device's events, so
// the screens cannot tell a script from a player. The first command runs after the first frame;
// each input event gets a frame of its own. A failing line logs one message naming it, asks the
// app to quit and leaves failed() set (the app then exits with code 3).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Script.h"
#include "engine/Behaviour.h"
#include "engine/Node.h"
#include "engine/Routine.h"

namespace tapete::app {

class ScriptDriver final : public engine::Behaviour {
public:
    // Writes the frame as drawn to a PNG file; false with `why` set when it cannot.
    using Shot = std::function<bool(const std::filesystem::path& png, std::string& why)>;

    ScriptDriver(std::string file, std::vector<ScriptCommand> commands);

    // Null (the default): there is no window to take a picture of.
    void setShot(Shot shot) { shot_ = std::move(shot); }

    bool failed() const { return failed_; }
    bool finished() const { return finished_; }

    void start() override;

private:
    engine::Routine run();
    engine::Routine click(const ScriptCommand& c);
    engine::Routine point(const ScriptCommand& c);  // hover or press
    engine::Routine drag(const ScriptCommand& c);
    engine::Routine until(const ScriptCommand& c);
    // Scrolls the list holding `n` with the wheel until its centre shows (or gives up).
    engine::Routine intoView(engine::NodeRef n);
    void expect(const ScriptCommand& c);
    void dump(const ScriptCommand& c);

    // The node under that name or path ("A|B": the first of them shown); null when none.
    engine::Node* find(const std::string& name) const;
    // The visible node under that name or path, or null with why_ set.
    engine::Node* shown(const std::string& name);
    // True when a press at the node's centre reaches it (not covered, not clipped); else why_ is set.
    bool reachable(engine::Node& n);
    void fail(std::string why) {
        if (why_.empty()) why_ = std::move(why);
    }

    std::string file_;
    std::vector<ScriptCommand> commands_;
    Shot shot_;
    std::string why_;  // the current line's failure
    bool failed_ = false;
    bool finished_ = false;
};

// The visible scene as JSON: every shown node in tree order with "name", "path", "visible",
// "text" (null without one), "position" [x, y] and "size" [w, h] in design units; a measured text
// adds "textSize" [w, h] (its lines as laid out) and, when cut to fit, "drawn" (what shows); a
// hidden node is listed with "visible": false and its subtree left out.
std::string dumpScene(const engine::Node& root);

// What a node shows: its own text, else the first shown text below it; "" when none.
std::string shownText(const engine::Node& n);

}  // namespace tapete::app
