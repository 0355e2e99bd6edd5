"""Frame and start-up benchmark on a private Xvfb at 800x600. Prints figures; asserts nothing about time.

Measures, interleaved in rounds so a noisy machine affects every figure alike, with medians over the rounds:
  program   the real mazewalk: frames per second from its own trace (one eight-line block per frame,
            read through a pipe, as a reader would) and start-up, from spawn to its second frame's trace
            (the first frame has then been presented);
  clear     the companion binary clearing and swapping only;
  scene     the companion drawing the program's own frame (drawScene, the real shaders and textures);
  onedraw   the companion drawing the same quads and ball in one draw with the same shaders;
  startup   the companion taking start-up apart with the program's own calls (createWindow, gladLoadGL,
            Shader, the meshes, decodeImageFile per image, loadTextures; startUp and the first frames);
  flush     the companion timing the program's writeTrace (eight lines and one flush, one write system call)
            into memory, a regular file and a drained pipe, in microseconds per call; the flush's own cost is
            what a file or a pipe adds over memory, set against the program's frame time.
Each on all cores and restricted to two (taskset -c 0,1). Then the instruction count of one steady frame,
which does not move with the machine's load: the companion's count mode under callgrind runs the program's
start-up and warm-up frames uncollected and collects only inside the runFrame calls after them, on the
calling thread, with Mesa's shader cache off (so no run finds another's compiled shaders). Two repeats run;
a count that is not positive, or repeats more than 3% apart, is refused (exit status 1). It is given whole (the
GL driver's work on the calling thread included) and for the program's own code alone (the functions in its
binary). --quick counts over fewer frames. Writes the table to build/bench.md.

--sweep measures instead the program's frame everywhere in the maze: the companion's sweep mode places the
camera at the centre of every reachable open cell looking along each of +x, -x, +z and -z and times that
view's frames (each view's figure: the median of SWEEP_FRAMES frames after SWEEP_WARMUP), on all cores and on
two, interleaved in rounds (3 unless --rounds says otherwise), medians over the rounds. It prints the
distribution over the views (slowest, 5th percentile, median, fastest fps) and the ten slowest views on two
cores with the quads in the view frustum and the fragments the driver wrote (an occlusion query of
GL_SAMPLES_PASSED around one more frame of the view), writes build/sweep.md and build/sweep.tsv, and draws
the heat map (tools/heatmap.cpp: each cell's slowest heading on two cores) to build/heatmap.png, or to
--heatmap PATH. --quick ends with a sweep of a few cells, one round, so that path keeps working.

--mazes measures instead the play options' mazes on two cores (the goals are set there): random mazes of side
21, 101, 251, 501 and 1001 (seed 1), an open 1024 x 1024 field and a random 1024 x 1024 maze, each swept by the
companion's maze mode (the program's options, start-up and frame, 50 open cells spread over the maze x 4
headings); the program's own start-up and peak memory (VmHWM) with the same options beside the built-in walk's;
and a 20 s flight across the random 1024 maze at 50 units a second, its resident memory once a second. It prints
each goal beside its figure and the machine's load average beside each, and writes build/mazes.md,
build/mazes.tsv and the plot (build/mazes.png, or --plot PATH).

Run as script/bench, whose header gives the usage.
"""
import argparse, math, os, platform, re, select, signal, statistics, subprocess, sys, tempfile, time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))  # script/lib/ -> the root
BUILD = os.path.join(ROOT, "build")
WARMUP_FRAMES = 3   # the first frame compiles llvmpipe's shaders (hundreds of millions of instructions);
                    # from the second on a frame costs the same within a fraction of a percent
REPEAT_TOLERANCE = 0.03  # the largest relative difference between two repeats of the count
SWEEP_WARMUP = 2    # untimed frames of each view: the camera has moved, the first frame there may differ
SWEEP_FRAMES = 8    # timed frames of each view, some 5 ms each on two cores: 776 views in about a minute
QUICK_SWEEP = (5, 1, 2)  # --quick: cells (spread over the maze), warm-up frames and timed frames of each view
HEADINGS = ("+x", "-x", "+z", "-z")
PIXELS = 800 * 600  # the window's, for fragments per pixel


def run_program(env, cores, seconds, arguments=(), peak=None):
    """The real program (with `arguments`): fps from its trace over `seconds` after a warm-up, and start-up
    in ms. With a list `peak`, its peak resident memory (VmHWM, kB) is appended to it before it is ended.

    Ends the benchmark, saying what the program printed and how it ended, when its trace does not come."""
    # A pipe, as a user's `| reader` is: each frame's record arrives in one write at the end of its frame.
    fd, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(fd)
        os.dup2(write_end, 1)
        os.chdir(BUILD)
        os.execvpe("taskset", ["taskset", "-c", cores, "./mazewalk"] + list(arguments), env)
    os.close(write_end)
    spawn = time.monotonic()
    blocks, second_block, window_start, counted, fps = 0, None, None, 0, 0.0
    head = b""  # the first bytes it printed, kept to say why a run failed
    deadline = spawn + 30
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        now = time.monotonic()
        head += chunk[:600 - len(head)]
        starts = chunk.count(b"ball: ")
        blocks += starts
        if second_block is None and blocks >= 2:
            second_block = now
        if second_block is not None and window_start is None and now - second_block > 0.5:
            window_start, counted = now, 0
        elif window_start is not None:
            counted += starts
            if now - window_start >= seconds:
                fps = counted / (now - window_start)
                break
    if peak is not None:
        try:
            with open("/proc/%d/status" % pid) as status_file:
                peak.extend(int(l.split()[1]) for l in status_file if l.startswith("VmHWM:"))
        except OSError:
            pass
    os.kill(pid, signal.SIGTERM)  # an ended program is not yet reaped, so this cannot miss
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    if second_block is None or fps == 0.0:
        ended = ("exit status %d" % os.waitstatus_to_exitcode(status) if os.WIFEXITED(status)
                 else "signal %d" % os.WTERMSIG(status))
        sys.exit("script/bench: mazewalk on cores %s traced %d frame(s) in %.1f s, ended by %s, and printed: %r"
                 % (cores, blocks, time.monotonic() - spawn, ended, head))
    return fps, (second_block - spawn) * 1000.0


