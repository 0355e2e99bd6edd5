"""Draws a mazewalk trace: the ball's height frame by frame, and the camera's path over the maze map.

The trace is what mazewalk prints on standard output, one record of eight lines per frame:

    ball: \\n x:<number> \\n y:<number> \\n z:<number> \\n camera: \\n x:<number> \\n y:<number> \\n z:<number>

("ball: " and "camera: " each end with one blank). Before the first record the program may print its
start-up messages: these are skipped, and their number said once on standard error. Any other line is an
error, reported with its line number on one line of standard error, with exit status 1.
"""

import argparse
import os
import re
import select
import sys
import time
from array import array
from pathlib import Path

import numpy as np

PROGRAM = "plot_trace"

# The record's eight lines, in order: a label line, or a coordinate line "axis:<number>".
RECORD = ("ball: ", "x", "y", "z", "camera: ", "x", "y", "z")
RECORD_LINES = len(RECORD)
# What printf's %f writes for a finite number (a hand-written trace may leave out the decimals). nan and inf
# are refused: the program never prints them unless its physics broke, and that is worth an error.
NUMBER = re.compile(r"-?[0-9]+(\.[0-9]+)?")

# What the program may print at start-up, before its first record (src/render/textures.cpp,
# src/render/shader.cpp): an image that did not decode, one line; a shader file that could not be read, one
# line ending in the stream's own description; and a failed compile or link, a report of several lines: its
# heading, the driver's log (any lines, at most 1023 characters, then a line break) and its closing line.
TEXTURE_MESSAGE = "Failed to load texture"
READ_REPORT = "ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: "
REPORT_HEADINGS = ("ERROR::SHADER_COMPILATION_ERROR of type: VERTEX",
                   "ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT",
                   "ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM")
REPORT_END = " -- --------------------------------------------------- -- "
# The bytes between a report's heading and its closing line: the log and the line break after it. A
# heading whose closing line has not come by then is not a report.
REPORT_LOG_BYTES = 1023 + 1

# The program's ball (src/scene/ball.h; PlotTrace.ProgramConstants fails when these stop matching it): its
# centre at rest is the floor plane (-0.5) plus its radius (0.1), in world units; a bounce keeps
# BOUNCE_FACTOR of its vertical speed, so each peak's height above rest is BOUNCE_FACTOR² of the last.
BALL_REST_Y = -0.4
BOUNCE_FACTOR = 0.75
PEAK_RATIO = BOUNCE_FACTOR ** 2
# A local maximum this far above rest counts as a peak; the hops a changing frame time makes at rest
# (about g dt², well under a hundredth of a unit) do not.
PEAK_MIN_HEIGHT = 0.02

# The maze: kMapSize x kMapSize cells, cell (i, j) centred at world x = i, z = j (src/scene/world_map.h).
# tools/make_map draws row i down and column j across, each cell a square of side/kMapSize pixels, so
# cell (i, j) spans world z in [j - 0.5, j + 0.5) across and world x in [i - 0.5, i + 0.5) down.
MAP_CELLS = 20

# Live mode redraws at most this often (seconds); all input that has come is read before each redraw.
REDRAW_INTERVAL = 0.25
# More frames than this are drawn as each bucket's lowest and highest point, which keeps every peak.
HEIGHT_POINTS_DRAWN = 4000

# The last position's marker colour, pure red, which the map's textures and floor do not show.
LAST_COLOUR = "#ff0000"

DEFAULT_HEIGHT = "trace-height.png"
DEFAULT_PATH = "trace-path.png"


class TraceError(Exception):
    """A malformed, cut or empty trace; the message is the whole error line after the program's name."""


def quoted(text):
    """The text as the error shows it: in quotes, control characters escaped, cut at 60 characters."""
    shown = repr(text[:60])
    return shown + ("..." if len(text) > 60 else "")


def expected(index):
    label = RECORD[index]
    return repr(label) if label.endswith(" ") else "'%s:<number>'" % label


