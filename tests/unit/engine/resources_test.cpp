/*
 * Checks how engine resources are located and loaded, and how a sound object lives through frames.
 * The sheet tests write JSON into a temporary root, point a Resources at it and read the results
 * back, while a log sink gathers the lines they count. The root tests compare paths for different
 * folder layouts. The last test drives a World through a headless backend in fixed half-second
 * steps, so times can be compared exactly.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/HeadlessBackend.h"

using namespace tapete::engine;
namespace fs = std::filesystem;

namespace {

struct AssetDir : ::testing::Test {
  fs::path dir;
  std::vector<std::string> lines;
  void SetUp() override {
    // The name of a parameterised test contains a slash, as in GiveNullAndOneLogLine/Missing, so
    // dir may be nested and its parents have to be created too.
    dir = fs::temp_directory_path() /
          ("tapete-engine-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of an earlier run would otherwise supply a file that a test expects to be missing.
    fs::remove_all(dir);
    fs::create_directories(dir / "sheets");
    setLogSink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be detached before the fixture is destroyed.
    setLogSink(nullptr);
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the content is on disk before a
  // test asks for the sheet.
  void write(const std::string& name, const std::string& content) { std::ofstream(dir / "sheets" / name) << content; }
};

TEST_F(AssetDir, ASheetIsReadFromItsJsonWithoutThePicture) {
  write("Copa.json", R"({"sprites": [[0, 0, 64, 80], [64, 0, 32, 32]]})");
  Resources r;
  r.setRoot(dir);
  const SheetInfo* s = r.sheet("Copa");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->spriteCount(), 2);
  EXPECT_EQ(s->spriteSize(1), (Vec2{32, 32}));
  // Two sprites have indexes 0 and 1; index 2 is past the end and gives a zero size, not a
  // failure.
  EXPECT_EQ(s->spriteSize(2), (Vec2{0, 0}));
  EXPECT_EQ(r.sheetImagePath("Copa"), dir / "sheets" / "Copa.png");
  EXPECT_EQ(r.soundPath("voz0/paso"), dir / "sounds" / "voz0" / "paso.wav");
  EXPECT_TRUE(lines.empty());
}

struct BadSheet {
  const char* name;
  const char* content;  // null: no file at all
};

// AssetDir already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class BadSheets : public AssetDir, public ::testing::WithParamInterface<BadSheet> {};

TEST_P(BadSheets, GiveNullAndOneLogLine) {
  const BadSheet& c = GetParam();
  if (c.content) write(std::string(c.name) + ".json", c.content);
  Resources r;
  r.setRoot(dir);
  EXPECT_EQ(r.sheet(c.name), nullptr);
  EXPECT_EQ(r.sheet(c.name), nullptr);  // asked twice, logged once
  EXPECT_EQ(lines.size(), 1u);
}

// Test names accept only letters, digits and underscores, so the ".." case is renamed.
INSTANTIATE_TEST_SUITE_P(Cases, BadSheets,
                         ::testing::Values(BadSheet{"Missing", nullptr}, BadSheet{"NotJson", "{sprites"},
                                           BadSheet{"NoSprites", R"({"frames": []})"},
                                           BadSheet{"ShortRect", R"({"sprites": [[0, 0, 10]]})"},
                                           BadSheet{"TextRect", R"({"sprites": [["0", 0, 10, 10]]})"},
                                           BadSheet{"..", nullptr}),
                         [](const auto& info) { return std::string(info.param.name == std::string("..") ? "DotDot" : info.param.name); });

TEST_F(AssetDir, AFakeSheetSurvivesAChangeOfRoot) {
  Resources r;
  // Added before the root changes and with no JSON in dir, so a non-null result can only be this
  // registered sheet.
  r.addSheet({"AvataresBlack", std::vector<Rect>(144, Rect{0, 0, 64, 64}), {}});
  r.setRoot(dir);
  ASSERT_NE(r.sheet("AvataresBlack"), nullptr);
  EXPECT_EQ(r.sheet("AvataresBlack")->spriteCount(), 144);
}

TEST(ResourcesRoot, DefaultsToAssetsBesideTheExecutable) {
  Resources r;
  EXPECT_EQ(r.root(), Resources::executableDirectory() / "assets");
}

TEST(ResourcesRoot, AnInstalledAppFindsItsAssetsUnderShare) {
  const fs::path top = fs::temp_directory_path() / ("tapete-res-root-" + std::to_string(::getpid()));
  fs::remove_all(top);
  const fs::path bin = top / "usr" / "bin", share = top / "usr" / "share" / "tapete" / "assets";
  fs::create_directories(bin);
  // Nothing either side: the build-tree place, so the log names where assets were looked for.
  EXPECT_EQ(Resources::assetRootFor(bin), bin / "assets");
  // The folders appear one at a time because each expectation depends on which ones exist at that
  // moment.
  fs::create_directories(share);
  EXPECT_EQ(Resources::assetRootFor(bin), share);
  // A build tree's own folder wins over an installed copy.
  fs::create_directories(bin / "assets");
  EXPECT_EQ(Resources::assetRootFor(bin), bin / "assets");
  fs::remove_all(top);
}

// A sound object as the table makes them: a template with the clip, removing itself later.
TEST(SoundObject, PlaysWhenItStartsAndRemovesItself) {
  struct TiempoDeVida : Behaviour {
    double seconds;
    explicit TiempoDeVida(double s) : seconds(s) {}
    // The delay counts from start, at 1.0 here, so removal falls due at 3.0.
    void start() override { destroy(node(), seconds); }
  };
  World world;
  HeadlessBackend backend(world);
  world.registerTemplate("paso0", [](Node& root) {
    root.addBehaviour<SoundSource>("voz0/paso");
    root.addBehaviour<TiempoDeVida>(2.0);
  });
  backend.step(0.5);
  ASSERT_NE(world.instantiate("paso0"), nullptr);
  EXPECT_TRUE(backend.playedSounds().empty()) << "played when it starts, in the next frame";
  backend.step(0.5);
  ASSERT_EQ(backend.playedSounds().size(), 1u);
  EXPECT_EQ(backend.playedSounds()[0].clip, "voz0/paso");
  EXPECT_DOUBLE_EQ(backend.playedSounds()[0].gameTime, 1.0);
  // Three steps bring the clock from 1.0 to 2.5, still short of 3.0; the next step reaches it.
  backend.run(3, 0.5);
  EXPECT_NE(world.find("paso0(Clone)"), nullptr);
  backend.step(0.5);
  EXPECT_EQ(world.find("paso0(Clone)"), nullptr);
  EXPECT_EQ(backend.playedSounds().size(), 1u);
}

}  // namespace