def run_companion(env, cores, mode, seconds):
    spawn_ns = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    run = subprocess.run(["taskset", "-c", cores, "./frame_bench", mode, str(seconds), str(spawn_ns)], cwd=BUILD,
                         env=env, capture_output=True, text=True, timeout=120)
    m = re.search(r"fps=([\d.]+) startup_ms=([\d.]+)", run.stdout)
    if not m:
        sys.exit("script/bench: frame_bench %s ended with status %d and printed %r, then %r"
                 % (mode, run.returncode, run.stdout, run.stderr[-600:]))
    return float(m.group(1)), float(m.group(2))


def run_startup(env, cores, how):
    """The companion's start-up taken apart (`how`: whole or parts): {step: ms from the spawn}."""
    spawn_ns = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    out = subprocess.run(["taskset", "-c", cores, "./frame_bench", "startup", how, str(spawn_ns)], cwd=BUILD,
                         env=env, capture_output=True, text=True, timeout=120)
    steps = {k: float(v) for k, v in re.findall(r"(\w+)_ms=([\d.]+)", out.stdout)}
    if out.returncode != 0 or "mode=startup-" + how not in out.stdout:
        sys.exit("script/bench: frame_bench startup %s ended with status %d and printed %r, then %r"
                 % (how, out.returncode, out.stdout, out.stderr[-600:]))
    return steps


TRACE_CALLS = 50000  # writeTrace calls timed back to back per sink: some 0.1 s each
PACED_TRACE_CALLS = 400  # and one a millisecond, as a frame loop writes: some 0.4 s each


def run_flush(cores):
    """Microseconds per writeTrace call into memory, a regular file and a drained pipe: back to back, then
    paced; six figures."""
    out = subprocess.run(["taskset", "-c", cores, "./frame_bench", "flush", str(TRACE_CALLS),
                          str(PACED_TRACE_CALLS)], cwd=BUILD, capture_output=True, text=True, timeout=120).stdout
    m = re.search(r"memory_us=([\d.]+) file_us=([\d.]+) pipe_us=([\d.]+) paced_calls=\d+ paced_memory_us=([\d.]+) "
                  r"paced_file_us=([\d.]+) paced_pipe_us=([\d.]+)", out)
    if not m:
        sys.exit("frame_bench flush printed nothing usable: %r" % out)
    return tuple(float(g) for g in m.groups())


def start_count(env, frames, out, cache):
    """Callgrind over the companion's count mode, started; collection is on only inside the measured
    runFrame calls. Mesa's shader cache is off and pointed at the empty folder `cache`, which must stay empty."""
    env = dict(env, MESA_SHADER_CACHE_DISABLE="true", MESA_SHADER_CACHE_DIR=cache)
    return subprocess.Popen(["valgrind", "--tool=callgrind", "--instr-atstart=no", "--collect-atstart=no",
                             "--callgrind-out-file=" + out, "./frame_bench", "count", str(WARMUP_FRAMES),
                             str(frames)], cwd=BUILD, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True)


def read_count(run, stdout, stderr, frames, out, cache):
    """Instructions per measured frame of an ended count: (all, the program's own code)."""
    expected = "mode=count warmup=%d frames=%d valgrind=1" % (WARMUP_FRAMES, frames)
    if run.returncode != 0 or expected not in stdout:
        sys.exit("script/bench: refused the instruction count: callgrind over frame_bench count ended with status "
                 "%d and printed %r, then %r" % (run.returncode, stdout, stderr[-600:]))
    cached = [os.path.join(d, f) for d, _, files in os.walk(cache) for f in files]
    if cached:
        sys.exit("script/bench: refused the instruction count: Mesa wrote its shader cache (%s) although "
                 "MESA_SHADER_CACHE_DISABLE was set, so the runs may not have compiled alike" % cached[0])
    report = subprocess.run(["callgrind_annotate", "--threshold=100", out], capture_output=True, text=True,
                            check=True).stdout
    total = own = 0
    for line in report.splitlines():
        m = re.match(r"\s*([\d,]+) \(", line)
        if not m:
            continue
        count = int(m.group(1).replace(",", ""))
        if "PROGRAM TOTALS" in line:
            total = count
        elif line.rstrip().endswith("frame_bench]"):
            own += count
    return total / frames, own / frames


