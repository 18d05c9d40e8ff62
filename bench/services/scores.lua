-- POST /v1/scores on the "race" leaderboard: each thread owns 1,000 tokens and raises each one's
-- best by one a request, in turn (the server runs with min_score_interval_ms = 0 here).
dofile(os.getenv("PQS_BENCH_DIR") .. "/tokens.lua")
local next_index, best = 0, {}
function request()
  local n = (tid - 1) * 1000 + next_index % 1000 + 1
  next_index = next_index + 1
  best[n] = (best[n] or 0) + 1
  if best[n] > 1000 then best[n] = 1000 end
  return wrk.format("POST", "/v1/scores", {["Authorization"] = "Bearer " .. tokens[n], ["Content-Type"] = "application/json"},
    '{"leaderboard":"race","score":' .. best[n] .. '}')
end
