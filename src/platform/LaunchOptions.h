#pragma once
// The launcher's command line. Parsed once by main; screens read the result (for instance the
// start target or autoplay) from the app's services.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalTime.h"

namespace tapete::platform {

struct StartTarget {
    enum class Kind { menu, bots, table };
    Kind kind = Kind::menu;
    int mesa = 0;     // table: 1 to 35
    int asiento = 0;  // table: 0 to 3
};

struct LaunchOptions {
    std::string server = "ws://127.0.0.1:3000";  // --server ws://HOST:PORT | wss://HOST[:PORT]
    std::filesystem::path caFile;                 // --ca-file FILE; empty: the system's CA store
    std::string serverHost = "127.0.0.1";
    std::uint16_t serverPort = 3000;
    std::filesystem::path dataDir;                // --data-dir; defaultDataDir() when not given
    bool headless = false;                        // --headless
    double speed = 1.0;                           // --speed X: game seconds per real second
    bool autoplay = false;                        // --autoplay
    bool verbose = false;                         // --verbose: the lines of normal play too
    StartTarget start;                            // --start bots | table:M-<n>:<seat>
    std::optional<long> matches;                  // --matches N
    std::optional<long> frames;                   // --frames N
    std::filesystem::path trace;                  // --trace FILE; empty: no trace
    std::filesystem::path script;                 // --script FILE; empty: none
    std::filesystem::path replay;                 // --replay FILE: a trace stepped through; empty: none
    std::optional<LocalDateTime> localTime;       // --local-time yyyyMMddHHmmss: the clock starts there
    int width = 1280;                             // --size WxH: the window (headless: the screen)
    int height = 720;
};

struct LaunchParse {
    std::optional<LaunchOptions> options;  // empty on an error or when help was asked for
    std::string error;                     // a message for the person who typed the command
    bool help = false;
};

// Accepts "--name value" and "--name=value"; a later repeat wins.
LaunchParse parseLaunchOptions(const std::vector<std::string>& args);
std::string launchUsage(std::string_view program);

}  // namespace tapete::platform