def steady_count(repeats):
    """The count to print from two repeats [(all, own), (all, own)], each per frame: their mean. Refuses
    (ends the benchmark, exit status 1) a count that is not positive, or repeats more than
    REPEAT_TOLERANCE apart, since then a frame's count is not what was measured."""
    for name, (a, b) in (("in all", (repeats[0][0], repeats[1][0])),
                         ("in the program's own code", (repeats[0][1], repeats[1][1]))):
        if a <= 0 or b <= 0:
            sys.exit("script/bench: refused the instruction count: a steady frame %s came out as %.0f and %.0f, "
                     "and a frame cannot cost nothing or less" % (name, a, b))
        apart = abs(a - b) / min(a, b)
        if apart > REPEAT_TOLERANCE:
            sys.exit("script/bench: refused the instruction count: the two repeats of a steady frame %s, %.0f "
                     "and %.0f, are %.1f%% apart (at most %.0f%% allowed)"
                     % (name, a, b, 100 * apart, 100 * REPEAT_TOLERANCE))
    return ((repeats[0][0] + repeats[1][0]) / 2, (repeats[0][1] + repeats[1][1]) / 2)


def instructions(env, frames):
    """Two repeats of the count, run side by side (a count does not move with the load); the steady count
    per frame and the repeats."""
    with tempfile.TemporaryDirectory(prefix="mesa-cache-", dir=BUILD) as caches:
        runs = []
        for r in range(2):
            cache = os.path.join(caches, str(r))
            os.mkdir(cache)
            out = os.path.join(BUILD, "callgrind.count.%d.out" % r)
            runs.append((start_count(env, frames, out, cache), out, cache))
        ended = []
        try:
            for run, _, _ in runs:
                ended.append(run.communicate(timeout=600))
        except subprocess.TimeoutExpired:
            sys.exit("script/bench: refused the instruction count: callgrind ran out of its 600 s")
        finally:
            for run, _, _ in runs:  # none outlives the benchmark, whichever way it ends
                if run.poll() is None:
                    run.kill()
                    run.wait()
        repeats = [read_count(run, stdout, stderr, frames, out, cache)
                   for (run, out, cache), (stdout, stderr) in zip(runs, ended)]
    return steady_count(repeats), repeats


def run_sweep(env, cores, cells, warmup, frames):
    """One sweep by the companion on `cores`: {(i, j, heading): (ms per frame, quads in view, samples)}, the
    field of view and the number of the maze's quads."""
    out = subprocess.run(["taskset", "-c", cores, "./frame_bench", "sweep", str(warmup), str(frames), str(cells)],
                         cwd=BUILD, env=env, capture_output=True, text=True, timeout=900)
    views = {}
    for m in re.finditer(r"view i=(\d+) j=(\d+) heading=(\S+) median_ms=([\d.]+) mean_ms=[\d.]+ quads=(\d+) "
                         r"samples=(\d+)", out.stdout):
        views[(int(m.group(1)), int(m.group(2)), m.group(3))] = (float(m.group(4)), int(m.group(5)),
                                                                 int(m.group(6)))
    done = re.search(r"mode=sweep views=(\d+) fov=([\d.]+) quads=(\d+)", out.stdout)
    if out.returncode != 0 or not done or int(done.group(1)) != len(views) or not views:
        sys.exit("script/bench: frame_bench sweep on cores %s ended with status %d and printed %r, then %r"
                 % (cores, out.returncode, out.stdout[-600:], out.stderr[-600:]))
    return views, float(done.group(2)), int(done.group(3))


