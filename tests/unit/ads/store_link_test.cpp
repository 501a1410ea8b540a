// The app-store link: the page address from a package identifier, handed to the opener as one
// argument; the real launcher starts a program without a shell.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/AppStoreLink.h"
#include "platform/Log.h"

namespace tapete::prueba {
namespace {

// Records each argument list instead of starting a program, and reports success so that open() can
// return true.
class Grabado final : public platform::Launcher {
public:
    std::vector<std::vector<std::string>> lanzados;
    bool launch(const std::vector<std::string>& argv) override {
        lanzados.push_back(argv);
        return true;
    }
};

TEST(AppStoreLink, PackageIdentifiers) {
    struct Caso {
        const char* id;
        bool valido;
    };
    // Valid names are ASCII letters, digits and underscores in parts joined by single dots, each
    // part starting with a letter. A single part such as "a" is enough. Shell and URL characters,
    // spaces and accented letters are refused.
    for (const Caso c : {Caso{"es.tapete.juego", true}, {"a", true}, {"Com.Ejemplo_2.x9", true},
                         {"", false}, {".es.tapete", false}, {"es.tapete.", false}, {"es..tapete", false},
                         {"es.2tapete", false}, {"_es.tapete", false}, {"es.tapete;rm -rf ~", false},
                         {"es.tapete&id=otro", false}, {"es.tapete juego", false}, {"-es.tapete", false},
                         {"es.tapete/../x", false}, {"es.tapeté", false}})
        EXPECT_EQ(platform::AppStoreLink::validPackageId(c.id), c.valido) << c.id;
}

TEST(AppStoreLink, OpensThePageWithTheOpenerAsOneArgument) {
    Grabado g;
    platform::AppStoreLink link(g);
    EXPECT_TRUE(link.open("es.tapete.juego"));
    ASSERT_EQ(g.lanzados.size(), 1u);
    EXPECT_EQ(g.lanzados[0],
              (std::vector<std::string>{"xdg-open", "https://play.google.com/store/apps/details?id=es.tapete.juego"}));

    // The identifier is appended directly to the given prefix, so the prefix has to end in "id="
    // itself.
    platform::AppStoreLink otro(g, "https://tienda.test/app?id=", "abrir");
    EXPECT_TRUE(otro.open("x.y"));
    EXPECT_EQ(g.lanzados.back(), (std::vector<std::string>{"abrir", "https://tienda.test/app?id=x.y"}));
}

TEST(AppStoreLink, AnInvalidIdentifierOpensNothingAndIsLogged) {
    platform::LogCapture log;
    Grabado g;
    platform::AppStoreLink link(g);
    EXPECT_FALSE(link.open("es.tapete;reboot"));
    // The check comes before the launcher is called, so a refused identifier never reaches it.
    EXPECT_TRUE(g.lanzados.empty());
    EXPECT_TRUE(log.contains("not a package identifier"));
}

// The arguments reach the program as they are: a shell would split this name and run the rest.
TEST(SpawnLauncher, StartsTheProgramWithItsArgumentsAsGiven) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("tapete-lanzador-" + std::to_string(::getpid()));
    // A file left by an earlier run with the same id would let the test pass without the launch
    // doing anything.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path raro = dir / "a b;touch c";
    platform::SpawnLauncher lanzador;
    ASSERT_TRUE(lanzador.launch({"touch", raro.string()}));
    // The program may still be running when launch() returns, so the file is polled for, up to 10
    // s.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(raro) && std::chrono::steady_clock::now() < fin)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(fs::exists(raro));
    fs::remove_all(dir);
}

TEST(SpawnLauncher, AProgramThatDoesNotExistIsAFailureWithALogLine) {
    platform::LogCapture log;
    platform::SpawnLauncher lanzador;
    EXPECT_FALSE(lanzador.launch({"tapete-no-existe-este-programa", "x"}));
    // An empty list has no program name to start and must also come back as a failure.
    EXPECT_FALSE(lanzador.launch({}));
    EXPECT_TRUE(log.contains("tapete-no-existe-este-programa"));
}

}  // namespace
}  // namespace tapete::prueba
