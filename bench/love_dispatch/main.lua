-- The step-event dispatch loop of bench/Bench_Step.cpp in LuaJIT: 10,000
-- instances of one object whose step event adds its id's low bit to a
-- counter; each pass walks the object's instance list, skips dead ones and
-- ones made during the pass, and calls the event with self and other.
-- Prints "events/s N" (the best of several timed rounds, as the runner's
-- benchmark reports a steady rate).
local bit = require("bit")
local band = bit.band
local counter = 0
local function counting_step(self, other) counter = counter + band(self.id, 1) end

local object = { step = counting_step, instances = {} }
for i = 1, 10000 do
  object.instances[i] = { id = 100000 + i, alive = true, serial = i, x = i % 640, y = math.floor(i / 640) }
end

local function pass(o, made_before)
  local list = o.instances
  local step = o.step
  for i = 1, #list do
    local inst = list[i]
    if inst.alive and inst.serial < made_before then
      local ev = o.step
      if ev then ev(inst, inst) end
    end
  end
end

function love.load()
  local best = 0
  for round = 1, 7 do
    local passes = 0
    local t0 = love.timer.getTime()
    local t1 = t0
    while t1 - t0 < 0.3 do
      for _ = 1, 50 do pass(object, 1e9) end
      passes = passes + 50
      t1 = love.timer.getTime()
    end
    local rate = passes * #object.instances / (t1 - t0)
    if rate > best then best = rate end
  end
  io.write(string.format("events/s %.0f\n", best))
  io.write(string.format("counter %d\n", counter))
  io.flush()
  love.event.quit()
end
