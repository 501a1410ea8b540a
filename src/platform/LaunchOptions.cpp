/*
 * Turns the command line into a LaunchOptions, checking each value as it is read, and holds the
 * usage text. The walk stops at the first error or at a help request, and the result then carries
 * options that were never filled in; they are moved in only after the last argument has passed.
 * Small parsers do the work for single values, and those that fill a target do so only once the
 * whole value is accepted. A repeated option overwrites the earlier one.
 */
#include "LaunchOptions.h"

#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/SettingsStore.h"

namespace tapete::platform {
namespace {

// The whole text must be a number from 1 up: empty text, "12x", "+5" and a value too big for long
// all fail, while "007" gives 7. Callers add any upper limit.
std::optional<long> parsePositive(std::string_view v) {
    long n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc{} || end != v.data() + v.size() || n < 1) return std::nullopt;
    return n;
}

std::optional<double> parseSpeed(std::string_view v) {
    double x = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    // from_chars also reads "inf" and "nan"; without the isfinite test a nan would pass both range
    // checks, as comparisons with it are false.
    if (ec != std::errc{} || end != v.data() + v.size() || !std::isfinite(x) || x <= 0.0 || x > 1000.0)
        return std::nullopt;
    return x;
}

// ws://HOST:PORT or wss://HOST[:PORT] (443 by default), with an optional trailing "/".
bool parseServer(std::string v, LaunchOptions& o) {
    const std::string full = v;
    const bool tls = v.starts_with("wss://");
    if (!tls && !v.starts_with("ws://")) return false;
    v.erase(0, tls ? 6 : 5);
    // Only one slash goes; a further one is caught by the host or port check.
    if (v.ends_with('/')) v.pop_back();
    auto colon = v.rfind(':');
    if (tls && (colon == std::string::npos || v.ends_with(']'))) {
        v += ":443";
        colon = v.rfind(':');
    }
    if (colon == std::string::npos || colon == 0) return false;
    const std::string host = v.substr(0, colon);
    // Refuses a path, query, fragment, user part or space before the port; extra text after the
    // port fails in parsePositive.
    if (host.find_first_of("/?#@ ") != std::string::npos) return false;
    auto port = parsePositive(std::string_view(v).substr(colon + 1));
    if (!port || *port > 65535) return false;
    o.server = full;
    o.serverHost = host;
    o.serverPort = std::uint16_t(*port);
    return true;
}

// "bots" or "table:M-<1..35>:<0..3>".
bool parseStart(std::string_view v, StartTarget& t) {
    if (v == "bots") {
        t = {StartTarget::Kind::bots, 0, 0};
        return true;
    }
    constexpr std::string_view prefix = "table:M-";
    if (!v.starts_with(prefix)) return false;
    v.remove_prefix(prefix.size());
    const auto colon = v.find(':');
    if (colon == std::string_view::npos) return false;
    // For "table:M-7:2" the remaining text is "7:2", giving table 7 and seat 2. The seat must be
    // one character, so "02" is refused, but "07" passes as a table.
    auto mesa = parsePositive(v.substr(0, colon));
    std::string_view seat = v.substr(colon + 1);
    if (!mesa || *mesa > 35 || seat.size() != 1 || seat[0] < '0' || seat[0] > '3') return false;
    t = {StartTarget::Kind::table, int(*mesa), seat[0] - '0'};
    return true;
}

// "WxH", from 320x180 to 7680x4320.
bool parseSize(std::string_view v, LaunchOptions& o) {
    // Splits at the first x, so in "1280x720x2" the height part "720x2" fails as a number. The
    // limits also make the casts to int lossless.
    const auto x = v.find('x');
    if (x == std::string_view::npos) return false;
    auto w = parsePositive(v.substr(0, x));
    auto h = parsePositive(v.substr(x + 1));
    if (!w || !h || *w < 320 || *h < 180 || *w > 7680 || *h > 4320) return false;
    o.width = int(*w);
    o.height = int(*h);
    return true;
}

}  // namespace

// The limits and defaults here are plain text, not taken from the parsers, so a change there needs
// the same change here.
std::string launchUsage(std::string_view program) {
    std::string p(program);
    return "Usage: " + p +
           " [options]\n"
           "  --server ws://HOST:PORT   game server (default ws://127.0.0.1:3000);\n"
           "           wss://HOST[:PORT]  over TLS, its certificate checked\n"
           "  --ca-file FILE            the CAs (PEM) a wss:// server's certificate must come from\n"
           "                            (default: the system's CA store)\n"
           "  --data-dir DIR            where settings are kept (default $XDG_DATA_HOME/tapete,\n"
           "                            else ~/.local/share/tapete)\n"
           "  --headless                run without a window, 60 frames per real second\n"
           "  --speed X                 game clock multiplier (each frame advances X/60 s)\n"
           "  --autoplay                the local player's bids and cards are made for it\n"
           "  --start bots|table:M-7:2  go straight to a bots match, or to table 7 seat 2\n"
           "  --matches N               quit after N finished matches\n"
           "  --frames N                quit after N frames\n"
           "  --trace FILE              write game and protocol events as JSON lines\n"
           "  --script FILE             drive the app with the commands of FILE (see README)\n"
           "  --replay FILE             step through a trace on the table (arrows, space)\n"
           "  --size WxH                window size (default 1280x720; headless: the screen size)\n"
           "  --local-time STAMP        the device's local time at start, yyyyMMddHHmmss (tests);\n"
           "                            it runs on from there\n"
           "  --verbose                 also log the lines of normal play (seats taken, background)\n"
           "  --help                    this text\n";
}