class Trace:
    """The records read so far, one entry per frame in each array, and the parser that reads them.

    feed() takes bytes as they come; only complete records are stored, so a reader following a live trace
    never sees half a frame. finish() says whether the input ended cleanly."""

    def __init__(self):
        self.ball_y = array("d")
        self.ball_x = array("d")
        self.ball_z = array("d")
        self.camera_x = array("d")
        self.camera_z = array("d")
        self._line = 0  # lines read so far, so the number of the last one
        self._index = 0  # position of the next line in its record
        self._values = [0.0] * RECORD_LINES
        self._pending = b""  # the start of a line whose end has not come yet
        self._in_head = True  # no record begun yet: start-up messages may come
        self._skipped = 0  # lines of start-up messages skipped
        self._report = None  # within a shader report: (its heading's line, bytes of log so far)

    def __len__(self):
        return len(self.ball_y)

    def feed(self, data):
        lines = (self._pending + data).split(b"\n")
        self._pending = lines.pop()
        for raw in lines:
            self._line += 1
            line = raw.decode("utf-8", errors="replace")
            if self._in_head and self._skip_start_up(raw, line):
                continue
            self._take(line)

    def _skip_start_up(self, raw, line):
        """Whether the line belongs to the start-up messages; the first that does not begins the records."""
        if self._report is not None:
            heading, log_bytes = self._report
            if line == REPORT_END:
                self._report = None
            else:
                log_bytes += len(raw) + 1
                if log_bytes > REPORT_LOG_BYTES:
                    raise TraceError("line %d: the shader report begun on line %d has more than %d characters "
                                     "of log without its closing line %s"
                                     % (self._line, heading, REPORT_LOG_BYTES - 1, quoted(REPORT_END)))
                self._report = (heading, log_bytes)
        elif line in REPORT_HEADINGS:
            self._report = (self._line, 0)
        elif line != TEXTURE_MESSAGE and not line.startswith(READ_REPORT):
            self._in_head = False
            return False
        self._skipped += 1
        return True

    def _take(self, line):
        index = self._index
        label = RECORD[index]
        if label.endswith(" "):
            if line != label:
                raise TraceError("line %d: expected %s, got %s" % (self._line, expected(index), quoted(line)))
        else:
            prefix, colon, number = line.partition(":")
            if prefix != label or not colon or not NUMBER.fullmatch(number):
                raise TraceError("line %d: expected %s, got %s" % (self._line, expected(index), quoted(line)))
            self._values[index] = float(number)
        self._index = (index + 1) % RECORD_LINES
        if self._index == 0:
            v = self._values
            self.ball_x.append(v[1])
            self.ball_y.append(v[2])
            self.ball_z.append(v[3])
            self.camera_x.append(v[5])
            self.camera_z.append(v[7])
            if len(self) == 1 and self._skipped:
                print("%s: skipped %d line%s of start-up messages before the first record, on line %d"
                      % (PROGRAM, self._skipped, "" if self._skipped == 1 else "s", self._skipped + 1),
                      file=sys.stderr)

    def finish(self):
        """Raises TraceError when the input ended inside a line or a record, or held no record at all."""
        if self._pending:
            raise TraceError("line %d: the trace is cut short inside this line: expected %s, got %s and the "
                             "end of the input" % (self._line + 1, expected(self._index),
                                                   quoted(self._pending.decode("utf-8", errors="replace"))))
        if self._report is not None:
            raise TraceError("line %d: the trace is cut short inside the shader report begun on line %d: "
                             "expected its closing line %s, got the end of the input"
                             % (self._line + 1, self._report[0], quoted(REPORT_END)))
        if self._index != 0:
            raise TraceError("line %d: the trace is cut short inside the record begun on line %d: expected %s, "
                             "got the end of the input" % (self._line + 1, self._line + 1 - self._index,
                                                           expected(self._index)))
        if len(self) == 0 and self._skipped:
            raise TraceError("the trace holds start-up messages (%d lines) and no record" % self._skipped)
        if len(self) == 0:
            raise TraceError("the trace is empty")


# --- Drawing -------------------------------------------------------------------------------------------