def nearest_rank(values, share):
    """The value below which `share` of the sorted `values` lie (nearest rank: at least one value)."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(len(ordered) * share) - 1)]


def sweep(env, core_sets, rounds, cells, warmup, frames, heatmap):
    """Sweeps interleaved in rounds on each core set; prints and writes the distribution, the ten slowest
    views on two cores and the table of every view, and draws the heat map. Returns the lines printed."""
    per_round = {label: [] for label, _ in core_sets}
    started = time.monotonic()
    for r in range(rounds):
        for label, cores in core_sets:
            views, fov, maze_quads = run_sweep(env, cores, cells, warmup, frames)
            per_round[label].append(views)
        print("sweep round %d of %d done" % (r + 1, rounds), file=sys.stderr)
    seconds = time.monotonic() - started
    two, every = core_sets[1][0], core_sets[0][0]
    keys = sorted(per_round[two][0])
    for label, _ in core_sets:
        for views in per_round[label]:
            if sorted(views) != keys:
                sys.exit("script/bench: the sweeps did not measure the same views")
    # Per view: the median over the rounds of its frame time; quads and samples do not move with the load.
    ms = {label: {k: statistics.median(v[k][0] for v in per_round[label]) for k in keys} for label, _ in core_sets}
    quads = {k: per_round[two][0][k][1] for k in keys}
    samples = {k: statistics.median(v[k][2] for v in per_round[two]) for k in keys}

    cells_swept = len({(i, j) for i, j, _ in keys})
    lines = ["%s. Sweep of the program's frame (runFrame) over %d reachable open cells x 4 headings = %d views, "
             "the camera at the cell's centre, eye height 0, pitch 0, Fov %s; each view's figure the median of %d "
             "frames after %d, then the median of %d rounds; %.0f s in all."
             % (provenance(len(core_sets[0][1].split(","))), cells_swept, len(keys), "%g" % fov, frames, warmup,
                rounds, seconds), "",
             "| cores | slowest fps | 5th percentile fps | median fps | fastest fps | slowest ms/frame |",
             "|---|---|---|---|---|---|"]
    for label, _ in (core_sets[1], core_sets[0]):
        fps = [1000.0 / t for t in ms[label].values()]
        lines.append("| %s | %.0f | %.0f | %.0f | %.0f | %.2f |"
                     % (label, min(fps), nearest_rank(fps, 0.05), statistics.median(fps), max(fps),
                        max(ms[label].values())))
    lines += ["", "The ten slowest views on %s (quads: of the maze's %d, those in the view frustum; fragments: "
              "GL_SAMPLES_PASSED, those that passed the depth test and were written, and per window pixel):" %
              (two, maze_quads), "",
              "| view | cell (i, j) | heading | fps on %s | ms/frame | fps on %s | quads in view | fragments "
              "written | per pixel |" % (two, every), "|---|---|---|---|---|---|---|---|---|"]
    slowest = sorted(keys, key=lambda k: -ms[two][k])[:10]
    for n, k in enumerate(slowest, 1):
        lines.append("| %d | (%d, %d) | %s | %.0f | %.2f | %.0f | %d | %.0f | %.2f |"
                     % (n, k[0], k[1], k[2], 1000.0 / ms[two][k], ms[two][k], 1000.0 / ms[every][k], quads[k],
                        samples[k], samples[k] / PIXELS))
    fastest_two = sorted(keys, key=lambda k: ms[two][k])[:3]
    lines += ["", "Fastest on %s, for comparison: %s." % (two, "; ".join(
        "(%d, %d) %s %.0f fps, %d quads, %.2f fragments per pixel" % (k[0], k[1], k[2], 1000.0 / ms[two][k],
                                                                      quads[k], samples[k] / PIXELS)
        for k in fastest_two))]
    table = "\n".join(lines)
    print(table)
    with open(os.path.join(BUILD, "sweep.md"), "w") as out:
        out.write(table + "\n")
    tsv = os.path.join(BUILD, "sweep.tsv")
    with open(tsv, "w") as out:
        out.write("# i\tj\theading\tms_%s\tms_%s\tquads_in_view\tsamples_passed\n"
                  % (two.replace(" ", "_"), every.replace(" ", "_")))
        for k in keys:
            out.write("%d\t%d\t%s\t%.3f\t%.3f\t%d\t%.0f\n" % (k[0], k[1], k[2], ms[two][k], ms[every][k], quads[k],
                                                             samples[k]))
    subprocess.run([os.path.join(BUILD, "heatmap"), tsv, os.path.join(ROOT, "container.jpg"),
                    os.path.join(ROOT, "awesomeface.png"), heatmap], check=True)
    print("heat map: %s" % heatmap)
    return lines


MAZE_SIDES = (21, 101, 251, 501, 1001)  # the random mazes of the growth table, seed MAZE_SEED
MAZE_SEED = 1
MAZE_CELLS = 50        # open cells a maze sweep visits, spread over the maze, x 4 headings = 200 views
MAZE_WARMUP = 2        # untimed frames a view, more until a frame builds no chunk (frame_bench maze)
MAZE_FRAMES = 8        # timed frames a view
OPEN_SIDE = 1024       # the open field: no wall at all, the worst case for what walls hide
WALK_SECONDS, WALK_SPEED = 20, 50.0  # the flight across a 1024 x 1024 maze: 1000 units, chunks built and dropped
GOAL_SHARE = 0.90      # the 1001 maze's slowest view against the 21 maze's
GOAL_OPEN_FPS = 60
GOAL_STARTUP_MS, GOAL_STARTUP_RATIO = 1000, 2.0
GOAL_PEAK_MB = 256


def load():
    """The machine's load averages over 1, 5 and 15 minutes, as a short text to print beside a figure."""
    return "load %.1f" % os.getloadavg()[0]


def open_field(side):
    """A maze file of side x side open cells, in build/ (written once)."""
    path = os.path.join(BUILD, "open-%d.maze" % side)
    if not os.path.exists(path):
        with open(path, "w") as out:
            out.write(("0" * side + "\n") * side)
    return path


def run_maze_sweep(env, cores, arguments, cells=MAZE_CELLS, warmup=MAZE_WARMUP, frames=MAZE_FRAMES):
    """frame_bench's sweep of the maze the program's `arguments` give: {view: (ms, chunks, quads, draws)},
    the companion's start-up (spawn to the first frame presented) and peak resident memory (kB)."""
    spawn_ns = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    out = subprocess.run(["taskset", "-c", cores, "./frame_bench", "maze", str(warmup), str(frames), str(cells),
                          str(spawn_ns), "--"] + list(arguments), cwd=BUILD, env=env, capture_output=True,
                         text=True, timeout=1800)
    views = {}
    for m in re.finditer(r"view i=(\d+) j=(\d+) heading=(\S+) median_ms=([\d.]+) chunks=(\d+) quads=(\d+) "
                         r"draws=(\d+)", out.stdout):
        views[(int(m.group(1)), int(m.group(2)), m.group(3))] = (float(m.group(4)), int(m.group(5)),
                                                                 int(m.group(6)), int(m.group(7)))
    done = re.search(r"mode=maze views=(\d+) rows=\d+ columns=\d+ peak_rss_kb=(\d+)", out.stdout)
    started = re.search(r"startup_ms=([\d.]+)", out.stdout)
    if out.returncode != 0 or not done or not started or int(done.group(1)) != len(views) or not views:
        sys.exit("script/bench: frame_bench maze %s ended with status %d and printed %r, then %r"
                 % (" ".join(arguments), out.returncode, out.stdout[-600:], out.stderr[-600:]))
    return views, float(started.group(1)), int(done.group(2))


