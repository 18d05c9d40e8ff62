// The HTTP side of API v1: routes, the token, limits, CORS and the request log.
#pragma once
#include "server/config.h"
#include "server/db.h"
#include "server/http.h"
#include "server/rate_limiter.h"

namespace pqs {

struct Routes {
  AsyncHandler handle;  // a request read whole: routed, answered (maybe later), logged
  Handler refused;      // one the HTTP side could not read (its status set): the error's body, logged
};
// The routes over `pool`; the config, pool and limiter outlive them.
Routes makeRoutes(const Config& config, Pool& pool, RateLimiter& limiter);

}  // namespace pqs
