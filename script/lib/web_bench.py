"""The page's frame rate (script/bench --web) in each engine, beside that engine's own empty WebGL 2 page's
animation-frame rate: at the start view and at the ten slowest views of the desktop's sweep (its figures on
two cores, build/sweep.tsv; a one-round sweep is run first where there is none). Debian's chromium headless
on SwiftShader and on Mesa's llvmpipe (through ANGLE's EGL), firefox-esr and WebKitGTK's MiniBrowser on a
private Xvfb on llvmpipe; on all cores and on two (taskset -c 0,1), interleaved in rounds, medians over
the rounds. Prints the table and writes it to build/bench-web.md. Asserts nothing about time; the goals it
reports against: the start view at 95% of the empty page's rate or more on all cores, 50 fps or more in the
slowest view.

With --mazes, the program's own page instead (its benchmark build: the same page and program, with the entries
that list a maze's views and place the camera), the play options in its address, in Chromium on SwiftShader and
on llvmpipe on two cores (taskset -c 0,1): the built-in walk, random mazes of side 21, 101, 251, 501 and 1001
(seed 1) and an open 1024 x 1024 field (its file handed to the page in the tab's sessionStorage, as the page's
own form leaves it), each swept over open cells spread over it x 4 headings (200 views in the mazes the goals
name, 40 in the others), and a random 1024 x 1024 maze's start; each maze's start-up to its first frame and the
engine's memory. Prints each goal beside its figure with the load, writes build/bench-web-mazes.md, .tsv and
.json (every view), and the plot (build/mazes-web.png, or --plot PATH).

usage: script/bench --web [--rounds N] [--seconds S] [--quick]
       script/bench --web --mazes [--rounds N] [--seconds S] [--quick] [--cells N] [--side-cells N] [--plot PNG]
"""
import argparse, json, os, platform, statistics, subprocess, sys, time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, "build")
# (engine, rasterizer): chromium's two; firefox and webkit draw with Mesa's llvmpipe.
RUNS = (("chromium", "swiftshader"), ("chromium", "llvmpipe"), ("firefox", "llvmpipe"), ("webkit", "llvmpipe"))


def cpu_model():
    try:
        with open("/proc/cpuinfo") as info:
            return next(l.split(":", 1)[1].strip() for l in info if l.startswith("model name"))
    except (OSError, StopIteration):
        return "unknown CPU"


def engine_versions():
    def version(package):
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
        return "%s %s" % (package, out.stdout.strip() or "?")
    return ", ".join(version(p) for p in ("chromium", "firefox-esr", "webkit2gtk-driver"))


def slowest_views(count):
    tsv = os.path.join(BUILD, "sweep.tsv")
    if not os.path.exists(tsv):
        print("No build/sweep.tsv: a one-round desktop sweep first (script/bench --sweep --rounds 1)", file=sys.stderr)
        subprocess.run([os.path.join(ROOT, "script/bench"), "--sweep", "--rounds", "1"], check=True,
                       stdout=subprocess.DEVNULL)
    rows = []
    with open(tsv) as f:
        for line in f:
            if line.startswith("#"):
                continue
            i, j, heading, ms_two = line.split("\t")[:4]
            rows.append((float(ms_two), int(i), int(j), heading))
    rows.sort(reverse=True)
    return [[i, j, h] for _, i, j, h in rows[:count]]


MAZE_SIDES = (21, 101, 251, 501, 1001)  # as the desktop's script/bench --mazes, seed 1
MAZE_SEED = 1
BIG_SIDE = 1024      # the open field, and the random maze whose start-up and memory the goals name
GOAL_SHARE = 0.90    # the 1001 maze's slowest view against the 21 maze's; the open field's against the built-in's
GOAL_STARTUP_MS, GOAL_STARTUP_RATIO = 1000, 2.0
GOAL_PEAK_MB = 256


