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
#include "PostgresServer.h"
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
    // Players Jugador0000 to Jugador9999, written past the store.
    bool occupyFourDigitNicks() const {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(file().c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db,
                               "INSERT INTO players (id, nick, nick_key, token_salt, token_hash) "
                               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
                               "SELECT printf('x%d', i), printf('Jugador%04d', i), printf('jugador%04d', i), '', '' "
                               "FROM n",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

    TempDir dir;
};

// One PostgreSQL for the whole test program, each test in a database of its own.
struct PostgresKind {
    static PostgresServer& server() {
        static PostgresServer pg;
        return pg;
    }
    static void SetUpSuite() { server(); }
    static void TearDownSuite() {}
    // Skipped only when the package is missing; a server that will not start fails the test.
    static std::optional<std::string> SkipReason() {
        if (!server().installed()) return server().problem();
        return std::nullopt;
    }

    std::unique_ptr<server::PlayerStore> open() {
        if (!server().running()) {
            ADD_FAILURE() << "PostgreSQL did not start: " << server().problem();
            return nullptr;
        }
        if (database.empty()) {
            static int count = 0;
            database = "store_test_" + std::to_string(++count);
            if (server().createDatabase(database).empty()) {
                ADD_FAILURE() << server().problem();
                return nullptr;
            }
        }
        auto opened = server::OpenStore(server().url(database));
        if (auto* store = std::get_if<0>(&opened)) return std::move(*store);
        ADD_FAILURE() << std::get<1>(opened);
        return nullptr;
    }
    // Every stored row as text.
    std::string rawContents() {
        return server()
            .query(database, "SELECT p::text FROM players p UNION ALL SELECT m::text FROM month_points m "
                             "UNION ALL SELECT w::text FROM month_winners w")
            .value_or("");
    }

    bool occupyFourDigitNicks() {
        return server().exec(database,
                             "INSERT INTO players (id, nick, nick_key, token_salt, token_hash) "
                             "SELECT 'x' || i, 'Jugador' || lpad(i::text, 4, '0'), 'jugador' || lpad(i::text, 4, '0'), "
                             "'', '' FROM generate_series(0, 9999) i");
    }

    std::string database;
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
