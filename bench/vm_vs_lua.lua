-- The programs of Bench_VM.cpp and Bench_VM_Suite.cpp in Lua 5.4, written
-- to do the same work as the scripts there (globals of the scripts are Lua
-- globals, their locals Lua locals, a with-block a loop over tables in the
-- block's order). Each checks its own result. Prints "name milliseconds" per
-- program: the mean of the runs made in at least 0.5 s after one warm-up, as
-- the benchmark library reports the mean of its iterations.
-- Usage: lua5.4 vm_vs_lua.lua [program name [once]] ("once": one checked run,
-- no timing; for counting instructions, bench/vm_count.sh)
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end

-- ---- the suite's scripts ----

local function queens(row, n)
  if row == n then return 1 end
  local count = 0
  for c = 0, n - 1 do
    if qcol[c] == 0 then
      if qd1[row + c] == 0 then
        if qd2[row - c + n] == 0 then
          qcol[c] = 1; qd1[row + c] = 1; qd2[row - c + n] = 1
          count = count + queens(row + 1, n)
          qcol[c] = 0; qd1[row + c] = 0; qd2[row - c + n] = 0
        end
      end
    end
  end
  return count
end

local function hanoi(n, from, to, via)
  if n == 0 then return 0 end
  local m = hanoi(n - 1, from, via, to)
  hsum = hsum + from * 3 + to
  return m + 1 + hanoi(n - 1, via, to, from)
end

local function permute(n)
  pctr = pctr + 1
  if n ~= 1 then
    permute(n - 1)
    for k = n - 1, 1, -1 do
      local t = perm[n]; perm[n] = perm[k]; perm[k] = t
      permute(n - 1)
      t = perm[n]; perm[n] = perm[k]; perm[k] = t
    end
  end
  return 0
end

local function make(d)
  if d == 0 then return {0, 0} end
  local n = {}
  n[2] = make(d - 1)
  n[1] = make(d - 1)
  return n
end
local function check(t)
  if type(t[1]) == "table" then return 1 + check(t[1]) + check(t[2]) end
  return 1
end

local function idle(t)
  t.count = t.count + 1
  hold = (hold * 5 + 1) % 1024
  return 0
end
local function worker(t)
  t.work = (t.work + hold) % 977
  t.count = t.count + 1
  packets = packets + 1
  return 1
end
local function handler(t)
  if packets > 0 then
    packets = packets - 1
    t.done = t.done + 1
  end
  t.count = t.count + 1
  return 2
end
local function device(t)
  t.state = 1 - t.state
  t.count = t.count + 1
  return 3
end

-- ---- the instance programs' scripts: an instance is a table, its fields
-- the instance's variables, noone nil ----

local function body(px, py, pz, vx, vy, vz, mass)
  return {px = px, py = py, pz = pz, vx = vx, vy = vy, vz = vz, mass = mass}
end

local function rt_task(kind)
  return {kind = kind, queue = nil, count = 0, sum = 0, toggle = 0, seed = 1, next = nil}
end
local function rt_send(p, t)
  p.link = nil
  if t.queue == nil then
    t.queue = p
  else
    local q = t.queue
    while q.link ~= nil do q = q.link end
    q.link = p
  end
end
local function rt_take(t)
  local p = t.queue
  t.queue = p.link
  return p
end
local function rt_idle(t)
  t.count = t.count + 1
  t.seed = (t.seed * 5 + 1) % 1024
  return 0
end
local function rt_work(t)
  local p = rt_take(t)
  t.count = t.count + 1
  p.datum = (p.datum + t.count) % 26
  local h
  if t.toggle == 0 then h = t.h1 else h = t.h2 end
  t.toggle = 1 - t.toggle
  rt_send(p, h)
  return 1
end
local function rt_handle(t)
  local p = rt_take(t)
  t.count = t.count + 1
  t.sum = t.sum + p.datum
  rt_send(p, t.device)
  return 2
end
local function rt_device(t)
  local p = rt_take(t)
  t.count = t.count + 1
  t.sum = (t.sum + p.datum * 3) % 10007
  rt_send(p, t.worker)
  return 3
end

local function tree_make(d)
  local t = {val = d}
  if d > 0 then
    t.left = tree_make(d - 1)
    t.right = tree_make(d - 1)
  else
    t.left = nil
    t.right = nil
  end
  return t
end
local function tree_sum(t)
  if t.left == nil then return t.val end
  return t.val + tree_sum(t.left) + tree_sum(t.right)
end

local tasks = {}
for i = 0, 39 do tasks[i + 1] = {kind = i % 4, count = 0, work = 0, done = 0, state = 0} end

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

  -- ---- the wider suite ----
  {"ModLoop10M", function()
    local s = 0
    for i = 1, 10000000 do s = s + (i % 7) * 0.5 end
    return s
  end, 14999998.5},
  {"Sieve", function()
    local n, count = 29999, 0
    local flags = {}
    for rep = 1, 20 do
      for i = 1, n do flags[i] = 1 end
      count = 0
      for i = 2, n do
        if flags[i] == 1 then
          count = count + 1
          for j = i + i, n, i do flags[j] = 0 end
        end
      end
    end
    return count
  end, 3245},
  {"Queens", function()
    local total = 0
    qcol, qd1, qd2 = {}, {}, {}
    for rep = 1, 20 do
      for i = 0, 16 do qcol[i] = 0; qd1[i] = 0; qd2[i] = 0 end
      total = total + queens(0, 8)
    end
    return total
  end, 1840},
  {"Hanoi", function()
    hsum = 0
    local moves = hanoi(18, 1, 3, 2)
    return moves * 1000 + hsum % 1000
  end, 262143108},
  {"Permutations", function()
    pctr = 0
    perm = {}
    for rep = 1, 50 do
      for i = 1, 7 do perm[i] = i - 1 end
      permute(7)
    end
    return pctr
  end, 433000},
  {"Mandelbrot", function()
    local w, h, count = 250, 250, 0
    for y = 0, h - 1 do
      local ci = y * 2 / h - 1
      for x = 0, w - 1 do
        local cr = x * 2.5 / w - 2
        local zr, zi, tr, ti, i = 0, 0, 0, 0, 0
        while i < 50 and tr + ti <= 4 do
          zi = 2 * zr * zi + ci
          zr = tr - ti + cr
          tr = zr * zr
          ti = zi * zi
          i = i + 1
        end
        if tr + ti <= 4 then count = count + 1 end
      end
    end
    return count
  end, 19877},
  {"NBody", function()
    local PI = 3.141592653589793
    local SOLAR = 4 * PI * PI
    local DPY = 365.24
    local x = {0, 4.84143144246472090, 8.34336671824457987, 12.8943695621391310, 15.3796971148509165}
    local y = {0, -1.16032004402742839, 4.12479856412430479, -15.1111514016986312, -25.9193146099879641}
    local z = {0, -0.103622044471123109, -0.403523417114321381, -0.223307578892655734, 0.179258772950371181}
    local vx = {0, 0.00166007664274403694 * DPY, -0.00276742510726862411 * DPY, 0.00296460137564761618 * DPY,
                0.00268067772490389322 * DPY}
    local vy = {0, 0.00769901118419740425 * DPY, 0.00499852801234917238 * DPY, 0.00237847173959480950 * DPY,
                0.00162824170038242295 * DPY}
    local vz = {0, -0.0000690460016972063023 * DPY, 0.0000230417297573763929 * DPY, -0.0000296589568540237556 * DPY,
                -0.0000951592254519715870 * DPY}
    local m = {SOLAR, 0.000954791938424326609 * SOLAR, 0.000285885980666130812 * SOLAR, 0.0000436624404335156298 * SOLAR,
               0.0000515138902046611451 * SOLAR}
    local n = 5
    local px, py, pz = 0, 0, 0
    for i = 1, n do
      px = px + vx[i] * m[i]; py = py + vy[i] * m[i]; pz = pz + vz[i] * m[i]
    end
    vx[1] = -px / SOLAR; vy[1] = -py / SOLAR; vz[1] = -pz / SOLAR
    local dt = 0.01
    local sqrt = math.sqrt
    for step = 1, 20000 do
      for i = 1, n do
        for j = i + 1, n do
          local dx = x[i] - x[j]
          local dy = y[i] - y[j]
          local dz = z[i] - z[j]
          local d2 = dx * dx + dy * dy + dz * dz
          local mag = dt / (d2 * sqrt(d2))
          vx[i] = vx[i] - dx * m[j] * mag
          vy[i] = vy[i] - dy * m[j] * mag
          vz[i] = vz[i] - dz * m[j] * mag
          vx[j] = vx[j] + dx * m[i] * mag
          vy[j] = vy[j] + dy * m[i] * mag
          vz[j] = vz[j] + dz * m[i] * mag
        end
      end
      for i = 1, n do
        x[i] = x[i] + dt * vx[i]
        y[i] = y[i] + dt * vy[i]
        z[i] = z[i] + dt * vz[i]
      end
    end
    local e = 0
    for i = 1, n do
      e = e + 0.5 * m[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i])
      for j = i + 1, n do
        local dx = x[i] - x[j]
        local dy = y[i] - y[j]
        local dz = z[i] - z[j]
        e = e - m[i] * m[j] / sqrt(dx * dx + dy * dy + dz * dz)
      end
    end
    return math.floor(e * 1000000000)
  end, -169089263},
  {"BinaryTrees", function()
    local maxd, total = 10, 0
    local long = make(maxd)
    for d = 4, maxd, 2 do
      local iters = 1 << (maxd - d + 4)
      for k = 1, iters do total = total + check(make(d)) end
    end
    return total + check(long)
  end, 131759},
  {"Dispatch", function()
    hold = 1
    packets = 0
    for i = #tasks, 1, -1 do
      local t = tasks[i]
      t.count = 0; t.work = 0; t.done = 0; t.state = 0
    end
    for r = 1, 10000 do
      for i = #tasks, 1, -1 do
        local t = tasks[i]
        local k = t.kind
        if k == 0 then idle(t) elseif k == 1 then worker(t) elseif k == 2 then handler(t) else device(t) end
      end
    end
    local total = 0
    for i = #tasks, 1, -1 do
      local t = tasks[i]
      total = total + t.count + t.work + t.done + t.state
    end
    return total + hold + packets
  end, 505165},
  {"StringJoin", function()
    local t, n = {}, 0
    for i = 0, 99999 do
      n = n + 1; t[n] = tostring(i % 1000)
      n = n + 1; t[n] = ","
    end
    return #table.concat(t)
  end, 389000},
  {"JsonTokenize", function()
    local byte = string.byte
    local tokens, strs, nums, lits, sum = 0, 0, 0, 0, 0
    for r = 0, 5999 do
      local s = '{"id":' .. tostring(r) .. ',"name":"item' .. tostring(r) .. '","tags":["a","bc"],"ok":true,"nil":null,"v":-' ..
                tostring(r % 97) .. '}'
      local n = #s
      local i = 1
      while i <= n do
        local c = byte(s, i)
        if c == 34 then
          i = i + 1
          while byte(s, i) ~= 34 do i = i + 1 end
          i = i + 1
          strs = strs + 1
        elseif (c >= 48 and c <= 57) or c == 45 then
          local neg = c == 45
          if neg then i = i + 1 end
          local v = 0
          c = byte(s, i)
          while c >= 48 and c <= 57 do
            v = v * 10 + c - 48
            i = i + 1
            c = byte(s, i)
          end
          if neg then v = -v end
          sum = sum + v
          nums = nums + 1
        elseif c >= 97 and c <= 122 then
          while c >= 97 and c <= 122 do
            i = i + 1
            c = byte(s, i)
          end
          lits = lits + 1
        else
          i = i + 1
        end
        tokens = tokens + 1
      end
    end
    return tokens + strs * 1000 + nums * 100000 + lits * 10000000 + sum
  end, 121271883581},
  {"BitsAndDivs", function()
    local x, s = 42, 0
    for i = 0, 999999 do
      x = (x * 16807) % 2147483647
      local b = (x >> 7) & 1023
      s = s + (b ~ (i & 255)) + x // 65536
    end
    return s
  end, 16889856644},
  -- ---- the instance programs: each object an instance, its data its fields ----
  {"BodiesFields", function()
    local PI = 3.141592653589793
    local SOLAR = 4 * PI * PI
    local DPY = 365.24
    local bodies = {
      body(0, 0, 0, 0, 0, 0, SOLAR),
      body(4.84143144246472090, -1.16032004402742839, -0.103622044471123109, 0.00166007664274403694 * DPY,
           0.00769901118419740425 * DPY, -0.0000690460016972063023 * DPY, 0.000954791938424326609 * SOLAR),
      body(8.34336671824457987, 4.12479856412430479, -0.403523417114321381, -0.00276742510726862411 * DPY,
           0.00499852801234917238 * DPY, 0.0000230417297573763929 * DPY, 0.000285885980666130812 * SOLAR),
      body(12.8943695621391310, -15.1111514016986312, -0.223307578892655734, 0.00296460137564761618 * DPY,
           0.00237847173959480950 * DPY, -0.0000296589568540237556 * DPY, 0.0000436624404335156298 * SOLAR),
      body(15.3796971148509165, -25.9193146099879641, 0.179258772950371181, 0.00268067772490389322 * DPY,
           0.00162824170038242295 * DPY, -0.0000951592254519715870 * DPY, 0.0000515138902046611451 * SOLAR),
    }
    local n = 5
    local px, py, pz = 0, 0, 0
    for i = 1, n do
      local bi = bodies[i]
      px = px + bi.vx * bi.mass; py = py + bi.vy * bi.mass; pz = pz + bi.vz * bi.mass
    end
    local b0 = bodies[1]
    b0.vx = -px / SOLAR; b0.vy = -py / SOLAR; b0.vz = -pz / SOLAR
    local dt = 0.01
    local sqrt = math.sqrt
    for step = 1, 20000 do
      for i = 1, n do
        local bi = bodies[i]
        for j = i + 1, n do
          local bj = bodies[j]
          local dx = bi.px - bj.px
          local dy = bi.py - bj.py
          local dz = bi.pz - bj.pz
          local d2 = dx * dx + dy * dy + dz * dz
          local mag = dt / (d2 * sqrt(d2))
          bi.vx = bi.vx - dx * bj.mass * mag
          bi.vy = bi.vy - dy * bj.mass * mag
          bi.vz = bi.vz - dz * bj.mass * mag
          bj.vx = bj.vx + dx * bi.mass * mag
          bj.vy = bj.vy + dy * bi.mass * mag
          bj.vz = bj.vz + dz * bi.mass * mag
        end
      end
      for i = 1, n do
        local bi = bodies[i]
        bi.px = bi.px + dt * bi.vx
        bi.py = bi.py + dt * bi.vy
        bi.pz = bi.pz + dt * bi.vz
      end
    end
    local e = 0
    for i = 1, n do
      local bi = bodies[i]
      e = e + 0.5 * bi.mass * (bi.vx * bi.vx + bi.vy * bi.vy + bi.vz * bi.vz)
      for j = i + 1, n do
        local bj = bodies[j]
        local dx = bi.px - bj.px
        local dy = bi.py - bj.py
        local dz = bi.pz - bj.pz
        e = e - bi.mass * bj.mass / sqrt(dx * dx + dy * dy + dz * dz)
      end
    end
    return math.floor(e * 1000000000)
  end, -169089263},
  {"InstanceList", function()
    local head = nil
    for i = 0, 999 do head = {value = i, next = head} end
    local total = 0
    for k = 1, 200 do
      local sum, node = 0, head
      while node ~= nil do
        sum = sum + node.value
        node.value = node.value + 1
        node = node.next
      end
      total = total + sum
      local prev = nil
      node = head
      while node ~= nil do
        local nxt = node.next
        node.next = prev
        prev = node
        node = nxt
      end
      head = prev
    end
    return total
  end, 119800000},
  {"InstanceScheduler", function()
    local idle, work, h1, h2, d1, d2 = rt_task(0), rt_task(1), rt_task(2), rt_task(2), rt_task(3), rt_task(3)
    idle.next = work; work.next = h1; h1.next = h2; h2.next = d1; d1.next = d2
    work.h1 = h1; work.h2 = h2; h1.device = d1; h2.device = d2; d1.worker = work; d2.worker = work
    for i = 0, 9 do rt_send({datum = i, link = nil}, work) end
    for r = 1, 20000 do
      local t = idle
      while t ~= nil do
        if t.queue ~= nil or t.kind == 0 then
          local k = t.kind
          if k == 0 then rt_idle(t) elseif k == 1 then rt_work(t) elseif k == 2 then rt_handle(t) else rt_device(t) end
        end
        t = t.next
      end
    end
    local total, t = 0, idle
    while t ~= nil do
      total = total + t.count + t.sum + t.seed
      t = t.next
    end
    return total
  end, 334285},
  {"BouncingInstances", function()
    local n, balls = 300, {}
    for i = 0, n - 1 do
      balls[i + 1] = {px = (i * 37) % 640, py = (i * 91) % 480, vx = (i % 7) - 3 + 0.5, vy = (i % 5) - 2 + 0.25}
    end
    for step = 1, 1000 do
      for i = 1, n do
        local b = balls[i]
        b.vy = b.vy + 0.125
        b.px = b.px + b.vx
        b.py = b.py + b.vy
        if b.px < 0 then
          b.px = -b.px; b.vx = -b.vx
        elseif b.px > 640 then
          b.px = 1280 - b.px; b.vx = -b.vx
        end
        if b.py < 0 then
          b.py = -b.py; b.vy = -b.vy
        elseif b.py > 480 then
          b.py = 960 - b.py; b.vy = -b.vy * 0.75
        end
      end
    end
    local sum = 0
    for i = 1, n do
      local b = balls[i]
      sum = sum + b.px + b.py
    end
    return math.floor(sum * 1000)
  end, 233127522},
  {"InstanceTree", function()
    local root = tree_make(10)
    local total = 0
    for k = 1, 20 do total = total + tree_sum(root) end
    return total
  end, 40720},
  {"UnitsStep", function()
    local n, units = 256, {}
    for i = 0, n - 1 do
      units[i + 1] = {px = (i * 53) % 800, py = (i * 29) % 600, vx = 0, vy = 0, hp = 50, team = i % 2}
    end
    for i = 0, n - 1 do units[i + 1].target = units[(i * 7 + 3) % n + 1] end
    local hits = 0
    local fmod = math.fmod
    for step = 1, 200 do
      for k = n, 1, -1 do  -- a with-block over three or more runs them last first
        local self = units[k]
        local t = self.target
        local dx = t.px - self.px
        local dy = t.py - self.py
        local d2 = dx * dx + dy * dy
        if d2 < 900 then
          t.hp = t.hp - 1
          if t.hp <= 0 then
            t.hp = 50
            hits = hits + 1
            t.px = fmod(t.px + 400, 800)
          end
          self.vx = self.vx * 0.5
          self.vy = self.vy * 0.5
        else
          self.vx = self.vx * 0.9 + dx * 0.002
          self.vy = self.vy * 0.9 + dy * 0.002
        end
        self.px = self.px + self.vx
        self.py = self.py + self.vy
      end
    end
    local sum = 0
    for k = n, 1, -1 do sum = sum + units[k].px + units[k].py end
    return hits * 1000000 + math.floor(sum)
  end, 22176708},
}

local only, once = arg[1], arg[2] == "once"
for _, p in ipairs(programs) do
  if not only or only == p[1] then
    local r = p[2]()  -- the warm-up, and the check
    if r ~= p[3] then error(p[1] .. " gave " .. tostring(r)) end
    if once then return end
    local rounds = 0
    local started = os.clock()
    repeat
      p[2]()
      rounds = rounds + 1
    until os.clock() - started > 0.5
    print(string.format("%s %.3f", p[1], (os.clock() - started) / rounds * 1000))
  end
end
