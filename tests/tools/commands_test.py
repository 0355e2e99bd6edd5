"""The commands a user runs: script/* and tools/plot_trace.

Each answers --help with its usage on standard output and status 0, and an unknown option (or a wrong
argument) with the usage on standard error and status 2, and neither builds, installs or starts anything.
Options ctest knows pass script/test's and script/sanitize's check. script/fuzz refuses seconds that are not
a whole number, and its report after a failed run names a crashing input only when the run left one.

Every case runs in a copy of the source tree (the files git sees, no build folder), with the commands that
build, install or start something (apt-get, dpkg-query, cmake, Xvfb, the program...) replaced on PATH by
stubs that log their call and fail: after each case the copy must be as it was and the log empty.

The commands are found, not listed: every executable file in script/, script/lib/ and tools/ but those in
NOT_USER_FACING, so that a new command is checked from the day it is added.

Run by Debian's /usr/bin/python3.
    /usr/bin/python3 tests/tools/commands_test.py [CLASS...]
"""

import os
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent.parent
COMMAND_FOLDERS = ("script", "script/lib", "tools")
# Executable files there that a user does not run: each is run by another command.
NOT_USER_FACING = {
    "script/lib/bench.py": "script/bench runs it",
    "script/lib/start-installed": "script/package --install and script/fresh-machine run it",
    "script/lib/with-display": "the benchmark runs itself under it",
    "tools/plot_trace.py": "tools/plot_trace runs it",
}
# What a command must not reach for while it only answers about its arguments.
STUBBED = ("apt-get", "apt", "sudo", "dpkg", "dpkg-query", "cmake", "make", "cpack", "cc", "c++", "gcc", "g++",
           "clang", "clang++", "Xvfb", "xdotool", "import", "ffmpeg", "mmdebstrap", "unshare", "chroot", "git",
           "lintian", "shellcheck", "valgrind", "hardening-check", "mazewalk", "emcc", "em++", "emcmake",
           "emmake", "npm", "npx", "node", "nodejs", "chromium", "taskset", "x86_64-w64-mingw32-g++-posix",
           "x86_64-w64-mingw32-gcc-posix", "wine", "wineserver", "makensis", "zip")
# Seconds a command may take to answer; none does anything slow before it has read its arguments.
ANSWER_SECONDS = 60


def commands():
    found = []
    for folder in COMMAND_FOLDERS:
        for path in sorted((SOURCE / folder).iterdir()):
            name = "%s/%s" % (folder, path.name)
            if path.is_file() and os.access(path, os.X_OK) and name not in NOT_USER_FACING:
                found.append(name)
    return found


def copy_tree(into):
    """The files git sees (committed or not), without build folders, copied under INTO."""
    listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"], cwd=SOURCE,
                            check=True, capture_output=True).stdout.split(b"\0")
    files = [name for name in listed if name and (SOURCE / os.fsdecode(name)).is_file()]
    with subprocess.Popen(["tar", "-c", "--null", "-T", "-"], cwd=SOURCE, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE) as packer:
        unpacker = subprocess.Popen(["tar", "-x", "-C", str(into)], stdin=packer.stdout)
        packer.stdout.close()
        packer.stdin.write(b"\0".join(files) + b"\0")
        packer.stdin.close()
        unpacker.wait()
    return into


def snapshot(tree):
    """Every path under TREE with its size and modification time: what a side effect would change."""
    state = {}
    for folder, folders, files in os.walk(tree):
        for name in folders + files:
            path = os.path.join(folder, name)
            status = os.lstat(path)
            state[os.path.relpath(path, tree)] = (status.st_size, status.st_mtime_ns)
    return state


def write_stubs(folder, log, status):
    """A stub for each STUBBED command in FOLDER: it appends its name and arguments to LOG, exits STATUS."""
    folder.mkdir()
    for name in STUBBED:
        stub = folder / name
        stub.write_text('#!/bin/sh\necho "%s $*" >>"%s"\nexit %d\n' % (name, log, status))
        stub.chmod(0o755)


