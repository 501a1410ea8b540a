// The settings store on a disk that refuses it: full, read-only, unreadable; and a writer killed
// in the middle of its syncs. A store is given up only when it is not a database: every other
// failure keeps the file and the identity in it for the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "ChildProcess.h"
#include "StoreFiles.h"
#include "TempDir.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace fs = std::filesystem;
using tapete::platform::LogCapture;
using tapete::platform::SqliteSettingsStore;
using namespace tapete::testing;

namespace {

std::unique_ptr<SqliteSettingsStore> openStore(const fs::path& dir) { return SqliteSettingsStore::open(dir); }

// Writes into `file` until the file system has no byte left.
void fillDisk(const fs::path& file) {
    // On a disk that is already full even creating the file may fail; the function then returns
    // without a word, and the caller's checks tell.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    static const std::string chunk(64 * 1024, 'x');
    // Large blocks fill most of the space quickly, then smaller ones take what is left, down to
    // single bytes. A short or failed write ends the loop for that size.
    for (std::size_t size : {chunk.size(), std::size_t(4096), std::size_t(1)})
        while (::write(fd, chunk.data(), size) == ssize_t(size)) {
        }
    ::close(fd);
}

// The error code version does not throw, so a file that is already gone is no problem.
void removeFile(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

TEST(SettingsStoreDisk, AFullDiskKeepsTheStoreAndShowsItsIdentity) {
    TempDir dir;
    // The child leaves through _exit, so the TempDir is destroyed only in the parent, and the
    // small disk mounted here goes away with the child.
    const std::string report = inChild([&](Checks& c) {
        if (std::string why = mountSmallDisk(dir.path(), 512 * 1024); !why.empty()) return c.expect(false, why);
        const fs::path db = dir.path() / "settings.db";
        const fs::path filler = dir.path() / "filler";
        // The store is a temporary that closes at the end of this statement, so the bytes read
        // next are those of a closed database.
        c.expect(storeIdentity(*openStore(dir.path()), identity(1)), "the first sync is stored");
        const std::string before = readBytes(db);

        fillDisk(filler);
        {
            // The capture has to start before the store is opened, as the expected line is written
            // while opening.
            LogCapture log;
            auto s = openStore(dir.path());
            c.expect(s->persistent() && s->readOnly(), "a full disk at start opens the file read-only");
            c.expect(storedIdentity(*s) == identity(1), "the stored identity is shown: " + describe(storedIdentity(*s)));
            c.expect(!storeIdentity(*s, identity(2)), "a sync cannot be stored");
            // A store opened read-only keeps refused writes in memory for the run, so reads give
            // identity 2 while the file still holds identity 1.
            c.expect(storedIdentity(*s) == identity(2), "but the run sees it: " + describe(storedIdentity(*s)));
            c.expect(log.lines().size() == 1 && log.contains("cannot be written") &&
                         log.contains("tried again at the next start"),
                     "one log line says so:\n" + log.text());
        }
        c.expect(filesStartingWith(dir.path(), "settings.db.corrupt-").empty(), "nothing is moved aside");
        c.expect(readBytes(db) == before, "the file is left as it was");

        // Space again: the next start writes; a disk that fills during a sync loses only that sync.
        removeFile(filler);
        {
            auto s = openStore(dir.path());
            c.expect(s->persistent() && !s->readOnly(), "with space the store is writable again");
            c.expect(storedIdentity(*s) == identity(1), "the identity survived the full disk");
            fillDisk(filler);
            c.expect(!storeIdentity(*s, identity(3)), "a sync on a full disk fails");
            // Unlike the read-only case above, a writable store whose sync fails goes back to the
            // last stored identity: none of the six keys of identity 3 may show.
            c.expect(storedIdentity(*s) == identity(1), "and leaves none of itself: " + describe(storedIdentity(*s)));
            removeFile(filler);
            c.expect(storeIdentity(*s, identity(4)), "once space is freed a sync is stored");
        }
        c.expect(storedIdentity(*openStore(dir.path())) == identity(4), "and it is there at the next start");
    });
    EXPECT_EQ(report, "");
}

// Root ignores file modes, so under root each case runs as an ordinary user.
TEST(SettingsStoreDisk, NoPermissionKeepsTheStoreAndUsesWhatCanBeRead) {
    struct Case {
        const char* what;
        const char* path;  // under the data directory; "" is the directory itself
        mode_t mode;
        bool readable;
    };
    // With mode 0555 on the directory the database can be read but no file can be created beside
    // it. With 0444 only the file itself refuses writes. The two modes of 0 take away reading as
    // well, so the store can only live in memory.
    const Case cases[] = {
        {"read-only data directory", "", 0555, true},
        {"write-protected file", "settings.db", 0444, true},
        {"unreadable file (chmod 000)", "settings.db", 0, false},
        {"unreadable data directory (chmod 000)", "", 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempDir dir;
        // Ownership is handed over before the fork, while the process may still be root; after
        // dropToNobody the child could not do it.
        giveToNobody(dir.path());
        const std::string report = inChild([&](Checks& c) {
            if (!dropToNobody()) return c.expect(false, "could not become an ordinary user");
            const fs::path db = dir.path() / "settings.db";
            const fs::path locked = dir.path() / k.path;
            c.expect(storeIdentity(*openStore(dir.path()), identity(1)), "the first sync is stored");
            const std::string before = readBytes(db);
            // The mode to restore later. A directory needs the execute bit to be entered, a file
            // does not.
            const mode_t mode = fs::is_directory(locked) ? 0700 : 0600;

            ::chmod(locked.c_str(), k.mode);
            {
                LogCapture log;
                auto s = openStore(dir.path());
                if (k.readable) {
                    c.expect(s->persistent() && s->readOnly(), "the file is used read-only");
                    c.expect(storedIdentity(*s) == identity(1),
                             "the stored identity is shown: " + describe(storedIdentity(*s)));
                    c.expect(log.lines().size() == 1 && log.contains("cannot be written"),
                             "one log line says so:\n" + log.text());
                    c.expect(!s->setString("nick", "Otra"), "a write is not stored");
                    c.expect(s->getString("nick") == "Otra", "but later reads of the run see it");
                    s->remove("nick");
                    c.expect(!s->has("nick"), "and a removal too");
                } else {
                    c.expect(!s->persistent(), "the settings live in memory");
                    c.expect(log.lines().size() == 1 && log.contains("left as it is and tried again at the next start"),
                             "one log line says so:\n" + log.text());
                }
                // The count is taken again after the writes, so a warning repeated for each
                // refused write would fail here.
                c.expect(log.lines().size() == 1, "and no more lines after writes:\n" + log.text());
            }
            ::chmod(locked.c_str(), mode);
            c.expect(filesStartingWith(dir.path(), "settings.db.corrupt-").empty(), "nothing is moved aside");
            // This read needs the restored mode, so it comes after the second chmod.
            c.expect(readBytes(db) == before, "the file is left as it was");
            auto s = openStore(dir.path());
            c.expect(s->persistent() && !s->readOnly(), "the next start writes again");
            c.expect(storedIdentity(*s) == identity(1), "with the identity: " + describe(storedIdentity(*s)));
            c.expect(storeIdentity(*s, identity(2)), "and stores the next sync");
        });
        EXPECT_EQ(report, "");
    }
}

// Someone else's key file that others may read cannot be made private: it is not used, and the
// next token gets a key of its own.
TEST(SettingsStoreDisk, AnotherUsersKeyFileOthersMayReadIsRefused) {
    if (!runningAsRoot()) GTEST_SKIP() << "needs a key file owned by another user, which takes root to make";
    TempDir dir;
    const fs::path keyFile = dir.path() / "settings.key";
    // Storing a token creates the key file that the rest of the test works on.
    ASSERT_TRUE(openStore(dir.path())->setString("token", "secret-one"));
    giveToNobody(dir.path());
    // The order matters: giveToNobody hands over everything in the directory, then the key file
    // alone goes back to root. The child can read it through mode 0644 but, not being its owner,
    // cannot change the mode.
    ASSERT_EQ(::chown(keyFile.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(keyFile.c_str(), 0644), 0);
    const std::string original = readBytes(keyFile);
    const std::string report = inChild([&](Checks& c) {
        if (!dropToNobody()) return c.expect(false, "could not become an ordinary user");
        LogCapture log;
        {
            auto s = openStore(dir.path());
            c.expect(!s->getString("token"), "the token sealed with a key others could read is not opened");
            c.expect(log.contains("others may read it (mode 0644) and it could not be made private"),
                     "the log says why:\n" + log.text());
            c.expect(s->setString("token", "secret-two"), "a new token is stored");
        }
        // Opening the store again shows that the new key was written to disk and not just held in
        // memory.
        c.expect(openStore(dir.path())->getString("token") == "secret-two", "under a new key");
        const auto moved = filesStartingWith(dir.path(), "settings.key.corrupt-");
        // Renaming needs write permission on the directory, not on the file, so the ordinary user
        // can move root's key file aside with its bytes unchanged.
        c.expect(moved.size() == 1 && readBytes(moved[0]) == original, "the refused key file is kept aside");
        // Both tokens begin with "secret-", so one search covers them.
        c.expect(log.text().find("secret-") == std::string::npos, "no token in the log");
    });
    EXPECT_EQ(report, "");
    struct stat st {};
    ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
    // The owner shows that the child created this file, and mode 0600 that nobody else may read
    // it.
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A writer that syncs one identity after another, killed at random moments: every start after a
// kill finds one whole sync, never the id of one with the token of another.
TEST(SettingsStoreDisk, AKillDuringASyncLeavesOneWholeIdentity) {
    TempDir dir;
    ASSERT_TRUE(storeIdentity(*openStore(dir.path()), identity(0)));
    // The fixed seed repeats the same delays in each run; where a kill lands still depends on the
    // scheduler.
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int last = 0;
    int advanced = 0;
    for (int round = 0; round < 40; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child never returns to the test framework: it ends by _exit or by the kill.
        if (pid == 0) {
            ::close(ready[0]);
            auto s = openStore(dir.path());
            // The count goes on from the stored identity, so the numbers rise across rounds.
            int n = s->getInt("puntos") + 1;
            // The first sync of a round is stored before the parent is told, which makes it an
            // acknowledged one that the kill must not undo.
            if (!storeIdentity(*s, identity(n))) ::_exit(1);
            (void)::write(ready[1], "r", 1);
            for (++n;; ++n) storeIdentity(*s, identity(n));
        }
        ::close(ready[1]);
        char got = 0;
        // The parent has closed its own write end, so if the child dies early this read returns 0
        // instead of waiting for ever.
        const bool started = ::read(ready[0], &got, 1) == 1;
        ::close(ready[0]);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Checked only after the kill and the wait, so that a failure leaves no writer running.
        ASSERT_TRUE(started) << "round " << round << ": the writer did not start";

        const auto stored = storedIdentity(*openStore(dir.path()));
        ASSERT_TRUE(stored) << "round " << round;
        // The points equal the sync number, so the whole identity can be rebuilt from them: with
        // 57 stored, the id must be "id-57" and the token "token-57". A mix of two syncs differs
        // in at least one field.
        ASSERT_EQ(*stored, identity(stored->puntos)) << "round " << round << ": " << describe(stored);
        EXPECT_GT(stored->puntos, last) << "round " << round << ": the acknowledged sync was lost";
        advanced += stored->puntos - last;
        last = stored->puntos;
    }
    // The acknowledged syncs alone add 1 per round, 40 in all; a larger sum shows that some kills
    // came while the writer was in its endless loop.
    EXPECT_GT(advanced, 40) << "the kills should land among many syncs";
}

}  // namespace
