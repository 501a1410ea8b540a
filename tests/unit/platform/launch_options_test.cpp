/*
 * Feeds argument lists to the launch option parser and checks what comes back: filled options, or
 * none and an error text, with help told by a flag of its own. The tests go from no arguments,
 * through a long line of options, to values that must be refused. Some results are derived, such
 * as host and port from the server address. The certificate file is looked up on disk while
 * parsing, so one test writes a real file first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/LaunchOptions.h"
#include "platform/SettingsStore.h"

using namespace tapete::platform;

namespace {
// Lets a test write its arguments as a braced list. They start at the first option, with no
// program name in front.
LaunchParse parse(std::vector<std::string> args) { return parseLaunchOptions(args); }
}  // namespace

TEST(LaunchOptions, DefaultsWithoutArguments) {
    auto r = parse({});
    // The options are dereferenced next, so the test must stop here if there are none; the
    // parser's error is printed with the failure.
    ASSERT_TRUE(r.options) << r.error;
    const auto& o = *r.options;
    EXPECT_EQ(o.server, "ws://127.0.0.1:3000");
    EXPECT_EQ(o.serverHost, "127.0.0.1");
    EXPECT_EQ(o.serverPort, 3000);
    EXPECT_EQ(o.dataDir, defaultDataDir());
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.speed, 1.0);
    EXPECT_FALSE(o.autoplay);
    EXPECT_EQ(o.start.kind, StartTarget::Kind::menu);
    EXPECT_FALSE(o.matches);
    EXPECT_FALSE(o.frames);
    EXPECT_TRUE(o.trace.empty());
    EXPECT_TRUE(o.script.empty());
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
}

TEST(LaunchOptions, EveryOptionIsKept) {
    // Mixes both spellings on purpose: a value may be the next argument or follow an equals sign.
    auto r = parse({"--server", "ws://localhost:4123", "--data-dir=/tmp/x", "--headless", "--speed", "8.5",
                    "--autoplay", "--start", "table:M-7:2", "--matches", "3", "--frames=120", "--trace", "t.jsonl", "--script", "menu.txt", "--size", "640x360", "--local-time", "20250314035930", "--verbose"});
    ASSERT_TRUE(r.options) << r.error;
    const auto& o = *r.options;
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.server, "ws://localhost:4123");
    EXPECT_EQ(o.serverHost, "localhost");
    EXPECT_EQ(o.serverPort, 4123);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.speed, 8.5);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.start.kind, StartTarget::Kind::table);
    // "table:M-7:2" splits into table number 7 and seat 2.
    EXPECT_EQ(o.start.mesa, 7);
    EXPECT_EQ(o.start.asiento, 2);
    EXPECT_EQ(o.matches, 3);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.trace, "t.jsonl");
    EXPECT_EQ(o.script, "menu.txt");
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    // The 14 digits are year, month, day, hour, minute and second without separators:
    // 20250314035930 is 03:59:30 on 14 March 2025.
    EXPECT_EQ(o.localTime, (LocalDateTime{2025, 3, 14, 3, 59, 30}));

    // A wss address without a port gets 443, while a given port wins. The host keeps the brackets
    // of an IPv6 address, and a trailing slash stays in the server text but not in the host.
    struct Seguro {
        const char* url;
        const char* host;
        std::uint16_t port;
    } const seguros[] = {{"wss://game.example.org", "game.example.org", 443},
                         {"wss://game.example.org:8443/", "game.example.org", 8443},
                         {"wss://[::1]", "[::1]", 443}};
    // The process id in the name keeps test runs at the same time from sharing the file.
    const auto ca = std::filesystem::temp_directory_path() / ("tapete-ca-" + std::to_string(::getpid()) + ".pem");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the parser looks for the file.
    std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\n";
    for (const auto& c : seguros) {
        auto w = parse({"--server", c.url, "--ca-file", ca.string()});
        ASSERT_TRUE(w.options) << c.url << ": " << w.error;
        EXPECT_EQ(w.options->server, c.url);
        EXPECT_EQ(w.options->serverHost, c.host) << c.url;
        EXPECT_EQ(w.options->serverPort, c.port) << c.url;
        EXPECT_EQ(w.options->caFile, ca);
    }
    std::filesystem::remove(ca);

    // Giving the same option twice, once in each spelling, is accepted.
    auto bots = parse({"--start", "bots", "--start=bots"});
    ASSERT_TRUE(bots.options);
    EXPECT_EQ(bots.options->start.kind, StartTarget::Kind::bots);
    EXPECT_TRUE(parse({"--help"}).help);
}

TEST(LaunchOptions, BadValuesAreRefusedWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Some rows refuse values that look well formed: port 70000 is above 65535, 30 February does
    // not exist, and 24:60 is no time of day. A ws address must name its port, unlike wss. An
    // option name is not swallowed as the value of the option before it, so "--data-dir
    // --headless" is a missing value.
    const Case cases[] = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{"--server", "http://127.0.0.1:3000"}, "--server"},
        {{"--server", "ws://127.0.0.1"}, "--server"},
        {{"--server", "ws://127.0.0.1:70000"}, "--server"},
        {{"--server", "ws://:3000"}, "--server"},
        {{"--server", "wss://:443"}, "--server"},
        {{"--server", "wss://h:0"}, "--server"},
        {{"--server", "https://h"}, "--server"},
        {{"--ca-file", ""}, "--ca-file needs a file name"},
        {{"--ca-file", "/nonexistent/ca.pem"}, "--ca-file: cannot read /nonexistent/ca.pem"},
        {{"--server"}, "--server needs a value"},
        {{"--data-dir", "--headless"}, "--data-dir needs a value"},
        {{"--speed", "0"}, "--speed"},
        {{"--speed", "-2"}, "--speed"},
        {{"--speed", "fast"}, "--speed"},
        {{"--speed", "nan"}, "--speed"},
        {{"--start", "online"}, "--start"},
        {{"--start", "table:M-36:0"}, "--start"},
        {{"--start", "table:M-0:0"}, "--start"},
        {{"--start", "table:M-7:4"}, "--start"},
        {{"--start", "table:7:2"}, "--start"},
        {{"--matches", "0"}, "--matches"},
        {{"--frames", "12x"}, "--frames"},
        {{"--frames", "-5"}, "--frames"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--trace="}, "--trace"},
        {{"--script="}, "--script"},
        {{"--script"}, "--script needs a value"},
        {{"--size", "640"}, "--size wants WxH"},
        {{"--size", "100x100"}, "--size wants WxH"},
        {{"--size", "640x360x2"}, "--size wants WxH"},
        {{"--size", "x360"}, "--size wants WxH"},
        {{"--local-time", "2025031403593"}, "--local-time"},
        {{"--local-time", "20250230120000"}, "--local-time"},
        {{"--local-time", "20250314246000"}, "--local-time"},
    };
    for (const auto& c : cases) {
        auto r = parse(c.args);
        EXPECT_FALSE(r.options) << c.args[0];
        // Only a part of the message is required, in most rows the option's name, so the rest of
        // the wording may change freely.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}
