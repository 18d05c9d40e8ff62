-- POST /v1/events: batches of 100 new events (ids unique per thread and batch) from random players.
dofile(os.getenv("PQS_BENCH_DIR") .. "/tokens.lua")
local batch = 0
function request()
  batch = batch + 1
  local parts = {}
  for k = 1, 100 do
    parts[k] = '{"id":"w' .. tid .. '-' .. batch .. '-' .. k .. '","name":"question_answered","time":"2027-01-02T14:00:00.250Z","params":{"question":"' .. k .. '","right":"yes"}}'
  end
  return wrk.format("POST", "/v1/events", {["Authorization"] = "Bearer " .. tokens[math.random(10000)], ["Content-Type"] = "application/json"},
    '{"events":[' .. table.concat(parts, ",") .. ']}')
end