def run_maze_walk(env, cores, arguments):
    """frame_bench's flight across a maze: resident memory once a second (kB), the peak and the frames."""
    out = subprocess.run(["taskset", "-c", cores, "./frame_bench", "mazewalk", str(WALK_SECONDS), str(WALK_SPEED),
                          str(time.clock_gettime_ns(time.CLOCK_MONOTONIC)), "--"] + list(arguments), cwd=BUILD,
                         env=env, capture_output=True, text=True, timeout=600)
    samples = re.search(r"rss_kb=([\d,]+)", out.stdout)
    done = re.search(r"mode=mazewalk frames=(\d+) seconds=([\d.]+) peak_rss_kb=(\d+) slots=(\d+)", out.stdout)
    if out.returncode != 0 or not samples or not done:
        sys.exit("script/bench: frame_bench mazewalk ended with status %d and printed %r, then %r"
                 % (out.returncode, out.stdout[-600:], out.stderr[-600:]))
    times = re.search(r"frame_ms median=([\d.]+) p99=([\d.]+) max=([\d.]+)", out.stdout)
    return ([int(v) for v in samples.group(1).split(",")], int(done.group(3)), int(done.group(1)), int(done.group(4)),
            tuple(float(g) for g in times.groups()) if times else (0.0, 0.0, 0.0))


def mazes(env, cores, rounds, plot_path, quick):
    """The growth table: for each side, a random maze's sweep (slowest and median fps, chunks and quads drawn
    in the slowest view), the program's start-up and peak memory; the open field; the flight's memory; each
    goal beside its figure, with the machine's load. Writes build/mazes.md, build/mazes.tsv and the plot."""
    sides = MAZE_SIDES[:2] if quick else MAZE_SIDES
    cells = 5 if quick else MAZE_CELLS
    kinds = [("random %d" % n, n, ["--random", "--seed", str(MAZE_SEED), "--size", str(n)]) for n in sides]
    kinds.append(("open %d" % OPEN_SIDE, OPEN_SIDE, ["--maze", open_field(OPEN_SIDE)]))
    kinds.append(("random %d" % OPEN_SIDE, OPEN_SIDE, ["--random", "--seed", str(MAZE_SEED), "--size", str(OPEN_SIDE)]))
    rows = {}
    for r in range(rounds):
        for name, side, arguments in kinds:
            views, companion_startup, companion_peak = run_maze_sweep(env, cores, arguments, cells)
            sweep_load = load()
            peak = []
            _, program_startup = run_program(env, cores, 1.0, arguments, peak)
            rows.setdefault(name, []).append((views, companion_startup, companion_peak, program_startup,
                                              peak[0] if peak else 0, sweep_load, load()))
        peak = []
        _, builtin_startup = run_program(env, cores, 1.0, (), peak)
        rows.setdefault("built-in", []).append((None, 0, 0, builtin_startup, peak[0] if peak else 0, load(), load()))
        print("maze round %d of %d done" % (r + 1, rounds), file=sys.stderr)
    walk = run_maze_walk(env, cores, ["--random", "--seed", str(MAZE_SEED), "--size", str(OPEN_SIDE)])
    walk_load = load()

    def figures(name):
        got = rows[name]
        out = {"startup": statistics.median(g[3] for g in got), "peak_mb": statistics.median(g[4] for g in got) / 1024,
               "swept_mb": statistics.median(g[2] for g in got) / 1024,
               "load": ", ".join(sorted({g[5] for g in got} | {g[6] for g in got}))}
        if got[0][0] is not None:
            keys = sorted(got[0][0])
            ms = {k: statistics.median(g[0][k][0] for g in got) for k in keys}
            slowest = max(keys, key=lambda k: ms[k])
            out.update(views=len(keys), slowest_fps=1000.0 / ms[slowest], median_fps=1000.0 / statistics.median(ms.values()),
                       slowest_view=slowest, chunks=got[0][0][slowest][1], quads=got[0][0][slowest][2],
                       draws=got[0][0][slowest][3])
        return out

    f = {name: figures(name) for name in rows}
    lines = ["%s; the program's frame (runFrame) through frame_bench's maze sweep, %d open cells spread over each "
             "maze x 4 headings, each view the median of %d frames; start-up: the program itself, spawn to its "
             "second traced frame; peak at the start: its VmHWM then; peak after the sweep: the companion's, which "
             "has built the chunks round every view; %d round(s), medians; the load average beside each row."
             % (provenance(len(cores.split(","))), cells, MAZE_FRAMES, rounds), "",
             "| maze | side | views | slowest fps | median fps | slowest view | chunks / quads / draws there | start-up ms "
             "| peak MB at the start | peak MB after the sweep | load |", "|---|---|---|---|---|---|---|---|---|---|---|"]
    tsv = ["# maze\tside\tslowest_fps\tmedian_fps\tstartup_ms\tpeak_mb"]
    for name, side, _ in [("built-in", 20, None)] + kinds:
        g = f[name]
        if "views" in g:
            i, j, h = g["slowest_view"]
            lines.append("| %s | %d | %d | %.0f | %.0f | (%d, %d) %s | %d / %d / %d | %.0f | %.0f | %.0f | %s |"
                         % (name, side, g["views"], g["slowest_fps"], g["median_fps"], i, j, h, g["chunks"], g["quads"],
                            g["draws"], g["startup"], g["peak_mb"], g["swept_mb"], g["load"]))
            tsv.append("%s\t%d\t%.1f\t%.1f\t%.1f\t%.1f" % (name, side, g["slowest_fps"], g["median_fps"], g["startup"],
                                                       max(g["peak_mb"], g["swept_mb"])))
        else:
            lines.append("| %s (no option) | %d | | | | | | %.0f | %.0f | | %s |" % (name, side, g["startup"], g["peak_mb"],
                                                                                 g["load"]))
    small, large = f["random %d" % sides[0]], f["random %d" % sides[-1]]
    opened, biggest, builtin = f["open %d" % OPEN_SIDE], f["random %d" % OPEN_SIDE], f["built-in"]
    samples = walk[0]
    half = len(samples) // 2
    verdict = lambda ok: "met" if ok else "MISSED"
    lines += ["", "| goal | figure | goal | |", "|---|---|---|---|",
              "| frame rate: the %s maze's slowest view against the %s maze's | %.0f / %.0f fps = %.0f%% | at least %.0f%% | %s |"
              % (sides[-1], sides[0], large["slowest_fps"], small["slowest_fps"],
                 100 * large["slowest_fps"] / small["slowest_fps"], 100 * GOAL_SHARE,
                 verdict(large["slowest_fps"] >= GOAL_SHARE * small["slowest_fps"])),
              "| frame rate: the open %d field's slowest view | %.0f fps | at least %d fps | %s |"
              % (OPEN_SIDE, opened["slowest_fps"], GOAL_OPEN_FPS, verdict(opened["slowest_fps"] >= GOAL_OPEN_FPS)),
              "| start-up of a %d maze (random; the open field's file) | %.0f ms (%.0f ms) | under %d ms | %s |"
              % (OPEN_SIDE, biggest["startup"], opened["startup"], GOAL_STARTUP_MS,
                 verdict(max(biggest["startup"], opened["startup"]) < GOAL_STARTUP_MS)),
              "| the same against the built-in walk's %.0f ms | %.2f x (%.2f x) | under %.0f x | %s |"
              % (builtin["startup"], biggest["startup"] / builtin["startup"], opened["startup"] / builtin["startup"],
                 GOAL_STARTUP_RATIO, verdict(max(biggest["startup"], opened["startup"]) < GOAL_STARTUP_RATIO * builtin["startup"])),
              "| peak memory of a %d maze (random; open), the higher of the program's at the start and the sweep's "
              "| %.0f MB (%.0f MB) | under %d MB | %s |"
              % (OPEN_SIDE, max(biggest["peak_mb"], biggest["swept_mb"]), max(opened["peak_mb"], opened["swept_mb"]),
                 GOAL_PEAK_MB, verdict(max(biggest["peak_mb"], biggest["swept_mb"], opened["peak_mb"],
                                           opened["swept_mb"]) < GOAL_PEAK_MB)),
              "| memory flat over a %d s flight at %.0f units/s across the random %d maze (%d frames, %d chunk stores "
              "made): resident MB, the first half's highest and the second half's | %.0f, %.0f (peak %.0f; %s) | no "
              "growth beyond 4 MB | %s |"
              % (WALK_SECONDS, WALK_SPEED, OPEN_SIDE, walk[2], walk[3], max(samples[:half]) / 1024,
                 max(samples[half:]) / 1024, walk[1] / 1024, walk_load,
                 verdict(max(samples[half:]) - max(samples[:half]) < 4096)),
              "| (no goal) that flight's frames, chunks built ahead as it goes at ten times the walking speed: "
              "median, 99th percentile and longest ms | %.1f, %.1f, %.1f | | |" % walk[4]]
    table = "\n".join(lines)
    print(table)
    with open(os.path.join(BUILD, "mazes.md"), "w") as out:
        out.write(table + "\n")
    with open(os.path.join(BUILD, "mazes.tsv"), "w") as out:
        out.write("\n".join(tsv) + "\n")
    plot_mazes(os.path.join(BUILD, "mazes.tsv"), plot_path, builtin)
    print("plot: %s" % plot_path)