def open_field(side):
    """The desktop benchmark's open field file (script/lib/bench.py): side x side open cells, no wall."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
    import bench
    return bench.open_field(side)


def maze_kinds(args):
    """What --mazes measures: (name, side, address query, maze file handed to the page, open cells swept)."""
    sides = MAZE_SIDES[:1] + MAZE_SIDES[-1:] if args.quick else MAZE_SIDES
    goal_cells = 2 if args.quick else args.cells
    kinds = [("built-in", 20, "", None, goal_cells)]
    for n in sides:
        kinds.append(("random %d" % n, n, "?random&seed=%d&size=%d" % (MAZE_SEED, n), None,
                      goal_cells if n in (MAZE_SIDES[0], MAZE_SIDES[-1]) else min(goal_cells, args.side_cells)))
    field = open_field(BIG_SIDE)
    kinds.append(("open %d" % BIG_SIDE, BIG_SIDE, "?maze=" + os.path.basename(field), field, goal_cells))
    kinds.append(("random %d" % BIG_SIDE, BIG_SIDE, "?random&seed=%d&size=%d" % (MAZE_SEED, BIG_SIDE), None, 0))
    return kinds


def mazes(args):
    """The program's own page (its benchmark build: the program and benchPlaceView, benchMazeViews) with the
    play options in its address, in Chromium on each rasterizer on two cores: each maze's start-up, memory
    and a sweep of its views; each goal beside its figure with the load."""
    subprocess.run([os.path.join(ROOT, "script/web")], check=True, stdout=subprocess.DEVNULL)
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    subprocess.run(["cmake", "--build", os.path.join(ROOT, "build-web-cmake"), "--target", "mazewalk_bench_page"],
                   check=True, stdout=subprocess.DEVNULL, env=env)
    node_dir = os.path.join(BUILD, "web-node")
    subprocess.run([os.path.join(ROOT, "tests/web/install-driver"), node_dir], check=True)
    kinds = maze_kinds(args)
    kinds_json = json.dumps([{"name": n, "query": q, "file": f, "cells": c} for n, _, q, f, c in kinds])
    rasterizers = args.rasterizers.split(",")
    runs = {}
    for r in range(args.rounds):
        for rasterizer in rasterizers:
            out = subprocess.run(["taskset", "-c", args.cores, "node", os.path.join(ROOT, "script/lib/web_bench.mjs"),
                                  "--mazes", "chromium", rasterizer, str(args.seconds), kinds_json,
                                  os.path.join(node_dir, "node_modules"), os.path.join(ROOT, "build-web"),
                                  os.path.join(ROOT, "build-web-cmake/bench-page")],
                                 capture_output=True, text=True, timeout=7200, env=env)
            if out.returncode != 0:
                sys.exit("script/bench --web --mazes: chromium (%s) failed: %s" % (rasterizer, out.stderr[-1500:]))
            for m in json.loads(out.stdout.strip().splitlines()[-1])["mazes"]:
                runs.setdefault((rasterizer, m["name"]), []).append(m)
            print("round %d of %d: %s done (load %.1f)" % (r + 1, args.rounds, rasterizer, os.getloadavg()[0]),
                  file=sys.stderr)

    median = statistics.median
    def loads(got, *keys):
        seen = [g[k] for g in got for k in keys if k in g]
        return "–".join(sorted({"%.0f" % min(seen), "%.0f" % max(seen)}, key=float))

    def figures(rasterizer, name):
        got = runs[(rasterizer, name)]
        f = {"startup": median(g["startupMs"] for g in got), "start_fps": median(g["startFps"] for g in got),
             "renderer_mb": median(max(g["atStart"]["rendererPeakMb"], g.get("afterSweep", {}).get("rendererPeakMb", 0))
                                   for g in got),
             "gpu_mb": median(max(g["atStart"]["gpuPeakMb"], g.get("afterSweep", {}).get("gpuPeakMb", 0)) for g in got),
             "heap_mb": median(g["heapMb"] for g in got), "heap_after_mb": median(g.get("heapMbAfter", g["heapMb"]) for g in got),
             "load": loads(got, "startupLoad", "startLoad", "sweepLoad")}
        if got[0]["views"]:
            keys = [(v["i"], v["j"], v["heading"]) for v in got[0]["views"]]
            fps = {k: median(g["views"][n]["fps"] for g in got) for n, k in enumerate(keys)}
            slowest = min(keys, key=lambda k: fps[k])
            f.update(views=len(keys), slowest_fps=fps[slowest], slowest_view=slowest, median_fps=median(fps.values()))
        return f

    f = {(r, n): figures(r, n) for r in rasterizers for n, *_ in kinds}
    names = {"swiftshader": "SwiftShader", "llvmpipe": "llvmpipe (ANGLE gl-egl)"}
    lines = ["`%s`, measured %s on %s (%s, %d cores), Debian's %s headless on cores %s (taskset); the program's "
             "benchmark page (the site's page and program, with benchPlaceView and benchMazeViews) with the play "
             "options in its address, a maze file in the tab's sessionStorage as the page's form leaves it; a sweep "
             "of open cells spread over each maze in row order x 4 headings (as the desktop's), each view's frames "
             "counted in the page over %g s after 30 frames (a cell's first heading) or 6; start-up: the navigation's "
             "start to the first frame's record on the page; memory: the renderer's and the GPU process's resident "
             "peaks (VmHWM) and the program's WebAssembly memory; %d round(s), medians; the load average (1 min) "
             "over each row's measurement."
             % (" ".join(["script/bench", "--web"] + sys.argv[1:]), time.strftime("%Y-%m-%d"), cpu_model(),
                platform.machine(), os.cpu_count(), engine_versions().split(",")[0], args.cores, args.seconds,
                args.rounds), "",
             "| rasterizer | maze | views | slowest fps | its view | median fps | start view fps | start-up ms "
             "| renderer peak MB | GPU process peak MB | wasm MB (start, end) | load |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|"]
    tsv = ["# rasterizer\tmaze\tside\tslowest_fps\tmedian_fps\tstart_fps\tstartup_ms\trenderer_mb\tgpu_mb\theap_mb"]
    for rasterizer in rasterizers:
        for name, side, *_ in kinds:
            g = f[(rasterizer, name)]
            swept = "views" in g
            lines.append("| %s | %s | %s | %s | %s | %s | %.1f | %.0f | %.0f | %.0f | %.0f, %.0f | %s |"
                         % (names.get(rasterizer, rasterizer), name, g["views"] if swept else "",
                            "%.1f" % g["slowest_fps"] if swept else "",
                            "(%d, %d) %s" % g["slowest_view"] if swept else "", "%.1f" % g["median_fps"] if swept else "",
                            g["start_fps"], g["startup"], g["renderer_mb"], g["gpu_mb"], g["heap_mb"], g["heap_after_mb"],
                            g["load"]))
            tsv.append("%s\t%s\t%d\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f"
                       % (rasterizer, name, side, g.get("slowest_fps", 0), g.get("median_fps", 0), g["start_fps"],
                          g["startup"], g["renderer_mb"], g["gpu_mb"], g["heap_after_mb"]))
    verdict = lambda ok: "met" if ok else "MISSED"
    small, large = "random %d" % MAZE_SIDES[0], "random %d" % MAZE_SIDES[-1]
    opened, biggest = "open %d" % BIG_SIDE, "random %d" % BIG_SIDE
    lines += ["", "| rasterizer | goal | figure | goal | |", "|---|---|---|---|---|"]
    for rasterizer in rasterizers:
        g = lambda name: f[(rasterizer, name)]
        who = names.get(rasterizer, rasterizer)
        share = g(large)["slowest_fps"] / g(small)["slowest_fps"]
        lines.append("| %s | frame rate: the %s maze's slowest view against the %s maze's (%d and %d views) "
                     "| %.1f / %.1f fps = %.0f%% (load %s; %s) | at least %.0f%% | %s |"
                     % (who, large.split()[1], small.split()[1], g(large)["views"], g(small)["views"],
                        g(large)["slowest_fps"], g(small)["slowest_fps"], 100 * share, g(large)["load"], g(small)["load"],
                        100 * GOAL_SHARE, verdict(share >= GOAL_SHARE)))
        share = g(opened)["slowest_fps"] / g("built-in")["slowest_fps"]
        lines.append("| %s | frame rate: the open %d field's slowest view against the built-in maze's (%d and %d views) "
                     "| %.1f / %.1f fps = %.0f%% (load %s; %s) | at least %.0f%% | %s |"
                     % (who, BIG_SIDE, g(opened)["views"], g("built-in")["views"], g(opened)["slowest_fps"],
                        g("built-in")["slowest_fps"], 100 * share, g(opened)["load"], g("built-in")["load"],
                        100 * GOAL_SHARE, verdict(share >= GOAL_SHARE)))
        worst = max(g(biggest)["startup"], g(opened)["startup"])
        lines.append("| %s | start-up of a %d maze to its first frame (random; the open field's file) | %.0f ms (%.0f ms) "
                     "| under %d ms | %s |" % (who, BIG_SIDE, g(biggest)["startup"], g(opened)["startup"], GOAL_STARTUP_MS,
                                              verdict(worst < GOAL_STARTUP_MS)))
        lines.append("| %s | the same against the built-in walk's %.0f ms | %.2f x (%.2f x) | under %.0f x | %s |"
                     % (who, g("built-in")["startup"], g(biggest)["startup"] / g("built-in")["startup"],
                        g(opened)["startup"] / g("built-in")["startup"], GOAL_STARTUP_RATIO,
                        verdict(worst < GOAL_STARTUP_RATIO * g("built-in")["startup"])))
        peak = max(g(biggest)["renderer_mb"], g(opened)["renderer_mb"])
        lines.append("| %s | peak memory of a %d maze, the page's renderer (random; open, after its sweep) | %.0f MB (%.0f MB; "
                     "the built-in walk's %.0f MB; the GPU process besides: %.0f, %.0f and %.0f MB) | under %d MB | %s |"
                     % (who, BIG_SIDE, g(biggest)["renderer_mb"], g(opened)["renderer_mb"], g("built-in")["renderer_mb"],
                        g(biggest)["gpu_mb"], g(opened)["gpu_mb"], g("built-in")["gpu_mb"], GOAL_PEAK_MB,
                        verdict(peak < GOAL_PEAK_MB)))
    table = "\n".join(lines)
    print(table)
    with open(os.path.join(BUILD, "bench-web-mazes.md"), "w") as out:
        out.write(table + "\n")
    with open(os.path.join(BUILD, "bench-web-mazes.json"), "w") as out:  # every view's figure, every round
        json.dump({"%s/%s" % key: got for key, got in runs.items()}, out)
    with open(os.path.join(BUILD, "bench-web-mazes.tsv"), "w") as out:
        out.write("\n".join(tsv) + "\n")
    plot_mazes(f, rasterizers, names, args.plot)
    print("plot: %s" % args.plot)


def plot_mazes(f, rasterizers, names, path):
    """The page's slowest view, start-up and renderer peak against the random mazes' side, each rasterizer a
    line, the open field and the built-in walk marked beside them: one PNG of three panels."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, axes = plt.subplots(1, 3, figsize=(12, 3.6))
    panels = (("slowest view, fps (page, 2 cores)", "slowest_fps"), ("start-up to the first frame, ms", "startup"),
              ("renderer's peak resident memory, MB", "renderer_mb"))
    for ax, (title, key) in zip(axes, panels):
        for n, rasterizer in enumerate(rasterizers):
            sides = [s for s in MAZE_SIDES if (rasterizer, "random %d" % s) in f]
            line, = ax.plot(sides, [f[(rasterizer, "random %d" % s)][key] for s in sides], "o-",
                            label="random maze, " + names.get(rasterizer, rasterizer).split(" ")[0])
            ax.plot([BIG_SIDE], [f[(rasterizer, "open %d" % BIG_SIDE)][key]], "s", color=line.get_color(),
                    label="open field, " + names.get(rasterizer, rasterizer).split(" ")[0])
            ax.axhline(f[(rasterizer, "built-in")][key], color=line.get_color(), linestyle=":",
                       label="built-in walk, " + names.get(rasterizer, rasterizer).split(" ")[0])
        ax.set_xscale("log")
        ax.set_xlabel("side, cells")
        ax.set_title(title)
        ax.set_ylim(bottom=0)
        ax.grid(True, alpha=0.3)
    axes[0].legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(path, dpi=80)


