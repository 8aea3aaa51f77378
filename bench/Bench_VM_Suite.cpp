// The wider suite of the bytecode machine against Lua 5.4 (bench/vm_vs_lua.sh
// runs both; bench/vm_vs_lua.lua holds the same programs in Lua): programs of
// the kinds classic interpreter suites use, written here from their published
// descriptions, each checking its own result; and programs written the way
// game code is, each object an instance of a room and its data the
// instance's fields, reached through its id. Their scripts are in the world
// of Bench_VM.cpp.
#include "Bench_VM.h"

namespace {

#define VM_SUITE(NAME, EXPECTED, ...)                                        \
  void BM_VM_##NAME(benchmark::State& state) { VMBench_Run(state, __VA_ARGS__, EXPECTED); } \
  BENCHMARK(BM_VM_##NAME)->Unit(benchmark::kMillisecond)

// The loop of a sum of remainders: mod of a real by an integer constant,
// then a real constant.
VM_SUITE(ModLoop10M, 14999998.5,
         "var i, s; s = 0; for (i = 1; i <= 10000000; i += 1) { s = s + (i mod 7) * 0.5; } return s");

// The sieve of Eratosthenes below 30,000, twenty times.
VM_SUITE(Sieve, 3245,
         "var rep, n, flags, i, j, count; n = 29999; count = 0;"
         "for (rep = 0; rep < 20; rep += 1) {"
         "  for (i = 1; i <= n; i += 1) flags[i] = 1;"
         "  count = 0;"
         "  for (i = 2; i <= n; i += 1) {"
         "    if (flags[i] == 1) {"
         "      count += 1;"
         "      for (j = i + i; j <= n; j += i) flags[j] = 0;"
         "    }"
         "  }"
         "}"
         "return count;");

// Every placing of eight queens, by recursion over rows with global arrays
// of the columns and diagonals taken; twenty times.
VM_SUITE(Queens, 1840,
         "var rep, i, total; total = 0;"
         "for (rep = 0; rep < 20; rep += 1) {"
         "  for (i = 0; i <= 16; i += 1) { global.qcol[i] = 0; global.qd1[i] = 0; global.qd2[i] = 0; }"
         "  total += scr_queens(0, 8);"
         "}"
         "return total;");

// The towers of Hanoi with 18 discs: the moves counted by the recursion and
// a sum over the moves in a global.
VM_SUITE(Hanoi, 262143108,
         "var moves; global.hsum = 0; moves = scr_hanoi(18, 1, 3, 2); return moves * 1000 + global.hsum mod 1000;");

// Every permutation of seven elements by exchanges in a global array (the
// Stanford suite's Perm), fifty times.
VM_SUITE(Permutations, 433000,
         "var rep, i; global.pctr = 0;"
         "for (rep = 0; rep < 50; rep += 1) {"
         "  for (i = 1; i <= 7; i += 1) global.perm[i] = i - 1;"
         "  scr_permute(7);"
         "}"
         "return global.pctr;");

// The points of a 250 x 250 grid that stay in the Mandelbrot set for 50
// iterations.
VM_SUITE(Mandelbrot, 19877,
         "var w, h, x, y, cr, ci, zr, zi, tr, ti, i, count; w = 250; h = 250; count = 0;"
         "for (y = 0; y < h; y += 1) {"
         "  ci = y * 2 / h - 1;"
         "  for (x = 0; x < w; x += 1) {"
         "    cr = x * 2.5 / w - 2;"
         "    zr = 0; zi = 0; tr = 0; ti = 0; i = 0;"
         "    while (i < 50 && tr + ti <= 4) {"
         "      zi = 2 * zr * zi + ci;"
         "      zr = tr - ti + cr;"
         "      tr = zr * zr;"
         "      ti = zi * zi;"
         "      i += 1;"
         "    }"
         "    if (tr + ti <= 4) count += 1;"
         "  }"
         "}"
         "return count;");

// The sun and the four giant planets moved 20,000 steps of 0.01 years (the
// n-body program of the benchmarks game); its energy afterwards, times 1e9.
VM_SUITE(NBody, -169089263,
         "var PI, SOLAR, DPY, x, y, z, vx, vy, vz, m, n, i, j, step, dx, dy, dz, d2, mag, px, py, pz, e, dt;"
         "PI = 3.141592653589793; SOLAR = 4 * PI * PI; DPY = 365.24;"
         "x[0] = 0; y[0] = 0; z[0] = 0; vx[0] = 0; vy[0] = 0; vz[0] = 0; m[0] = SOLAR;"
         "x[1] = 4.84143144246472090; y[1] = -1.16032004402742839; z[1] = -0.103622044471123109;"
         "vx[1] = 0.00166007664274403694 * DPY; vy[1] = 0.00769901118419740425 * DPY;"
         "vz[1] = -0.0000690460016972063023 * DPY; m[1] = 0.000954791938424326609 * SOLAR;"
         "x[2] = 8.34336671824457987; y[2] = 4.12479856412430479; z[2] = -0.403523417114321381;"
         "vx[2] = -0.00276742510726862411 * DPY; vy[2] = 0.00499852801234917238 * DPY;"
         "vz[2] = 0.0000230417297573763929 * DPY; m[2] = 0.000285885980666130812 * SOLAR;"
         "x[3] = 12.8943695621391310; y[3] = -15.1111514016986312; z[3] = -0.223307578892655734;"
         "vx[3] = 0.00296460137564761618 * DPY; vy[3] = 0.00237847173959480950 * DPY;"
         "vz[3] = -0.0000296589568540237556 * DPY; m[3] = 0.0000436624404335156298 * SOLAR;"
         "x[4] = 15.3796971148509165; y[4] = -25.9193146099879641; z[4] = 0.179258772950371181;"
         "vx[4] = 0.00268067772490389322 * DPY; vy[4] = 0.00162824170038242295 * DPY;"
         "vz[4] = -0.0000951592254519715870 * DPY; m[4] = 0.0000515138902046611451 * SOLAR;"
         "n = 5; px = 0; py = 0; pz = 0;"
         "for (i = 0; i < n; i += 1) { px = px + vx[i] * m[i]; py = py + vy[i] * m[i]; pz = pz + vz[i] * m[i]; }"
         "vx[0] = -px / SOLAR; vy[0] = -py / SOLAR; vz[0] = -pz / SOLAR;"
         "dt = 0.01;"
         "for (step = 0; step < 20000; step += 1) {"
         "  for (i = 0; i < n; i += 1) {"
         "    for (j = i + 1; j < n; j += 1) {"
         "      dx = x[i] - x[j]; dy = y[i] - y[j]; dz = z[i] - z[j];"
         "      d2 = dx * dx + dy * dy + dz * dz;"
         "      mag = dt / (d2 * sqrt(d2));"
         "      vx[i] -= dx * m[j] * mag; vy[i] -= dy * m[j] * mag; vz[i] -= dz * m[j] * mag;"
         "      vx[j] += dx * m[i] * mag; vy[j] += dy * m[i] * mag; vz[j] += dz * m[i] * mag;"
         "    }"
         "  }"
         "  for (i = 0; i < n; i += 1) { x[i] += dt * vx[i]; y[i] += dt * vy[i]; z[i] += dt * vz[i]; }"
         "}"
         "e = 0;"
         "for (i = 0; i < n; i += 1) {"
         "  e = e + 0.5 * m[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i]);"
         "  for (j = i + 1; j < n; j += 1) {"
         "    dx = x[i] - x[j]; dy = y[i] - y[j]; dz = z[i] - z[j];"
         "    e = e - m[i] * m[j] / sqrt(dx * dx + dy * dy + dz * dz);"
         "  }"
         "}"
         "return floor(e * 1000000000);");

// Binary trees of arrays holding arrays: made and counted by recursion, a
// long-lived tree of depth 10 and 2^(14 - d) trees of each even depth d
// from 4 to 10.
VM_SUITE(BinaryTrees, 131759,
         "var maxd, d, iters, k, total, long; maxd = 10; total = 0;"
         "long = scr_make(maxd);"
         "for (d = 4; d <= maxd; d += 2) {"
         "  iters = 1 << (maxd - d + 4);"
         "  for (k = 0; k < iters; k += 1) total += scr_check(scr_make(d));"
         "}"
         "return total + scr_check(long);");

// A scheduler in the manner of Richards: 40 task instances of four kinds, each
// round a with-block over them dispatching on the kind to the kind's script,
// which works on the task's variables and on globals shared by all.
VM_SUITE(Dispatch, 505165,
         "var r, total; global.hold = 1; global.packets = 0;"
         "with (1) { count = 0; work = 0; done = 0; state = 0; }"
         "for (r = 0; r < 10000; r += 1) {"
         "  with (1) {"
         "    switch (kind) {"
         "      case 0: scr_idle(); break;"
         "      case 1: scr_worker(); break;"
         "      case 2: scr_handler(); break;"
         "      default: scr_device(); break;"
         "    }"
         "  }"
         "}"
         "total = 0;"
         "with (1) total += count + work + done + state;"
         "return total + global.hold + global.packets;");

// A text of 100,000 numbers and commas built piece by piece.
VM_SUITE(StringJoin, 389000,
         "var s, i; s = ''; for (i = 0; i < 100000; i += 1) { s += string(i mod 1000); s += ','; }"
         "return string_length(s);");

// 6,000 records of a JSON-like text built and split into tokens by their
// bytes: strings, numbers (their values summed), words and punctuation.
VM_SUITE(JsonTokenize, 121271883581.0,
         "var r, s, n, i, c, tokens, strs, nums, lits, sum, v, neg;"
         "tokens = 0; strs = 0; nums = 0; lits = 0; sum = 0;"
         "for (r = 0; r < 6000; r += 1) {"
         "  s = '{\"id\":' + string(r) + ',\"name\":\"item' + string(r) +"
         "      '\",\"tags\":[\"a\",\"bc\"],\"ok\":true,\"nil\":null,\"v\":-' + string(r mod 97) + '}';"
         "  n = string_length(s);"
         "  i = 1;"
         "  while (i <= n) {"
         "    c = string_byte_at(s, i);"
         "    if (c == 34) {"
         "      i += 1;"
         "      while (string_byte_at(s, i) != 34) i += 1;"
         "      i += 1;"
         "      strs += 1;"
         "    } else if ((c >= 48 && c <= 57) || c == 45) {"
         "      neg = c == 45;"
         "      if (neg) i += 1;"
         "      v = 0;"
         "      c = string_byte_at(s, i);"
         "      while (c >= 48 && c <= 57) { v = v * 10 + c - 48; i += 1; c = string_byte_at(s, i); }"
         "      if (neg) v = -v;"
         "      sum += v;"
         "      nums += 1;"
         "    } else if (c >= 97 && c <= 122) {"
         "      while (c >= 97 && c <= 122) { i += 1; c = string_byte_at(s, i); }"
         "      lits += 1;"
         "    } else {"
         "      i += 1;"
         "    }"
         "    tokens += 1;"
         "  }"
         "}"
         "return tokens + strs * 1000 + nums * 100000 + lits * 10000000 + sum;");

// A Park-Miller random sequence taken apart with shifts, masks, xor and
// integer division.
VM_SUITE(BitsAndDivs, 16889856644.0,
         "var x, i, s, b; x = 42; s = 0;"
         "for (i = 0; i < 1000000; i += 1) {"
         "  x = (x * 16807) mod 2147483647;"
         "  b = (x >> 7) & 1023;"
         "  s = s + (b ^ (i & 255)) + x div 65536;"
         "}"
         "return s;");

// ---- programs written as game code is: each object an instance of the
// room, its data its fields, reached through the instance's id ----

// The five bodies of NBody as instances with fields px, py, pz, vx, vy, vz
// and mass, held in an array of their ids: the same arithmetic in the same
// order, so the same energy.
VM_SUITE(BodiesFields, -169089263,
         "var PI, SOLAR, DPY, bodies, n, i, j, step, bi, bj, dx, dy, dz, d2, mag, px, py, pz, e, dt;"
         "PI = 3.141592653589793; SOLAR = 4 * PI * PI; DPY = 365.24;"
         "bodies[0] = scr_body(0, 0, 0, 0, 0, 0, SOLAR);"
         "bodies[1] = scr_body(4.84143144246472090, -1.16032004402742839, -0.103622044471123109,"
         "  0.00166007664274403694 * DPY, 0.00769901118419740425 * DPY, -0.0000690460016972063023 * DPY,"
         "  0.000954791938424326609 * SOLAR);"
         "bodies[2] = scr_body(8.34336671824457987, 4.12479856412430479, -0.403523417114321381,"
         "  -0.00276742510726862411 * DPY, 0.00499852801234917238 * DPY, 0.0000230417297573763929 * DPY,"
         "  0.000285885980666130812 * SOLAR);"
         "bodies[3] = scr_body(12.8943695621391310, -15.1111514016986312, -0.223307578892655734,"
         "  0.00296460137564761618 * DPY, 0.00237847173959480950 * DPY, -0.0000296589568540237556 * DPY,"
         "  0.0000436624404335156298 * SOLAR);"
         "bodies[4] = scr_body(15.3796971148509165, -25.9193146099879641, 0.179258772950371181,"
         "  0.00268067772490389322 * DPY, 0.00162824170038242295 * DPY, -0.0000951592254519715870 * DPY,"
         "  0.0000515138902046611451 * SOLAR);"
         "n = 5; px = 0; py = 0; pz = 0;"
         "for (i = 0; i < n; i += 1) { bi = bodies[i]; px = px + bi.vx * bi.mass; py = py + bi.vy * bi.mass;"
         "  pz = pz + bi.vz * bi.mass; }"
         "bi = bodies[0]; bi.vx = -px / SOLAR; bi.vy = -py / SOLAR; bi.vz = -pz / SOLAR;"
         "dt = 0.01;"
         "for (step = 0; step < 20000; step += 1) {"
         "  for (i = 0; i < n; i += 1) {"
         "    bi = bodies[i];"
         "    for (j = i + 1; j < n; j += 1) {"
         "      bj = bodies[j];"
         "      dx = bi.px - bj.px; dy = bi.py - bj.py; dz = bi.pz - bj.pz;"
         "      d2 = dx * dx + dy * dy + dz * dz;"
         "      mag = dt / (d2 * sqrt(d2));"
         "      bi.vx -= dx * bj.mass * mag; bi.vy -= dy * bj.mass * mag; bi.vz -= dz * bj.mass * mag;"
         "      bj.vx += dx * bi.mass * mag; bj.vy += dy * bi.mass * mag; bj.vz += dz * bi.mass * mag;"
         "    }"
         "  }"
         "  for (i = 0; i < n; i += 1) { bi = bodies[i]; bi.px += dt * bi.vx; bi.py += dt * bi.vy; bi.pz += dt * bi.vz; }"
         "}"
         "e = 0;"
         "for (i = 0; i < n; i += 1) {"
         "  bi = bodies[i];"
         "  e = e + 0.5 * bi.mass * (bi.vx * bi.vx + bi.vy * bi.vy + bi.vz * bi.vz);"
         "  for (j = i + 1; j < n; j += 1) {"
         "    bj = bodies[j];"
         "    dx = bi.px - bj.px; dy = bi.py - bj.py; dz = bi.pz - bj.pz;"
         "    e = e - bi.mass * bj.mass / sqrt(dx * dx + dy * dy + dz * dz);"
         "  }"
         "}"
         "with (obj_body) instance_destroy();"
         "return floor(e * 1000000000);");

// A list of 1,000 instances joined by their `next` fields, built once and
// walked 200 times: each walk sums the values and raises each by one, then
// the list is turned round in place.
VM_SUITE(InstanceList, 119800000,
         "var head, node, prev, nxt, i, k, sum, total;"
         "head = noone;"
         "for (i = 0; i < 1000; i += 1) { node = instance_create(0, 0, obj_node); node.value = i; node.next = head;"
         "  head = node; }"
         "total = 0;"
         "for (k = 0; k < 200; k += 1) {"
         "  sum = 0; node = head;"
         "  while (node != noone) { sum += node.value; node.value += 1; node = node.next; }"
         "  total += sum;"
         "  prev = noone; node = head;"
         "  while (node != noone) { nxt = node.next; node.next = prev; prev = node; node = nxt; }"
         "  head = prev;"
         "}"
         "with (obj_node) instance_destroy();"
         "return total;");

// A scheduler of task instances in a list (a `next` field), each with a
// queue of packet instances (linked by `link`), run when it has work and
// dispatched on its `kind` to a script that takes a packet, works on it and
// sends it on to another task's queue: a worker to two handlers, each
// handler to its device, the devices back to the worker; an idle task runs
// every round.
VM_SUITE(InstanceScheduler, 334285,
         "var idle, work, h1, h2, d1, d2, t, i, p, r, total;"
         "idle = scr_rt_task(0); work = scr_rt_task(1); h1 = scr_rt_task(2); h2 = scr_rt_task(2);"
         "d1 = scr_rt_task(3); d2 = scr_rt_task(3);"
         "idle.next = work; work.next = h1; h1.next = h2; h2.next = d1; d1.next = d2;"
         "work.h1 = h1; work.h2 = h2; h1.device = d1; h2.device = d2; d1.worker = work; d2.worker = work;"
         "for (i = 0; i < 10; i += 1) { p = instance_create(0, 0, obj_packet); p.datum = i; scr_rt_send(p, work); }"
         "for (r = 0; r < 20000; r += 1) {"
         "  t = idle;"
         "  while (t != noone) {"
         "    if (t.queue != noone || t.kind == 0) {"
         "      switch (t.kind) {"
         "        case 0: scr_rt_idle(t); break;"
         "        case 1: scr_rt_work(t); break;"
         "        case 2: scr_rt_handle(t); break;"
         "        default: scr_rt_device(t); break;"
         "      }"
         "    }"
         "    t = t.next;"
         "  }"
         "}"
         "total = 0; t = idle;"
         "while (t != noone) { total += t.count + t.sum + t.seed; t = t.next; }"
         "with (obj_packet) instance_destroy(); with (obj_task) instance_destroy();"
         "return total;");

// 300 ball instances bouncing in a 640 x 480 box under gravity for 1,000
// steps, their fields updated in place through their ids.
VM_SUITE(BouncingInstances, 233127522,
         "var balls, b, i, n, step, sum;"
         "n = 300;"
         "for (i = 0; i < n; i += 1) {"
         "  b = instance_create(0, 0, obj_ball);"
         "  b.px = (i * 37) mod 640; b.py = (i * 91) mod 480; b.vx = (i mod 7) - 3 + 0.5; b.vy = (i mod 5) - 2 + 0.25;"
         "  balls[i] = b;"
         "}"
         "for (step = 0; step < 1000; step += 1) {"
         "  for (i = 0; i < n; i += 1) {"
         "    b = balls[i];"
         "    b.vy += 0.125;"
         "    b.px += b.vx; b.py += b.vy;"
         "    if (b.px < 0) { b.px = -b.px; b.vx = -b.vx; } else if (b.px > 640) { b.px = 1280 - b.px; b.vx = -b.vx; }"
         "    if (b.py < 0) { b.py = -b.py; b.vy = -b.vy; }"
         "    else if (b.py > 480) { b.py = 960 - b.py; b.vy = -b.vy * 0.75; }"
         "  }"
         "}"
         "sum = 0;"
         "for (i = 0; i < n; i += 1) { b = balls[i]; sum += b.px + b.py; }"
         "with (obj_ball) instance_destroy();"
         "return floor(sum * 1000);");

// A binary tree of 2,047 instances made by recursion (each node's `left`
// and `right` fields the ids its calls return) and summed by recursion over
// it 20 times.
VM_SUITE(InstanceTree, 40720,
         "var root, k, total;"
         "root = scr_tree_make(10);"
         "total = 0;"
         "for (k = 0; k < 20; k += 1) total += scr_tree_sum(root);"
         "with (obj_tree) instance_destroy();"
         "return total;");

// A game's step over 256 unit instances for 200 steps: a with-block over
// them in which each unit reads its target unit's position, moves towards
// it, and when close wears it down (the target's fields written).
VM_SUITE(UnitsStep, 22176708,
         "var units, u, i, n, step, hits, sum;"
         "n = 256;"
         "for (i = 0; i < n; i += 1) {"
         "  u = instance_create(0, 0, obj_unit);"
         "  u.px = (i * 53) mod 800; u.py = (i * 29) mod 600; u.vx = 0; u.vy = 0; u.hp = 50; u.team = i mod 2;"
         "  units[i] = u;"
         "}"
         "for (i = 0; i < n; i += 1) { u = units[i]; u.target = units[(i * 7 + 3) mod n]; }"
         "hits = 0;"
         "for (step = 0; step < 200; step += 1) {"
         "  with (obj_unit) {"
         "    var t, dx, dy, d2;"
         "    t = target;"
         "    dx = t.px - px; dy = t.py - py;"
         "    d2 = dx * dx + dy * dy;"
         "    if (d2 < 900) {"
         "      t.hp -= 1;"
         "      if (t.hp <= 0) { t.hp = 50; hits += 1; t.px = (t.px + 400) mod 800; }"
         "      vx = vx * 0.5; vy = vy * 0.5;"
         "    } else {"
         "      vx = vx * 0.9 + dx * 0.002; vy = vy * 0.9 + dy * 0.002;"
         "    }"
         "    px += vx; py += vy;"
         "  }"
         "}"
         "sum = 0; with (obj_unit) sum += px + py;"
         "with (obj_unit) instance_destroy();"
         "return hits * 1000000 + floor(sum);");

#undef VM_SUITE

}  // namespace
