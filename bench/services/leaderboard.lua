-- GET /v1/leaderboards/bench?around=2 as a random seeded player.
dofile(os.getenv("PQS_BENCH_DIR") .. "/tokens.lua")
function request()
  return wrk.format("GET", "/v1/leaderboards/bench?around=2", {["Authorization"] = "Bearer " .. tokens[math.random(10000)]})
end