def plot_mazes(tsv, path, builtin):
    """Frame rate, start-up and peak memory against the random mazes' side, the open field and the built-in
    walk marked beside them: one PNG of three panels."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    rows = [l.rstrip("\n").split("\t") for l in open(tsv) if not l.startswith("#")]
    randoms = [r for r in rows if r[0].startswith("random") and int(r[1]) in MAZE_SIDES]
    opened = [r for r in rows if r[0].startswith("open")]
    sides = [int(r[1]) for r in randoms]
    fig, axes = plt.subplots(1, 3, figsize=(12, 3.6))
    panels = (("slowest view, fps (2 cores)", 2, None), ("start-up, ms", 4, builtin["startup"]),
              ("peak resident memory, MB", 5, builtin["peak_mb"]))
    for ax, (title, column, reference) in zip(axes, panels):
        ax.plot(sides, [float(r[column]) for r in randoms], "o-", label="random maze")
        for r in opened:
            ax.plot([int(r[1])], [float(r[column])], "s", label="open field")
        if reference is not None:
            ax.axhline(reference, color="grey", linestyle=":", label="built-in walk")
        ax.set_xscale("log")
        ax.set_xlabel("side, cells")
        ax.set_title(title)
        ax.set_ylim(bottom=0)
        ax.grid(True, alpha=0.3)
    axes[0].legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=80)


def provenance(cores):
    """The command that made a table and the machine it ran on, the table's first line."""
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as info:
            cpu = next(l.split(":", 1)[1].strip() for l in info if l.startswith("model name"))
    except (OSError, StopIteration):
        pass
    return "`%s`, measured %s on %s (%s, %d cores), 800x600 on Xvfb, Mesa llvmpipe" % (
        " ".join(["script/bench"] + sys.argv[1:]), time.strftime("%Y-%m-%d"), cpu, platform.machine(), cores)


