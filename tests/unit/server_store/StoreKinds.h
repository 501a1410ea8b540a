#pragma once
// The stores the behaviour table runs against. Each kind opens a fresh, empty store in SetUp;
// open() again gives another store object on the same data (a second server process).
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "PlayerStore.h"
#include "TempDir.h"

namespace tapete::testing {

struct MemoryKind {
    static void SetUpSuite() {}
    static void TearDownSuite() {}
    static std::optional<std::string> SkipReason() { return std::nullopt; }
    std::unique_ptr<server::PlayerStore> open() { return server::MakeMemoryStore(); }
};

struct SqliteKind {
    static void SetUpSuite() {}
    static void TearDownSuite() {}
    static std::optional<std::string> SkipReason() { return std::nullopt; }

    std::unique_ptr<server::PlayerStore> open() {
        auto opened = server::OpenStore(file().string());
        if (auto* store = std::get_if<0>(&opened)) return std::move(*store);
        ADD_FAILURE() << std::get<1>(opened);
        return nullptr;
    }
    // Every byte of the database and its WAL.
    std::string rawContents() const {
        std::string all;
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream in(file().string() + suffix, std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }
    std::filesystem::path file() const { return dir.path() / "players.db"; }

    TempDir dir;
};

struct KindName {
    template <class Kind>
    static std::string GetName(int) {
        if constexpr (std::is_same_v<Kind, MemoryKind>) return "Memory";
        if constexpr (std::is_same_v<Kind, SqliteKind>) return "Sqlite";
        return "Postgres";
    }
};

}  // namespace tapete::testing
