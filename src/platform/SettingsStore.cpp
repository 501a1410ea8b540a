/*
 * Keeps named texts and whole numbers in a map or in a SQLite table, and encrypts texts under
 * sealed keys with libsodium before they reach the table. Opening decides how the run goes on:
 * with the file, with the file read-only and changes held in memory, with a fresh file after a
 * damaged one was moved aside, or in memory alone. Later reads and writes take one mutex, look at
 * the held changes where there are any, and then run a prepared statement. The encryption key sits
 * in its own file beside the database and is loaded on first need.
 */
#include "SettingsStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

#include "LocalTime.h"
#include "Log.h"

namespace fs = std::filesystem;

namespace tapete::platform {

// ---- shared defaults -------------------------------------------------------------------

std::string SettingsStore::getString(std::string_view key, std::string_view fallback) const {
    // A number stored under the key also gives the fallback, since both stores here read it as no
    // text.
    if (auto v = readString(key)) return *std::move(v);
    return std::string(fallback);
}

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t fallback) const {
    return readInt(key).value_or(fallback);
}

fs::path defaultDataDir() {
    // Relative XDG paths are to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "tapete";
    // An empty HOME counts as unset. Without either variable the directory depends on where the
    // program was started.
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/tapete";
    return fs::current_path() / ".tapete";
}

// ---- memory store ----------------------------------------------------------------------

std::optional<std::string> MemorySettingsStore::readString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // get_if gives null for the other type, so a stored number is not converted to text; readInt
    // treats a stored text the same way.
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::nullopt;
}

std::optional<std::int32_t> MemorySettingsStore::readInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
    return std::nullopt;
}

bool MemorySettingsStore::contains(std::string_view key) const { return values_.find(key) != values_.end(); }

namespace {
// A SettingsWrite only views its text. The copy made here lets the map, or the pending changes of
// a read-only run, outlive the caller's buffer.
MemorySettingsStore::Value toValue(const SettingsWrite& w) {
    if (const auto* text = std::get_if<std::string_view>(&w.value)) return std::string(*text);
    return std::get<std::int32_t>(w.value);
}
}  // namespace

bool MemorySettingsStore::writeAll(std::span<const SettingsWrite> writes) {
    // Writes apply in order, so the last of two with the same key wins, and a new value may change
    // the type of the old one.
    for (const SettingsWrite& w : writes) values_.insert_or_assign(std::string(w.key), toValue(w));
    return true;
}

// Removing a key that is not there counts as success, as it does in the SQLite store.
bool MemorySettingsStore::erase(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    return true;
}

// ---- SQLite store ----------------------------------------------------------------------

namespace {

// Decides sealing on writing only. Reading goes by the stored column type, so a text stored
// plainly before its key joined this list can still be read.
constexpr std::string_view kSealedKeys[] = {"token"};

bool isSealed(std::string_view key) {
    for (auto k : kSealedKeys)
        if (k == key) return true;
    return false;
}

std::string errnoText(int e) { return std::error_code(e, std::generic_category()).message(); }

// Renames `path` to `path.corrupt-<stamp>` (a free name); returns the new name, empty on failure.
fs::path moveAside(const fs::path& path) {
    // With the name taken, "-2", "-3" and so on are tried after the stamp, so an earlier file set
    // aside within the same second is not overwritten by the rename.
    const std::string base = path.string() + ".corrupt-" + localStamp(SystemClock{});
    fs::path target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        logLine("Settings: could not move " + path.string() + " aside: " + ec.message());
        return {};
    }
    return target;
}

// A "file:" URI for `path` with the query `query`; every byte a URI could misread is escaped.
std::string fileUri(const fs::path& path, std::string_view query) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // The byte must be unsigned: isalnum is undefined for negative values, and the shift below
    // needs 0 to 15. A space, 0x20, becomes "%20" and '?' becomes "%3F", which would otherwise
    // start the query.
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

