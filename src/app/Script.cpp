/*
 * Turns the text of a script into a list of commands, or into the first error found. parseScript
 * cuts the text into lines, skips blanks and comments, and splits off the command word with
 * firstWord; readArguments then checks the remaining words and fills the command, returning an
 * empty string on success and the reason otherwise. The helpers pass views into the caller's text,
 * while commands and errors hold copies, so the result can outlive that text.
 */
#include "app/Script.h"

#include <charconv>
#include <cmath>

namespace tapete::app {
namespace {

// The carriage return counts as a blank, so files with Windows line ends parse the same. The
// newline is absent because lines are already cut at it.
constexpr std::string_view kBlanks = " \t\r";
// Longer waits are almost surely a typo (milliseconds meant as seconds).
constexpr double kMaxSeconds = 3600.0;
constexpr int kMaxFrames = 216000;  // an hour at 60 frames a second

std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) return {};
    // Needs no check of its own: a non-blank was found above, so there is a last one too. For "
    // ab " b is 2 and e is 3, which gives length 2.
    const auto e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

// Splits off the first word; `rest` keeps what follows, without leading blanks.
std::string_view firstWord(std::string_view s, std::string_view& rest) {
    // Expects `s` without leading blanks; with one, the word would come out empty.
    const auto end = s.find_first_of(kBlanks);
    if (end == std::string_view::npos) {
        rest = {};
        return s;
    }
    rest = trim(s.substr(end));
    return s.substr(0, end);
}

std::optional<double> seconds(std::string_view v) {
    double x = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    // The end test rejects leftovers such as "5s". The isfinite test is needed because from_chars
    // accepts "nan", which would slip through both range comparisons.
    if (ec != std::errc{} || end != v.data() + v.size() || !std::isfinite(x) || x < 0 || x > kMaxSeconds)
        return std::nullopt;
    return x;
}

struct KeyName {
    std::string_view name;
    engine::Key key;
};
// Names are matched exactly, case included. The error text of key and keyup repeats this list by
// hand, so a new entry has to be added there too.
constexpr KeyName kKeys[] = {
    {"Escape", engine::Key::Back}, {"Enter", engine::Key::Enter}, {"Tab", engine::Key::Tab},
    {"Left", engine::Key::Left},   {"Right", engine::Key::Right}, {"Up", engine::Key::Up},
    {"Down", engine::Key::Down},   {"Space", engine::Key::Space}, {"1", engine::Key::Num1},
    {"2", engine::Key::Num2},      {"3", engine::Key::Num3},      {"4", engine::Key::Num4},
    {"5", engine::Key::Num5},      {"L", engine::Key::L},         {"Backspace", engine::Key::Backspace},
    {"Delete", engine::Key::Delete}, {"Home", engine::Key::Home},  {"End", engine::Key::End},
};

// Fills `c` from the words after the command; an error text when they do not fit.
std::string readArguments(std::string_view word, std::string_view rest, ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    std::string_view more;
    if (word == "click" || word == "hover" || word == "press" || word == "until") {
        c.kind = word == "click" ? K::click : word == "hover" ? K::hover : word == "press" ? K::press : K::until;
        c.name = std::string(firstWord(rest, more));
        if (c.name.empty()) return std::string(word) + " needs a node name";
        if (c.kind != K::until) return more.empty() ? "" : std::string(word) + " takes one node name";
        // Set before the optional number is read, so "until Menu" keeps 10 seconds and "until Menu
        // 3" overwrites it with 3.
        c.seconds = kUntilDefaultSeconds;
        if (more.empty()) return "";
        const auto s = seconds(more);
        if (!s) return "until wants SECONDS as a number from 0 to 3600, got: " + std::string(more);
        c.seconds = *s;
        return "";
    }
    if (word == "drag") {
        c.kind = K::drag;
        c.name = std::string(firstWord(rest, more));
        // Passing `more` as both input and output works because the input view is taken by value.
        // For "drag A B" it holds "B" before the call and is empty after it.
        c.target = std::string(firstWord(more, more));
        if (c.name.empty() || c.target.empty() || !more.empty()) return "drag needs two node names";
        return "";
    }
    if (word == "type") {
        c.kind = K::type;
        // Blanks between words are kept as written, but those at either end were trimmed with the
        // line and cannot be typed this way.
        c.text = std::string(rest);
        return c.text.empty() ? "type needs the text to type" : "";
    }
    if (word == "key" || word == "keyup") {
        c.kind = word == "key" ? K::key : K::keyup;
        for (const KeyName& k : kKeys)
            if (rest == k.name) {
                c.key = k.key;
                return "";
            }
        return std::string(word) +
               " wants Escape, Enter, Tab, Left, Right, Up, Down, Space, Backspace, Delete, Home, End, 1 to 5 or L, "
               "got: " +
               std::string(rest);
    }
    if (word == "release") {
        c.kind = K::release;
        return rest.empty() ? "" : "release takes nothing";
    }
    if (word == "wait") {
        c.kind = K::wait;
        const auto s = seconds(rest);
        if (!s) return "wait wants SECONDS as a number from 0 to 3600, got: " + std::string(rest);
        c.seconds = *s;
        return "";
    }
    if (word == "frames") {
        c.kind = K::frames;
        int n = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
        // "2.5" fails because parsing stops at the point, and a number too large for int fails
        // through `ec`, leaving n at 0.
        if (ec != std::errc{} || end != rest.data() + rest.size() || n < 1 || n > kMaxFrames)
            return "frames wants N as a whole number from 1 to " + std::to_string(kMaxFrames) + ", got: " +
                   std::string(rest);
        c.frames = n;
        return "";
    }
    if (word == "expect") {
        c.kind = K::expect;
        c.name = std::string(firstWord(rest, more));
        c.text = std::string(more);
        return c.name.empty() ? "expect needs a node name and a text" : "";
    }
    if (word == "shot" || word == "dump") {
        c.kind = word == "shot" ? K::shot : K::dump;
        c.text = std::string(rest);
        if (c.text.empty()) return std::string(word) + " needs a file name";
        // The comparison is case-sensitive, so "a.PNG" is refused.
        if (c.kind == K::shot && !c.text.ends_with(".png")) return "shot writes a .png file, got: " + c.text;
        return "";
    }
    if (word == "quit") {
        c.kind = K::quit;
        return rest.empty() ? "" : "quit takes nothing";
    }
    return "unknown command: " + std::string(word);
}

}  // namespace

ScriptParse parseScript(std::string_view text) {
    ScriptParse out;
    int number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto nl = text.find('\n', pos);
        const std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Steps past the newline, or to the end after a last line without one. A final newline
        // therefore adds no extra empty line.
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        // Counted before the skip below, so reported numbers match the file even after blank lines
        // and comments.
        ++number;
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        ScriptCommand c;
        c.line = number;
        c.source = std::string(line);
        std::string_view rest;
        const std::string_view word = firstWord(line, rest);
        if (std::string why = readArguments(word, rest, c); !why.empty()) {
            out.error = ScriptLineError{number, c.source, std::move(why)};
            // Drops the commands already read, so a script with a bad line yields none of its
            // commands.
            out.commands.clear();
            return out;
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

// For example, `a.txt:3: "clik Menu": unknown command: clik`.
std::string scriptFailure(std::string_view file, int line, std::string_view source, std::string_view why) {
    return std::string(file) + ":" + std::to_string(line) + ": \"" + std::string(source) + "\": " + std::string(why);
}

}  // namespace tapete::app
