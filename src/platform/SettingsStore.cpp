#include "SettingsStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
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
    if (auto v = readString(key)) return *std::move(v);
    return std::string(fallback);
}

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t fallback) const {
    return readInt(key).value_or(fallback);
}

fs::path defaultDataDir() {
    // Relative XDG paths are to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "tapete";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/tapete";
    return fs::current_path() / ".tapete";
}

// ---- memory store ----------------------------------------------------------------------

std::optional<std::string> MemorySettingsStore::readString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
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

bool MemorySettingsStore::writeString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), Value{std::string(value)});
    return true;
}

bool MemorySettingsStore::writeInt(std::string_view key, std::int32_t value) {
    values_.insert_or_assign(std::string(key), Value{value});
    return true;
}

bool MemorySettingsStore::erase(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    return true;
}

// ---- SQLite store ----------------------------------------------------------------------

namespace {

constexpr std::string_view kSealedKeys[] = {"token"};

bool isSealed(std::string_view key) {
    for (auto k : kSealedKeys)
        if (k == key) return true;
    return false;
}

std::string errnoText(int e) { return std::error_code(e, std::generic_category()).message(); }

// Renames `path` to `path.corrupt-<stamp>` (a free name); returns the new name, empty on failure.
fs::path moveAside(const fs::path& path) {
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
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

enum class OpenResult { ok, unusable, busy };

}  // namespace

struct SqliteSettingsStore::Impl {
    mutable std::mutex mutex;
    fs::path dir;   // empty: in memory
    fs::path file;  // empty: in memory
    sqlite3* db = nullptr;
    sqlite3_stmt* selectStmt = nullptr;
    sqlite3_stmt* upsertStmt = nullptr;
    sqlite3_stmt* deleteStmt = nullptr;
    std::string lastError;

    // Secretbox key: loaded (or, in memory, generated) the first time it is needed.
    std::array<unsigned char, crypto_secretbox_KEYBYTES> key{};
    bool keyLoaded = false;

    ~Impl() {
        closeDb();
        sodium_memzero(key.data(), key.size());
    }

    void closeDb() {
        sqlite3_finalize(selectStmt);
        sqlite3_finalize(upsertStmt);
        sqlite3_finalize(deleteStmt);
        selectStmt = upsertStmt = deleteStmt = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    bool exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            lastError = err ? err : sqlite3_errmsg(db);
            sqlite3_free(err);
            return false;
        }
        return true;
    }

