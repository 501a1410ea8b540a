#pragma once
// Persistent key-value settings: strings and 32-bit integers under text keys.
// A missing key reads as no value (strings) or as the caller's default (integers).
// Writes are visible to every later read at once; the SQLite store also makes each one
// durable before the call returns. No call throws: failures give a log line and `false`.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tapete::platform {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // No value when the key is missing (or holds an integer).
    std::optional<std::string> getString(std::string_view key) const { return readString(key); }
    std::string getString(std::string_view key, std::string_view fallback) const;
    // `fallback` when the key is missing (or holds a string).
    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
    bool has(std::string_view key) const { return contains(key); }

    bool setString(std::string_view key, std::string_view value) { return writeString(key, value); }
    bool setInt(std::string_view key, std::int32_t value) { return writeInt(key, value); }
    bool remove(std::string_view key) { return erase(key); }

protected:
    virtual std::optional<std::string> readString(std::string_view key) const = 0;
    virtual std::optional<std::int32_t> readInt(std::string_view key) const = 0;
    virtual bool contains(std::string_view key) const = 0;
    virtual bool writeString(std::string_view key, std::string_view value) = 0;
    virtual bool writeInt(std::string_view key, std::int32_t value) = 0;
    virtual bool erase(std::string_view key) = 0;
};

// The device's store: a SQLite file in the data directory.
// The "token" key is sealed with libsodium secretbox under a random key kept in the
// key file next to the database (mode 0600, created the first time a token is written).
//
// Files that cannot be used are never overwritten:
// - a database file that cannot be opened or read is renamed to
//   settings.db.corrupt-<yyyyMMddHHmmss> (with its -wal/-shm/-journal) and a fresh one is made;
// - a key file that cannot be read or has the wrong size makes a sealed token read as missing
//   (logged); the next token write renames it to settings.key.corrupt-<...> and makes a new key;
// - a missing key file makes a sealed token read as missing (logged); the next token write
//   creates a new key file;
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

    struct Impl;

protected:
    std::optional<std::string> readString(std::string_view key) const override;
    std::optional<std::int32_t> readInt(std::string_view key) const override;
    bool contains(std::string_view key) const override;
    bool writeString(std::string_view key, std::string_view value) override;
    bool writeInt(std::string_view key, std::int32_t value) override;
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
    bool writeString(std::string_view key, std::string_view value) override;
    bool writeInt(std::string_view key, std::int32_t value) override;
    bool erase(std::string_view key) override;

private:
    std::map<std::string, Value, std::less<>> values_;
};

// $XDG_DATA_HOME/tapete when XDG_DATA_HOME is an absolute path, else ~/.local/share/tapete.
std::filesystem::path defaultDataDir();

}  // namespace tapete::platform
