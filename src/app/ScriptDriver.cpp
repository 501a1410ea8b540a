/*
 * Plays a list of parsed commands against the running world from a single coroutine, and turns the
 * node tree into text for dumps and checks. The loop in run() awaits one command at a time; those
 * that act on a node first resolve its name, then queue input events and let frames pass. Nothing
 * is returned on failure: helpers leave a reason in why_, which the loop reads after each command
 * to log it and stop. Because nodes can go away while frames pass, node pointers are fetched again
 * after a wait.
 */
#include "app/ScriptDriver.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/ScrollList.h"
#include "engine/World.h"
#include "platform/Log.h"

namespace tapete::app {

using engine::Node;
using engine::Vec2;

namespace {

constexpr int kDragMoves = 8;
// A list that still hides the node after this many turns of the wheel is not going to show it.
constexpr int kScrollTries = 20;

// Stops below the root, whose name is left out: node c in b in a gives "a/b/c". The root itself
// yields just its own name.
std::string pathOf(const Node& n) {
    std::string path = n.name();
    for (const Node* p = n.parent(); p && p->parent(); p = p->parent()) path = p->name() + "/" + path;
    return path;
}

std::string where(Vec2 p) {
    return "(" + std::to_string(std::lround(p.x)) + ", " + std::to_string(std::lround(p.y)) + ")";
}

std::string secondsText(double s) {
    char buf[32];
    // The shortest form that reads back as the same double, so 2.0 prints as "2" and 0.5 as "0.5";
    // 32 bytes hold any double in this form.
    const auto r = std::to_chars(buf, buf + sizeof buf, s);
    return std::string(buf, r.ptr);
}

// Appends to one flat array, parents before children. A node being destroyed is dropped along with
// everything below it.
void dumpInto(const Node& n, nlohmann::ordered_json& out) {
    if (n.destroyPending()) return;
    if (n.parent()) {  // the root itself is not part of any screen
        nlohmann::ordered_json j;
        j["name"] = n.name();
        j["path"] = pathOf(n);
        j["visible"] = n.activeSelf();
        j["text"] = n.text() ? nlohmann::ordered_json(n.text()->text()) : nlohmann::ordered_json(nullptr);
        j["position"] = {n.position().x, n.position().y};
        j["size"] = {n.worldRect().w, n.worldRect().h};
        if (const engine::Text* t = n.text(); t && t->measured()) {
            // What is drawn: the text once fitted to its box, and the extent of its lines.
            if (t->drawnText() != t->text()) j["drawn"] = t->drawnText();
            // The extent is in the node's own units, so it is scaled to compare with "size". A
            // mirrored node has a negative scale, hence fabs: 200 x 30 at (-0.5, 0.5) gives 100 x
            // 15.
            const engine::Vec2 s = n.worldScale();
            j["textSize"] = {t->extent().x * std::fabs(s.x), t->extent().y * std::fabs(s.y)};
        }
        if (const engine::Image* i = n.image()) j["image"] = {i->sheet, i->sprite};
        // A control's state as drawn (hovered, pressed, unavailable); absent while plain.
        if (!(n.look() == engine::Look{})) j["look"] = {n.look().shade, n.look().fade};
        out.push_back(std::move(j));
        if (!n.activeSelf()) return;
    }
    for (std::size_t i = 0; i < n.childCount(); ++i) dumpInto(*n.child(i), out);
}

}  // namespace

std::string dumpScene(const Node& root) {
    nlohmann::ordered_json nodes = nlohmann::ordered_json::array();
    dumpInto(root, nodes);
    // One node a line: easy to read and to grep.
    std::string out = "[";
    for (std::size_t i = 0; i < nodes.size(); ++i) out += (i ? ",\n " : "\n ") + nodes[i].dump();
    return out + "\n]";
}

std::string shownText(const Node& n) {
    // An own text ends the search even when it is empty. Whether n itself is active is not looked
    // at here; expect() settles that through shown().
    if (n.text()) return n.text()->text();
    for (std::size_t i = 0; i < n.childCount(); ++i) {
        const Node& c = *n.child(i);
        if (!c.activeSelf() || c.destroyPending()) continue;
        if (std::string t = shownText(c); !t.empty()) return t;
    }
    return "";
}

ScriptDriver::ScriptDriver(std::string file, std::vector<ScriptCommand> commands)
    : file_(std::move(file)), commands_(std::move(commands)) {}

void ScriptDriver::start() { startRoutine(run()); }

engine::Routine ScriptDriver::run() {
    using K = ScriptCommand::Kind;
    co_await engine::nextFrame();  // the first frame is drawn before anything is done
    // The routines below hold a reference to c across frames, which stays valid because commands_
    // is not modified after construction.
    for (const ScriptCommand& c : commands_) {
        // fail() keeps only the first reason, so the slate must be empty before each command.
        why_.clear();
        switch (c.kind) {
            case K::click: co_await click(c); break;
            case K::hover:
            case K::press: co_await point(c); break;
            case K::release:
                // Takes no node: the button is let go wherever the pointer is now, which completes
                // an earlier press.
                world().pushEvent(engine::PointerUpEvent{world().pointerPosition()});
                co_await engine::nextFrame();
                break;
            case K::drag: co_await drag(c); break;
            case K::type:
                if (!world().focusedTextField()) {
                    fail("no text field has the focus");
                    break;
                }
                world().pushEvent(engine::TextInputEvent{c.text});
                co_await engine::nextFrame();
                break;
            case K::key:
            case K::keyup:
                world().pushEvent(engine::KeyEvent{c.key, c.kind == K::keyup});
                co_await engine::nextFrame();
                break;
            case K::wait: co_await engine::waitReal(c.seconds); break;
            case K::frames:
                for (int i = 0; i < c.frames; ++i) co_await engine::nextFrame();
                break;
            case K::until: co_await until(c); break;
            case K::expect: expect(c); break;
            case K::shot: {
                std::string why;
                if (!shot_) fail("no window to take a picture of (--headless)");
                else if (!shot_(c.text, why)) fail(why.empty() ? "the picture was not written" : why);
                break;
            }
            case K::dump: dump(c); break;
            case K::quit:
                // Commands after this one are skipped, and the script still counts as finished.
                finished_ = true;
                world().requestQuit();
                co_return;
        }
        if (!why_.empty()) {
            failed_ = true;
            platform::logLine(scriptFailure(file_, c.line, c.source, why_));
            world().requestQuit();
            co_return;
        }
    }
    // Running out of commands asks for no quit, so the world keeps going.
    finished_ = true;
}

// "A|B": the first of them that is shown, else the first that exists.
Node* ScriptDriver::find(const std::string& name) const {
    Node* primero = nullptr;
    for (std::size_t desde = 0;;) {
        const std::size_t barra = name.find('|', desde);
        // For "A|B" the first pass takes 1 character from 0, the second everything from 2, since a
        // length of npos means the rest.
        Node* n = world().find(std::string_view(name).substr(desde, barra == std::string::npos ? barra : barra - desde));
        if (n && n->activeInHierarchy()) return n;
        // Kept so that callers can tell a hidden node from a missing one.
        if (!primero) primero = n;
        if (barra == std::string::npos) return primero;
        desde = barra + 1;
    }
}

Node* ScriptDriver::shown(const std::string& name) {
    Node* n = find(name);
    if (!n) fail("there is no node " + name);
    else if (!n->activeInHierarchy()) fail(name + " is not shown");
    else return n;
    return nullptr;
}

bool ScriptDriver::reachable(Node& n) {
    const Vec2 p = n.position();
    Node* hit = world().hitTest(p);
    // A hit below the node counts, such as a label on a button, and so does one on an ancestor,
    // such as the button around a named label. Anything else is covering it.
    if (hit && (hit == &n || hit->isDescendantOf(n) || n.isDescendantOf(*hit))) return true;
    fail(pathOf(n) + " cannot be pressed at " + where(p) + ": " +
         (hit ? "covered by " + pathOf(*hit) : std::string("nothing there takes a press")));
    return false;
}

// Takes a NodeRef because the node may be destroyed between turns. Giving up is not a failure
// here; the caller's reachable() decides that.
engine::Routine ScriptDriver::intoView(engine::NodeRef ref) {
    for (int i = 0; i < kScrollTries; ++i) {
        Node* n = ref.get();
        if (!n || !n->parent()) co_return;
        // Starting at the parent keeps a node that is itself a list from being taken as its own
        // container.
        auto* list = n->parent()->getBehaviourInParent<engine::ScrollList>();
        if (!list) co_return;
        const engine::Rect view = list->node().worldRect();
        const Vec2 p = n->position();
        if (view.contains(p)) co_return;
        // As a person turns the wheel over the list: positive scrolls toward the top.
        const float step = list->wheelStep() > 0 ? list->wheelStep() : 40.0f;
        // With the view centred at y 300, the node at 420 and a step of 40, dy is -3. The position
        // is measured again after the frame, so a shorter move gets another turn.
        const float dy = (view.centre().y - p.y) / step;
        world().pushEvent(engine::WheelEvent{view.centre(), dy});
        co_await engine::nextFrame();
    }
}

engine::Routine ScriptDriver::click(const ScriptCommand& c) {
    Node* n = shown(c.name);
    if (!n) co_return;
    co_await intoView(engine::NodeRef(n));
    // Scrolling may have taken frames, so the old pointer could dangle, and another alternative of
    // "A|B" may be the one shown now.
    n = shown(c.name);
    if (!n || !reachable(*n)) co_return;
    // Copied so that the release lands on the same spot even if the press moves or destroys the
    // node.
    const Vec2 p = n->position();
    world().pushEvent(engine::PointerDownEvent{p});
    co_await engine::nextFrame();
    world().pushEvent(engine::PointerUpEvent{p});
    co_await engine::nextFrame();
}

engine::Routine ScriptDriver::point(const ScriptCommand& c) {
    Node* n = shown(c.name);
    if (!n) co_return;
    co_await intoView(engine::NodeRef(n));
    n = shown(c.name);
    if (!n || !reachable(*n)) co_return;
    const Vec2 p = n->position();
    // A press leaves the button down until a later release command.
    if (c.kind == ScriptCommand::Kind::press) world().pushEvent(engine::PointerDownEvent{p});
    else world().pushEvent(engine::PointerMoveEvent{p});
    co_await engine::nextFrame();
}

engine::Routine ScriptDriver::drag(const ScriptCommand& c) {
    Node* from = shown(c.name);
    Node* to = from ? shown(c.target) : nullptr;
    // A null target also covers a missing source. Only the source must be reachable, and neither
    // end is scrolled into view.
    if (!to || !reachable(*from)) co_return;
    const Vec2 a = from->position();
    const Vec2 b = to->position();
    world().pushEvent(engine::PointerDownEvent{a});
    co_await engine::nextFrame();
    for (int i = 1; i <= kDragMoves; ++i) {
        // From x 100 to 180 the moves go to 110, 120 and so on; the eighth has factor 1 and
        // arrives at the target.
        world().pushEvent(engine::PointerMoveEvent{a + (b - a) * (static_cast<float>(i) / kDragMoves)});
        co_await engine::nextFrame();
    }
    world().pushEvent(engine::PointerUpEvent{b});
    co_await engine::nextFrame();
}

engine::Routine ScriptDriver::until(const ScriptCommand& c) {
    // Real time, so a game clock stopped by timeScale 0 cannot hold up the deadline. The node is
    // looked for before the time is checked, so 0 seconds still passes if it is already shown.
    const double end = world().clock().realtimeSinceStartup() + c.seconds;
    for (;;) {
        Node* n = find(c.name);
        if (n && n->activeInHierarchy()) co_return;
        if (world().clock().realtimeSinceStartup() >= end) {
            fail(c.name + (n ? " was still hidden after " : " did not appear within ") + secondsText(c.seconds) + " s");
            co_return;
        }
        co_await engine::nextFrame();
    }
}

void ScriptDriver::expect(const ScriptCommand& c) {
    Node* n = shown(c.name);
    if (!n) return;
    const std::string got = shownText(*n);
    // The match is exact, and a node showing no text compares as "".
    if (got != c.text) fail(c.name + " shows \"" + got + "\", not \"" + c.text + "\"");
}

void ScriptDriver::dump(const ScriptCommand& c) {
    world().fitTexts();  // texts changed earlier in this frame are measured as they will be drawn
    std::ofstream out(c.text, std::ios::binary | std::ios::trunc);
    out << dumpScene(world().root()) << "\n";
    // Closing flushes the buffer, so a late write error shows in the stream state tested next, as
    // does a failed open.
    out.close();
    if (!out) fail("could not write " + c.text);
}

}  // namespace tapete::app
