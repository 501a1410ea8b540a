/*
 * Exercises SqliteSettingsStore on real files in a temporary directory, checking what it returns,
 * what bytes reach the disk and what it logs. Most tests follow one path: write through a store,
 * let it close, change or inspect the files beside it, then open another store on the same
 * directory. Since the stores share nothing but that directory, a value read by the second one
 * must have come from disk. Closing a store before its files are altered and starting a LogCapture
 * before the action it watches are the two orders the tests depend on.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <random>

#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "StoreFiles.h"
#include "TempDir.h"

namespace fs = std::filesystem;
using tapete::platform::LogCapture;
using tapete::platform::SqliteSettingsStore;
using namespace tapete::testing;

namespace {

// The stored bytes of one key, read past the store.
std::string rawValue(const fs::path& db, const char* key) {
    // Uses a second, read-only connection, so it can look at the table while the store under test
    // is still open and it sees what that store has committed. A missing key yields an empty
    // string.
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr);
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, which holds here
    // because key outlives the statement.
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW)
        out.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)), std::size_t(sqlite3_column_bytes(st, 0)));
    // The statement must be finalized before the close, since sqlite3_close refuses with
    // SQLITE_BUSY while one is outstanding.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// Every file of the store (database, WAL) as one byte string.
std::string storeBytes(const fs::path& dir) {
    // Directory order is unspecified, so the result suits searching for a substring and not
    // comparing two snapshots. The name prefix leaves settings.key out.
    std::string all;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("settings.db")) all += readBytes(e.path());
    return all;
}

// GoogleTest builds a new fixture object for each test, so each test starts with its own
// directory. Calling open() again reuses that directory, and the returned pointer owns the store:
// the end of its scope, or of the statement when it is a temporary, closes it.
class SettingsStoreTest : public ::testing::Test {
protected:
    tapete::testing::TempDir dir;
    std::unique_ptr<SqliteSettingsStore> open() { return SqliteSettingsStore::open(dir.path()); }
};

TEST_F(SettingsStoreTest, ValuesSurviveReopening) {
    {
        // The inner block ends this store's life before the second one opens, so the later reads
        // cannot be answered from its memory.
        auto s = open();
        ASSERT_TRUE(s->persistent());
        EXPECT_EQ(s->file(), dir.path() / "settings.db");
        EXPECT_TRUE(s->setString("nick", "Paco"));
        EXPECT_TRUE(s->setString("idavatar", "-1"));
        EXPECT_TRUE(s->setString("vacio", ""));
        EXPECT_TRUE(s->setInt("voz", 1));
        // The two ends of the 32-bit range show that neither sign nor width is lost on the way to
        // the database and back.
        EXPECT_TRUE(s->setInt("puntos", INT32_MIN));
        EXPECT_TRUE(s->setInt("PG", INT32_MAX));
        // The two escapes are the UTF-8 bytes of one accented letter, so the token must come back
        // byte for byte and not merely as ASCII.
        EXPECT_TRUE(s->setString("token", "t0k\xC3\xA9n-secret"));
        EXPECT_TRUE(s->setString("Mesa", "M-7"));
        EXPECT_TRUE(s->setString("Mesa", "M-8"));  // overwrite
        EXPECT_TRUE(s->setString("Asiento", "2"));
        // Removes a key that was really written, so its absence after reopening proves that the
        // deletion was stored too.
        EXPECT_TRUE(s->remove("Asiento"));
    }
    auto s = open();
    EXPECT_EQ(s->getString("nick"), "Paco");
    EXPECT_EQ(s->getString("idavatar"), "-1");
    EXPECT_EQ(s->getString("vacio"), "");  // an empty text is a value, not a missing key
    EXPECT_TRUE(s->has("vacio"));
    EXPECT_EQ(s->getInt("voz"), 1);
    EXPECT_EQ(s->getInt("puntos"), INT32_MIN);
    EXPECT_EQ(s->getInt("PG"), INT32_MAX);
    EXPECT_EQ(s->getString("token"), "t0k\xC3\xA9n-secret");
    EXPECT_EQ(s->getString("Mesa"), "M-8");
    EXPECT_FALSE(s->has("Asiento"));
    EXPECT_EQ(s->getString("Asiento"), std::nullopt);
}

TEST_F(SettingsStoreTest, MissingKeysGiveTheDefaults) {
    auto s = open();
    // Without a default, a missing text gives nullopt, which keeps it distinct from a stored empty
    // text; a missing integer gives 0.
    EXPECT_EQ(s->getString("id"), std::nullopt);
    EXPECT_EQ(s->getString("id", "x"), "x");
    EXPECT_EQ(s->getString("token"), std::nullopt);
    EXPECT_EQ(s->getInt("voz"), 0);
    EXPECT_EQ(s->getInt("puntos", 42), 42);
    EXPECT_FALSE(s->has("HoraConexion"));
    // Removing a key that does not exist counts as success, so callers need not call has() first.
    EXPECT_TRUE(s->remove("never-written"));
    // A key holding the other kind reads as missing rather than as a converted value.
    s->setInt("n", 5);
    // The text looks like a number on purpose: a converting read would give 12, while the expected
    // answer is the default, -3.
    s->setString("s", "12");
    EXPECT_EQ(s->getString("n"), std::nullopt);
    EXPECT_EQ(s->getInt("s", -3), -3);
    // The store file exists from the first start, even with nothing written.
    EXPECT_TRUE(fs::exists(dir.path() / "settings.db"));
}

TEST_F(SettingsStoreTest, KeysAndValuesAreStoredLiterally) {
    // Quotes, SQL fragments, LIKE and GLOB wildcards and an embedded NUL each serve as a key and
    // as a value. The last one needs its explicit length of 10, because construction from a plain
    // literal would stop at the NUL and leave "nul".
    const std::string nasty[] = {
        "a'b",
        "x\"); DROP TABLE settings; --",
        "' OR '1'='1",
        "%_*?",
        std::string("nul\0inside", 10),
    };
    {
        auto s = open();
        for (std::size_t i = 0; i < std::size(nasty); ++i) {
            // Each key gets the next string as its value, and the last wraps round: for i = 4 the
            // value is nasty[0], "a'b". A mix-up between keys therefore shows as a wrong value.
            ASSERT_TRUE(s->setString(nasty[i], nasty[(i + 1) % std::size(nasty)]));
            // The "#" gives the integer a key of its own; under the same key it would replace the
            // text just written.
            ASSERT_TRUE(s->setInt(nasty[i] + "#", std::int32_t(i)));
        }
    }
    auto s = open();
    for (std::size_t i = 0; i < std::size(nasty); ++i) {
        EXPECT_EQ(s->getString(nasty[i]), nasty[(i + 1) % std::size(nasty)]) << i;
        EXPECT_EQ(s->getInt(nasty[i] + "#", -1), std::int32_t(i)) << i;
    }
    // Neither a wildcard nor a truncated key matches another key.
    EXPECT_FALSE(s->has("%"));
    // This would match if the key were cut at its first NUL byte when bound or compared.
    EXPECT_FALSE(s->has("nul"));
    // Spliced into a statement, this text could turn the condition true for every row. The
    // surviving "a'b" key below shows that just the one row went.
    EXPECT_TRUE(s->remove("' OR '1'='1"));
    EXPECT_FALSE(s->has("' OR '1'='1"));
    EXPECT_TRUE(s->has("a'b"));
}

TEST_F(SettingsStoreTest, TokenIsSealedAtRestAndNeverLogged) {
    const std::string token = "Zq8-very-recognisable-token-4711";
    // Started before the first store, so the final search covers the write, the read and the
    // reopening.
    LogCapture log;
    {
        auto s = open();
        ASSERT_TRUE(s->setString("token", token));
        ASSERT_TRUE(s->setString("nick", "plain-nick-value"));
        EXPECT_EQ(s->getString("token"), token);
    }
    // Taken once the store has closed, and read from the files directly so that nothing can unseal
    // the token on the way.
    const std::string raw = storeBytes(dir.path());
    EXPECT_NE(raw.find("plain-nick-value"), std::string::npos);  // proves the byte search works
    EXPECT_EQ(raw.find(token), std::string::npos);
    // Looks for a fragment as well, which would catch a token stored in pieces or with only its
    // ends altered.
    EXPECT_EQ(raw.find("very-recognisable"), std::string::npos);

    const fs::path keyFile = dir.path() / "settings.key";
    ASSERT_TRUE(fs::exists(keyFile));
    struct stat st {};
    ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions: read
    // and write for the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::file_size(keyFile), 32u);

    // A new store has to load the key from the file to unseal the token, so this ties the key file
    // to the sealed value.
    EXPECT_EQ(open()->getString("token"), token);
    EXPECT_EQ(log.text().find(token), std::string::npos);
}

TEST_F(SettingsStoreTest, EachTokenWriteUsesAFreshNonce) {
    auto s = open();
    ASSERT_TRUE(s->setString("token", "same"));
    // The store stays open here; the separate connection sees the first write because it is
    // already committed.
    const std::string first = rawValue(dir.path() / "settings.db", "token");
    ASSERT_TRUE(s->setString("token", "same"));
    const std::string second = rawValue(dir.path() / "settings.db", "token");
    // For the four letters of "same" this asks for at least 24 + 16 + 4 = 44 bytes; a longer
    // record also passes.
    EXPECT_GE(first.size(), 24u + 16u + 4u);  // nonce, tag, text
    // Same text and same key, so the stored bytes can differ only through the nonce. A repeated
    // nonce would produce an identical record.
    EXPECT_NE(first, second);
    EXPECT_EQ(s->getString("token"), "same");
}

TEST_F(SettingsStoreTest, TokenWithoutItsKeyFileReadsAsMissing) {
    // The temporary store is gone at the end of this statement, leaving a sealed token and its key
    // file on disk for the steps below.
    open()->setString("token", "secret-one");
    LogCapture log;

    // Key file gone: no value, a log line, and the next token write makes a new key.
    fs::remove(dir.path() / "settings.key");
    {
        auto s = open();
        // Reading comes before writing here: the write below creates a new key, after which the
        // old token is replaced and the missing-key path can no longer be seen.
        EXPECT_EQ(s->getString("token"), std::nullopt);
        EXPECT_TRUE(log.contains("key file"));
        EXPECT_TRUE(s->setString("token", "secret-two"));
        EXPECT_EQ(s->getString("token"), "secret-two");
    }
    // Opening once more proves that the new key reached the file and was not just held in memory.
    EXPECT_EQ(open()->getString("token"), "secret-two");

    // Key file damaged: no value; the next write moves it aside rather than overwriting it.
    { std::ofstream(dir.path() / "settings.key", std::ios::binary | std::ios::trunc) << "short"; }
    {
        auto s = open();
        EXPECT_EQ(s->getString("token"), std::nullopt);
        EXPECT_TRUE(s->setString("token", "secret-three"));
    }
    // The damaged file must still exist under its new name with its five bytes intact, so a key
    // that might be recovered is not destroyed.
    auto moved = filesStartingWith(dir.path(), "settings.key.corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readBytes(moved[0]), "short");
    EXPECT_EQ(open()->getString("token"), "secret-three");

    // A different key: the seal does not open.
    {
        std::ofstream out(dir.path() / "settings.key", std::ios::binary | std::ios::trunc);
        // This key has the right length, 32 bytes, so it passes as a key file and the failure
        // comes later, when the seal is checked.
        out << std::string(32, 'k');
    }
    EXPECT_EQ(open()->getString("token"), std::nullopt);
    EXPECT_TRUE(log.contains("does not open"));
    // The capture began after "secret-one" was written but before every later step, so it covers
    // the failed reads as well as the successful writes.
    for (const char* secret : {"secret-one", "secret-two", "secret-three"})
        EXPECT_EQ(log.text().find(secret), std::string::npos) << secret;
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideAndAFreshStoreUsed) {
    std::string garbage(8192, '\0');
    // The fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 gen(7);
    for (auto& c : garbage) c = char(gen());
    { std::ofstream(dir.path() / "settings.db", std::ios::binary) << garbage; }

    LogCapture log;
    auto s = open();
    ASSERT_TRUE(s->persistent());
    auto moved = filesStartingWith(dir.path(), "settings.db.corrupt-");
    // Must be an assertion that stops the test, since moved[0] is used next.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(readBytes(moved[0]) == garbage) << "kept byte for byte, not overwritten";
    EXPECT_TRUE(log.contains("moved it to " + moved[0].string()));

    EXPECT_EQ(s->getString("nick"), std::nullopt);
    EXPECT_TRUE(s->setString("nick", "Ana"));
    // Closes the store before the next one opens, so "Ana" has to come from the file.
    s.reset();
    EXPECT_EQ(open()->getString("nick"), "Ana");
    // Still one: the second start accepted the fresh database instead of moving it aside again.
    EXPECT_EQ(filesStartingWith(dir.path(), "settings.db.corrupt-").size(), 1u);
}

TEST_F(SettingsStoreTest, DamagedOrForeignDatabasesAreMovedAside) {
    // The lambdas below capture nothing, so they convert to this plain function pointer. Each one
    // leaves a bad settings.db at the given path, with no connection open.
    struct Case {
        const char* name;
        void (*make)(const fs::path& db);
    };
    const Case cases[] = {
        {"pages overwritten after the header",
         [](const fs::path& db) {
             { SqliteSettingsStore::open(db.parent_path())->setString("x", "y"); }
             // The side files must go, because SQLite could otherwise take intact pages from the
             // write-ahead log in place of the overwritten ones.
             fs::remove(db.string() + "-wal");
             fs::remove(db.string() + "-shm");
             const std::string good = readBytes(db);
             std::ofstream out(db, std::ios::binary | std::ios::trunc);
             // The first 100 bytes are the SQLite file header. Keeping them makes the file pass
             // for a database until its pages are read; an 8192-byte file would keep 100 bytes and
             // get 8092 of 0xff.
             out << good.substr(0, 100) << std::string(good.size() - 100, '\xff');
         }},
        {"another program's database",
         [](const fs::path& db) {
             sqlite3* h = nullptr;
             sqlite3_open(db.c_str(), &h);
             // A sound database whose table has the expected name but no key or value column, so
             // neither the file format nor the table name is enough to accept it.
             sqlite3_exec(h, "CREATE TABLE settings (a, b, c); INSERT INTO settings VALUES (1, 2, 3);", nullptr,
                          nullptr, nullptr);
             sqlite3_close(h);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a directory of its own, or the file moved aside by the first case would
        // satisfy the search in the second.
        tapete::testing::TempDir d;
        const fs::path db = d.path() / "settings.db";
        c.make(db);
        // The snapshot must precede the open, as it is the reference for what the moved file
        // should contain.
        const std::string before = readBytes(db);
        LogCapture log;
        auto s = SqliteSettingsStore::open(d.path());
        auto moved = filesStartingWith(d.path(), "settings.db.corrupt-");
        ASSERT_FALSE(moved.empty());
        EXPECT_TRUE(readBytes(moved[0]) == before) << "the file was changed before it was moved aside";
        EXPECT_TRUE(log.contains("could not be read as a settings database"));
        EXPECT_TRUE(s->persistent());
        EXPECT_TRUE(s->setInt("voz", 1));
        EXPECT_EQ(s->getInt("voz"), 1);
    }
}

TEST_F(SettingsStoreTest, UnusableDataDirectoryFallsBackToMemory) {
    // A regular file stands where a parent directory is needed, so creating the path fails
    // whatever rights the user running the test has.
    const fs::path blocker = dir.path() / "file-not-dir";
    { std::ofstream(blocker) << "x"; }
    LogCapture log;
    auto s = SqliteSettingsStore::open(blocker / "tapete");
    EXPECT_FALSE(s->persistent());
    EXPECT_TRUE(log.contains("in memory"));
    // The token goes through the memory store too, so sealing must not depend on a key file that
    // cannot be written here.
    EXPECT_TRUE(s->setString("token", "mem"));
    EXPECT_EQ(s->getString("token"), "mem");
    EXPECT_TRUE(s->setInt("voz", 1));
    EXPECT_EQ(s->getInt("voz"), 1);
}

TEST_F(SettingsStoreTest, DataDirectoryIsCreated) {
    // Three levels are missing, so creating only the last directory would fail.
    auto s = SqliteSettingsStore::open(dir.path() / "deep" / "er" / "tapete");
    EXPECT_TRUE(s->persistent());
    EXPECT_TRUE(fs::exists(dir.path() / "deep/er/tapete/settings.db"));
}

TEST_F(SettingsStoreTest, AGroupWriteStoresEveryValueOrNone) {
    const fs::path db = dir.path() / "settings.db";
    {
        auto s = open();
        ASSERT_TRUE(storeIdentity(*s, identity(1)));
        // Storing a second identity over the first makes sure the rows exist, which the update
        // trigger below relies on.
        ASSERT_TRUE(storeIdentity(*s, identity(2)));
        EXPECT_EQ(storedIdentity(*s), identity(2));
        // An empty group succeeds and changes nothing, as the next check confirms.
        EXPECT_TRUE(s->setAll({}));
    }
    EXPECT_EQ(storedIdentity(*open()), identity(2));

    // The fifth of six values is refused: the four before it must not stay stored.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    // RAISE(ABORT) undoes just the failing statement and leaves the surrounding transaction open,
    // so the earlier values vanish only if the store rolls the group back itself. The trigger is
    // saved in the database file and is therefore still active for the stores opened below.
    ASSERT_EQ(sqlite3_exec(h,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON settings WHEN NEW.key = 'voz' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
    {
        LogCapture log;
        auto s = open();
        EXPECT_FALSE(storeIdentity(*s, identity(3)));
        EXPECT_TRUE(log.contains("could not store \"voz\"")) << log.text();
        // Read through the same store, so it also shows that no half-written group is visible on
        // its own connection.
        EXPECT_EQ(storedIdentity(*s), identity(2));
        // The store is still usable after the failed group.
        EXPECT_TRUE(s->setString("nick", "Ana"));
    }
    auto s = open();
    // Only this single write differs from the second identity; the id and token checked below must
    // still be the old ones.
    EXPECT_EQ(s->getString("nick"), "Ana");
    EXPECT_EQ(s->getString("id"), "id-2");
    EXPECT_EQ(s->getString("token"), "token-2");
}

TEST_F(SettingsStoreTest, AKeyFileOthersMayReadIsMadePrivate) {
    const fs::path keyFile = dir.path() / "settings.key";
    ASSERT_TRUE(open()->setString("token", "secret-one"));
    // Group and others, group alone, others alone, and both with write access: a check of just one
    // class would miss a case.
    for (mode_t loose : {0644, 0640, 0604, 0666}) {
        SCOPED_TRACE(loose);
        // Each pass has to loosen the file again, because the open in the previous pass tightened
        // it. Unlike the mode given at creation, chmod is not filtered by the umask.
        ASSERT_EQ(::chmod(keyFile.c_str(), loose), 0);
        LogCapture log;
        EXPECT_EQ(open()->getString("token"), "secret-one");
        EXPECT_EQ(fs::status(keyFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(log.contains("could be read by others")) << log.text();
        EXPECT_TRUE(log.contains("made it private (0600)")) << log.text();
        EXPECT_EQ(log.text().find("secret-one"), std::string::npos);
    }
    // Already private: not a word.
    LogCapture log;
    // The last pass left the file at 0600, so this open has nothing to mend and must log no line
    // at all.
    EXPECT_EQ(open()->getString("token"), "secret-one");
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

TEST_F(SettingsStoreTest, ADanglingLinkInPlaceOfTheKeyFileIsReplaced) {
    const fs::path keyFile = dir.path() / "settings.key";
    // The parent directory "gone" is never created, so the link has no target and nothing could be
    // written through it.
    const fs::path target = dir.path() / "gone" / "settings.key";
    ASSERT_TRUE(open()->setString("token", "secret-one"));
    fs::remove(keyFile);
    // A dangling link is a special case because fs::exists follows links and reports it as absent,
    // although the name is taken.
    fs::create_symlink(target, keyFile);

    LogCapture log;
    {
        auto s = open();
        EXPECT_EQ(s->getString("token"), std::nullopt);  // sealed with a key that is gone
        EXPECT_TRUE(s->setString("token", "secret-two"));
        EXPECT_EQ(s->getString("token"), "secret-two");
    }
    EXPECT_TRUE(log.contains("was a link to the missing " + target.string())) << log.text();
    EXPECT_TRUE(log.contains("replaced the link with a new key file")) << log.text();
    // is_symlink looks at the name itself, while is_regular_file and status follow a link. Without
    // this check a link to a proper file would pass the next two.
    EXPECT_FALSE(fs::is_symlink(keyFile));
    EXPECT_TRUE(fs::is_regular_file(keyFile));
    EXPECT_EQ(fs::status(keyFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(target)) << "the link's target is not created";
    EXPECT_EQ(open()->getString("token"), "secret-two");
}

}  // namespace