    bool prepare(sqlite3_stmt*& s, const char* sql) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            lastError = sqlite3_errmsg(db);
            return false;
        }
        return true;
    }

    // Runs "PRAGMA quick_check" and wants the single row "ok".
    bool quickCheck() {
        sqlite3_stmt* raw = nullptr;
        if (!prepare(raw, "PRAGMA quick_check")) return false;
        OwnedStatement s(raw);
        int rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW) {
            lastError = sqlite3_errmsg(db);
            return false;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        if (!text || std::strcmp(text, "ok") != 0) {
            lastError = std::string("integrity check: ") + (text ? text : "no answer");
            return false;
        }
        return true;
    }

    bool prepareStatements() {
        for (sqlite3_stmt** st : {&selectStmt, &upsertStmt, &deleteStmt}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        return prepare(selectStmt, "SELECT value FROM settings WHERE key = ?1") &&
               prepare(upsertStmt,
                       "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value") &&
               prepare(deleteStmt, "DELETE FROM settings WHERE key = ?1");
    }

    bool hasSettingsTable() {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'settings'", -1, &raw, nullptr) !=
            SQLITE_OK)
            return true;  // unknown: do not touch the file
        OwnedStatement s(raw);
        return sqlite3_step(s.get()) != SQLITE_DONE;
    }

    OpenResult openAt(const std::string& where) {
        closeDb();
        const bool inMemory = where == ":memory:";
        int rc = sqlite3_open_v2(where.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            lastError = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            closeDb();
            return OpenResult::unusable;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        // Read-only checks first: a file we end up moving aside must stay as it was.
        bool ok = quickCheck() && prepareStatements();
        if (!ok && (sqlite3_errcode(db) & 0xff) == SQLITE_ERROR && !hasSettingsTable())
            ok = exec("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value)") && prepareStatements();
        // WAL with synchronous=FULL: every committed write is on disk when the call returns.
        ok = ok && exec(inMemory ? "PRAGMA journal_mode=MEMORY" : "PRAGMA journal_mode=WAL") &&
             exec("PRAGMA synchronous=FULL");
        if (ok) return OpenResult::ok;
        const int code = sqlite3_errcode(db) & 0xff;
        closeDb();
        return code == SQLITE_BUSY || code == SQLITE_LOCKED ? OpenResult::busy : OpenResult::unusable;
    }

    // ---- key file ----

    fs::path keyPath() const { return dir / std::string(kKeyFileName); }

    enum class KeyState { loaded, missing, unusable };

    KeyState loadKey(std::string& why) {
        if (keyLoaded) return KeyState::loaded;
        if (dir.empty()) {  // in memory: the key lives as long as the values
            randombytes_buf(key.data(), key.size());
            keyLoaded = true;
            return KeyState::loaded;
        }
        int fd = ::open(keyPath().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            why = errnoText(errno);
            return errno == ENOENT ? KeyState::missing : KeyState::unusable;
        }
        struct stat st {};
        ssize_t n = -1;
        if (::fstat(fd, &st) == 0 && st.st_size == off_t(key.size())) n = ::read(fd, key.data(), key.size());
        else why = "it does not hold a key of " + std::to_string(key.size()) + " bytes";
        if (n < 0 && why.empty()) why = errnoText(errno);
        ::close(fd);
        if (n != ssize_t(key.size())) {
            if (why.empty()) why = "it is too short";
            sodium_memzero(key.data(), key.size());
            return KeyState::unusable;
        }
        keyLoaded = true;
        return KeyState::loaded;
    }

    bool createKey() {
        const fs::path p = keyPath();
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            logLine("Settings: could not create the key file " + p.string() + ": " + errnoText(errno));
            return false;
        }
        randombytes_buf(key.data(), key.size());
        bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, key.data(), key.size()) == ssize_t(key.size()) &&
                  ::fsync(fd) == 0;
        const int e = errno;
        ::close(fd);
        if (!ok) {
            logLine("Settings: could not write the key file " + p.string() + ": " + errnoText(e));
            ::unlink(p.c_str());
            sodium_memzero(key.data(), key.size());
            return false;
        }
        // The new name must survive a crash too.
        if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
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
            fs::path moved = moveAside(keyPath());
            if (moved.empty()) return false;
            logLine("Settings: the key file " + keyPath().string() + " could not be used (" + why + "); moved it to " +
                    moved.string() + " and made a new key");
            return createKey();
        }
        }
        return false;
    }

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
        if (n < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
            logLine("Settings: the stored \"" + std::string(key_name) + "\" is damaged; it counts as not set");
            return std::nullopt;
        }
        const std::size_t clen = n - crypto_secretbox_NONCEBYTES;
        std::string plain(clen - crypto_secretbox_MACBYTES, '\0');
        if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                       bytes + crypto_secretbox_NONCEBYTES, clen, bytes, key.data()) != 0) {
            logLine("Settings: the stored \"" + std::string(key_name) +
                    "\" does not open with the key file; it counts as not set");
            return std::nullopt;
        }
        return plain;
    }

    std::vector<unsigned char> seal(std::string_view value) {
        std::vector<unsigned char> out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + value.size());
        randombytes_buf(out.data(), crypto_secretbox_NONCEBYTES);  // fresh nonce per write
        crypto_secretbox_easy(out.data() + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(value.data()), value.size(), out.data(),
                              key.data());
        return out;
    }

    // ---- statements ----

    void failed(std::string_view what, std::string_view key_name) {
        logLine("Settings: could not " + std::string(what) + " \"" + std::string(key_name) +
                "\": " + sqlite3_errmsg(db));
    }

    static void bindKey(sqlite3_stmt* s, std::string_view key_name) {
        sqlite3_bind_text(s, 1, textOrEmpty(key_name), int(key_name.size()), SQLITE_TRANSIENT);
    }

    // Calls `use(stmt)` on the row of `key_name`, if any.
    template <typename F>
    auto withRow(std::string_view key_name, F use) -> decltype(use(selectStmt)) {
        sqlite3_stmt* s = selectStmt;
        Use guard{s};
        bindKey(s, key_name);
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return use(s);
        if (rc != SQLITE_DONE) failed("read", key_name);
        return {};
    }

    bool step(sqlite3_stmt* s, std::string_view what, std::string_view key_name) {
        Use guard{s};
        if (sqlite3_step(s) != SQLITE_DONE) {
            failed(what, key_name);
            return false;
        }
        return true;
    }
};

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::open(const fs::path& dataDir) {
    if (sodium_init() < 0) logLine("Settings: libsodium could not start");
    auto impl = std::make_unique<Impl>();

    auto inMemory = [&](const std::string& why) {
        logLine("Settings: " + why + "; settings are kept in memory for this run only");
        impl->dir.clear();
        impl->file.clear();
        if (impl->openAt(":memory:") != OpenResult::ok)
            logLine("Settings: could not even open a store in memory: " + impl->lastError);
        return std::unique_ptr<SqliteSettingsStore>(new SqliteSettingsStore(std::move(impl)));
    };

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec))
        return inMemory("the data directory " + dataDir.string() + " cannot be used (" +
                        (ec ? ec.message() : std::string("not a directory")) + ")");
    impl->dir = dataDir;
    impl->file = dataDir / std::string(kFileName);
    const std::string file = impl->file.string();

    OpenResult r = impl->openAt(file);
    if (r == OpenResult::busy) return inMemory(file + " is locked by another program (" + impl->lastError + ")");
    if (r == OpenResult::unusable) {
        const std::string why = impl->lastError;
        fs::path moved = moveAside(impl->file);
        if (moved.empty()) return inMemory(file + " cannot be used (" + why + ") and could not be moved aside");
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            fs::path companion = file + suffix;
            if (fs::exists(companion, ec)) fs::rename(companion, moved.string() + suffix, ec);
        }
        logLine("Settings: " + file + " could not be read as a settings database (" + why + "); moved it to " +
                moved.string() + " and started a fresh store");
        if (impl->openAt(file) != OpenResult::ok)
            return inMemory("a fresh " + file + " could not be made (" + impl->lastError + ")");
    }
    return std::unique_ptr<SqliteSettingsStore>(new SqliteSettingsStore(std::move(impl)));
}