def height_points(ys):
    """The (frame, y) points drawn for the ball's height: all of them, or for a long trace each bucket's
    lowest and highest point in frame order, so the line keeps every peak and every floor contact."""
    y = np.frombuffer(ys, dtype=np.float64)
    frames = np.arange(len(y))
    if len(y) <= HEIGHT_POINTS_DRAWN:
        return frames, y
    bucket = -(-len(y) // (HEIGHT_POINTS_DRAWN // 2))
    whole = len(y) // bucket * bucket
    blocks = y[:whole].reshape(-1, bucket)
    starts = np.arange(0, whole, bucket)
    lo = starts + blocks.argmin(axis=1)
    hi = starts + blocks.argmax(axis=1)
    # unique: a flat bucket has its lowest and highest point on the same frame.
    picked = np.unique(np.concatenate([lo, hi, np.arange(whole, len(y))]))
    return frames[picked], y[picked]


def find_peaks(ys):
    """Frames at which the ball tops a hop higher than PEAK_MIN_HEIGHT above rest."""
    y = np.frombuffer(ys, dtype=np.float64)
    if len(y) < 3:
        return np.zeros(0, dtype=int)
    middle = y[1:-1]
    top = (middle > y[:-2]) & (middle >= y[2:]) & (middle > BALL_REST_Y + PEAK_MIN_HEIGHT)
    return np.nonzero(top)[0] + 1


class HeightPlot:
    """The ball's centre height against the frame number, the rest level, and each peak's height above
    rest as a share of the peak before it (PEAK_RATIO for a bounce keeping BOUNCE_FACTOR of the speed)."""

    PEAKS_LABELLED = 8

    def __init__(self, figure):
        self.figure = figure
        ax = self.axes = figure.add_subplot()
        ax.set_title("Ball centre height by frame (peak labels: height above rest / previous peak's)",
                     fontsize=10)
        ax.set_xlabel("frame (the trace has no time stamps)")
        ax.set_ylabel("ball centre y (world units)")
        ax.axhline(BALL_REST_Y, color="tab:green", linestyle="--", linewidth=1,
                   label="rest: floor -0.5 + radius 0.1 = -0.4")
        (self.line,) = ax.plot([], [], color="tab:blue", linewidth=1, label="ball centre y")
        (self.peaks,) = ax.plot([], [], "o", color="tab:orange", markersize=4,
                                label="peak (expected ratio %g² = %.4f)" % (BOUNCE_FACTOR, PEAK_RATIO))
        self.labels = []
        ax.legend(loc="upper right", fontsize=8)
        ax.grid(True, linewidth=0.3)
        figure.tight_layout()

    def update(self, trace):
        frames, y = height_points(trace.ball_y)
        self.line.set_data(frames, y)
        all_y = np.frombuffer(trace.ball_y, dtype=np.float64)
        peaks = find_peaks(trace.ball_y)
        self.peaks.set_data(peaks, all_y[peaks])
        for text in self.labels:
            text.remove()
        self.labels = []
        # Labels closer than a twentieth of the frames drawn would overlap: the last hops go unlabelled.
        gap = len(trace) / 20
        labelled = peaks[:1]
        for before, peak in zip(peaks[: self.PEAKS_LABELLED], peaks[1: self.PEAKS_LABELLED]):
            if peak - labelled[-1] < gap:
                break
            ratio = (all_y[peak] - BALL_REST_Y) / (all_y[before] - BALL_REST_Y)
            self.labels.append(self.axes.annotate("%.3f" % ratio, (peak, all_y[peak]), xytext=(0, 5),
                                                  textcoords="offset points", ha="center", fontsize=8))
            labelled = [peak]
        last = max(len(trace) - 1, 1)
        self.axes.set_xlim(0, last)
        top = max(float(all_y.max()) if len(all_y) else 0.0, 0.0)
        bottom = min(float(all_y.min()) if len(all_y) else BALL_REST_Y, BALL_REST_Y)
        margin = 0.05 * (top - bottom) + 0.05
        self.axes.set_ylim(bottom - margin, top + margin)


def read_map(path):
    """The map picture as an array, checked to be a square of MAP_CELLS whole cells a side."""
    import matplotlib.image

    try:
        picture = matplotlib.image.imread(path)
    except (OSError, ValueError, SyntaxError) as error:
        raise TraceError("cannot read the map picture %s: %s (see --map)" % (path, error))
    height, width = picture.shape[:2]
    if height != width or width % MAP_CELLS != 0:
        raise TraceError("the map picture %s is %dx%d pixels, not a square of %d whole cells a side"
                         % (path, width, height, MAP_CELLS))
    return picture


class PathPlot:
    """The camera's path seen from above, over the map picture in its own orientation: world z across
    (growing rightwards), world x down (growing downwards), axes in world units at cell centres."""

    def __init__(self, figure, map_picture):
        self.figure = figure
        ax = self.axes = figure.add_subplot()
        # Cell k spans [k - 0.5, k + 0.5) in world units along both axes.
        edge = MAP_CELLS - 0.5
        ax.imshow(map_picture, extent=(-0.5, edge, edge, -0.5), interpolation="nearest")
        ax.set_title("Camera path from above over the map", fontsize=10)
        ax.set_xlabel("world z (cell column j)")
        ax.set_ylabel("world x (cell row i)")
        ticks = range(0, MAP_CELLS, 2)
        ax.set_xticks(ticks)
        ax.set_yticks(ticks)
        ax.xaxis.set_ticks_position("top")
        ax.xaxis.set_label_position("top")
        (self.path,) = ax.plot([], [], color="tab:blue", linewidth=1.5, label="camera path")
        # The start is a ring, so that a last position on the same spot leaves it in view.
        (self.start,) = ax.plot([], [], "o", markersize=13, markerfacecolor="none", markeredgecolor="#00c000",
                                markeredgewidth=2.5, label="start")
        (self.last,) = ax.plot([], [], "X", color=LAST_COLOUR, markersize=9, markeredgecolor="black",
                               markeredgewidth=0.5, label="last position")
        # Below the map, not on it: the camera may walk anywhere, wall cells too.
        ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.01), ncol=3, fontsize=8, frameon=False)
        self.extent = (-0.5, edge)
        figure.tight_layout()

    def update(self, trace):
        x = np.frombuffer(trace.camera_x, dtype=np.float64)
        z = np.frombuffer(trace.camera_z, dtype=np.float64)
        if len(x) > 1:
            # Frames standing still add nothing to the line: keep the points where the camera moved.
            moved = np.concatenate([[True], (np.diff(x) != 0) | (np.diff(z) != 0)])
            moved[-1] = True
            x, z = x[moved], z[moved]
        # One turn from world to picture for the line and both marks: z across, x down.
        across, down = z, x
        self.path.set_data(across, down)
        if len(x):
            self.start.set_data(across[:1], down[:1])
            self.last.set_data(across[-1:], down[-1:])
            # Walking does not stop at walls, so the camera may leave the grid: keep it in the picture.
            low = min(self.extent[0], float(x.min()) - 0.5, float(z.min()) - 0.5)
            high = max(self.extent[1], float(x.max()) + 0.5, float(z.max()) + 0.5)
            self.axes.set_xlim(low, high)
            self.axes.set_ylim(high, low)