def usage_named(text, command):
    """Whether TEXT has a usage line naming COMMAND (argparse names the tool by its own name)."""
    name = "plot_trace" if command == "tools/plot_trace" else command
    return any(line.startswith("usage: %s" % name) for line in text.splitlines())


class Help(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="mazewalk-commands-")
        work = Path(cls.work.name)
        (work / "tree").mkdir()
        cls.tree = copy_tree(work / "tree")
        cls.log = work / "stubs.log"
        write_stubs(work / "stubs", cls.log, 1)
        cls.environment = dict(os.environ, PATH="%s:%s" % (work / "stubs", os.environ["PATH"]))
        cls.environment.pop("CI", None)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def answer(self, command, arguments):
        before = snapshot(self.tree)
        self.log.write_text("")
        result = subprocess.run([str(self.tree / command)] + arguments, cwd=self.tree, env=self.environment,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=ANSWER_SECONDS)
        self.assertEqual(self.log.read_text(), "", "%s %s reached for a stubbed command" % (command, arguments))
        after = snapshot(self.tree)
        changed = sorted(path for path in before.keys() | after.keys() if before.get(path) != after.get(path))
        self.assertEqual(changed, [], "%s %s changed the tree" % (command, arguments))
        return result

    def test_the_commands_are_found(self):
        for name in NOT_USER_FACING:
            self.assertTrue((SOURCE / name).is_file(), "%s is listed as not user-facing but is gone" % name)
        self.assertIn("script/test", commands())
        self.assertIn("tools/plot_trace", commands())

    def test_help_prints_the_usage_and_exits_0(self):
        for command in commands():
            with self.subTest(command=command):
                result = self.answer(command, ["--help"])
                self.assertEqual((result.returncode, result.stderr), (0, ""), result.stdout)
                self.assertTrue(usage_named(result.stdout, command), result.stdout)

    def test_a_wrong_argument_gives_the_usage_on_standard_error_and_status_2(self):
        cases = [(command, ["--no-such-option"]) for command in commands()]
        # Seconds that are not a whole number of at least one (libFuzzer takes 0 as no limit).
        cases += [("script/fuzz", [seconds]) for seconds in ("abc", "0", "1.5", "-5", "5s", "")]
        cases += [("script/fuzz", ["5", "5"])]
        # Ports out of 1 to 65535, one of them so long that 64-bit arithmetic would wrap it to 8000.
        cases += [("script/web", ["--serve", port]) for port in ("0", "65536", "18446744073709559616", "abc")]
        for command, arguments in cases:
            with self.subTest(command=command, arguments=arguments):
                result = self.answer(command, arguments)
                self.assertEqual((result.returncode, result.stdout), (2, ""), result.stderr)
                self.assertTrue(usage_named(result.stderr, command), result.stderr)
                if arguments[0] == "--serve":  # a port that is not one is named as such, whatever it is
                    self.assertIn("no port", result.stderr)


class BuiltTools(unittest.TestCase):
    """The built tools (MAZEWALK_BUILT_TOOLS, their paths): --help prints the usage and exits 0
    without writing anything; an option they do not have gives the usage on standard error and status 2."""

    def test_help_and_a_wrong_option(self):
        for tool in os.environ["MAZEWALK_BUILT_TOOLS"].split(";"):
            name = os.path.basename(tool)
            with self.subTest(tool=name):
                work = Path(tempfile.mkdtemp(prefix="mazewalk-built-tools-"))
                self.addCleanup(subprocess.run, ["rm", "-rf", str(work)])
                result = subprocess.run([tool, "--help"], cwd=work, capture_output=True, text=True,
                                        timeout=ANSWER_SECONDS)
                self.assertEqual((result.returncode, result.stderr), (0, ""), result.stdout)
                self.assertTrue(result.stdout.startswith("usage: "), result.stdout)
                self.assertEqual(list(work.iterdir()), [], "%s --help wrote files" % name)
                result = subprocess.run([tool, "--no-such-option"], cwd=work, capture_output=True, text=True,
                                        timeout=ANSWER_SECONDS)
                self.assertEqual((result.returncode, result.stdout), (2, ""), result.stderr)
                self.assertTrue(result.stderr.startswith("usage: "), result.stderr)


