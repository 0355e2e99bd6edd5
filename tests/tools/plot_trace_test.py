"""tools/plot_trace: hand-written traces (with and without the program's start-up messages before them), the
map's orientation, the height line of a long trace, and real runs of the built program: one followed live, one
whose start-up reports broken files.

Run by Debian's /usr/bin/python3 (matplotlib). The real run needs MAZEWALK_PROGRAM, the built mazewalk,
which ctest passes; it starts its own Xvfb.
    /usr/bin/python3 tests/tools/plot_trace_test.py [CLASS...]
"""

import importlib.util
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.image  # noqa: E402  (after the backend is chosen)
import numpy as np  # noqa: E402

SOURCE = Path(__file__).resolve().parent.parent.parent
TOOL = SOURCE / "tools" / "plot_trace"
TOOL_MODULE = SOURCE / "tools" / "plot_trace.py"
ASSETS = ("vertexshader.vs", "fragmentshader.glsl", "container.jpg", "awesomeface.png")
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# The last chunk of every PNG: its length (0), its type and its CRC. A picture cut while written lacks it.
PNG_END = b"\x00\x00\x00\x00IEND\xaeB`\x82"


def end(process):
    """Kills a process of the test's that is still running, after a failure, and reaps it."""
    if process.poll() is None:
        process.kill()
    process.wait(timeout=30)


def load_tool():
    """The tool as a module, for its helpers."""
    module_spec = importlib.util.spec_from_file_location("plot_trace", TOOL_MODULE)
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return module


def record(ball=(1.0, -0.4, 1.0), camera=(1.0, 0.0, 1.0)):
    """One frame's eight lines, as the program prints them."""
    return ("ball: \nx:%f\ny:%f\nz:%f\ncamera: \nx:%f\ny:%f\nz:%f\n" % (ball + camera)).encode()


GOOD = record((1, 5, 1)) + record((1, 4.9, 1), (1.2, 0, 1.1))

# Each start-up message the program can print before its first record, as it prints them: a shader file
# not read, the three compile and link reports with the driver's log lines (Mesa's, one with a log of
# several lines, one with an empty log, one whose log has no line break of its own), an image not decoded.
SEPARATOR = b" -- --------------------------------------------------- -- \n"
HEAD = (b"ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: basic_ios::clear: iostream error\n"
        b"ERROR::SHADER_COMPILATION_ERROR of type: VERTEX\n"
        b"0:1(1): error: syntax error, unexpected end of file\n0:2(1): error: no main\n\n" + SEPARATOR +
        b"ERROR::SHADER_COMPILATION_ERROR of type: FRAGMENT\n\n" + SEPARATOR +
        b"ERROR::PROGRAM_LINKING_ERROR of type: PROGRAM\n"
        b"error: linking with uncompiled/unspecialized shader\n" + SEPARATOR +
        b"Failed to load texture\n")


def assert_complete_png(test, path, size=None):
    data = Path(path).read_bytes()
    test.assertEqual(data[:8], PNG_SIGNATURE, path)
    test.assertEqual(data[-12:], PNG_END, "%s ends before its last chunk" % path)
    picture = matplotlib.image.imread(path)
    if size is not None:
        test.assertEqual(picture.shape[1::-1], size, path)
    return picture


def run_tool(arguments, stdin=b"", cwd=None):
    return subprocess.run([str(TOOL)] + arguments, input=stdin, capture_output=True, cwd=cwd, timeout=120)