def main():
    parser = argparse.ArgumentParser(prog="script/bench --web", description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=3.0, help="seconds each figure counts frames over (3; with --mazes 0.5 a view)")
    parser.add_argument("--quick", action="store_true", help="one round of one second, two views (with --mazes: 8 views a maze, the 21 and 1001 mazes alone)")
    parser.add_argument("--mazes", action="store_true",
                        help="the program's own page with the play options: the built-in maze, random mazes of each "
                             "side and an open 1024 x 1024 field, each swept, with start-up and memory (Chromium, two "
                             "cores); writes build/bench-web-mazes.md and the plot")
    parser.add_argument("--cells", type=int, default=50,
                        help="with --mazes: open cells swept x 4 headings in the mazes the goals name (the built-in, "
                             "the 21 and 1001 random mazes, the open field; default 50: 200 views)")
    parser.add_argument("--side-cells", type=int, default=10,
                        help="with --mazes: open cells swept in the random mazes of the other sides (default 10)")
    parser.add_argument("--rasterizers", default="swiftshader,llvmpipe", help="with --mazes: chromium's, in turn")
    parser.add_argument("--cores", default="0,1", help="with --mazes: the cores (taskset -c), two by default")
    parser.add_argument("--plot", metavar="PNG", default=os.path.join(BUILD, "mazes-web.png"),
                        help="where --mazes draws its plot (default: build/mazes-web.png)")
    args = parser.parse_args()
    args.plot = os.path.abspath(args.plot)
    if args.mazes and args.seconds == 3.0:
        args.seconds = 0.5  # a view's span in a sweep of hundreds
    if args.quick:
        args.rounds, args.seconds = 1, (0.5 if args.mazes else 1.0)
    # Set up once the arguments are read: --help and a wrong one install and build nothing.
    subprocess.run([os.path.join(ROOT, "script", "bootstrap"), "bench", "web", "browsers"] + (["plot"] if args.mazes else []),
                   check=True)
    if args.mazes:
        mazes(args)
        return
    views = slowest_views(2 if args.quick else 10)
    subprocess.run([os.path.join(ROOT, "script/web")], check=True, stdout=subprocess.DEVNULL)
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    subprocess.run(["cmake", "--build", os.path.join(ROOT, "build-web-cmake"), "--target", "mazewalk_bench_page"],
                   check=True, stdout=subprocess.DEVNULL, env=env)
    node_dir = os.path.join(BUILD, "web-node")
    subprocess.run([os.path.join(ROOT, "tests/web/install-driver"), node_dir], check=True)
    every = "all %d cores" % os.cpu_count()
    core_sets = [(every, []), ("2 cores", ["taskset", "-c", "0,1"])]
    runs = {}
    for r in range(args.rounds):
        for engine, rasterizer in RUNS:
            for cores, prefix in core_sets:
                out = subprocess.run(prefix + ["node", os.path.join(ROOT, "script/lib/web_bench.mjs"), engine, rasterizer,
                                               str(args.seconds), json.dumps(views),
                                               os.path.join(node_dir, "node_modules"), os.path.join(ROOT, "build-web"),
                                               os.path.join(ROOT, "build-web-cmake/bench-page")],
                                     capture_output=True, text=True, timeout=900)
                if out.returncode != 0:
                    sys.exit("script/bench --web: %s (%s) on %s failed: %s" % (engine, rasterizer, cores, out.stderr[-1500:]))
                runs.setdefault((engine, rasterizer, cores), []).append(json.loads(out.stdout.strip().splitlines()[-1]))
        print("round %d of %d done" % (r + 1, args.rounds), file=sys.stderr)

    median = statistics.median
    lines = ["`%s`, measured %s on %s (%s, %d cores), Debian's %s (chromium headless, the others on a private "
             "Xvfb); %d round(s) of %g s a figure after 1 s, medians over the rounds. The views: the start view, and "
             "the desktop sweep's slowest on two cores (build/sweep.tsv). Each engine beside its own empty page."
             % (" ".join(["script/bench", "--web"] + sys.argv[1:]), time.strftime("%Y-%m-%d"), cpu_model(), platform.machine(),
                os.cpu_count(), engine_versions(), args.rounds, args.seconds),
             "",
             "| engine | rasterizer | cores | empty WebGL 2 page fps | start view fps | start view / empty | slowest view fps | "
             "its view | the views' median fps |",
             "|---|---|---|---|---|---|---|---|---|"]
    for engine, rasterizer in RUNS:
        for cores, _ in core_sets:
            rs = runs[(engine, rasterizer, cores)]
            empty = median(r["empty"] for r in rs)
            start = median(r["start"] for r in rs)
            per_view = [median(r["views"][k]["fps"] for r in rs) for k in range(len(views))]
            slow = min(range(len(views)), key=lambda k: per_view[k])
            lines.append("| %s | %s | %s | %.1f | %.1f | %.0f%% | %.1f | (%d, %d) %s | %.1f |"
                         % (engine, rasterizer, cores, empty, start, 100 * start / empty, per_view[slow], views[slow][0],
                            views[slow][1], views[slow][2], median(per_view)))
    lines += ["", "Renderers: " + "; ".join("%s: %s" % (e, runs[(e, r, core_sets[0][0])][0]["renderer"]) for e, r in RUNS)]
    table = "\n".join(lines)
    print(table)
    with open(os.path.join(BUILD, "bench-web.md"), "w") as f:
        f.write(table + "\n")


if __name__ == "__main__":
    main()
