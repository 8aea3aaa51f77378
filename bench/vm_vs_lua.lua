-- The programs of Bench_VM.cpp in Lua 5.4. Prints "name milliseconds" per
-- program: the best of several runs, as the benchmark library reports the
-- mean of many.
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end

local programs = {
  {"Fib30", function() return fib(30) end, 832040},
  {"ArithmeticLoop10M", function()
    local s = 0
    for i = 0, 9999999 do s = s + i * 2 - 1 end
    return s
  end, 99999980000000},
  {"StringBuilding", function()
    local s = ""
    for i = 0, 19999 do s = s .. "ab" end
    return #s
  end, 40000},
  {"ArrayFillAndSum", function()
    local a = {}
    for i = 0, 999 do for j = 0, 999 do a[i * 1000 + j + 1] = i + j end end
    local s = 0
    for i = 0, 999 do for j = 0, 999 do s = s + a[i * 1000 + j + 1] end end
    return s
  end, 999000000},
  {"WithLoopCallingAScript", function()
    local instances = _G.instances
    if not instances then
      instances = {}
      for i = 1, 10000 do instances[i] = {x = 0} end
      _G.instances = instances
    end
    local runner = {n = 0}
    local function touch(self) self.x = self.x + 1 end
    for i = #instances, 1, -1 do
      local self = instances[i]
      touch(self)
      runner.n = runner.n + 1
    end
    return runner.n
  end, 10000},
}

local only = arg[1]
for _, p in ipairs(programs) do
  if not only or only == p[1] then
    local best = math.huge
    local rounds = 0
    local started = os.clock()
    repeat
      local t0 = os.clock()
      local r = p[2]()
      local t = os.clock() - t0
      if r ~= p[3] then error(p[1] .. " gave " .. tostring(r)) end
      if t < best then best = t end
      rounds = rounds + 1
    until rounds >= 3 and os.clock() - started > 0.5
    print(string.format("%s %.3f", p[1], best * 1000))
  end
end
