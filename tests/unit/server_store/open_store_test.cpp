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

// Binary mode and a full read make the later comparison exact, byte for byte.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// `OpenStore` gives a variant: index 0 is the store, index 1 the reason it could not open. An
// empty return therefore means the store did open, and that store is closed again on leaving this
// function.
std::string refusal(const std::string& dbArg) {
    auto opened = OpenStore(dbArg);
    if (opened.index() == 0) return "";
    return std::get<1>(opened);
}

TEST(OpenStore, MemoryAndFileStoresOpen) {
    tapete::testing::TempDir dir;
    for (const std::string& arg : {std::string(":memory:"), (dir.path() / "new.db").string()}) {
        auto opened = OpenStore(arg);
        // The streamed `std::get<1>` is evaluated only when the assertion fails. With a store in
        // the variant it would throw, so it must stay inside the failure message.
        ASSERT_EQ(opened.index(), 0u) << arg << ": " << std::get<1>(opened);
        EXPECT_TRUE(std::get<0>(opened)->createPlayer().ok()) << arg;
    }
    EXPECT_TRUE(fs::exists(dir.path() / "new.db"));
}

TEST(OpenStore, UnusableFilesAreReportedAndLeftAlone) {
    tapete::testing::TempDir dir;
    const fs::path text = dir.path() / "notes.txt";
    { std::ofstream(text) << "not a database, but somebody's data\n"; }
    // A database whose "players" table is someone else's.
    const fs::path foreign = dir.path() / "foreign.db";
    {
        // The table has the right name but not the store's columns, so a check for the name alone
        // would accept this file. SQLite is used directly to build it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE players (name TEXT); INSERT INTO players VALUES ('ana')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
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
    EXPECT_EQ(readBytes(text), "not a database, but somebody's data\n");
    EXPECT_NE(refusal(text.string()).find(text.string()), std::string::npos) << "the message names the file";
    // The foreign file is opened again with plain SQLite, because going through `OpenStore` could
    // not show what a refused open had left behind.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM players", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ana");
    sqlite3_finalize(st);
    // Preparing fails because the table does not exist. SQLite then sets `st` to null, and
    // finalizing a null statement does nothing, so the call below is fine either way.
    EXPECT_NE(sqlite3_prepare_v2(db, "SELECT * FROM month_points", -1, &st, nullptr), SQLITE_OK)
        << "nothing was added to the foreign database";
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace

// A file written before look-alikes were folded: its nicks are keyed again when it opens, so
// a look-alike of one is taken; two older nicks that fold alike both stay usable.
TEST(OpenStore, OlderNickKeysAreFoldedWhenTheFileOpens) {
    tapete::testing::TempDir dir;
    const std::string file = (dir.path() / "old.db").string();
    {
        // This first open creates the file and its tables. The inner scope closes the store before
        // SQLite writes rows into the same file.
        auto opened = OpenStore(file);
        ASSERT_EQ(opened.index(), 0u) << std::get<1>(opened);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The keys are merely lower-cased, as an older file has them. Player b's nick holds a Cyrillic
    // o (bytes D0 BE), so its key differs from 'zorro' byte for byte although both fold to the
    // same one. The é of player c is likewise unfolded.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO players (id, nick, nick_key, token_salt, token_hash) VALUES "
                           "('a', 'Zorro', 'zorro', '', ''), ('b', 'Z\xD0\xBErro', 'z\xD0\xBErro', '', ''),"
                           "('c', 'Jos\xC3\xA9', 'jos\xC3\xA9', '', '')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto opened = OpenStore(file);
    ASSERT_EQ(opened.index(), 0u) << std::get<1>(opened);
    auto& store = *std::get<0>(opened);
    auto me = store.createPlayer();
    ASSERT_TRUE(me);
    // Each is refused through a folded key: "ZORRO" and the Cyrillic spelling meet player a's, and
    // "Jose" meets that of "José". With the keys left as inserted, "Jose" would have been free.
    for (const char* nick : {"ZORRO", "Jose", "Z\u043Erro"})
        EXPECT_EQ(store.changeNick(me->player.id, nick).error(), StoreError::nickTaken) << nick;
    EXPECT_TRUE(store.changeNick(me->player.id, "Zorra").ok());
    // The older players keep their nicks; the first of two that fold alike may set it again,
    // the other may change it.
    EXPECT_TRUE(store.changeNick("a", "Zorro").ok());
    EXPECT_TRUE(store.changeNick("c", "Jos\u00E9").ok());
    // Player b still has this nick but does not own its folded key, which belongs to a, so even
    // setting its own nick again counts as taken.
    EXPECT_EQ(store.changeNick("b", "Z\u043Erro").error(), StoreError::nickTaken);
    EXPECT_TRUE(store.changeNick("b", "Zorrito").ok());
}