// Lets a unique_ptr own a one-off statement, so each early return in the checks still finalizes it
// before the connection is closed.
struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using OwnedStatement = std::unique_ptr<sqlite3_stmt, Finalize>;

// sqlite3_bind_* read a null pointer as SQL NULL; an empty text must stay a text.
const char* textOrEmpty(std::string_view v) { return v.data() ? v.data() : ""; }

// Resets a prepared statement when the call that used it ends.
struct Use {
    sqlite3_stmt* s;
    ~Use() {
        // The reset ends the read or write the statement had open, which could otherwise hold a
        // lock on the database. It leaves bound values in place, so they are cleared separately.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// `damaged`: SQLite says the file is not a (settings) database; only then is it moved aside.
enum class OpenResult { ok, damaged, failed };

// A change held in memory during a read-only run; no value: removed.
using Pending = std::optional<MemorySettingsStore::Value>;

}  // namespace

// Holds the connection and all changing state of the store. The connection is opened without
// SQLite's own locking, so `mutex` is what keeps two threads off it and off the shared statements.
// The methods here do not lock: the store's public calls do so first, and open() works before
// anyone else has the object.
struct SqliteSettingsStore::Impl {
    mutable std::mutex mutex;
    fs::path dir;   // empty: in memory
    fs::path file;  // empty: in memory
    // Null when even the store in memory could not be opened; reads then find nothing and writes
    // return false.
    sqlite3* db = nullptr;
    sqlite3_stmt* selectStmt = nullptr;
    sqlite3_stmt* upsertStmt = nullptr;
    sqlite3_stmt* deleteStmt = nullptr;
    std::string lastError;
    int lastCode = SQLITE_OK;  // primary result code of the failure in lastError

    // A read-only run: writes land here and are never stored.
    bool readOnly = false;
    // Filled only while readOnly is set, and asked before the database, so a run sees its own
    // changes. An entry without a value hides the stored one.
    std::map<std::string, Pending, std::less<>> pending;

    // Secretbox key: loaded (or, in memory, generated) the first time it is needed.
    std::array<unsigned char, crypto_secretbox_KEYBYTES> key{};
    // True only while `key` holds a complete key; the failure paths wipe the buffer and leave this
    // false, so the next call tries again.
    bool keyLoaded = false;

    // Wipes the key with sodium_memzero, which, unlike a plain memset, is not optimised away just
    // before the memory is released.
    ~Impl() {
        closeDb();
        sodium_memzero(key.data(), key.size());
    }

    void closeDb() {
        // Statements go first, because sqlite3_close refuses to close a connection that still has
        // some. Null pointers are accepted and the fields end as null, so this may run at any
        // stage and more than once.
        sqlite3_finalize(selectStmt);
        sqlite3_finalize(upsertStmt);
        sqlite3_finalize(deleteStmt);
        selectStmt = upsertStmt = deleteStmt = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    void fail(int code) {
        // The low byte of an extended code is its primary code: 779, SQLITE_CORRUPT_INDEX, becomes
        // 11, SQLITE_CORRUPT. openAt compares against primary codes only.
        lastCode = code & 0xff;
        // Opening can fail without giving a connection, and then the text must come from the code
        // alone.
        lastError = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    }

    bool exec(const char* sql) {
        char* err = nullptr;
        if (int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err); rc != SQLITE_OK) {
            lastCode = rc & 0xff;
            // Copied before the free, since SQLite allocated err and the caller has to release it.
            lastError = err ? err : sqlite3_errmsg(db);
            sqlite3_free(err);
            return false;
        }
        return true;
    }

    bool prepare(sqlite3_stmt*& s, const char* sql) {
        // The persistent flag tells SQLite that the statement will be kept and used many times.
        if (int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr); rc != SQLITE_OK) {
            fail(rc);
            return false;
        }
        return true;
    }