# --- Output --------------------------------------------------------------------------------------------


def save_png(figure, path):
    """Writes the figure to path through a temporary file beside it and a rename, so that anyone reading
    path, while live mode rewrites it, finds either the last picture or the new one, whole."""
    target = Path(path)
    temporary = target.with_name("." + target.name + ".%d.tmp" % os.getpid())
    try:
        figure.savefig(temporary, format="png", dpi=80)
        os.replace(temporary, target)
    except OSError as error:
        try:
            temporary.unlink()
        except OSError:
            pass
        raise TraceError("cannot write %s: %s" % (path, error.strerror or error))


class Pictures:
    """The two figures, drawn into PNG files (Agg) or shown in windows."""

    def __init__(self, map_picture, figure_factory):
        self.height = HeightPlot(figure_factory((8, 4.5)))
        self.path = PathPlot(figure_factory((6.5, 6.5)), map_picture)

    def update(self, trace):
        self.height.update(trace)
        self.path.update(trace)

    def save(self, height_file, path_file):
        save_png(self.height.figure, height_file)
        save_png(self.path.figure, path_file)


def agg_figure(size):
    from matplotlib.figure import Figure

    return Figure(figsize=size)


# --- Input ---------------------------------------------------------------------------------------------


def read_available(fd, trace, wait):
    """Reads what has come on fd, waiting up to `wait` seconds for the first bytes, then everything else
    already there without waiting. Returns False at the end of the input."""
    timeout = wait
    while True:
        ready, _, _ = select.select([fd], [], [], max(timeout, 0.0))
        if not ready:
            return True
        data = os.read(fd, 1 << 20)
        if not data:
            return False
        trace.feed(data)
        timeout = 0.0


