"""The page's frame rate (script/bench --web), in Debian's chromium, headless, beside an empty WebGL 2 page's
animation-frame rate: at the start view and at the ten slowest views of the desktop's sweep (its figures on
two cores, build/sweep.tsv; a one-round sweep is run first where there is none), on SwiftShader and on Mesa's
llvmpipe (through ANGLE's EGL), on all cores and on two (taskset -c 0,1), interleaved in rounds, medians over
the rounds. Prints the table and writes it to build/bench-web.md. Asserts nothing about time; the goals it
reports against: the start view at 95% of the empty page's rate or more on all cores, 50 fps or more in the
slowest view.

usage: script/bench --web [--rounds N] [--seconds S] [--quick]
"""
import argparse, json, os, platform, statistics, subprocess, sys, time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, "build")
RASTERIZERS = ("swiftshader", "llvmpipe")


def cpu_model():
    try:
        with open("/proc/cpuinfo") as info:
            return next(l.split(":", 1)[1].strip() for l in info if l.startswith("model name"))
    except (OSError, StopIteration):
        return "unknown CPU"


def chromium_version():
    return subprocess.run(["chromium", "--version"], capture_output=True, text=True).stdout.strip() or "chromium"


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


def main():
    parser = argparse.ArgumentParser(prog="script/bench --web", description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=3.0, help="seconds each figure counts frames over")
    parser.add_argument("--quick", action="store_true", help="one round of one second, two views")
    args = parser.parse_args()
    if args.quick:
        args.rounds, args.seconds = 1, 1.0
    # Set up once the arguments are read: --help and a wrong one install and build nothing.
    subprocess.run([os.path.join(ROOT, "script", "bootstrap"), "bench", "web"], check=True)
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
        for rasterizer in RASTERIZERS:
            for cores, prefix in core_sets:
                out = subprocess.run(prefix + ["node", os.path.join(ROOT, "script/lib/web_bench.mjs"), rasterizer,
                                               str(args.seconds), json.dumps(views),
                                               os.path.join(node_dir, "node_modules"), os.path.join(ROOT, "build-web"),
                                               os.path.join(ROOT, "build-web-cmake/bench-page")],
                                     capture_output=True, text=True, timeout=900)
                if out.returncode != 0:
                    sys.exit("script/bench --web: %s on %s failed: %s" % (rasterizer, cores, out.stderr[-1500:]))
                runs.setdefault((rasterizer, cores), []).append(json.loads(out.stdout.strip().splitlines()[-1]))
        print("round %d of %d done" % (r + 1, args.rounds), file=sys.stderr)

    median = statistics.median
    lines = ["`%s`, measured %s on %s (%s, %d cores), Debian's %s headless; %d round(s) of %g s a figure after "
             "1 s, medians over the rounds. The views: the start view, and the desktop sweep's ten slowest on two "
             "cores (build/sweep.tsv)."
             % (" ".join(["script/bench", "--web"] + sys.argv[1:]), time.strftime("%Y-%m-%d"), cpu_model(), platform.machine(),
                os.cpu_count(), chromium_version(), args.rounds, args.seconds),
             "",
             "| rasterizer | cores | empty WebGL 2 page fps | start view fps | start view / empty | slowest view fps | "
             "its view | the ten views' median fps |",
             "|---|---|---|---|---|---|---|---|"]
    for rasterizer in RASTERIZERS:
        for cores, _ in core_sets:
            rs = runs[(rasterizer, cores)]
            empty = median(r["empty"] for r in rs)
            start = median(r["start"] for r in rs)
            per_view = [median(r["views"][k]["fps"] for r in rs) for k in range(len(views))]
            slow = min(range(len(views)), key=lambda k: per_view[k])
            lines.append("| %s | %s | %.1f | %.1f | %.0f%% | %.1f | (%d, %d) %s | %.1f |"
                         % (rasterizer, cores, empty, start, 100 * start / empty, per_view[slow], views[slow][0],
                            views[slow][1], views[slow][2], median(per_view)))
    lines += ["", "Renderers: " + "; ".join(sorted({runs[(r, c)][0]["renderer"] for r in RASTERIZERS for c, _ in core_sets}))]
    table = "\n".join(lines)
    print(table)
    with open(os.path.join(BUILD, "bench-web.md"), "w") as f:
        f.write(table + "\n")


if __name__ == "__main__":
    main()