    // Runs "PRAGMA quick_check" and wants the single row "ok".
    bool quickCheck() {
        // Opening a database does not yet read it, so this check is also where a file that is no
        // database shows itself.
        sqlite3_stmt* raw = nullptr;
        if (!prepare(raw, "PRAGMA quick_check")) return false;
        OwnedStatement s(raw);
        if (int rc = sqlite3_step(s.get()); rc != SQLITE_ROW) {
            fail(rc);
            return false;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        if (!text || std::strcmp(text, "ok") != 0) {
            // A failed check still arrives as an ordinary row, so the code is set by hand for
            // openAt to class the file as damaged.
            lastCode = SQLITE_CORRUPT;
            lastError = std::string("integrity check: ") + (text ? text : "no answer");
            return false;
        }
        return true;
    }

    bool prepareStatements() {
        // Finalizes first because openAt calls this a second time after creating the table, when
        // some statements may exist already.
        for (sqlite3_stmt** st : {&selectStmt, &upsertStmt, &deleteStmt}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        // Preparing doubles as a test of the table: it fails if a column is missing or if `key`
        // has no unique constraint for ON CONFLICT to use.
        return prepare(selectStmt, "SELECT value FROM settings WHERE key = ?1") &&
               prepare(upsertStmt,
                       "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value") &&
               prepare(deleteStmt, "DELETE FROM settings WHERE key = ?1");
    }

    // `unknown` means the question itself failed, and openAt then keeps the error it already had.
    enum class Table { present, absent, unknown };

    Table settingsTable() {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'settings'", -1, &raw, nullptr) !=
            SQLITE_OK)
            return Table::unknown;
        OwnedStatement s(raw);
        switch (sqlite3_step(s.get())) {
        case SQLITE_ROW:
            return Table::present;
        case SQLITE_DONE:
            return Table::absent;
        default:
            return Table::unknown;
        }
    }

    // Opens `where` (a path, a "file:" URI or ":memory:"), checks it and prepares the statements.
    // Read-only checks come first: a file we end up moving aside must stay as it was.
    OpenResult openAt(const std::string& where, bool writable) {
        // Drops any earlier connection, so open() can call this again for the read-only, fresh or
        // in-memory attempt.
        closeDb();
        const int flags = (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                          SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
        if (int rc = sqlite3_open_v2(where.c_str(), &db, flags, nullptr); rc != SQLITE_OK) {
            // The message belongs to the connection, so it is saved before closing. SQLite usually
            // hands out a connection even when opening fails, and that one must be closed too.
            fail(rc);
            closeDb();
            return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT ? OpenResult::damaged : OpenResult::failed;
        }
        // From here on codes carry extra detail in their upper bits, which fail() and exec() mask
        // off.
        sqlite3_extended_result_codes(db, 1);
        // Another process holding the lock is waited for up to 2000 milliseconds before a call
        // gives up as busy.
        sqlite3_busy_timeout(db, 2000);
        bool ok = quickCheck() && prepareStatements();
        if (!ok && lastCode == SQLITE_ERROR) {
            // The statements do not fit: no table yet (a new file), or another program's database.
            switch (settingsTable()) {
            case Table::absent:
                // `value` has no declared type, so SQLite keeps integers, texts and blobs as they
                // were bound, and the reads depend on that. A read-only open creates nothing and
                // ends as failed.
                ok = writable && exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value)") &&
                     prepareStatements();
                break;
            case Table::present:
                // Turns a general SQL error into the code that openAt reports as damaged, so
                // open() moves the file aside.
                lastCode = SQLITE_NOTADB;
                lastError = "its settings table is not ours (" + lastError + ")";
                break;
            case Table::unknown:
                break;
            }
        }
        // WAL with synchronous=FULL: every committed write is on disk when the call returns.
        // Taking the write lock once tells a store that opens but cannot be written (a read-only
        // WAL index, say) before any value is lost to it.
        if (ok && writable)
            ok = exec(where == ":memory:" ? "PRAGMA journal_mode=MEMORY" : "PRAGMA journal_mode=WAL") &&
                 exec("PRAGMA synchronous=FULL") && exec("BEGIN IMMEDIATE") && exec("ROLLBACK");
        if (ok) return OpenResult::ok;
        // lastError and lastCode are copies, so they outlive the connection and open() can still
        // report them.
        closeDb();
        return lastCode == SQLITE_NOTADB || lastCode == SQLITE_CORRUPT ? OpenResult::damaged : OpenResult::failed;
    }

    // The file for reading only, as a file nobody changes meanwhile: SQLite then creates no WAL
    // file or index next to it, which would keep the store's protection after the file lost it.
    // Changes still in a WAL file left by a crash are not seen; the next writable start keeps them.
    bool openReadOnly() { return openAt(fileUri(file, "mode=ro&immutable=1"), false) == OpenResult::ok; }

    // ---- key file ----

    fs::path keyPath() const { return dir / std::string(kKeyFileName); }

    // `missing` lets a write create a key at once, while `unusable` means a file is in the way and
    // has to be moved first.
    enum class KeyState { loaded, missing, unusable };

    // Leaves the key in `key`, or the reason in `why`. It does not create a key file, so a mere
    // read cannot replace a key.
    KeyState loadKey(std::string& why) {
        if (keyLoaded) return KeyState::loaded;
        if (dir.empty()) {  // in memory: the key lives as long as the values
            // Values sealed with this key exist only in the same in-memory database, so it needs
            // no file.
            randombytes_buf(key.data(), key.size());
            keyLoaded = true;
            return KeyState::loaded;
        }
        const fs::path p = keyPath();
        int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            why = errnoText(errno);
            return errno == ENOENT ? KeyState::missing : KeyState::unusable;
        }
        // n stays -1 unless the read runs, so each failed check below ends in the same clean-up
        // after the close.
        ssize_t n = -1;
        // Size and mode are taken from the open descriptor, not the path, so they describe the
        // very file that is read.
        if (struct stat st {}; ::fstat(fd, &st) != 0) {
            why = errnoText(errno);
        } else if (st.st_size != off_t(key.size())) {
            why = "it does not hold a key of " + std::to_string(key.size()) + " bytes";
        } else if (makePrivate(fd, st, p, why)) {
            n = ::read(fd, key.data(), key.size());
            if (n < 0) why = errnoText(errno);
        }
        ::close(fd);
        if (n != ssize_t(key.size())) {
            if (why.empty()) why = "it is too short";
            // A partial read may have left some key bytes behind.
            sodium_memzero(key.data(), key.size());
            return KeyState::unusable;
        }
        keyLoaded = true;
        return KeyState::loaded;
    }