def follow_to_files(fd, trace, pictures, height_file, path_file):
    """Live mode without a window: rewrites the PNGs each REDRAW_INTERVAL while new records come, and once
    more at the end of the input."""
    drawn = -1
    deadline = time.monotonic() + REDRAW_INTERVAL
    open_input = True
    while open_input:
        open_input = read_available(fd, trace, deadline - time.monotonic())
        now = time.monotonic()
        if now >= deadline or not open_input:
            # Drawing takes time in which more input comes: take all of it before drawing.
            if open_input:
                open_input = read_available(fd, trace, 0.0)
            if len(trace) and len(trace) != drawn:
                pictures.update(trace)
                pictures.save(height_file, path_file)
                drawn = len(trace)
            deadline = time.monotonic() + REDRAW_INTERVAL
    trace.finish()
    if len(trace) != drawn:
        pictures.update(trace)
        pictures.save(height_file, path_file)


def follow_in_windows(fd, trace, pictures, plt):
    """Live mode in two windows: between redraws the GUI runs for REDRAW_INTERVAL, then all input that has
    come is read. Closing both windows ends it; at the end of the input the windows stay until closed."""
    plt.show(block=False)
    drawn = -1
    open_input = True
    while open_input:
        if not any(plt.fignum_exists(p.figure.number) for p in (pictures.height, pictures.path)):
            return  # both windows closed: the user has seen enough
        open_input = read_available(fd, trace, 0.0)
        if len(trace) != drawn:
            pictures.update(trace)
            for figure in (pictures.height.figure, pictures.path.figure):
                figure.canvas.draw_idle()
            drawn = len(trace)
        plt.pause(REDRAW_INTERVAL)
    trace.finish()
    pictures.update(trace)
    plt.show()