def main():
    parser = argparse.ArgumentParser(
        prog="script/bench", formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Measures mazewalk on a private Xvfb at 800x600, on all cores and on two: the program's frame\n"
                    "rate and start-up beside the companion's clear-only, scene and one-draw runs, the trace's\n"
                    "flush, start-up step by step, and the instruction count of one steady frame (callgrind).\n"
                    "Prints each table and writes them to build/bench.md. With --sweep, the frame at every\n"
                    "reachable cell and heading instead.",
        epilog="files written (each run overwrites them):\n"
               "  script/bench            build/bench.md\n"
               "  script/bench --sweep    build/sweep.md, build/sweep.tsv and the heat map\n"
               "  script/bench --quick    all of these: build/bench.md, build/sweep.md, build/sweep.tsv\n"
               "                          and the heat map of its short sweep\n"
               "The heat map goes to build/heatmap.png unless --heatmap names another file; the one\n"
               "docs/performance.md shows is docs/heatmap.png (script/bench --sweep --heatmap docs/heatmap.png).\n"
               "--quick and --sweep together are refused (exit status 2).")
    parser.add_argument("--rounds", type=int, default=None,
                        help="rounds, interleaved so that the machine's load falls on every figure alike; the "
                             "figures are medians over them (default: 5, or 3 with --sweep; --quick makes it 1)")
    parser.add_argument("--seconds", type=float, default=3.0,
                        help="seconds each timed run of the program and the companion lasts (default: 3; "
                             "--quick makes it 1; --sweep times frames, not seconds, and does not use it)")
    parser.add_argument("--quick", action="store_true",
                        help="keeps the benchmark working, in under a minute: one round of 1 s (whatever "
                             "--rounds and --seconds say), the instruction count over 2 frames instead of 8, "
                             "then a sweep of 5 cells spread over the maze (one round, 1 warm-up and 2 timed "
                             "frames a view) with its tables and heat map")
    parser.add_argument("--sweep", action="store_true",
                        help="the program's frame at the centre of every reachable open cell, looking along "
                             "+x, -x, +z and -z (776 views; some 5 minutes)")
    parser.add_argument("--mazes", action="store_true",
                        help="instead, the play options' mazes on two cores: random mazes of side %s (seed %d) "
                             "and an open %d x %d field, each swept over %d cells x 4 headings, with the program's "
                             "start-up and peak memory, a flight across a %d maze for its memory, and each goal "
                             "beside its figure; writes build/mazes.md, build/mazes.tsv and the plot (--plot); "
                             "with --quick, the two smallest and 5 cells"
                             % (", ".join(map(str, MAZE_SIDES)), MAZE_SEED, OPEN_SIDE, OPEN_SIDE, MAZE_CELLS,
                                OPEN_SIDE))
    parser.add_argument("--plot", metavar="PNG", default=os.path.join(BUILD, "mazes.png"),
                        help="where --mazes draws its plot (default: build/mazes.png; docs/performance.md shows "
                             "docs/mazes.png)")
    parser.add_argument("--heatmap", metavar="PNG", default=os.path.join(BUILD, "heatmap.png"),
                        help="where the sweep (--sweep, or --quick's short one) draws its heat map (default: "
                             "build/heatmap.png)")
    args = parser.parse_args()
    if args.quick and args.sweep:
        parser.error("--quick runs a short sweep itself; give one of --quick and --sweep")
    if args.mazes and args.sweep:
        parser.error("give one of --mazes and --sweep")
    if args.rounds is None:
        args.rounds = 1 if args.mazes else 3 if args.sweep else 5
    if args.quick:
        args.rounds, args.seconds = 1, 1.0
    args.heatmap = os.path.abspath(args.heatmap)
    args.plot = os.path.abspath(args.plot)
    if "MAZEWALK_PRIVATE_DISPLAY" not in os.environ:
        # Set up and build (the arguments are read: --help and a wrong one install and build nothing), then run
        # again on a private display that the shared helper starts and stops.
        # --mazes draws its plot with matplotlib (the plot group).
        subprocess.run([os.path.join(ROOT, "script", "bootstrap"), "bench"] + (["plot"] if args.mazes else []),
                       check=True)
        subprocess.run([os.path.join(ROOT, "script", "build"), "--program"], check=True)
        wrapper = os.path.join(ROOT, "script", "lib", "with-display")
        os.execv(wrapper, [wrapper, sys.executable, os.path.abspath(__file__)] + sys.argv[1:])
    env = dict(os.environ)
    # The cores this process may run on, which need not start at 0 nor be all the machine has.
    allowed = sorted(os.sched_getaffinity(0))
    core_sets = [("all %d cores" % len(allowed), ",".join(map(str, allowed))),
                 ("%d cores" % len(allowed[:2]), ",".join(map(str, allowed[:2])))]
    if args.sweep:
        sweep(env, core_sets, args.rounds, "all", SWEEP_WARMUP, SWEEP_FRAMES, args.heatmap)
        return
    if args.mazes:
        mazes(env, core_sets[1][1], args.rounds, args.plot, args.quick)
        return
    modes = ["program", "clear", "scene", "onedraw"]
    results = {(c, m): [] for c, _ in core_sets for m in modes}
    traces = {c: [] for c, _ in core_sets}
    steps = {(c, how): [] for c, _ in core_sets for how in ("whole", "parts")}
    for r in range(args.rounds):
        for label, cores in core_sets:
            for mode in modes:
                if mode == "program":
                    figure = run_program(env, cores, args.seconds)
                else:
                    figure = run_companion(env, cores, mode, args.seconds)
                results[(label, mode)].append(figure)
            traces[label].append(run_flush(cores))
            for how in ("whole", "parts"):
                steps[(label, how)].append(run_startup(env, cores, how))
        print("round %d of %d done" % (r + 1, args.rounds), file=sys.stderr)
    count_frames = 2 if args.quick else 8
    counts, repeats = instructions(env, count_frames)

    med = {k: (statistics.median(f for f, _ in v), statistics.median(s for _, s in v)) for k, v in results.items()}
    lines = ["%s; medians of %d rounds of %.0f s." % (provenance(len(allowed)), args.rounds, args.seconds), "",
             "| cores | program fps | program ms/frame | clear fps | scene fps | one-draw fps | scene / clear (frame time) | scene / one-draw (frame time) | program start-up ms | clear start-up ms | start-up ratio |",
             "|---|---|---|---|---|---|---|---|---|---|---|"]
    for label, _ in core_sets:
        p, c, s, o = (med[(label, m)] for m in modes)
        lines.append("| %s | %.0f | %.2f | %.0f | %.0f | %.0f | %.2f | %.2f | %.0f | %.0f | %.2f |"
                     % (label, p[0], 1000.0 / p[0], c[0], s[0], o[0], c[0] / s[0], o[0] / s[0], p[1], c[1],
                        p[1] / c[1]))
    lines += ["", "The trace's flush: the program's writeTrace (its eight lines and one fflush, one write system call "
              "per frame), microseconds per call, medians of %d rounds; back to back (%d calls), and paced (%d calls, "
              "one a millisecond, as a frame loop writes: a pipe's reader is asleep and must be woken). The flush's "
              "own cost is what a file or a pipe adds over memory, where the same fflush makes no system call; "
              "%% of a frame: of the program's ms/frame above." % (args.rounds, TRACE_CALLS, PACED_TRACE_CALLS), "",
              "| cores | calls | writeTrace into memory µs | into a file µs | into a drained pipe µs | "
              "flush on a file µs (% of a frame) | flush on a pipe µs (% of a frame) |",
              "|---|---|---|---|---|---|---|"]
    for label, _ in core_sets:
        frame_us = 1e6 / med[(label, "program")][0]
        for pacing, first in (("back to back", 0), ("paced", 3)):
            memory, on_file, on_pipe = (statistics.median(t[first + i] for t in traces[label]) for i in range(3))
            lines.append("| %s | %s | %.2f | %.2f | %.2f | %.2f (%.3f%%) | %.2f (%.3f%%) |"
                         % (label, pacing, memory, on_file, on_pipe, on_file - memory,
                            100 * (on_file - memory) / frame_us, on_pipe - memory, 100 * (on_pipe - memory) / frame_us))
    lines += ["", "Start-up step by step: the companion running the program's own calls, ms each step took, medians "
              "of %d rounds. Two runs a round: one calls startUp whole and then runFrame twice; one calls its parts "
              "(Shader from the two files, the meshes, decodeImageFile of each image as loadTextures decodes it, "
              "then loadTextures, whose upload and mipmaps are its time less the two decodes). The last columns "
              "set the whole run's first frame presented, from the spawn, against the clear-only companion's."
              % args.rounds, "",
              "| cores | spawn to main | createWindow | gladLoadGL | Shader | meshes | decode crate | decode face | "
              "upload + mipmaps | startUp whole | first frame | second frame | first frame presented | clear "
              "start-up | ratio |", "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for label, _ in core_sets:
        whole = {k: statistics.median(s[k] - s[prev] for s in steps[(label, "whole")]) for k, prev in
                 (("window", "main"), ("loader", "window"), ("startup", "loader"), ("first_frame", "startup"),
                  ("second_frame", "first_frame"))}
        parts = {k: statistics.median(s[k] - s[prev] for s in steps[(label, "parts")]) for k, prev in
                 (("shader", "loader"), ("meshes", "shader"), ("decode_container", "meshes"),
                  ("decode_face", "decode_container"))}
        parts["upload"] = statistics.median(s["textures"] - s["decode_face"] - (s["decode_face"] - s["meshes"])
                                            for s in steps[(label, "parts")])
        main_ms = statistics.median(s["main"] for s in steps[(label, "whole")])
        presented = statistics.median(s["first_frame"] for s in steps[(label, "whole")])
        clear = med[(label, "clear")][1]
        lines.append("| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f | %.0f "
                     "| %.2f |" % (label, main_ms, whole["window"], whole["loader"], parts["shader"], parts["meshes"],
                                   parts["decode_container"], parts["decode_face"], parts["upload"],
                                   whole["startup"], whole["first_frame"], whole["second_frame"], presented, clear,
                                   presented / clear))
    lines += ["", "One steady frame of runFrame, trace flush included (callgrind, after %d warm-up frames, mean of "
              "%d frames; two repeats, %.0f and %.0f in all): %.0f instructions in all (the driver's work on the "
              "calling thread included), %.0f in the program's own code."
              % (WARMUP_FRAMES, count_frames, repeats[0][0], repeats[1][0], counts[0], counts[1])]
    table = "\n".join(lines)
    print(table)
    with open(os.path.join(BUILD, "bench.md"), "w") as out:
        out.write(table + "\n")
    if args.quick:  # a few cells, so the sweep, its tables and the heat map keep working
        sweep(env, core_sets, 1, *QUICK_SWEEP, args.heatmap)


if __name__ == "__main__":
    main()