    // A key others may read is no secret: make it the owner's alone, or refuse it.
    static bool makePrivate(int fd, const struct stat& st, const fs::path& p, std::string& why) {
        // 077 covers the group and other bits: mode 0640 leaves 040 and goes on, mode 0600 leaves
        // 0 and is accepted as it is.
        if ((st.st_mode & 077) == 0) return true;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        if (::fchmod(fd, 0600) != 0) {
            why = std::string("others may read it (mode ") + mode + ") and it could not be made private: " +
                  errnoText(errno);
            return false;
        }
        // `mode` was formatted before the change, so the line reports what the file had been.
        logLine("Settings: the key file " + p.string() + " could be read by others (mode " + mode +
                "); made it private (0600)");
        return true;
    }

    bool createKey() {
        const fs::path p = keyPath();
        // O_EXCL makes this fail instead of overwriting a key that appeared since loadKey looked;
        // values sealed with that key would be lost with it.
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // A dangling link looks missing to loadKey, which follows it, but existing to O_EXCL,
        // which does not. Without this branch no key could be made.
        if (fd < 0 && errno == EEXIST && fs::is_symlink(p)) {
            // A link to a missing file: a new key file takes the link's place, the target is left alone.
            std::error_code ec;
            const fs::path target = fs::read_symlink(p, ec);
            if (::unlink(p.c_str()) == 0) {
                logLine("Settings: the key file " + p.string() + " was a link to the missing " + target.string() +
                        "; replaced the link with a new key file");
                fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            }
        }
        if (fd < 0) {
            logLine("Settings: could not create the key file " + p.string() + ": " + errnoText(errno));
            return false;
        }
        randombytes_buf(key.data(), key.size());
        // The mode given to open is narrowed by the umask, so fchmod sets 0600 exactly. The key is
        // flushed before any value is sealed with it, because a value that outlived its key in a
        // crash could not be opened.
        bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, key.data(), key.size()) == ssize_t(key.size()) &&
                  ::fsync(fd) == 0;
        // close may change errno, and the message below needs the value from the failed call.
        const int e = errno;
        ::close(fd);
        if (!ok) {
            logLine("Settings: could not write the key file " + p.string() + ": " + errnoText(e));
            ::unlink(p.c_str());
            // The unfinished file is removed as well, so the next attempt finds no key instead of
            // an unusable one.
            sodium_memzero(key.data(), key.size());
            return false;
        }
        // The new name must survive a crash too.
        if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        // Set only once the file is written, so no value is sealed with a key that exists in
        // memory alone.
        keyLoaded = true;
        return true;
    }

    // For a write: the key, made when missing; an unusable key file is moved aside first.
    bool keyForWriting() {
        std::string why;
        switch (loadKey(why)) {
        case KeyState::loaded:
            return true;
        case KeyState::missing:
            return createKey();
        case KeyState::unusable: {
            // Renamed, not deleted: values sealed with the old key need it to be opened. Under the
            // new key they count as not set until they are written again.
            fs::path moved = moveAside(keyPath());
            // With the old file still in place createKey would fail on O_EXCL, and moveAside has
            // already logged the reason.
            if (moved.empty()) return false;
            logLine("Settings: the key file " + keyPath().string() + " could not be used (" + why + "); moved it to " +
                    moved.string() + " and made a new key");
            return createKey();
        }
        }
        return false;
    }

    // Opens what seal() made. A missing key, a damaged blob and a wrong key all end in a log line
    // and an empty result, so callers see an unset value; the stored blob itself is not touched.
    std::optional<std::string> unseal(std::string_view key_name, const void* blob, int size) {
        std::string why;
        switch (loadKey(why)) {
        case KeyState::loaded:
            break;
        case KeyState::missing:
            logLine("Settings: the key file " + keyPath().string() + " is missing, so the stored \"" +
                    std::string(key_name) + "\" cannot be opened; it counts as not set");
            return std::nullopt;
        case KeyState::unusable:
            logLine("Settings: the key file " + keyPath().string() + " could not be used (" + why +
                    "), so the stored \"" + std::string(key_name) + "\" cannot be opened; it counts as not set");
            return std::nullopt;
        }
        const auto* bytes = static_cast<const unsigned char*>(blob);
        const std::size_t n = std::size_t(size);
        // Guards the subtractions below, which would wrap around on unsigned sizes. With 24 nonce
        // and 16 authentication bytes, a blob of 45 gives clen 21 and a plain text of 5.
        if (n < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
            logLine("Settings: the stored \"" + std::string(key_name) + "\" is damaged; it counts as not set");
            return std::nullopt;
        }
        const std::size_t clen = n - crypto_secretbox_NONCEBYTES;
        std::string plain(clen - crypto_secretbox_MACBYTES, '\0');
        // Checks the authentication bytes before giving out any text, so a changed blob or another
        // key is noticed instead of yielding garbage.
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                       bytes + crypto_secretbox_NONCEBYTES, clen, bytes, key.data()) != 0) {
            logLine("Settings: the stored \"" + std::string(key_name) +
                    "\" does not open with the key file; it counts as not set");
            return std::nullopt;
        }
        return plain;
    }

    // The result is the nonce, then the authentication bytes, then the encrypted text, so even an
    // empty value takes 40 bytes. The key must be loaded already, which writeAll ensures through
    // keyForWriting.
    std::vector<unsigned char> seal(std::string_view value) {
        std::vector<unsigned char> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + value.size());
        randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);  // fresh nonce per write
        // The nonce is no secret; it is stored in front because unseal needs the same one.
        crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(value.data()), value.size(), out.data(),
                              key.data());
        return out;
    }

    // ---- statements ----

    void failed(std::string_view what, std::string_view key_name) {
        // Must follow the failing call directly, as the next call on the connection may replace
        // the message.
        logLine("Settings: could not " + std::string(what) + " \"" + std::string(key_name) +
                "\": " + sqlite3_errmsg(db));
    }

    static void bindKey(sqlite3_stmt* s, std::string_view key_name) {
        // The length is passed because a view need not end in a zero byte. SQLITE_TRANSIENT makes
        // SQLite copy the text, so the binding does not depend on the caller's buffer.
        sqlite3_bind_text(s, 1, textOrEmpty(key_name), int(key_name.size()), SQLITE_TRANSIENT);
    }

    // Calls `use(stmt)` on the row of `key_name`, if any.
    template <typename F>
    auto withRow(std::string_view key_name, F use) -> decltype(use(selectStmt)) {
        sqlite3_stmt* s = selectStmt;
        // Resets the statement after `use` has returned, so `use` must copy what it needs:
        // pointers to column data do not survive the reset.
        Use guard{s};
        bindKey(s, key_name);
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return use(s);
        if (rc != SQLITE_DONE) failed("read", key_name);
        // An absent row and a failed read give the same empty result; only the failure is logged.
        return {};
    }

    bool step(sqlite3_stmt* s, std::string_view what, std::string_view key_name) {
        Use guard{s};
        // These statements return no rows, so SQLITE_DONE is the one success. A delete that
        // matched nothing ends that way too.
        if (sqlite3_step(s) != SQLITE_DONE) {
            failed(what, key_name);
            return false;
        }
        return true;
    }

    // Binds and runs the upsert of one value (sealed when its key is).
    bool upsert(const SettingsWrite& w) {
        sqlite3_stmt* s = upsertStmt;
        bindKey(s, w.key);
        if (const auto* number = std::get_if<std::int32_t>(&w.value)) {
            sqlite3_bind_int64(s, 2, *number);
        } else if (const std::string_view text = std::get<std::string_view>(w.value); isSealed(w.key)) {
            // Sealed text goes in as a blob and plain text as text; that difference is how
            // readString knows which values to unseal.
            std::vector<unsigned char> sealed = seal(text);
            sqlite3_bind_blob(s, 2, sealed.data(), int(sealed.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_text(s, 2, textOrEmpty(text), int(text.size()), SQLITE_TRANSIENT);
        }
        // step() resets the statement and clears its bindings on success and failure, so the
        // sealed or plain text is not left bound.
        return step(s, "store", w.key);
    }

    // The result is ignored because SQLite may have rolled back by itself after a serious error,
    // and then there is nothing left to undo.
    void rollback() { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }
};

// Gives a store on each path, so callers need no null check. A file that merely failed to open is
// left in place, and only one judged damaged is renamed.
std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::open(const fs::path& dataDir) {
    // sodium_init returns 1 when it has run before, so only a negative result is an error.
    if (sodium_init() < 0) logLine("Settings: libsodium could not start");
    auto impl = std::make_unique<Impl>();
    // Moves impl into the store, so it has to be the last step of a path; impl is null afterwards.
    auto made = [&] { return std::unique_ptr<SqliteSettingsStore>(new SqliteSettingsStore(std::move(impl))); };

    auto inMemory = [&](const std::string& why) {
        logLine("Settings: " + why + "; settings are kept in memory for this run only");
        // The empty dir makes loadKey generate a key in memory, and the empty file makes
        // persistent() false, so both are cleared before the store is used.
        impl->dir.clear();
        impl->file.clear();
        impl->readOnly = false;
        if (impl->openAt(":memory:", true) != OpenResult::ok)
            logLine("Settings: could not even open a store in memory: " + impl->lastError);
        return made();
    };
    // The file stays where it is, untouched: the next start tries it again.
    auto keepFile = [&](const std::string& why) {
        const std::string file = impl->file.string();
        if (impl->openReadOnly()) {
            // Set only after the file opened for reading; from then on writeAll and erase fill
            // `pending`.
            impl->readOnly = true;
            logLine("Settings: " + file + " cannot be written (" + why +
                    "); it is read but not changed in this run, and tried again at the next start");
            return made();
        }
        std::error_code ec;
        // Only the wording differs: a file that does not exist cannot be described as left as it
        // is.
        if (fs::status(impl->file, ec).type() == fs::file_type::not_found)
            return inMemory(file + " cannot be made (" + why + "); it is tried again at the next start");
        return inMemory(file + " cannot be used (" + why + "); it is left as it is and tried again at the next start");
    };

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec))
        return inMemory("the data directory " + dataDir.string() + " cannot be used (" +
                        (ec ? ec.message() : std::string("not a directory")) + ")");
    impl->dir = dataDir;
    impl->file = dataDir / std::string(kFileName);
    const std::string file = impl->file.string();

    // SQLite would open a write-protected file read-only and make its WAL index just as
    // protected, which would outlast the protection of the file itself.
    if (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0)
        return keepFile("it is write-protected: " + errnoText(errno));
    switch (impl->openAt(file, true)) {
    case OpenResult::ok:
        return made();
    // Errors such as a lock, missing rights or a full disk say nothing against the contents, so
    // the file is not moved.
    case OpenResult::failed:
        return keepFile(impl->lastError);
    case OpenResult::damaged:
        break;
    }
    // Copied because the next openAt may overwrite lastError, while the messages below still need
    // this reason.
    const std::string why = impl->lastError;
    fs::path moved = moveAside(impl->file);
    if (moved.empty()) return inMemory(file + " cannot be used (" + why + ") and could not be moved aside");
    // SQLite finds these files by the database's name. Left behind, they could be taken for the
    // fresh database's own; renamed to match, they stay with the old one, which may need them for
    // recovery.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path companion = file + suffix;
        if (fs::exists(companion, ec)) fs::rename(companion, moved.string() + suffix, ec);
    }
    logLine("Settings: " + file + " could not be read as a settings database (" + why + "); moved it to " +
            moved.string() + " and started a fresh store");
    // Tried once only: any failure of the fresh file, damage included, leads to memory and not to
    // another round of moving.
    if (impl->openAt(file, true) != OpenResult::ok)
        return inMemory("a fresh " + file + " could not be made (" + impl->lastError + ")");
    return made();
}

