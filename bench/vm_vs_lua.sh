#!/usr/bin/env bash
# Runs the bytecode machine's benchmark (vx_bench, BM_VM_*: Bench_VM.cpp and
# the wider suite of Bench_VM_Suite.cpp) and the same programs in Lua 5.4
# (vm_vs_lua.lua) on this machine, in paired rounds that alternate which side
# goes first, and prints per program the median over the rounds of each
# side's time and of the ratio machine / Lua (the target is 2.0 or less).
# Both sides report the mean processor time of one run over at least 0.5 s
# (Lua's os.clock, the benchmark's cpu_time): on a machine shared with other
# work, time spent waiting for a core counts on neither side.
# Usage: bench/vm_vs_lua.sh [build directory, default build] [rounds, default 5] [program...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-5}"
shift 2 2>/dev/null || shift $#
bench="$build/bench/vx_bench"
[ -x "$bench" ] || { echo "no $bench: build with -DVX_BENCH=ON" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing: scripts/install-deps" >&2; exit 1; }

programs=(Fib30 ArithmeticLoop10M StringBuilding ArrayFillAndSum WithLoopCallingAScript
          ModLoop10M Sieve Queens Hanoi Permutations Mandelbrot NBody BinaryTrees Dispatch
          StringJoin JsonTokenize BitsAndDivs
          BodiesFields InstanceList InstanceScheduler BouncingInstances InstanceTree UnitsStep)
some=0
if [ $# -gt 0 ]; then programs=("$@"); some=1; fi
filter="^BM_VM_($(IFS='|'; echo "${programs[*]}"))\$"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

machine() {
  "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"?BM_VM_/ { gsub(/"/, "", $1); sub(/^BM_VM_/, "", $1); printf "%s %s\n", $1, $4 }' >"$out/vm.$1"
}
lua() {
  if ((some)); then
    for name in "${programs[@]}"; do lua5.4 "$here/vm_vs_lua.lua" "$name"; done >"$out/lua.$1"
  else
    lua5.4 "$here/vm_vs_lua.lua" >"$out/lua.$1"
  fi
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then machine "$r"; lua "$r"; else lua "$r"; machine "$r"; fi
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "?"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf "%-24s %12s %12s %8s   %s\n" program "machine ms" "lua ms" ratio "ratios of the rounds"
for name in "${programs[@]}"; do
  vs=() ls=() rs=()
  for ((r = 1; r <= rounds; r++)); do
    v="$(awk -v n="$name" '$1 == n { print $2 }' "$out/vm.$r")"
    l="$(awk -v n="$name" '$1 == n { print $2 }' "$out/lua.$r")"
    [ -n "$v" ] && vs+=("$v")
    [ -n "$l" ] && ls+=("$l")
    [ -n "$v" ] && [ -n "$l" ] && rs+=("$(awk -v a="$v" -v b="$l" 'BEGIN { printf "%.2f", a / b }')")
  done
  mv="$(printf '%s\n' "${vs[@]:-}" | grep . | median || echo '?')"
  ml="$(printf '%s\n' "${ls[@]:-}" | grep . | median || echo '?')"
  mr="$(printf '%s\n' "${rs[@]:-}" | grep . | median || echo '?')"
  printf "%-24s %12s %12s %8s   %s\n" "$name" "$mv" "$ml" "$mr" "${rs[*]:-}"
done