class HandWrittenTraces(unittest.TestCase):
    # (what, trace, the one error line or None for a good trace). Record 2 begins on line 9.
    CASES = [
        ("a good short trace", GOOD, None),
        ("cut between lines of its last record", GOOD + b"".join(record().splitlines(keepends=True)[:3]),
         "plot_trace: line 20: the trace is cut short inside the record begun on line 17: expected "
         "'z:<number>', got the end of the input"),
        ("cut inside a line", GOOD[:-4],
         "plot_trace: line 16: the trace is cut short inside this line: expected 'z:<number>', got 'z:1.100' "
         "and the end of the input"),
        ("a number with two points", GOOD.replace(b"x:1.200000", b"x:1.0.0"),
         "plot_trace: line 14: expected 'x:<number>', got 'x:1.0.0'"),
        ("no number at all", GOOD.replace(b"y:5.000000", b"y:"),
         "plot_trace: line 3: expected 'y:<number>', got 'y:'"),
        ("a nan", GOOD.replace(b"y:4.900000", b"y:nan"),
         "plot_trace: line 11: expected 'y:<number>', got 'y:nan'"),
        ("coordinates out of order", GOOD.replace(b"x:1.000000\ny:5", b"y:1.000000\ny:5"),
         "plot_trace: line 2: expected 'x:<number>', got 'y:1.000000'"),
        ("a label without its blank", GOOD.replace(b"camera: ", b"camera:", 1),
         "plot_trace: line 5: expected 'camera: ', got 'camera:'"),
        ("the camera where the ball belongs", record()[record().index(b"camera: "):] + record(),
         "plot_trace: line 1: expected 'ball: ', got 'camera: '"),
        ("a start-up message before it", b"failed to create window" + GOOD,
         "plot_trace: line 1: expected 'ball: ', got 'failed to create windowball: '"),
        ("Windows line ends", GOOD.replace(b"\n", b"\r\n"),
         "plot_trace: line 1: expected 'ball: ', got 'ball: \\r'"),
        ("an empty line between records", record() + b"\n" + record(),
         "plot_trace: line 9: expected 'ball: ', got ''"),
        ("empty", b"", "plot_trace: the trace is empty"),
    ]

    # (what, trace, what the tool says on standard error, its status). The start-up messages come before
    # the first record only; record 1 begins on line 14, record 2 on line 22.
    SKIPPED = "plot_trace: skipped 13 lines of start-up messages before the first record, on line 14\n"
    START_UP_CASES = [
        ("each start-up message, then the trace", HEAD + GOOD, SKIPPED, 0),
        ("an image's message alone", b"Failed to load texture\n" + GOOD,
         "plot_trace: skipped 1 line of start-up messages before the first record, on line 2\n", 0),
        ("a stray line after them", HEAD + b"hello\n" + GOOD,
         "plot_trace: line 14: expected 'ball: ', got 'hello'\n", 1),
        ("a start-up message after the first record", HEAD + GOOD[:82] + b"Failed to load texture\n" + GOOD[82:],
         SKIPPED + "plot_trace: line 22: expected 'ball: ', got 'Failed to load texture'\n", 1),
        # Its log would be 12 records and a part (83 bytes each): line 100 takes it past 1024 bytes.
        ("a report whose closing line never comes", b"ERROR::SHADER_COMPILATION_ERROR of type: VERTEX\n" +
         record() * 20,
         "plot_trace: line 100: the shader report begun on line 1 has more than 1023 characters of log without "
         "its closing line ' -- --------------------------------------------------- -- '\n", 1),
        ("a report cut short", HEAD[:HEAD.index(SEPARATOR)],
         "plot_trace: line 6: the trace is cut short inside the shader report begun on line 2: expected its "
         "closing line ' -- --------------------------------------------------- -- ', got the end of the "
         "input\n", 1),
        ("start-up messages and no record", HEAD,
         "plot_trace: the trace holds start-up messages (13 lines) and no record\n", 1),
    ]

    # The same trace read whole from a file, and followed on standard input in live mode (with output
    # files: no window), where the end of the input must be judged the same way.
    MODES = {
        "file": lambda trace_file: ([str(trace_file)], b""),
        "live": lambda trace_file: (["--live"], trace_file.read_bytes()),
    }

    @staticmethod
    def plot_in_mode(how, trace, folder):
        """The tool on `trace` in one of MODES, drawing into `folder`: its result and the two pictures' paths."""
        trace_file = folder / "trace.txt"
        trace_file.write_bytes(trace)
        height, path = folder / "h.png", folder / "p.png"
        arguments, stdin = how(trace_file)
        return run_tool(arguments + ["--height", str(height), "--path", str(path)], stdin), height, path

    def test_start_up_messages_in_each_mode(self):
        for mode, how in self.MODES.items():
            for what, trace, said, status in self.START_UP_CASES:
                with self.subTest(mode=mode, trace=what), tempfile.TemporaryDirectory() as name:
                    folder = Path(name)
                    result, height, path = self.plot_in_mode(how, trace, folder)
                    self.assertEqual((result.returncode, result.stderr.decode()), (status, said))
                    if status == 0:
                        assert_complete_png(self, height)
                        assert_complete_png(self, path)

    def test_each_trace_in_each_mode(self):
        for mode, how in self.MODES.items():
            for what, trace, error in self.CASES:
                with self.subTest(mode=mode, trace=what), tempfile.TemporaryDirectory() as name:
                    folder = Path(name)
                    result, height, path = self.plot_in_mode(how, trace, folder)
                    if error is None:
                        self.assertEqual((result.returncode, result.stderr), (0, b""))
                        assert_complete_png(self, height)
                        assert_complete_png(self, path)
                    else:
                        self.assertEqual(result.returncode, 1)
                        self.assertEqual(result.stderr.decode(), error + "\n")
                        if mode == "file":  # live mode has drawn the records that were whole
                            self.assertFalse(height.exists() or path.exists(), "pictures of a bad trace")
                    self.assertEqual(sorted(p.name for p in folder.iterdir() if p.name.startswith(".")), [],
                                     "temporary files left behind")

    def test_standard_input_and_default_names(self):
        with tempfile.TemporaryDirectory() as folder:
            result = run_tool([], GOOD, cwd=folder)
            self.assertEqual((result.returncode, result.stderr), (0, b""))
            assert_complete_png(self, Path(folder) / "trace-height.png")
            assert_complete_png(self, Path(folder) / "trace-path.png")

    def test_a_missing_trace_file_or_map(self):
        with tempfile.TemporaryDirectory() as folder:
            missing = os.path.join(folder, "none.txt")
            result = run_tool([missing], cwd=folder)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stderr.decode(),
                             "plot_trace: cannot read %s: No such file or directory\n" % missing)
            result = run_tool(["--map", missing], GOOD, cwd=folder)
            self.assertEqual(result.returncode, 1)
            self.assertTrue(result.stderr.decode().startswith("plot_trace: cannot read the map picture %s:"
                                                              % missing), result.stderr)
            self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)


