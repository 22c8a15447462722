#!/usr/bin/env python3
"""Prints the speed table: every figure of the game beside its reference
measured in the same run. Run through tools/bench.sh, which builds the
programs, makes the 10x longer level and starts the X server this needs."""
import argparse
import glob
import json
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")
WINDOW_NAME = "^Vorn Plateformer$"
BARE_NAME = "^Vorn bare SDL$"
MEASURE_S = 4.0
WINDOW_ROUNDS = 7
STARTUP_RUNS = 11


def one_cpu():
    """Keeps a benchmark process on one CPU: moved between the cores of a busy
    machine, a process runs a fifth to a third slower by spells (cold caches)."""
    cpus = sorted(os.sched_getaffinity(0))
    return lambda: os.sched_setaffinity(0, {cpus[-1]})


def run_bench(build, data, repetitions):
    env = dict(os.environ, VORN_BENCH_DATA=data)
    out = subprocess.run(
        [os.path.join(build, "vorn_bench"), "--benchmark_filter=Memcpy|LevelClock|Worst|Composite|Raced",
         f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"], env=env, check=True, capture_output=True, text=True,
        preexec_fn=one_cpu()).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        # A benchmark with an argument keeps it in its name ("BM_RacedClockEvent/1").
        parts = b["run_name"].split("/")
        name = parts[0] + ("/" + parts[1] if len(parts) > 1 and parts[1].isdigit() else "")
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        # Process CPU time where it is measured, else the bench's own (thread CPU) time.
        medians[name] = {"cpu_us": b["cpu_time"] * scale, "real_us": b["real_time"] * scale,
                         "worst_us": b.get("worst_us"), "cold_worst_us": b.get("cold_worst_us")}
    return medians


def run_bench_rounds(build, levels, repetitions, rounds=3):
    """Each level's benchmarks in `rounds` processes taken in turns, the median
    of each figure over them: the machine's moods sway a figure at times,
    alike for both levels this way."""
    runs = {name: [] for name in levels}
    for _ in range(rounds):
        for name, data in levels.items():
            runs[name].append(run_bench(build, data, repetitions))
    out = {}
    for name, results in runs.items():
        out[name] = {}
        for bench in results[0]:
            out[name][bench] = {}
            for key in results[0][bench]:
                values = [r[bench][key] for r in results if r[bench][key] is not None]
                out[name][bench][key] = statistics.median(values) if values else None
    return out


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime + stime


def frames_between(log, t0, t1):
    n = 0
    with open(log) as f:
        for line in f:
            if line.startswith("frame "):
                t = int(line.split()[1]) / 1e6
                n += t0 <= t < t1
    return n


def first_frame(log):
    with open(log) as f:
        for line in f:
            if line.startswith("frame "):
                return int(line.split()[1]) / 1e6
    return None


def measure(pid, log):
    """% of one core and frames a second over MEASURE_S seconds."""
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(MEASURE_S)
    c1, t1 = cpu_seconds(pid), time.monotonic()
    return 100 * (c1 - c0) / (t1 - t0), frames_between(log, t0, t1) / (t1 - t0)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True, timeout=30).stdout.strip()


