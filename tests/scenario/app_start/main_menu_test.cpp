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
    ASSERT_EQ(entries->childCount(), 1u);
    EXPECT_EQ(entries->child(0)->name(), "Salir");
    EXPECT_NE(entries->child(0)->getBehaviour<engine::Button>(), nullptr);
    EXPECT_NE(platform::AppServices::find(world), nullptr);
}

TEST_F(MainMenu, ClickingSalirEndsTheApp) {
    Node* salir = world.find("CanvasMain(Clone)/Menu/Salir");
    ASSERT_NE(salir, nullptr);
    // A click beside the button does nothing.
    backend.click({salir->position().x, salir->position().y - 200});
    EXPECT_FALSE(world.quitRequested());
    backend.click(salir->position());
    EXPECT_TRUE(world.quitRequested());
}

TEST_F(MainMenu, BackKeyWithoutPopupDoesNothing) {
    backend.key(engine::Key::Back);
    backend.step();
    EXPECT_FALSE(world.quitRequested());
    EXPECT_NE(world.find("CanvasMain(Clone)"), nullptr);
}

}  // namespace