class LiveFollowing(unittest.TestCase):
    """--live keeps up: a burst of many frames is read while the input stays open (the writer is not left
    blocked on a full pipe), and drawn before the input ends."""

    # About 19 MB: read whole in a few seconds here, where a reader taking one pipe buffer's worth per
    # redraw (four a second) needs near a minute, well past the writer's WRITE_SECONDS.
    FRAMES = 220000
    WRITE_SECONDS = 30

    def test_a_burst_is_read_and_drawn_before_the_input_ends(self):
        with tempfile.TemporaryDirectory() as folder:
            height, path = Path(folder) / "h.png", Path(folder) / "p.png"
            plot = subprocess.Popen([str(TOOL), "--live", "--height", str(height), "--path", str(path)],
                                    stdin=subprocess.PIPE, stderr=subprocess.PIPE)
            self.addCleanup(plot.stderr.close)
            self.addCleanup(end, plot)
            burst = b"".join(record((1.0, 5.0 - 0.0001 * k, 1.0), (1.0 + 0.0002 * k, 0.0, 1.0))
                             for k in range(self.FRAMES))
            writer = threading.Thread(target=plot.stdin.write, args=(burst,))
            writer.start()
            writer.join(timeout=self.WRITE_SECONDS)
            self.assertFalse(writer.is_alive(), "plot_trace fell behind the burst")
            plot.stdin.flush()
            # Then, with the input still open, the pictures of the whole burst appear.
            deadline = time.monotonic() + 60
            while picture_state(height) is None or picture_state(path) is None:
                if plot.poll() is not None:
                    self.fail("plot_trace ended: %s" % plot.stderr.read().decode())
                self.assertLess(time.monotonic(), deadline, "no pictures while the input is open")
                time.sleep(0.02)  # another process writes them: polling their state is all there is to wait on
            plot.stdin.close()
            self.assertEqual(plot.wait(timeout=60), 0)
            self.assertEqual(plot.stderr.read(), b"")
            assert_complete_png(self, height)
            assert_complete_png(self, path)


