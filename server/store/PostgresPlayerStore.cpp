#include "StoreBackends.h"

namespace tapete::server {

OpenedStore openPostgresStore(const std::string&) {
    return std::string("this build has no PostgreSQL store yet");
}

}  // namespace tapete::server