SqliteSettingsStore::SqliteSettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which this source file
// alone has.
SqliteSettingsStore::~SqliteSettingsStore() = default;

const fs::path& SqliteSettingsStore::file() const { return impl_->file; }
// Also true in a read-only run, which keeps its file path; a caller that cares whether changes
// last must ask readOnly() too.
bool SqliteSettingsStore::persistent() const { return !impl_->file.empty(); }
bool SqliteSettingsStore::readOnly() const { return impl_->readOnly; }

std::optional<std::string> SqliteSettingsStore::readString(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->pending.find(key); it != impl_->pending.end()) {
        // A removed value and a pending number both give null here and so no text, without falling
        // back to what the file still holds.
        const std::string* s = it->second ? std::get_if<std::string>(&*it->second) : nullptr;
        return s ? std::optional(*s) : std::nullopt;
    }
    if (!impl_->db) return std::nullopt;
    return impl_->withRow(key, [&](sqlite3_stmt* s) -> std::optional<std::string> {
        switch (sqlite3_column_type(s, 0)) {
        case SQLITE_TEXT:
            // The byte count is used for the length, so a text with zero bytes inside comes back
            // whole.
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                               std::size_t(sqlite3_column_bytes(s, 0)));
        case SQLITE_BLOB:  // sealed
            return impl_->unseal(key, sqlite3_column_blob(s, 0), sqlite3_column_bytes(s, 0));
        default:
            return std::nullopt;
        }
    });
}

