#!/usr/bin/env python3
"""Start-up time to the first title frame and peak memory of the game,
against an empty game of Debian's `love` 11.4 started the same way, in the
same run (medians of paired runs).

    bench/startup_vs_love.py [BUILD_DIR] [RUNS]

The game is started headless (SDL offscreen, no sound) with an input
recording of its steps (-record): the first record appears when the first
step of the title begins, the frame is drawn right after it, and the
second record marks that frame as presented. Peak memory is VmHWM after
two seconds of the title. The framework's empty game prints a line from its
first draw.
"""
import os, statistics, subprocess, sys, tempfile, time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
here = os.path.dirname(os.path.abspath(__file__))
game_dir = os.path.join(build, "game")
env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null", SDL_AUDIODRIVER="dummy")
RECORD = 3034


def peak_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_game():
    with tempfile.TemporaryDirectory() as tmp:
        rec = os.path.join(tmp, "start.rec")
        t0 = time.perf_counter()
        p = subprocess.Popen(["./varnu", "-noerrors", "-record", rec], cwd=game_dir, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        first = None
        while time.perf_counter() - t0 < 20:
            try:
                if os.path.getsize(rec) >= 16 + 2 * RECORD:
                    first = time.perf_counter() - t0
                    break
            except OSError:
                pass
            time.sleep(0.0005)
        time.sleep(2)
        mem = peak_kb(p.pid)
        p.kill()
        p.wait()
        return first, mem


def run_love():
    t0 = time.perf_counter()
    p = subprocess.Popen(["love", os.path.join(here, "love_empty")], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True)
    line = p.stdout.readline()
    first = time.perf_counter() - t0 if line.startswith("first frame") else None
    time.sleep(2)
    mem = peak_kb(p.pid)
    p.kill()
    p.wait()
    return first, mem


def main():
    have_love = subprocess.call(["sh", "-c", "command -v love"], stdout=subprocess.DEVNULL) == 0
    game, love = [], []
    for _ in range(runs):
        game.append(run_game())
        if have_love:
            love.append(run_love())
    def med(xs, i):
        vals = [x[i] for x in xs if x[i]]
        return statistics.median(vals) if vals else float("nan")
    gt, gm = med(game, 0), med(game, 1)
    print(f"game:  first title frame {gt * 1000:7.1f} ms   peak memory {gm / 1024:6.1f} MB")
    if have_love:
        lt, lm = med(love, 0), med(love, 1)
        print(f"love:  first frame       {lt * 1000:7.1f} ms   peak memory {lm / 1024:6.1f} MB")
        print(f"ratio: start-up {gt / lt:.2f}x   memory {gm / lm:.2f}x   (targets: start-up <= 1, memory <= 1.5)")
    else:
        print("love is not installed: no comparison")


main()