class MapOrientation(unittest.TestCase):
    """The path is drawn where make_map draws the cells: cell (i, j), world x = i and z = j, is row i down
    and column j across. A map of one magenta cell on cyan shows where that cell lands in the picture."""

    CELL = 24
    CELLS = 20

    def test_the_last_position_lands_on_its_cell(self):
        # Cells off the diagonals, so that swapping x and z or flipping an axis lands elsewhere.
        for i, j in [(5, 12), (17, 3)]:
            with self.subTest(cell=(i, j)), tempfile.TemporaryDirectory() as folder:
                folder = Path(folder)
                side = self.CELL * self.CELLS
                fixture = np.zeros((side, side, 3), dtype=np.uint8)
                fixture[:, :] = (0, 255, 255)
                fixture[i * self.CELL:(i + 1) * self.CELL, j * self.CELL:(j + 1) * self.CELL] = (255, 0, 255)
                map_file = folder / "map.png"
                matplotlib.image.imsave(map_file, fixture)
                # Start at (1, 1), end still on (i, j): the last marker sits on the cell's centre.
                trace = record() + record(camera=(float(i), 0.0, float(j))) * 2
                out = folder / "p.png"
                result = run_tool(["--map", str(map_file), "--height", str(folder / "h.png"), "--path",
                                   str(out)], trace)
                self.assertEqual((result.returncode, result.stderr), (0, b""))

                picture = (assert_complete_png(self, out)[:, :, :3] * 255).round().astype(int)
                r, g, b = picture[:, :, 0], picture[:, :, 1], picture[:, :, 2]
                drawn_map = ((r < 30) & (g > 225) & (b > 225)) | ((r > 225) & (g < 30) & (b > 225))
                rows, columns = np.nonzero(drawn_map)
                top, bottom, left, right = rows.min(), rows.max(), columns.min(), columns.max()
                cell = (right - left + 1) / self.CELLS
                # The red last-position marker inside the map (the legend below holds another one).
                red = (r > 200) & (g < 60) & (b < 60)
                red[:top] = False
                red[bottom + 1:] = False
                red_rows, red_columns = np.nonzero(red)
                self.assertGreater(len(red_rows), 0, "no last-position marker on the map")
                centre = ((red_rows.mean() - top) / cell, (red_columns.mean() - left) / cell)
                self.assertAlmostEqual(centre[0], i + 0.5, delta=0.2, msg="row, in cells")
                self.assertAlmostEqual(centre[1], j + 0.5, delta=0.2, msg="column, in cells")


def ball_constants():
    """The ball's constants as the program compiles them, read from src/scene/ball.h: name -> value."""
    text = (SOURCE / "src" / "scene" / "ball.h").read_text()
    return {name: float(value) for name, value in
            re.findall(r"constexpr float (kBall\w+) = (-?[0-9.]+)f;", text)}


class ProgramConstants(unittest.TestCase):
    """The tool's copies of the program's ball, which it needs to mark the rest level and the peaks' ratio,
    agree with src/scene/ball.h: changing the bounce or the rest there fails here, naming the value."""

    def test_the_tool_agrees_with_ball_h(self):
        tool, ball = load_tool(), ball_constants()
        cases = (
            ("BOUNCE_FACTOR", tool.BOUNCE_FACTOR, "kBallBounceFactor", ball["kBallBounceFactor"]),
            ("BALL_REST_Y", tool.BALL_REST_Y, "kBallFloorHeight + kBallRadius",
             ball["kBallFloorHeight"] + ball["kBallRadius"]),
        )
        for name, ours, theirs, expected in cases:
            with self.subTest(name):
                self.assertAlmostEqual(ours, expected, places=6,
                                       msg="tools/plot_trace.py's %s is %g, src/scene/ball.h's %s is %g"
                                           % (name, ours, theirs, expected))
        self.assertEqual(tool.PEAK_RATIO, tool.BOUNCE_FACTOR ** 2)


