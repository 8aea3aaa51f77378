#!/usr/bin/env bash
# Counts the processor instructions of one run of each program of
# bench/vm_vs_lua.sh under callgrind: the bytecode machine's (collected only
# inside its loop) and Lua 5.4's (the whole interpreter, less a run that
# loads the programs and runs none), and their ratio. Exact and repeatable,
# whatever else the machine runs, so it guides work where timings on a busy
# machine cannot.
# Usage: bench/vm_count.sh [vx_bench binary, default build/bench/vx_bench] [program...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bench="${1:-$here/../build/bench/vx_bench}"
shift || true
command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 1; }
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(Fib30 ArithmeticLoop10M StringBuilding ArrayFillAndSum WithLoopCallingAScript
  ModLoop10M Sieve Queens Hanoi Permutations Mandelbrot NBody BinaryTrees Dispatch StringJoin JsonTokenize BitsAndDivs
  BodiesFields InstanceList InstanceScheduler BouncingInstances InstanceTree UnitsStep)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
count() { awk '/^summary:/ { print $2 }' "$1"; }
valgrind --tool=callgrind --callgrind-out-file="$out/lua.none" lua5.4 "$here/vm_vs_lua.lua" none once >/dev/null 2>&1
base="$(count "$out/lua.none")"
printf "%-24s %16s %16s %8s\n" program machine lua ratio
for name in "${programs[@]}"; do
  valgrind --tool=callgrind --callgrind-out-file="$out/vm.$name" --toggle-collect='*ExecLoop*' \
    "$bench" --benchmark_filter="^BM_VM_$name\$" --benchmark_min_time=0 >/dev/null 2>&1
  valgrind --tool=callgrind --callgrind-out-file="$out/lua.$name" lua5.4 "$here/vm_vs_lua.lua" "$name" once >/dev/null 2>&1
  v="$(count "$out/vm.$name")"
  l=$(($(count "$out/lua.$name") - base))
  printf "%-24s %16s %16s %8s\n" "$name" "$v" "$l" "$(awk -v a="$v" -v b="$l" 'BEGIN { printf "%.2f", a / b }')"
done
