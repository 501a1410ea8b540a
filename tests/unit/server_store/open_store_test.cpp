// Which store a --db value opens, and what happens with files that cannot serve.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "PlayerStore.h"
#include "TempDir.h"

namespace {

using namespace tapete::server;
namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
    // Binary mode, so the bytes are compared exactly as they are on disk.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives the error message, or an empty string when the store opened; a store that did open is
// closed again on return.
std::string refusal(const std::string& dbArg) {
    auto opened = OpenStore(dbArg);
    if (opened.index() == 0) return "";
    return std::get<1>(opened);
}

TEST(OpenStore, MemoryAndFileStoresOpen) {
    tapete::testing::TempDir dir;
    for (const std::string& arg : {std::string(":memory:"), (dir.path() / "new.db").string()}) {
        auto opened = OpenStore(arg);
        // The message is built only when the check fails. On success get<1> would throw, because
        // the result then holds the store.
        ASSERT_EQ(opened.index(), 0u) << arg << ": " << std::get<1>(opened);
        EXPECT_TRUE(std::get<0>(opened)->createPlayer().ok()) << arg;
    }
    // A path that does not exist yet is created, not refused.
    EXPECT_TRUE(fs::exists(dir.path() / "new.db"));
}

TEST(OpenStore, UnusableFilesAreReportedAndLeftAlone) {
    tapete::testing::TempDir dir;
    const fs::path text = dir.path() / "notes.txt";
    { std::ofstream(text) << "not a database, but somebody's data\n"; }
    // A database whose "players" table is someone else's.
    const fs::path foreign = dir.path() / "foreign.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE players (name TEXT); INSERT INTO players VALUES ('ana')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        // Closed before OpenStore sees the file, so the refusal comes from its contents and not
        // from this connection.
        sqlite3_close(db);
    }
    struct Case {
        const char* what;
        std::string arg;
    } cases[] = {
        {"empty", ""},
        {"a directory", dir.path().string()},
        {"a missing directory", (dir.path() / "missing" / "players.db").string()},
        {"a text file", text.string()},
        {"another program's database", foreign.string()},
    };
    for (const auto& c : cases) EXPECT_NE(refusal(c.arg), "") << c.what;
    // A refusal must not have overwritten or cut the file.
    EXPECT_EQ(readBytes(text), "not a database, but somebody's data\n");
    EXPECT_NE(refusal(text.string()).find(text.string()), std::string::npos) << "the message names the file";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM players", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // SQLite returns unsigned char, hence the cast. The text belongs to the statement and has to
    // be compared before it is finalized.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ana");
    sqlite3_finalize(st);
    // Preparing fails when the table does not exist, which is the expected result here.
    EXPECT_NE(sqlite3_prepare_v2(db, "SELECT * FROM month_points", -1, &st, nullptr), SQLITE_OK)
        << "nothing was added to the foreign database";
    // After the failed prepare st is null, and finalizing null does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace
