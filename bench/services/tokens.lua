-- Shared by the wrk scripts: the seeded tokens and each thread's number.
tokens = {}
for n = 1, 10000 do
  local t = "bench-token-" .. n
  tokens[n] = t .. string.rep("x", 43 - #t)
end
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("tid", threads)
end
