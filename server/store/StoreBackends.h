#pragma once
// The database stores behind OpenStore.
#include <memory>
#include <string>
#include <variant>

#include "PlayerStore.h"

namespace tapete::server {

using OpenedStore = std::variant<std::unique_ptr<PlayerStore>, std::string>;

// A SQLite file, created with its schema when missing. A file that cannot be opened or does
// not hold our schema is left untouched and reported: the server's data is never moved aside.
OpenedStore openSqliteStore(const std::string& path);

// A PostgreSQL connection URL; the schema is created when missing.
OpenedStore openPostgresStore(const std::string& url);

}  // namespace tapete::server
