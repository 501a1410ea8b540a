/*
 * Turns a package identifier into a store page address and starts an opener program on it. The
 * identifier is checked before it joins the address, so a bad one ends in a log line and no
 * process. The result tells whether the opener started, not whether a page appeared.
 */
#include "platform/AppStoreLink.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/Log.h"

extern char** environ;

namespace tapete::platform {

bool SpawnLauncher::launch(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns its error number, so rc and not errno goes into the message.
    const int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        logLine("The program " + argv[0] + " could not be started: " + std::strerror(rc));
        return false;
    }
    // launch returns at once, so the wait needs its own thread. EINTR means a signal cut the wait
    // short, and it starts again.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

AppStoreLink::AppStoreLink(Launcher& launcher, std::string pageBase, std::string opener)
    : launcher_(launcher), pageBase_(std::move(pageBase)), opener_(std::move(opener)) {}

bool AppStoreLink::validPackageId(std::string_view id) {
    if (id.empty()) return false;
    bool segmentStart = true;
    for (char c : id) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            if (segmentStart) return false;  // "" segment: leading, trailing or doubled dot
            segmentStart = true;
            continue;
        }
        // The first character after a dot must be a letter: "es.tapete.juego" passes, "es.2x"
        // fails at '2'.
        if (segmentStart ? !letter : !(letter || digit || c == '_')) return false;
        segmentStart = false;
    }
    return !segmentStart;
}

std::optional<std::string> AppStoreLink::pageUrl(std::string_view packageId) const {
    if (!validPackageId(packageId)) return std::nullopt;
    return pageBase_ + std::string(packageId);
}

bool AppStoreLink::open(std::string_view packageId) {
    const auto url = pageUrl(packageId);
    if (!url) {
        logLine("The store page was not opened: not a package identifier: \"" + std::string(packageId) + "\"");
        return false;
    }
    return launcher_.launch({opener_, *url});
}

}  // namespace tapete::platform
