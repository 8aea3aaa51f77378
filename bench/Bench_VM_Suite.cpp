// The wider suite of the bytecode machine against Lua 5.4 (bench/vm_vs_lua.sh
// runs both; bench/vm_vs_lua.lua holds the same programs in Lua): programs of
// the kinds classic interpreter suites use, written here from their published
// descriptions, each checking its own result. Their scripts are in the world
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

#undef VM_SUITE

}  // namespace
