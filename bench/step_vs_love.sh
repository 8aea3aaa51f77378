#!/usr/bin/env bash
# The compiled step-event dispatch rate (vx_bench, BM_StepEventTo10000Instances)
# beside the same loop run by LOVE's tracing JIT (bench/love_dispatch), in one
# run on this machine, and the ratio runner / LOVE (above 1: the runner is
# faster). Each side reports the best of several rounds; rounds alternate.
# Usage: bench/step_vs_love.sh [build directory, default build] [rounds, default 5]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rounds="${2:-5}"
bench="$build/bench/vx_bench"
[ -x "$bench" ] || { echo "no $bench: build with -DVX_BENCH=ON" >&2; exit 1; }
command -v love >/dev/null || { echo "love is not installed: scripts/install-deps" >&2; exit 1; }
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"

best_runner=0
best_love=0
for _ in $(seq "$rounds"); do
  r=$("$bench" --benchmark_filter='BM_StepEventTo10000Instances$' --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"?BM_StepEventTo10000Instances"?,/ { print $7 }')
  l=$(timeout 120 love "$here/love_dispatch" 2>/dev/null | awk '/^events\/s/ { print $2 }')
  best_runner=$(awk -v a="$best_runner" -v b="${r:-0}" 'BEGIN { print (b > a) ? b : a }')
  best_love=$(awk -v a="$best_love" -v b="${l:-0}" 'BEGIN { print (b > a) ? b : a }')
done
printf "%-34s %14s\n" "runner events/s (best of $rounds)" "$(awk -v a="$best_runner" 'BEGIN { printf "%.1fM", a / 1e6 }')"
printf "%-34s %14s\n" "LOVE (LuaJIT) events/s" "$(awk -v a="$best_love" 'BEGIN { printf "%.1fM", a / 1e6 }')"
printf "%-34s %14s\n" "runner / LOVE" "$(awk -v a="$best_runner" -v b="$best_love" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "?" }')"
