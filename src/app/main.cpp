// tapete: the game. With no arguments it opens the window and the main menu.
#include <iostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/LaunchOptions.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = tapete::platform::parseLaunchOptions(args);
    // Help that was asked for goes to standard output with code 0; a bad command line prints the
    // same usage to standard error with code 2.
    if (parsed.help) {
        std::cout << tapete::platform::launchUsage("tapete");
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "tapete: " << parsed.error << "\n" << tapete::platform::launchUsage("tapete");
        return 2;
    }
    // Tested before the App is built, so a missing display ends in a plain message.
    if (!parsed.options->headless && !tapete::app::displayAvailable()) {
        std::cerr << "No display found (DISPLAY and WAYLAND_DISPLAY are not set): the game needs a window.\n"
                     "Run it without a window instead:  tapete --headless   (see tapete --help)\n";
        return 1;
    }
    // The options are moved out here, so parsed.options must not be read afterwards.
    tapete::app::App app(*std::move(parsed.options));
    return app.run();
}
