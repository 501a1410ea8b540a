/*
 * Checks the first screen on a headless backend: how its menu is built, that Salir asks the world
 * to quit, and that the Back key leaves it open. The fixture installs the services, registers the
 * screens and instantiates the first one, in that order, then steps one frame before each test
 * looks nodes up by path.
 */
#include <gtest/gtest.h>

#include "app/Screens.h"
#include "engine/Button.h"
#include "engine/HeadlessBackend.h"
#include "engine/World.h"
#include "platform/AppServices.h"

using namespace tapete;
using engine::Node;

namespace {

class MainMenu : public ::testing::Test {
protected:
    platform::MemorySettingsStore store;
    platform::FixedClock clock{{2025, 1, 2, 3, 4, 5}};
    platform::ScriptedRandom random;
    platform::LaunchOptions options;
    // Declared after the store, clock, random source and options, so it is destroyed before them;
    // the backend refers to the world and therefore follows it.
    engine::World world;
    engine::HeadlessBackend backend{world};

    void SetUp() override {
        platform::AppServices::install(world, store, clock, random, options);
        app::registerScreens(world);
        ASSERT_NE(world.instantiate(app::kFirstScreen), nullptr);
        backend.step();
    }
};

TEST_F(MainMenu, OpensAsCanvasMainCloneWithTheEntriesThatExist) {
    Node* menu = world.find("CanvasMain(Clone)");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(world.find("CanvasMain(Clone)/Titulo"), nullptr);
    EXPECT_EQ(world.find("CanvasMain(Clone)/Titulo")->text()->text(), "Tapete");
    Node* entries = world.find("CanvasMain(Clone)/Menu");
    ASSERT_NE(entries, nullptr);
    // The entries offered depend on the screens registered (tests/scenario/menus); Salir comes last.
    ASSERT_GE(entries->childCount(), 1u);
    // The index is unsigned, so the count check above must stop the test on an empty menu before 1
    // is subtracted.
    Node* last = entries->child(entries->childCount() - 1);
    EXPECT_EQ(last->name(), "Salir");
    for (std::size_t i = 0; i < entries->childCount(); ++i)
        EXPECT_NE(entries->child(i)->getBehaviour<engine::Button>(), nullptr) << entries->child(i)->name();
    EXPECT_NE(platform::AppServices::find(world), nullptr);
}

TEST_F(MainMenu, ClickingSalirEndsTheApp) {
    Node* salir = world.find("CanvasMain(Clone)/Menu/Salir");
    ASSERT_NE(salir, nullptr);
    // A click beside the button does nothing.
    backend.click({salir->position().x + 300, salir->position().y});
    EXPECT_FALSE(world.quitRequested());
    backend.click(salir->position());
    EXPECT_TRUE(world.quitRequested());
}

TEST_F(MainMenu, BackKeyWithoutPopupDoesNothing) {
    backend.key(engine::Key::Back);
    // One more frame, so that a reaction to the key that came a frame late would be caught too.
    backend.step();
    EXPECT_FALSE(world.quitRequested());
    EXPECT_NE(world.find("CanvasMain(Clone)"), nullptr);
}

}  // namespace
