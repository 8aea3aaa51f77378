#!/usr/bin/env bash
# Runs the bytecode machine's benchmark (vx_bench, BM_VM_*) and the same
# programs in Lua 5.4 on this machine, and prints each time and the ratio
# machine / Lua (the target is 2.0 or less).
# Usage: bench/vm_vs_lua.sh [build directory, default build]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
bench="$build/bench/vx_bench"
[ -x "$bench" ] || { echo "no $bench: build with -DVX_BENCH=ON" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing: scripts/install-deps" >&2; exit 1; }

declare -A vm lua
while read -r name ms; do vm[$name]=$ms; done < <(
  "$bench" --benchmark_filter='BM_VM_' --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"?BM_VM_/ { gsub(/"/, "", $1); sub(/^BM_VM_/, "", $1); printf "%s %s\n", $1, $3 }')
while read -r name ms; do lua[$name]=$ms; done < <(lua5.4 "$here/vm_vs_lua.lua")

printf "%-24s %12s %12s %8s\n" program "machine ms" "lua ms" ratio
for name in Fib30 ArithmeticLoop10M StringBuilding ArrayFillAndSum WithLoopCallingAScript; do
  v="${vm[$name]:-}"; l="${lua[$name]:-}"
  if [ -z "$v" ] || [ -z "$l" ]; then printf "%-24s %12s %12s %8s\n" "$name" "${v:-?}" "${l:-?}" "?"; continue; fi
  printf "%-24s %12.3f %12.3f %8.2f\n" "$name" "$v" "$l" "$(awk -v a="$v" -v b="$l" 'BEGIN { print a / b }')"
done
