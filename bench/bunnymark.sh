#!/usr/bin/env bash
# The bunnymark side by side: the runner (bench/bunnymark/bunnymark.json)
# and LOVE (bench/love_bunnymark) draw the same N sprites bouncing in a
# 1280 x 720 window, in one run, alternating, on whatever GL the machine
# gives (offscreen Mesa when no display is set). Prints each case's median
# milliseconds a frame over the paired runs and the ratio LOVE / runner
# (above 1: the runner is faster). Without `love` it prints the runner's
# figures alone.
#   bench/bunnymark.sh [build directory, default build] [runs, default 3]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-3}"
frames="${VX_BUNNY_FRAMES:-200}"
[ -x "$build/runner" ] && [ -x "$build/tools/vx_build" ] || { echo "no runner or vx_build in $build" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then export SDL_VIDEODRIVER=offscreen; fi
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/tools/vx_build" "$here/bunnymark/bunnymark.json" -o "$tmp/bunnymark.win" > /dev/null
have_love=0
command -v love > /dev/null && have_love=1

# ms a frame of one run: runner|love n size mode
one() {
  local out
  if [ "$1" = runner ]; then
    out=$(XDG_DATA_HOME="$tmp/home" VX_BUNNIES="$2" VX_BUNNY_SIZE="$3" VX_BUNNY_MODE="$4" VX_BUNNY_FRAMES="$frames" \
          timeout 300 "$build/runner" -game "$tmp/bunnymark.win" 2>&1 || true)
  else
    out=$(timeout 300 love "$here/love_bunnymark" "$2" "$3" "$frames" "$4" 2>&1 || true)
  fi
  awk '/^ms_per_frame/ { print $2; found = 1 } END { if (!found) print "nan" }' <<< "$out"
}
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ a[NR] = $1 } END { if (NR == 0) print "nan"; else print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

printf "%-28s %12s %12s %8s\n" case "runner ms" "love ms" "love/runner"
for spec in "10000 32 draw" "50000 32 draw" "10000 4 draw" "50000 4 draw" "50000 4 nodraw" "0 32 empty"; do
  read -r n size mode <<< "$spec"
  r=""; l=""
  for ((i = 0; i < runs; i++)); do
    r="$r $(one runner "$n" "$size" "$mode")"
    if [ $have_love = 1 ]; then l="$l $(one love "$n" "$size" "$mode")"; fi
  done
  rm=$(median <<< "$r")
  label="$n x ${size}x$size $mode"
  if [ $have_love = 1 ]; then
    lm=$(median <<< "$l")
    printf "%-28s %12.3f %12.3f %8.2f\n" "$label" "$rm" "$lm" "$(awk -v a="$lm" -v b="$rm" 'BEGIN { print (b > 0) ? a / b : 0 }')"
  else
    printf "%-28s %12.3f %12s %8s\n" "$label" "$rm" "-" "-"
  fi
done
[ $have_love = 1 ] || echo "(love is not installed: the runner's figures alone)"