// Expects the arguments without the program name, since reading starts at index 0 and a name there
// would be an unknown option.
LaunchParse parseLaunchOptions(const std::vector<std::string>& args) {
    LaunchParse r;
    LaunchOptions o;
    bool dataDirGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only: "--trace=a=b" gives the value "a=b", and "--trace=" gives
        // an empty one, which is why the file options test for that below.
        if (auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.erase(eq);
        }
        auto fail = [&](std::string why) {
            r.error = std::move(why);
            return r;
        };
        auto flag = [&](bool& target) {
            if (inlineValue) return false;
            target = true;
            return true;
        };
        // The value of an option: after '=' or the next argument.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            // A next argument starting with "--" is not taken, so "--trace --headless" reports a
            // missing value instead of using "--headless" as the file name. Such a value needs the
            // '=' form. Taking the argument moves i past it.
            if (i + 1 < args.size() && !args[i + 1].starts_with("--")) return args[++i];
            return std::nullopt;
        };

        if (name == "--help" || name == "-h") {
            r.help = true;
            return r;
        }
        if (name == "--headless" || name == "--autoplay" || name == "--verbose") {
            bool& target = name == "--headless" ? o.headless : name == "--autoplay" ? o.autoplay : o.verbose;
            if (!flag(target)) return fail(name + " takes no value");
            continue;
        }
        const bool known = name == "--server" || name == "--data-dir" || name == "--speed" || name == "--start" ||
                           name == "--matches" || name == "--frames" || name == "--trace" || name == "--script" || name == "--replay" ||
                           name == "--size" || name == "--ca-file" || name == "--local-time";
        // Tested before value(), which may advance i, so the message quotes the option itself. An
        // option listed above but without a branch below would be accepted and its value dropped.
        if (!known) return fail("unknown option: " + args[i]);
        auto v = value();
        if (!v) return fail(name + " needs a value");
        if (name == "--server") {
            if (!parseServer(*v, o))
                return fail("--server wants ws://HOST:PORT or wss://HOST[:PORT] (port 1-65535), got: " + *v);
        } else if (name == "--ca-file") {
            if (v->empty()) return fail("--ca-file needs a file name");
            // Found out now rather than as a connection that never opens.
            if (!std::ifstream(*v)) return fail("--ca-file: cannot read " + *v);
            o.caFile = *v;
        } else if (name == "--data-dir") {
            if (v->empty()) return fail("--data-dir needs a directory");
            o.dataDir = *v;
            dataDirGiven = true;
        } else if (name == "--speed") {
            auto x = parseSpeed(*v);
            if (!x) return fail("--speed wants a number above 0 (at most 1000), got: " + *v);
            o.speed = *x;
        } else if (name == "--start") {
            if (!parseStart(*v, o.start))
                return fail("--start wants bots or table:M-<1..35>:<seat 0..3> (e.g. table:M-7:2), got: " + *v);
        } else if (name == "--matches" || name == "--frames") {
            auto n = parsePositive(*v);
            if (!n) return fail(name + " wants a whole number of at least 1, got: " + *v);
            (name == "--matches" ? o.matches : o.frames) = *n;
        } else if (name == "--trace") {
            if (v->empty()) return fail("--trace needs a file name");
            o.trace = *v;
        } else if (name == "--size") {
            if (!parseSize(*v, o)) return fail("--size wants WxH from 320x180 to 7680x4320, got: " + *v);
        } else if (name == "--local-time") {
            o.localTime = parseLocalStamp(*v);
            if (!o.localTime) return fail("--local-time wants yyyyMMddHHmmss (e.g. 20250314035930), got: " + *v);
        } else if (name == "--replay") {
            if (v->empty()) return fail("--replay needs a file name");
            o.replay = *v;
        } else if (name == "--script") {
            if (v->empty()) return fail("--script needs a file name");
            o.script = *v;
        }
    }
    // Left to the end so that --data-dir anywhere on the line keeps the default from being looked
    // up.
    if (!dataDirGiven) o.dataDir = defaultDataDir();
    r.options = std::move(o);
    return r;
}

}  // namespace tapete::platform
