#!/usr/bin/env bash
# Frames per second and where a frame's time goes, on the game's stage with
# the player and ten enemies, in its 1280 x 720 window on whatever GL the
# machine gives (offscreen Mesa llvmpipe when no display is set). The split
# comes from the runner's profiler over 300 whole frames:
#   scripts  the game's events and scripts (outermost code units)
#   GL       batch flushes, the application surface's copies between the
#            surface and the window (where the driver finishes the frame's
#            drawing: under llvmpipe the main thread waits there for the
#            rasteriser) and the end of the frame with the present (swap),
#            i.e. time in or waiting on the driver
#   runner   the rest of the frame: collisions, movement, instance lists,
#            the room's draw pass, sound, input
# Also prints a step without drawing and a whole frame without the profiler.
#   bench/game_frame_split.sh [build directory, default build]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
[ -x "$build/bench/vx_bench" ] || { echo "no bench/vx_bench in $build" >&2; exit 1; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then export SDL_VIDEODRIVER=offscreen; fi
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
echo "load: $(uptime | sed 's/.*load average: //')"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
(cd "$build/bench" && ./vx_bench --benchmark_filter='BM_Game(Step_NoDraw|Frame_Whole|Frame_Split)/10/' \
   --benchmark_out="$out" --benchmark_out_format=json > /dev/null 2>&1)
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def ms(b):
    return b["real_time"] * {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
for name, what in (("BM_GameStep_NoDraw", "step without drawing"), ("BM_GameFrame_Whole", "whole frame")):
    if name in runs:
        b = runs[name]
        print(f"{what:22s} {ms(b):7.2f} ms   ({1000 / ms(b):6.1f} a second; {int(b.get('instances', 0))} instances)")
s = runs.get("BM_GameFrame_Split")
if s:
    f = s["frame_ms"]
    print(f"profiled frame         {f:7.2f} ms   ({s['fps']:6.1f} fps)")
    for key, label in (("scripts_ms", "scripts"), ("runner_ms", "runner"), ("gl_ms", "GL")):
        print(f"  {label:8s} {s[key]:7.2f} ms  {100 * s[key] / f if f else 0:5.1f} %")
PY