class HeightLine(unittest.TestCase):
    """A long trace is drawn thinned; the thinning must keep every bounce, and the peaks found in it
    shrink by 0.75² each, while the hops at rest are not taken for peaks."""

    def test_a_long_bouncing_trace(self):
        tool = load_tool()
        # The program's own step (velocity, then position, then the floor test) at 1000 frames a second.
        dt, y, v, ys = 0.001, 5.0, 1.0, []
        for _ in range(30007):  # not a whole number of the thinning's buckets
            v += -9.81 * dt
            y += v * dt
            if y - 0.1 < -0.5:
                y, v = -0.4, -v * 0.75
            ys.append(y)
        ys = np.array(ys)
        rest = np.nonzero(ys == -0.4)[0]
        ys[rest[-1] + 1:] = -0.4 + 0.001 * (np.arange(len(ys) - rest[-1] - 1) % 2)  # hops at rest
        series = tool.array("d", ys)

        frames, drawn = tool.height_points(series)
        self.assertLessEqual(len(drawn), 1.01 * tool.HEIGHT_POINTS_DRAWN, "not thinned")
        self.assertTrue(np.all(np.diff(frames) > 0), "drawn in frame order")
        self.assertEqual((frames[0], frames[-1]), (0, len(ys) - 1), "the line spans the whole trace")
        np.testing.assert_array_equal(drawn, ys[frames])
        peaks = tool.find_peaks(series)
        self.assertGreaterEqual(len(peaks), 6)
        self.assertTrue(set(peaks) <= set(frames), "a peak was thinned away")
        contacts = set(np.nonzero(ys == -0.4)[0])
        self.assertTrue(all(contacts & set(range(a, b)) & set(frames) for a, b in zip(peaks, peaks[1:])),
                        "a floor contact between two peaks was thinned away")
        ratios = (ys[peaks[1:]] + 0.4) / (ys[peaks[:-1]] + 0.4)
        np.testing.assert_allclose(ratios[:5], 0.5625, rtol=0.03)
        self.assertLess(peaks[-1], rest[-1], "a hop at rest taken for a peak")