SqliteSettingsStore::SqliteSettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SqliteSettingsStore::~SqliteSettingsStore() = default;

const fs::path& SqliteSettingsStore::file() const { return impl_->file; }
bool SqliteSettingsStore::persistent() const { return !impl_->file.empty(); }

std::optional<std::string> SqliteSettingsStore::readString(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->db) return std::nullopt;
    return impl_->withRow(key, [&](sqlite3_stmt* s) -> std::optional<std::string> {
        switch (sqlite3_column_type(s, 0)) {
        case SQLITE_TEXT:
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
    if (!impl_->db) return std::nullopt;
    return impl_->withRow(key, [&](sqlite3_stmt* s) -> std::optional<std::int32_t> {
        if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return std::nullopt;
        const sqlite3_int64 v = sqlite3_column_int64(s, 0);
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return std::int32_t(v);
    });
}

bool SqliteSettingsStore::contains(std::string_view key) const {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->db) return false;
    return impl_->withRow(key, [](sqlite3_stmt*) -> std::optional<bool> { return true; }).value_or(false);
}

bool SqliteSettingsStore::writeString(std::string_view key, std::string_view value) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->db) return false;
    sqlite3_stmt* s = impl_->upsertStmt;
    if (isSealed(key)) {
        if (!impl_->keyForWriting()) {
            logLine("Settings: \"" + std::string(key) + "\" was not stored: no key to seal it with");
            return false;
        }
        std::vector<unsigned char> sealed = impl_->seal(value);
        Impl::bindKey(s, key);
        sqlite3_bind_blob(s, 2, sealed.data(), int(sealed.size()), SQLITE_TRANSIENT);
        return impl_->step(s, "store", key);
    }
    Impl::bindKey(s, key);
    sqlite3_bind_text(s, 2, textOrEmpty(value), int(value.size()), SQLITE_TRANSIENT);
    return impl_->step(s, "store", key);
}

bool SqliteSettingsStore::writeInt(std::string_view key, std::int32_t value) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->db) return false;
    sqlite3_stmt* s = impl_->upsertStmt;
    Impl::bindKey(s, key);
    sqlite3_bind_int64(s, 2, value);
    return impl_->step(s, "store", key);
}

bool SqliteSettingsStore::erase(std::string_view key) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->db) return false;
    sqlite3_stmt* s = impl_->deleteStmt;
    Impl::bindKey(s, key);
    return impl_->step(s, "remove", key);
}

}  // namespace tapete::platform
