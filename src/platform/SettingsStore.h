#pragma once
// Persistent key-value settings: strings and 32-bit integers under text keys.
// A missing key reads as no value (strings) or as the caller's default (integers).
// Writes are visible to every later read at once; the SQLite store also makes each one
// durable before the call returns. No call throws: failures give a log line and `false`.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tapete::platform {

// One value of a group write: a text or a 32-bit integer under `key`.
struct SettingsWrite {
    std::string_view key;
    std::variant<std::string_view, std::int32_t> value;
};

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // No value when the key is missing (or holds an integer).
    std::optional<std::string> getString(std::string_view key) const { return readString(key); }
    std::string getString(std::string_view key, std::string_view fallback) const;
    // `fallback` when the key is missing (or holds a string).
    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
    bool has(std::string_view key) const { return contains(key); }

    bool setString(std::string_view key, std::string_view value) { return setAll({SettingsWrite{key, value}}); }
    bool setInt(std::string_view key, std::int32_t value) { return setAll({SettingsWrite{key, value}}); }
    // Every value or none: a crash or a failed write never leaves part of the group stored.
    bool setAll(std::span<const SettingsWrite> writes) { return writeAll(writes); }
    bool setAll(std::initializer_list<SettingsWrite> writes) { return writeAll({writes.begin(), writes.size()}); }
    bool remove(std::string_view key) { return erase(key); }

protected:
    virtual std::optional<std::string> readString(std::string_view key) const = 0;
    virtual std::optional<std::int32_t> readInt(std::string_view key) const = 0;
    virtual bool contains(std::string_view key) const = 0;
    virtual bool writeAll(std::span<const SettingsWrite> writes) = 0;
    virtual bool erase(std::string_view key) = 0;
};

// The device's store: a SQLite file in the data directory.
// The "token" key is sealed with libsodium secretbox under a random key kept in the
// key file next to the database (mode 0600, created the first time a token is written).
//
// Files that cannot be used are never overwritten, and a file is given up only when it
// is not a settings database at all:
// - a file SQLite finds corrupt or not a database (or a database without our table's
//   columns) is renamed to settings.db.corrupt-<yyyyMMddHHmmss> (with its -wal/-shm/-journal)
//   and a fresh one is made;
// - any other failure (full disk, no permission, read-only directory, locked) leaves the
//   file where it is: it is used read-only when it can be read, else the settings live in
//   memory; one log line says so and the next start tries again. In a read-only run the
//   writes are kept in memory until the app ends (later reads see them) and return false;
// - a key file that cannot be read or has the wrong size makes a sealed token read as missing
//   (logged); the next token write renames it to settings.key.corrupt-<...> and makes a new key;
// - a key file others may read is made 0600 when it is loaded (logged); one that cannot be
//   made private is not used;
// - a missing key file makes a sealed token read as missing (logged); the next token write
//   creates a new key file, replacing a dangling link in its place (logged);
// - a sealed value that does not open with the key reads as missing (logged).
// When the data directory itself cannot be used, the settings live in memory for this run.
class SqliteSettingsStore final : public SettingsStore {
public:
    static constexpr std::string_view kFileName = "settings.db";
    static constexpr std::string_view kKeyFileName = "settings.key";

    // Never null.
    static std::unique_ptr<SqliteSettingsStore> open(const std::filesystem::path& dataDir);
    ~SqliteSettingsStore() override;

    // The database file; empty when the settings live in memory.
    const std::filesystem::path& file() const;
    bool persistent() const;
    // The file is read but not written in this run.
    bool readOnly() const;

    struct Impl;

protected:
    std::optional<std::string> readString(std::string_view key) const override;
    std::optional<std::int32_t> readInt(std::string_view key) const override;
    bool contains(std::string_view key) const override;
    bool writeAll(std::span<const SettingsWrite> writes) override;
    bool erase(std::string_view key) override;

private:
    explicit SqliteSettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// In-memory store for tests of components that read and write settings.
class MemorySettingsStore final : public SettingsStore {
public:
    using Value = std::variant<std::string, std::int32_t>;
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }

protected:
    std::optional<std::string> readString(std::string_view key) const override;
    std::optional<std::int32_t> readInt(std::string_view key) const override;
    bool contains(std::string_view key) const override;
    bool writeAll(std::span<const SettingsWrite> writes) override;
    bool erase(std::string_view key) override;

private:
    std::map<std::string, Value, std::less<>> values_;
};

// $XDG_DATA_HOME/tapete when XDG_DATA_HOME is an absolute path, else ~/.local/share/tapete.
std::filesystem::path defaultDataDir();

}  // namespace tapete::platform