class Xvfb:
    """A private X server on a display it picks itself; stop() ends it, and only it."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                self.stop()
                raise RuntimeError("Xvfb gave no display number")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)


def picture_state(path):
    """What tells one version of a picture from the next: each rewrite is a new file renamed into place."""
    try:
        info = os.stat(path)
    except FileNotFoundError:
        return None
    return (info.st_ino, info.st_mtime_ns, info.st_size)


def text_of(log):
    log.seek(0)
    return log.read().decode(errors="replace")


class RealRun(unittest.TestCase):
    """The built program's trace, piped into plot_trace --live and saved with tee, then plotted again from
    the saved file; and the trace of a run whose start-up reports broken files, plotted as it was written."""

    def setUp(self):
        self.program = os.environ.get("MAZEWALK_PROGRAM")
        self.assertTrue(self.program and os.access(self.program, os.X_OK),
                        "MAZEWALK_PROGRAM must name the built mazewalk (ctest passes it)")
        self.folder = Path(tempfile.mkdtemp(prefix="plot_trace_test."))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        for asset in ASSETS:
            shutil.copy(SOURCE / asset, self.folder / asset)
        (self.folder / "run").mkdir()  # the program reads its assets from ../
        self.xvfb = Xvfb()
        self.addCleanup(self.xvfb.stop)

    def test_followed_live_then_from_the_saved_trace(self):
        height, path = self.folder / "live-height.png", self.folder / "live-path.png"
        saved = self.folder / "trace.txt"
        environment = dict(os.environ, DISPLAY=self.xvfb.display)
        program_errors = open(self.folder / "mazewalk.err", "w+b")
        self.addCleanup(program_errors.close)
        program = subprocess.Popen([self.program], cwd=self.folder / "run", env=environment,
                                   stdout=subprocess.PIPE, stderr=program_errors)
        self.addCleanup(end, program)
        tee = subprocess.Popen(["tee", str(saved)], stdin=program.stdout, stdout=subprocess.PIPE)
        self.addCleanup(end, tee)
        program.stdout.close()
        plot_errors = open(self.folder / "plot_trace.err", "w+b")
        self.addCleanup(plot_errors.close)
        plot = subprocess.Popen([str(TOOL), "--live", "--height", str(height), "--path", str(path)],
                                stdin=tee.stdout, stderr=plot_errors, env=environment)
        self.addCleanup(end, plot)
        tee.stdout.close()

        # Each picture written, then rewritten twice while the program goes on tracing frames.
        seen = {height: [], path: []}
        deadline = time.monotonic() + 90
        while any(len(states) < 3 for states in seen.values()):
            self.assertIsNone(program.poll(), "mazewalk ended: %s" % text_of(program_errors))
            self.assertIsNone(plot.poll(), "plot_trace ended: %s" % text_of(plot_errors))
            self.assertLess(time.monotonic(), deadline, "pictures seen: %s" % seen)
            for picture, states in seen.items():
                state = picture_state(picture)
                if state is not None and (not states or states[-1] != state):
                    states.append(state)
            time.sleep(0.02)  # another process rewrites them: polling their state is all there is to wait on

        program.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait(timeout=60), -signal.SIGTERM)
        self.assertEqual(tee.wait(timeout=60), 0)
        self.assertEqual(plot.wait(timeout=60), 0, text_of(plot_errors))
        self.assertEqual(text_of(plot_errors), "")
        assert_complete_png(self, height, (640, 360))
        assert_complete_png(self, path, (520, 520))
        trace = saved.read_bytes()
        self.assertTrue(trace.startswith(b"ball: \nx:1.000000\n"), trace[:40])

        from_file = run_tool([str(saved), "--height", str(self.folder / "h.png"), "--path",
                              str(self.folder / "p.png")])
        self.assertEqual((from_file.returncode, from_file.stderr), (0, b""))
        assert_complete_png(self, self.folder / "h.png", (640, 360))
        assert_complete_png(self, self.folder / "p.png", (520, 520))

    def test_the_start_up_messages_of_a_real_run(self):
        # A vertex shader that is not there and a face that does not decode: the read report, the three
        # reports of the empty sources with the driver's own log lines, and the image's message.
        (self.folder / "vertexshader.vs").unlink()
        (self.folder / "awesomeface.png").write_bytes(b"not an image\n")
        saved = self.folder / "trace.txt"
        environment = dict(os.environ, DISPLAY=self.xvfb.display)
        with open(saved, "wb") as out, open(self.folder / "mazewalk.err", "w+b") as program_errors:
            program = subprocess.Popen([self.program], cwd=self.folder / "run", env=environment, stdout=out,
                                       stderr=program_errors)
            self.addCleanup(end, program)
            deadline = time.monotonic() + 90
            while saved.read_bytes().count(b"ball: \n") < 3:
                self.assertIsNone(program.poll(), "mazewalk ended: %s" % text_of(program_errors))
                self.assertLess(time.monotonic(), deadline, "no frames traced")
                time.sleep(0.02)  # the program writes the file: polling it is all there is to wait on
            program.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(timeout=60), -signal.SIGTERM)
        trace = saved.read_bytes()
        head = trace[:trace.index(b"ball: \n")]
        for message in (b"ERROR::SHADER::FILE_NOT_SUCCESSFULLY_READ: ", b"of type: VERTEX\n",
                        b"of type: FRAGMENT\n", b"of type: PROGRAM\n", b"Failed to load texture\n"):
            self.assertIn(message, head)

        result = run_tool([str(saved), "--height", str(self.folder / "h.png"), "--path",
                           str(self.folder / "p.png")])
        skipped = head.count(b"\n")
        self.assertEqual((result.returncode, result.stderr.decode()),
                         (0, "plot_trace: skipped %d lines of start-up messages before the first record, on "
                             "line %d\n" % (skipped, skipped + 1)))
        assert_complete_png(self, self.folder / "h.png", (640, 360))


if __name__ == "__main__":
    unittest.main()
