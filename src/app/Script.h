#pragma once
// The commands of `tapete --script FILE`, one a line. Blank lines and lines starting with '#' are
// skipped. NAME is a node name or a path ("CanvasMain(Clone)/Menu/Jugar"), as World::find takes it,
// or several of them separated by '|': the first of them that is shown.
//
//   click NAME            press and release at the centre of the visible node
//   hover NAME            move the pointer, not pressed, onto the node's centre
//   press NAME            press at the node's centre and hold
//   release               let the held pointer go where it is
//   drag NAME NAME        press on the first, move onto the second, release
//   type TEXT             the rest of the line, typed into the focused text field
//   key KEY               press KEY: Escape, Enter, Tab, Left, Right, Up, Down, Space, Backspace,
//                         Delete, Home, End, 1..5, L
//   keyup KEY             let KEY go
//   wait SECONDS          real time
//   frames N              N frames of the app, however long they take (steady under load)
//   until NAME [SECONDS]  wait for the node to be shown (default 10 s)
//   expect NAME TEXT      the node shows exactly TEXT (the rest of the line)
//   shot FILE.png         the frame as drawn (needs the window)
//   dump FILE             the visible scene as JSON (texts with their drawn extent)
//   quit
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Input.h"

namespace tapete::app {

struct ScriptCommand {
    enum class Kind { click, hover, press, release, drag, type, key, keyup, wait, frames, until, expect, shot, dump, quit };
    Kind kind = Kind::quit;
    int line = 0;         // 1-based, in the file
    std::string source;   // the line as written, without surrounding blanks
    std::string name;     // click, hover, press, drag (from), until, expect
    std::string target;   // drag (onto)
    std::string text;     // type, expect; the file of shot and dump
    engine::Key key = engine::Key::Enter;
    double seconds = 0.0;  // wait, until
    int frames = 0;        // frames
};

struct ScriptLineError {
    int line = 0;
    std::string source;
    std::string why;
};

struct ScriptParse {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptLineError> error;  // the first line that is not a command
};

inline constexpr double kUntilDefaultSeconds = 10.0;

ScriptParse parseScript(std::string_view text);

// The one message of a failing line: `FILE:LINE: "SOURCE": WHY`.
std::string scriptFailure(std::string_view file, int line, std::string_view source, std::string_view why);

}  // namespace tapete::app
