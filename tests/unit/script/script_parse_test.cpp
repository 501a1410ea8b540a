/*
 * Feeds whole scripts to parseScript as strings and checks both outcomes: a list of commands when
 * the lines are good, or a line number and a reason when one is not. A bad line anywhere leaves
 * the command list empty, so the tests look at the error before they trust the list. The commands
 * are compared field by field and not executed.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Script.h"

using tapete::app::parseScript;
using tapete::app::ScriptCommand;
using K = ScriptCommand::Kind;
using tapete::engine::Key;

namespace {

TEST(ScriptParse, EveryCommandWithItsArguments) {
    const auto p = parseScript(
        "# a comment\n"
        "\n"
        "click CanvasMain(Clone)/Menu/Jugar\n"
        "  drag Mano/Carta0   CanvasTapete \r\n"
        "type Hola  mundo\n"
        "key Escape\n"
        "key Enter\n"
        "key Tab\n"
        "wait 0.25\n"
        "until CanvasMesas(Clone)\n"
        "until Canvas35 2.5\n"
        "expect Canvas5/Titulo Mesa 5: Esperando\n"
        "expect Vacio\n"
        "shot out/lobby.png\n"
        "dump escena.json\n"
        "quit\n"
        "hover Menu/Jugar\n"
        "press Menu/Jugar\n"
        "release\n"
        "key 3\n"
        "keyup L\n"
        "frames 3\n");
    ASSERT_FALSE(p.error) << p.error->why;
    // 22 script lines less the comment and the blank one. The check must stop the test here, since
    // the indexes below would otherwise run past the end.
    ASSERT_EQ(p.commands.size(), 20u);
    const auto& c = p.commands;
    EXPECT_EQ(c[0].kind, K::click);
    EXPECT_EQ(c[0].name, "CanvasMain(Clone)/Menu/Jugar");
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, K::drag);
    EXPECT_EQ(c[1].name, "Mano/Carta0");
    EXPECT_EQ(c[1].target, "CanvasTapete");
    // The source loses the indent, the trailing space and the carriage return but keeps the three
    // inner spaces, although the two names were split on them.
    EXPECT_EQ(c[1].source, "drag Mano/Carta0   CanvasTapete");
    // The rest of the line is one text, so the double space survives.
    EXPECT_EQ(c[2].text, "Hola  mundo");
    EXPECT_EQ(c[3].key, Key::Back);
    EXPECT_EQ(c[4].key, Key::Enter);
    EXPECT_EQ(c[5].key, Key::Tab);
    EXPECT_EQ(c[6].kind, K::wait);
    EXPECT_DOUBLE_EQ(c[6].seconds, 0.25);
    EXPECT_DOUBLE_EQ(c[7].seconds, tapete::app::kUntilDefaultSeconds);
    EXPECT_EQ(c[8].name, "Canvas35");
    EXPECT_DOUBLE_EQ(c[8].seconds, 2.5);
    EXPECT_EQ(c[9].name, "Canvas5/Titulo");
    // The node name ends at the first space; what follows is the text, spaces and colon included.
    EXPECT_EQ(c[9].text, "Mesa 5: Esperando");
    EXPECT_EQ(c[10].text, "") << "expecting an empty text";
    EXPECT_EQ(c[11].kind, K::shot);
    EXPECT_EQ(c[11].text, "out/lobby.png");
    EXPECT_EQ(c[12].kind, K::dump);
    EXPECT_EQ(c[13].kind, K::quit);
    // quit does not end the parsing: the six commands after it are still read.
    EXPECT_EQ(c[13].line, 16);
    EXPECT_EQ(c[14].kind, K::hover);
    EXPECT_EQ(c[14].name, "Menu/Jugar");
    EXPECT_EQ(c[15].kind, K::press);
    EXPECT_EQ(c[16].kind, K::release);
    EXPECT_EQ(c[17].key, Key::Num3);
    EXPECT_EQ(c[18].kind, K::keyup);
    EXPECT_EQ(c[18].key, Key::L);
    EXPECT_EQ(c[19].kind, K::frames);
    EXPECT_EQ(c[19].frames, 3);
}

TEST(ScriptParse, TheFirstBadLineIsNamedAndNothingRuns) {
    struct Case {
        const char* script;
        int line;
        // A part of the message, looked up with find, so the words around it are free to change.
        const char* why;
    };
    // The numbers fail for different reasons: missing, negative, with a unit attached, out of
    // range, or a fraction where a count is wanted. The last row shows that command names are
    // case-sensitive.
    const Case cases[] = {
        {"wait 1\njump Menu", 2, "unknown command: jump"},
        {"click", 1, "click needs a node name"},
        {"click A B", 1, "click takes one node name"},
        {"drag A", 1, "drag needs two node names"},
        {"drag A B C", 1, "drag needs two node names"},
        {"type", 1, "type needs the text"},
        {"key F1", 1, "key wants Escape, Enter, Tab"},
        {"key", 1, "key wants Escape, Enter, Tab"},
        {"keyup 6", 1, "keyup wants Escape"},
        {"hover", 1, "hover needs a node name"},
        {"press A B", 1, "press takes one node name"},
        {"release now", 1, "release takes nothing"},
        {"wait", 1, "wait wants SECONDS"},
        {"wait -1", 1, "wait wants SECONDS"},
        {"wait 2s", 1, "wait wants SECONDS"},
        {"wait 5000", 1, "wait wants SECONDS"},
        {"frames", 1, "frames wants N"},
        {"frames 0", 1, "frames wants N"},
        {"frames 2.5", 1, "frames wants N"},
        {"frames 999999", 1, "frames wants N"},
        {"until A soon", 1, "until wants SECONDS"},
        {"until", 1, "until needs a node name"},
        {"expect", 1, "expect needs a node name"},
        {"shot", 1, "shot needs a file name"},
        {"shot a.jpg", 1, "shot writes a .png file"},
        {"dump", 1, "dump needs a file name"},
        {"quit now", 1, "quit takes nothing"},
        {"# fine\n\nquit\n  Click A", 4, "unknown command: Click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto p = parseScript(c.script);
        ASSERT_TRUE(p.error);
        EXPECT_EQ(p.error->line, c.line);
        EXPECT_NE(p.error->why.find(c.why), std::string::npos) << p.error->why;
        // In the first case "wait 1" was a good line, yet it must not remain in the list either.
        EXPECT_TRUE(p.commands.empty());
    }
}

TEST(ScriptParse, TheFailureMessageNamesFileLineAndText) {
    EXPECT_EQ(tapete::app::scriptFailure("menu.txt", 7, "until X 2", "X did not appear within 2 s"),
              "menu.txt:7: \"until X 2\": X did not appear within 2 s");
    // An empty script is valid and simply has nothing to run.
    EXPECT_TRUE(parseScript("").commands.empty());
    EXPECT_FALSE(parseScript("\n# only comments\n").error);
}

}  // namespace
