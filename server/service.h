// The HTTP side of API v1: routes, the token, limits, CORS and the request log, on cpp-httplib.
#pragma once
#include <memory>

#include "server/config.h"
#include "server/db.h"
#include "server/rate_limiter.h"

namespace httplib {
class Server;
}

namespace pqs {

// Sets up `server`'s routes over `pool`; the pool and limiter outlive the server.
void addRoutes(httplib::Server& server, const Config& config, Pool& pool, RateLimiter& limiter);

}  // namespace pqs