std::optional<std::int32_t> SqliteSettingsStore::readInt(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->pending.find(key); it != impl_->pending.end()) {
        const std::int32_t* i = it->second ? std::get_if<std::int32_t>(&*it->second) : nullptr;
        return i ? std::optional(*i) : std::nullopt;
    }
    if (!impl_->db) return std::nullopt;
    return impl_->withRow(key, [&](sqlite3_stmt* s) -> std::optional<std::int32_t> {
        // A stored text such as "5" is not converted, which matches the in-memory store.
        if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return std::nullopt;
        const sqlite3_int64 v = sqlite3_column_int64(s, 0);
        // SQLite integers have 64 bits. A stored 3000000000 counts as not set instead of wrapping
        // to a negative number.
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return std::int32_t(v);
    });
}

bool SqliteSettingsStore::contains(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->pending.find(key); it != impl_->pending.end()) return it->second.has_value();
    if (!impl_->db) return false;
    // Asks only whether a row exists and does not unseal it, so a sealed value whose key is lost
    // is contained here while readString gives nothing.
    return impl_->withRow(key, [](sqlite3_stmt*) -> std::optional<bool> { return true; }).value_or(false);
}

// In a writable run either the whole list is stored or none of it. A read-only run keeps the
// changes for its own reads and returns false, since they will not last.
bool SqliteSettingsStore::writeAll(std::span<const SettingsWrite> writes) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->readOnly) {  // said once when the store was opened
        for (const SettingsWrite& w : writes) impl_->pending.insert_or_assign(std::string(w.key), Pending(toValue(w)));
        return false;
    }
    if (!impl_->db) return false;
    // Keys are settled before the first row changes: seal() relies on a loaded key, and a failure
    // here needs no rollback.
    for (const SettingsWrite& w : writes)
        if (isSealed(w.key) && !impl_->keyForWriting()) {
            logLine("Settings: \"" + std::string(w.key) + "\" was not stored: no key to seal it with");
            return false;
        }
    // A single statement is a transaction of its own in SQLite. An empty list takes the longer way
    // and commits nothing.
    if (writes.size() == 1) return impl_->upsert(writes.front());
    // IMMEDIATE takes the write lock now, so a busy database is met before the first value instead
    // of halfway through.
    if (!impl_->exec("BEGIN IMMEDIATE")) {
        logLine("Settings: could not start storing " + std::to_string(writes.size()) + " values: " + impl_->lastError);
        return false;
    }
    // One failed value undoes those before it; upsert has already logged which one.
    for (const SettingsWrite& w : writes)
        if (!impl_->upsert(w)) {
            impl_->rollback();
            return false;
        }
    if (!impl_->exec("COMMIT")) {
        logLine("Settings: could not store " + std::to_string(writes.size()) + " values: " + impl_->lastError);
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then be
        // refused.
        impl_->rollback();
        return false;
    }
    return true;
}

bool SqliteSettingsStore::erase(std::string_view key) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->readOnly) {
        // The empty entry hides the stored value for the rest of the run; the row itself stays in
        // the file.
        impl_->pending.insert_or_assign(std::string(key), Pending());
        return false;
    }
    if (!impl_->db) return false;
    sqlite3_stmt* s = impl_->deleteStmt;
    Impl::bindKey(s, key);
    // True means the key is gone, whether or not it had been there.
    return impl_->step(s, "remove", key);
}

}  // namespace tapete::platform