class CtestArguments(unittest.TestCase):
    """Options ctest knows pass script/test's and script/sanitize's check in each form they are written in: the
    command goes on to build (cmake, stubbed here, fails), with the bootstrap a stand-in that succeeds."""

    def test_options_ctest_knows_are_let_through(self):
        work = Path(tempfile.mkdtemp(prefix="mazewalk-ctest-arguments-"))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(work)])
        (work / "tree").mkdir()
        tree = copy_tree(work / "tree")
        (tree / "script" / "bootstrap").write_text("#!/bin/sh\nexit 0\n")
        log = work / "stubs.log"
        write_stubs(work / "stubs", log, 1)
        environment = dict(os.environ, PATH="%s:%s" % (work / "stubs", os.environ["PATH"]))
        environment.pop("CI", None)
        cases = (  # a value apart, one joined to its option, a long option alone and one with "="
            ["-L", "unit", "-j4", "--output-on-failure"],
            ["-R", "Camera", "-LE", "wm", "--timeout=60"],
        )
        for command in ("script/test", "script/sanitize"):
            for arguments in cases:
                with self.subTest(command=command, arguments=arguments):
                    log.write_text("")
                    result = subprocess.run([str(tree / command)] + arguments, cwd=tree, env=environment,
                                            stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                            timeout=ANSWER_SECONDS)
                    self.assertNotIn("has no option", result.stderr)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertTrue(log.read_text().startswith("cmake -S . -B build"), log.read_text())


# A stand-in for the fuzz target: leaves a crashing input where libFuzzer would when told to, then exits with
# the status given.
FAKE_FUZZER = """#!/bin/sh
for argument; do case "$argument" in -artifact_prefix=*) prefix=${argument#-artifact_prefix=} ;; esac; done
%s
exit %d
"""


class FuzzReport(unittest.TestCase):
    """script/fuzz's last words, with a stand-in fuzz target and no build or install behind it."""

    def run_fuzz(self, leaves, status):
        work = Path(tempfile.mkdtemp(prefix="mazewalk-fuzz-report-"))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(work)])
        (work / "tree").mkdir()
        tree = copy_tree(work / "tree")
        (tree / "script" / "bootstrap").write_text("#!/bin/sh\nexit 0\n")
        stubs = work / "stubs"
        write_stubs(stubs, work / "stubs.log", 0)  # cmake and the rest succeed, doing nothing
        built = tree / "build-asan"
        built.mkdir()
        (built / "make_seeds").write_text('#!/bin/sh\nmkdir -p "$1"\n')
        (built / "image_fuzzer").write_text(FAKE_FUZZER % (leaves, status))
        for program in ("make_seeds", "image_fuzzer"):
            (built / program).chmod(0o755)
        # An input an earlier run left: not this run's.
        earlier = built / "fuzz-crashes" / "crash-from-an-earlier-run"
        earlier.parent.mkdir()
        earlier.write_bytes(b"old")
        an_hour_ago = time.time() - 3600
        os.utime(earlier, (an_hour_ago, an_hour_ago))
        environment = dict(os.environ, PATH="%s:%s" % (stubs, os.environ["PATH"]))
        return subprocess.run([str(tree / "script" / "fuzz"), "5"], cwd=tree, env=environment,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=ANSWER_SECONDS)

    def test_the_report_names_an_input_only_when_the_run_left_one(self):
        cases = (  # what the fuzzer leaves, its status; the report's status, what it must and must not say
            ('printf x >"${prefix}crash-0123"', 1, 1, "build-asan/fuzz-crashes/crash-0123", "earlier"),
            ('printf x >"${prefix}leak-4567"', 1, 1, "build-asan/fuzz-crashes/leak-4567", "earlier"),
            ("", 141, 1, "left no input", "crash-"),
            ("", 0, 0, "no crash", "crash-"),
        )
        for leaves, fuzzer_status, status, says, never in cases:
            with self.subTest(leaves=leaves, fuzzer_status=fuzzer_status):
                result = self.run_fuzz(leaves, fuzzer_status)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(says, result.stdout + result.stderr)
                self.assertNotIn(never, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
