/*
 * Chooses the backend by comparing text exactly, letter case included; an empty argument gets a
 * message before any backend is tried.
 */
#include "PlayerStore.h"

#include "StoreBackends.h"

namespace tapete::server {

std::variant<std::unique_ptr<PlayerStore>, std::string> OpenStore(const std::string& dbArg) {
    if (dbArg.empty()) return std::string("no database given");
    if (dbArg.rfind("postgresql://", 0) == 0 || dbArg.rfind("postgres://", 0) == 0) return openPostgresStore(dbArg);
    if (dbArg == ":memory:") return MakeMemoryStore();
    return openSqliteStore(dbArg);
}

}  // namespace tapete::server