class Program:
    """A windowed program whose standard error goes to a log."""

    def __init__(self, command, env, cwd=None):
        self.log = tempfile.NamedTemporaryFile(prefix="vorn-bench-", suffix=".log", delete=False).name
        self.started = time.monotonic()
        with open(self.log, "w") as err:
            self.proc = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=err)

    def wait_first_frame(self, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            t = first_frame(self.log)
            if t is not None:
                return t - self.started
            if self.proc.poll() is not None:
                raise RuntimeError(f"{self.proc.args[0]} ended early: {open(self.log).read()[-500:]}")
            time.sleep(0.005)
        raise RuntimeError("no frame shown")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        os.unlink(self.log)


def start_window_manager():
    """openbox, so that minimising a window means something under Xvfb; None without one."""
    if not shutil.which("openbox") or not shutil.which("xprop"):
        return None
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + 60
    while time.monotonic() < end:
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
        if "window id" in out:
            return wm
        time.sleep(0.1)
    wm.kill()
    return None


def game_command(build, data):
    # The forest straight away: the window's rows measure a game, not the title drifting before it.
    return [os.path.join(build, "vorn-plateformer"), "--data", data, "--seed", "1", "--level",
            os.path.join(data, "levels", "niveau-foret.json")]


def window_env(config):
    return dict(os.environ, SDL_RENDER_DRIVER="software", VORN_BENCH_FRAMES="1", XDG_CONFIG_HOME=config,
                XDG_DATA_HOME=config, XDG_PICTURES_DIR=config)


def window_figures(build, data, config):
    env = window_env(config)
    game = Program(game_command(build, data), env)
    try:
        game.wait_first_frame()
        wid = xdotool("search", "--sync", "--name", WINDOW_NAME).splitlines()[0]
        time.sleep(1.5)
        figures = {"idle": measure(game.proc.pid, game.log)}
        xdotool("windowfocus", "--sync", wid)
        xdotool("keydown", "d")
        figures["running"] = measure(game.proc.pid, game.log)
        xdotool("keyup", "d")
        xdotool("key", "p")
        time.sleep(0.5)
        figures["paused"] = measure(game.proc.pid, game.log)
        xdotool("key", "p")
        time.sleep(0.5)
        xdotool("windowminimize", "--sync", wid)
        time.sleep(0.5)
        figures["minimised"] = measure(game.proc.pid, game.log)
    finally:
        game.stop()
    return figures


def bare_figures(build, fps, config):
    bare = Program([os.path.join(build, "vorn-bare-sdl"), "present", str(max(1, round(fps)))], window_env(config))
    try:
        bare.wait_first_frame()
        time.sleep(1.5)
        return measure(bare.proc.pid, bare.log)
    finally:
        bare.stop()


def startup(build, data, config, runs=STARTUP_RUNS):
    game, bare = [], []
    for _ in range(runs):
        p = Program(game_command(build, data), window_env(config))
        try:
            game.append(p.wait_first_frame())
        finally:
            p.stop()
        p = Program([os.path.join(build, "vorn-bare-sdl"), "present", "60"], window_env(config))
        try:
            bare.append(p.wait_first_frame())
        finally:
            p.stop()
    print("bench: start-up game " + " ".join(f"{t * 1e3:.0f}" for t in game) + " ms, bare " +
          " ".join(f"{t * 1e3:.0f}" for t in bare) + " ms", file=sys.stderr)
    extra = statistics.median(g - b for g, b in zip(game, bare))
    return statistics.median(game) * 1e3, statistics.median(bare) * 1e3, extra * 1e3


def max_rss_kib(command, cwd=None):
    out = subprocess.run(["/usr/bin/time", "-f", "maxrss %M", *command], cwd=cwd, check=True,
                         capture_output=True, text=True)
    return int([l for l in out.stderr.splitlines() if l.startswith("maxrss ")][-1].split()[1])


def decoded_png_bytes(paths):
    total = 0
    for path in paths:
        with open(path, "rb") as f:
            head = f.read(24)
        if head[:8] == b"\x89PNG\r\n\x1a\n":
            w, h = struct.unpack(">II", head[16:24])
            total += w * h * 4
    return total


def web_figures(build, web_build, src, data):
    """The browser build: compositing as WebAssembly under node beside the same
    program built natively, and the page's frame rate in headless Chromium."""
    tape = os.path.join(src, "tests/tapes/victoire.tape")

    def composite(command):
        out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
        return float(out.split()[1])

    # Taken in turns, each side's best: a busy machine slows a run, never speeds it. Not
    # pinned to one CPU: V8 compiles its faster code on threads of its own.
    native_runs, wasm_runs = [], []
    for _ in range(5):
        native_runs.append(composite([os.path.join(build, "vorn-composite-bench"), data, tape]))
        wasm_runs.append(composite(["node", "--no-experimental-fetch",
                                    os.path.join(web_build, "vorn-composite-bench.js")]))
    native, wasm = min(native_runs), min(wasm_runs)
    server = subprocess.Popen(["node", os.path.join(src, "tools/web/serve.js"), os.path.join(web_build, "site"), "0"],
                              stdout=subprocess.PIPE, text=True)
    try:
        address = server.stdout.readline().strip()
        out = subprocess.run(["node", os.path.join(src, "web/test/frame_rate.js"), address], check=True,
                             capture_output=True, text=True, timeout=180, cwd=os.path.join(src, "web/test")).stdout
        rate = json.loads(out.strip().splitlines()[-1])
        if rate.get("error"):
            raise RuntimeError("the page stopped: " + rate["error"])
    finally:
        server.terminate()
        server.wait()
    return native, wasm, rate


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--src", required=True)
    parser.add_argument("--long", required=True, help="data folder holding the 10x longer level")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--no-window", action="store_true")
    parser.add_argument("--web", help="the browser build's folder (tools/web/build.sh), for its figures")
    args = parser.parse_args()
    data = os.path.join(args.src, "data")
    rows = []

    def row(measure, now, reference, goal, met):
        rows.append((measure, now, reference, goal, "yes" if met else "NO"))

    both = run_bench_rounds(args.build, {"forest": data, "long": args.long}, args.repetitions)
    forest, long = both["forest"], both["long"]
    tick = forest["BM_LevelClockEvent"]["cpu_us"]
    row("one clock event, forest level", f"{tick:.2f} µs ({tick / 100:.3f} % of the budget)", "10 ms budget",
        "≤ 1 %", tick <= 100)
    worst = forest["BM_WorstClockEventAlongWonTape"]["worst_us"]
    row("worst clock event along the won tape", f"{worst / 1e3:.3f} ms ({worst / 100:.2f} %)", "10 ms",
        "≤ 0.1 ms (1 %)", worst <= 100)
    cold = forest["BM_WorstClockEventAlongWonTape"]["cold_worst_us"]
    row("worst clock event, the process's first playing", f"{cold / 1e3:.3f} ms ({cold / 100:.2f} %)",
        "10 ms (pictures decoded at start-up)", "≤ 0.1 ms (1 %)", cold <= 100)
    alone, raced = forest["BM_RacedClockEvent/0"]["real_us"], forest["BM_RacedClockEvent/1"]["real_us"]
    row("one clock event with the ghost (won tape)", f"{raced:.2f} µs = {raced / alone:.2f}x",
        f"without the ghost {alone:.2f} µs", "≤ 2.2x", raced / alone <= 2.2)
    long_tick = long["BM_LevelClockEvent"]["cpu_us"]
    row("one clock event, the level made 10x longer", f"{long_tick:.2f} µs = {long_tick / tick:.2f}x",
        f"forest level {tick:.2f} µs", "≤ 1.5x", long_tick / tick <= 1.5)
    copy = forest["BM_MemcpyFrame"]["cpu_us"]
    frame = forest["BM_CompositeAlongWonTape"]["real_us"]
    row("compositing one frame (won tape)", f"{frame:.0f} µs = {frame / copy:.1f}x memcpy",
        f"memcpy of the 800 x 448 frame {copy:.1f} µs", "≤ 10x", frame / copy <= 10)
    frame_alone, frame_raced = forest["BM_RacedComposite/0"]["real_us"], forest["BM_RacedComposite/1"]["real_us"]
    row("compositing one frame with the ghost (won tape)", f"{frame_raced:.0f} µs = {frame_raced / frame_alone:.2f}x",
        f"without the ghost {frame_alone:.0f} µs", "≤ 1.1x", frame_raced / frame_alone <= 1.1)
    long_frame = long["BM_CompositeAlongWonTape"]["real_us"]
    row("compositing, 10x longer level", f"{long_frame:.0f} µs = {long_frame / frame:.2f}x",
        f"forest level {frame:.0f} µs", "≤ 1.1x", long_frame / frame <= 1.1)

    with tempfile.TemporaryDirectory(prefix="vorn-bench-config-") as config:
        if not args.no_window:
            wm = start_window_manager()
            if wm is None:
                print("bench: no window manager (openbox, xprop): minimising is not honoured", file=sys.stderr)
            # The game and the bare presenter take turns under the same window
            # manager, a few rounds, medians: a shared machine drifts over a run.
            rounds = []
            try:
                for _ in range(WINDOW_ROUNDS):
                    win = window_figures(args.build, data, config)
                    win["bare idle"] = bare_figures(args.build, win["idle"][1], config)
                    win["bare running"] = bare_figures(args.build, win["running"][1], config)
                    rounds.append(win)
                    print("bench: window round " + ", ".join(f"{k} {v[0]:.1f} %" for k, v in win.items()),
                          file=sys.stderr)
            finally:
                if wm is not None:
                    wm.terminate()
                    wm.wait()
            win = {name: tuple(statistics.median(r[name][k] for r in rounds) for k in range(2)) for name in rounds[0]}
            bare_idle, bare_run = win["bare idle"], win["bare running"]
            for name, (cpu, fps), (bare_cpu, bare_fps) in (("idle", win["idle"], bare_idle),
                                                          ("running", win["running"], bare_run)):
                # Judged on each round's difference, game less the bare program
                # measured right after it: the machine's drift cancels in a pair.
                extra = statistics.median(r[name][0] - r["bare " + name][0] for r in rounds)
                row(f"window, {name}, under Xvfb (software renderer)",
                    f"{cpu:.1f} % of a core, {fps:.0f} frames/s; bare + {extra:.1f} % (median of the rounds)",
                    f"bare SDL presenter at {bare_fps:.0f} frames/s: {bare_cpu:.1f} %",
                    "≤ bare + 3 %", extra <= 3)
            for name in ("paused", "minimised"):
                cpu, fps = win[name]
                row(f"window, {name}", f"{cpu:.1f} % of a core, {fps:.0f} frames/s", "", "≤ 1 %", cpu <= 1)
            game_ms, bare_ms, extra_ms = startup(args.build, data, config)
            row("start-up to the first frame in a window",
                f"{game_ms:.0f} ms; bare + {extra_ms:.0f} ms (median of the runs)",
                f"bare SDL window {bare_ms:.0f} ms", "≤ + 20 ms", extra_ms <= 20)

    game_kib = max_rss_kib([os.path.join(args.build, "vorn-plateformer"), "--data", data, "--headless", "--ticks",
                            "2900", "--input", os.path.join(args.src, "tests/tapes/victoire.tape")], cwd=data)
    bare_kib = max_rss_kib([os.path.join(args.build, "vorn-bare-sdl"), "memory"])
    pngs = glob.glob(os.path.join(data, "img", "*.png")) + glob.glob(os.path.join(data, "sprites", "*.png")) + \
        glob.glob(os.path.join(args.src, "art", "embedded", "*.png"))
    png_mib = decoded_png_bytes(pngs) / 2**20
    extra = (game_kib - bare_kib) / 1024
    row("max resident memory, headless (won tape)", f"bare + {extra:.1f} MiB ({game_kib / 1024:.1f} MiB)",
        f"bare SDL program {bare_kib / 1024:.1f} MiB; decoded PNGs {png_mib:.2f} MiB",
        "≤ bare + 2x the decoded PNGs", extra <= 2 * png_mib)

    if args.web:
        native, wasm, rate = web_figures(args.build, args.web, args.src, data)
        row("compositing one frame as WebAssembly under node (won tape)", f"{wasm:.0f} µs = {wasm / native:.2f}x",
            f"the same program built natively {native:.0f} µs", "≤ 1.5x", wasm / native <= 1.5)
        row("frame rate in headless Chromium, 10 s of the won tape", f"{rate['game_fps']:.1f} frames/s",
            f"the page's animation frames {rate['page_fps']:.1f}/s", "≥ 58 frames/s", rate["game_fps"] >= 58)

    print("| measure | now | reference (same run) | goal | met |")
    print("|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")


if __name__ == "__main__":
    sys.exit(main())