def interactive_pyplot():
    """pyplot on an interactive backend when there is a display to show it on, else None."""
    if not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")):
        return None
    import matplotlib
    import matplotlib.pyplot as plt
    from matplotlib import rcsetup

    return plt if matplotlib.get_backend() in rcsetup.interactive_bk else None


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog=PROGRAM,
        formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Draws a mazewalk trace, the eight lines per frame the program prints on standard\n"
                    "output, as two PNG pictures:\n"
                    "  the ball's centre height by frame (the trace has no time stamps), with the rest\n"
                    "  level %g and each peak's height above rest as a share of the peak before\n"
                    "  (%g\u00b2 = %.4f for a bounce that keeps %g of the speed);\n"
                    "  the camera's path from above over the maze map, in the map's orientation\n"
                    "  (world x down, world z across, cell (i, j) at row i, column j), with its start\n"
                    "  and its last position marked." % (BALL_REST_Y, BOUNCE_FACTOR, PEAK_RATIO, BOUNCE_FACTOR),
        epilog="examples:\n"
               "  cd build && ./mazewalk > ../trace.txt   (then, back in the repository's root:)\n"
               "  tools/plot_trace trace.txt              writes trace-height.png, trace-path.png here\n"
               "  tools/plot_trace --height h.png --path p.png < trace.txt\n"
               "  cd build && ./mazewalk | ../tools/plot_trace --live\n"
               "                                          two windows, redrawn four times a second\n"
               "  cd build && ./mazewalk | ../tools/plot_trace --live --height h.png --path p.png\n"
               "                                          no windows: rewrites the two files instead\n"
               "\n"
               "mazewalk itself needs a display: without one it prints \"failed to create window\"\n"
               "(no line break) and ends with status 255, which this tool reports as a trace cut\n"
               "short on line 1.\n"
               "\n"
               "The start-up messages the program may print before its first record (\"Failed to\n"
               "load texture\", a shader's read, compile or link report with the driver's log lines)\n"
               "are skipped, and how many lines that was is said once on standard error. Any other\n"
               "line that is not part of a record, and a cut or empty trace, is an error on one line\n"
               "of standard error, naming the line, with exit status 1.\n"
               "\n"
               "With --live, a record still being written is drawn once it is whole; input that ends\n"
               "inside a record is the same error as in a file. In windows the tool runs until both\n"
               "are closed: when the program ends (ESC) they stay open on the whole trace, and\n"
               "closing one leaves the other following.")
    parser.add_argument("trace", nargs="?", metavar="TRACE",
                        help="the trace file; standard input when left out or '-'")
    parser.add_argument("--height", metavar="PNG",
                        help="where to write the ball's height picture (default: %s)" % DEFAULT_HEIGHT)
    parser.add_argument("--path", metavar="PNG",
                        help="where to write the camera's path picture (default: %s)" % DEFAULT_PATH)
    parser.add_argument("--map", metavar="PNG",
                        help="the maze picture drawn under the path (default: docs/map.png beside this "
                             "tool's folder, as tools/make_map draws it)")
    parser.add_argument("--live", action="store_true",
                        help="follow standard input as the program writes it, redrawing about %d times a "
                             "second: in two windows when there is a display and an interactive matplotlib "
                             "backend and neither --height nor --path is given, else by rewriting the PNG "
                             "files (each rewrite is whole: a new file renamed over the old). A last record "
                             "not yet complete is drawn once it is; at the end of the input the pictures are "
                             "drawn a last time" % round(1 / REDRAW_INTERVAL))
    arguments = parser.parse_args(argv)
    if arguments.live and arguments.trace not in (None, "-"):
        parser.error("--live follows standard input; leave out TRACE")
    return arguments


def run(argv):
    arguments = parse_arguments(argv)
    map_file = arguments.map or str(Path(__file__).resolve().parent.parent / "docs" / "map.png")
    height_file = arguments.height or DEFAULT_HEIGHT
    path_file = arguments.path or DEFAULT_PATH

    plt = None
    if arguments.live and arguments.height is None and arguments.path is None:
        plt = interactive_pyplot()
    if plt is None:
        import matplotlib

        matplotlib.use("Agg")
    map_picture = read_map(map_file)
    trace = Trace()

    if not arguments.live:
        if arguments.trace in (None, "-"):
            data = sys.stdin.buffer.read()
        else:
            try:
                data = Path(arguments.trace).read_bytes()
            except OSError as error:
                raise TraceError("cannot read %s: %s" % (arguments.trace, error.strerror or error))
        trace.feed(data)
        trace.finish()
        pictures = Pictures(map_picture, agg_figure)
        pictures.update(trace)
        pictures.save(height_file, path_file)
        return 0

    fd = sys.stdin.fileno()
    if plt is not None:
        pictures = Pictures(map_picture, lambda size: plt.figure(figsize=size))
        follow_in_windows(fd, trace, pictures, plt)
    else:
        pictures = Pictures(map_picture, agg_figure)
        follow_to_files(fd, trace, pictures, height_file, path_file)
    return 0


def main():
    try:
        return run(sys.argv[1:])
    except TraceError as error:
        print("%s: %s" % (PROGRAM, error), file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 130  # as a shell reports a program ended by Ctrl-C; no traceback


if __name__ == "__main__":
    sys.exit(main())
