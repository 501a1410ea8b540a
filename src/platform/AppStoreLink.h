#pragma once
// The app-store link: opens the store's page of an app, given its package identifier. The page's
// address is built from the identifier and handed to the desktop's opener (xdg-open) as one
// argument of an argument vector: no shell ever reads it. A phone build swaps the launcher for the
// platform's own way of opening a store page.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tapete::platform {

// Starts a program with exactly these arguments (argv[0] is the program, looked up in PATH) and
// does not wait for it. False when it could not be started.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool launch(const std::vector<std::string>& argv) = 0;
};

// posix_spawnp; the child is reaped by a thread of its own, so none is left behind.
class SpawnLauncher final : public Launcher {
public:
    bool launch(const std::vector<std::string>& argv) override;
};

class AppStoreLink {
public:
    static constexpr std::string_view kPageBase = "https://play.google.com/store/apps/details?id=";
    static constexpr std::string_view kOpener = "xdg-open";

    // `launcher` must outlive this object.
    explicit AppStoreLink(Launcher& launcher, std::string pageBase = std::string(kPageBase),
                          std::string opener = std::string(kOpener));

    // A package identifier: dot-separated names of letters, digits and '_', each starting with a
    // letter ("es.tapete.juego").
    static bool validPackageId(std::string_view packageId);
    // The store page of the package; empty for an identifier that is not valid.
    std::optional<std::string> pageUrl(std::string_view packageId) const;
    // Opens the page; false (and a log line) for an invalid identifier or an opener that did not start.
    bool open(std::string_view packageId);

private:
    Launcher& launcher_;
    std::string pageBase_;
    std::string opener_;
};

}  // namespace tapete::platform
