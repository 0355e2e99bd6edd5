"""The page's frame rate (script/bench --web) in each engine, beside that engine's own empty WebGL 2 page's
animation-frame rate: at the start view and at the ten slowest views of the desktop's sweep (its figures on
two cores, build/sweep.tsv; a one-round sweep is run first where there is none). Debian's chromium headless
on SwiftShader and on Mesa's llvmpipe (through ANGLE's EGL), firefox-esr and WebKitGTK's MiniBrowser on a
private Xvfb on llvmpipe; on all cores and on two (taskset -c 0,1), interleaved in rounds, medians over
the rounds. Prints the table and writes it to build/bench-web.md. Asserts nothing about time; the goals it
reports against: the start view at 95% of the empty page's rate or more on all cores, 50 fps or more in the
slowest view.

With --mazes, the program's own page instead (the play options in its address), in Chromium on each of its two
rasterizers on two cores: the start view of the built-in walk and of random mazes of side 21, 101, 251, 501 and
1001 (seed 1), beside each other; writes build/bench-web-mazes.md. The page must take the address's words.

usage: script/bench --web [--rounds N] [--seconds S] [--quick] [--mazes]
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


def mazes(args):
    """The page's start view with no option and with each random maze, in Chromium on two cores."""
    subprocess.run([os.path.join(ROOT, "script/web")], check=True, stdout=subprocess.DEVNULL)
    node_dir = os.path.join(BUILD, "web-node")
    subprocess.run([os.path.join(ROOT, "tests/web/install-driver"), node_dir], check=True)
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    queries = [""] + ["?random&seed=1&size=%d" % n for n in (MAZE_SIDES[:2] if args.quick else MAZE_SIDES)]
    runs = {}
    for r in range(args.rounds):
        for rasterizer in ("swiftshader", "llvmpipe"):
            out = subprocess.run(["taskset", "-c", "0,1", "node", os.path.join(ROOT, "script/lib/web_bench.mjs"), "--mazes",
                                  "chromium", rasterizer, str(args.seconds), json.dumps(queries),
                                  os.path.join(node_dir, "node_modules"), os.path.join(ROOT, "build-web")],
                                 capture_output=True, text=True, timeout=900, env=env)
            if out.returncode != 0:
                sys.exit("script/bench --web --mazes: chromium (%s) failed: %s" % (rasterizer, out.stderr[-1500:]))
            for m in json.loads(out.stdout.strip().splitlines()[-1])["mazes"]:
                runs.setdefault((rasterizer, m["query"]), []).append(m["fps"])
        print("round %d of %d done" % (r + 1, args.rounds), file=sys.stderr)
    lines = ["`%s`, measured %s on %s (%s, %d cores), Debian's %s, headless, two cores (taskset -c 0,1), load "
             "average %.1f at the end; %d round(s) of %g s after 1 s, medians. The start view of each."
             % (" ".join(["script/bench", "--web"] + sys.argv[1:]), time.strftime("%Y-%m-%d"), cpu_model(),
                platform.machine(), os.cpu_count(), engine_versions().split(",")[0], os.getloadavg()[0], args.rounds,
                args.seconds), "",
             "| rasterizer | " + " | ".join("built-in walk" if not q else "random %s" % q.rsplit("=", 1)[1]
                                           for q in queries) + " |",
             "|---|" + "---|" * len(queries)]
    for rasterizer in ("swiftshader", "llvmpipe"):
        lines.append("| %s | " % rasterizer + " | ".join("%.1f" % statistics.median(runs[(rasterizer, q)])
                                                        for q in queries) + " |")
    table = "\n".join(lines)
    print(table)
    with open(os.path.join(BUILD, "bench-web-mazes.md"), "w") as f:
        f.write(table + "\n")


def main():
    parser = argparse.ArgumentParser(prog="script/bench --web", description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=3.0, help="seconds each figure counts frames over")
    parser.add_argument("--quick", action="store_true", help="one round of one second, two views")
    parser.add_argument("--mazes", action="store_true",
                        help="the page's start view with random mazes of each side (Chromium, two cores)")
    args = parser.parse_args()
    if args.quick:
        args.rounds, args.seconds = 1, 1.0
    # Set up once the arguments are read: --help and a wrong one install and build nothing.
    subprocess.run([os.path.join(ROOT, "script", "bootstrap"), "bench", "web", "browsers"], check=True)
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
