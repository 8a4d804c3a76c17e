"""Runs the built program as a sysop would, in a scratch node directory.

Usage from a test script: `python3 tests/test_X.py <path to tolv>`.

Set in the environment:
- TOLV_EMULATOR: the command that runs a program built for another machine
  (`qemu-aarch64 -L /usr/aarch64-linux-gnu`); tolv is then run under it, and
  the tests marked `needs_terminal` are left out.
- TOLV_E2E_NO_SKIPS: when set, a skipped test fails the run, but for those
  that TOLV_E2E_MAY_SKIP names ("Class.test_name", separated by spaces).

These and the other TOLV_ variables given to the tests are the tests' own:
main() takes every one of them out of the environment that the tests' runs
of tolv inherit (harness_variable() reads them), so that none reaches tolv,
which would warn of each as no setting of its own.  In their place it sets
TOLV_SETTINGS to an empty settings file of the tests' own (SETTINGS): no
run reads the settings of the machine the tests run on, unless a test says
otherwise.
"""
import atexit
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import records  # noqa: E402
import tmux_screen  # noqa: E402

CRLF = b"\r\n"


# The tests' own variables, once main() has taken them out of the
# environment.
_harness = {}
# The empty settings file that every run reads unless a test names another
# (main() sets TOLV_SETTINGS to it).
SETTINGS = None


def harness_variable(name, default=None):
    """The tests' own variable `name` (TOLV_EMULATOR and the like)."""
    return _harness.get(name, os.environ.get(name, default))


def settings_file(text=b"", mode=0o644):
    """A settings file holding `text` (bytes or str), of `mode`, in a
    directory of its own that every account may enter, as a board's
    /etc/default/tolv would be: its path.  Removed when the tests end."""
    folder = tempfile.mkdtemp(prefix=f"tolv-settings-{os.getpid()}-")
    atexit.register(shutil.rmtree, folder, True)
    os.chmod(folder, 0o755)
    path = os.path.join(folder, "tolv")
    with open(path, "wb") as f:
        f.write(text.encode("latin-1") if isinstance(text, str) else text)
    os.chmod(path, mode)
    return path


def environment_for_tolv(**variables):
    """The environment a test's run of tolv gets: the tests' (with its
    TOLV_SETTINGS) but for any other TOLV_ variable, plus `variables` (a
    value of None unsets one)."""
    env = {name: value for name, value in os.environ.items()
           if not name.startswith("TOLV_") or name == "TOLV_SETTINGS"}
    env.update(variables)
    return {name: value for name, value in env.items() if value is not None}


def untraced_leak_check():
    """strace's options that turn LeakSanitizer off for the program it
    traces (a sanitized build's), which can't run under ptrace; the rest of
    the sanitizers still check."""
    options = os.environ.get("ASAN_OPTIONS", "")
    return ["-E", f"ASAN_OPTIONS={options}:detect_leaks=0".replace("=:", "=")]


def program_path():
    """The built program."""
    return os.path.abspath(os.environ["TOLV"])


_launcher = None


def tolv_path():
    """What to run as tolv: the built program, or under TOLV_EMULATOR a
    launcher that runs it in the emulator, which stands in for it wherever
    a program is started (by a wrapper script, a unit's ExecStart=)."""
    global _launcher
    emulator = harness_variable("TOLV_EMULATOR")
    if not emulator:
        return program_path()
    if _launcher is None:
        folder = tempfile.mkdtemp(prefix="tolv-emulated-")
        atexit.register(shutil.rmtree, folder, True)
        os.chmod(folder, 0o755)  # for the runs as another user
        # The emulator opens the program as the user it runs as, so the
        # program goes beside the launcher: the build's own folder may be
        # one that only root may enter (a clone made in mktemp -d's).
        program = os.path.join(folder, "tolv-program")
        shutil.copy(program_path(), program)
        os.chmod(program, 0o755)
        _launcher = os.path.join(folder, "tolv")
        command = shlex.join([*shlex.split(emulator), program])
        with open(_launcher, "w") as f:
            f.write(f'#!/bin/sh\nexec {command} "$@"\n')
        os.chmod(_launcher, 0o755)
    return _launcher


def needs_terminal(test):
    """Marks a test, or a class of them, that runs tolv in a terminal: under
    an emulator only the tests that need none are run."""
    test.needs_terminal = True
    return test


def _build_header():
    header = os.path.join(os.path.dirname(program_path()), "generated",
                          "build_texts.h")
    with open(header, encoding="latin-1") as source:
        return source.read()


def _build_texts():
    """The four fixed texts the program was built with, its version and
    the settings file it reads where none is named (kSettingsFile)."""
    texts = {}
    for name, value in re.findall(r'char (k\w+)\[\] = "((?:[^"\\]|\\.)*)";',
                                  _build_header()):
        texts[name] = re.sub(r"\\(.)", r"\1", value).encode("latin-1")
    return texts


def is_placeholder(text):
    """Whether the built-in text `text` ("kFileCreditLine") is the build's
    placeholder, which tolv --check names as such."""
    flag = "kIs" + text[1:].replace("Line", "") + "Placeholder"
    found = re.search(rf"bool {flag} = (true|false);", _build_header())
    return found.group(1) == "true"


def trailer(blank_lines=0):
    """The display file's end: blank lines, credit, contact and "{PB"."""
    texts = _build_texts()
    return (CRLF * blank_lines + texts["kFileCreditLine"] + CRLF +
            texts["kFileContactLine"] + CRLF + b"{PB" + CRLF)


def console_lines():
    texts = _build_texts()
    return (texts["kConsoleCreditLine"].decode("latin-1"),
            texts["kConsoleContactLine"].decode("latin-1"))


def lines(*texts):
    """Display-file lines, each ended by CR LF."""
    return b"".join((t.encode("latin-1") if isinstance(t, str) else t) + CRLF
                    for t in texts)


def caller_line(name, time, place, speed):
    """A caller line in its columns: name 1-25, time 26-33, place 37-60,
    speed from 61."""
    return name.ljust(25) + time + "   " + place.ljust(24) + speed


def caller(number):
    """A distinct logon record, and its caller line."""
    name = f"CALLER NUMBER {number}"
    time = f"10:{number // 60:02d}:{number % 60:02d}"
    return (records.logon(name, time, "SOMEWHERE", "2400"),
            caller_line(name, time, "SOMEWHERE", "2400 BAUD"))


def config(log="CALLERS.LOG", display="DISPLAY.BBS", header="HEADER.TXT",
           count="10", blanks="0"):
    """A node configuration file, one item per line, CR LF line ends."""
    return lines(log, display, header, count, blanks)


class Run:
    """What one run left: exit code, standard output and error, and (when
    run in a terminal) the screen rows and the cursor (1-based)."""

    def __init__(self, code, stdout, stderr, rows=None, cursor=None):
        self.code, self.stdout, self.stderr = code, stdout, stderr
        self.rows, self.cursor = rows, cursor

    def row(self, number):
        return self.rows[number - 1].rstrip()


class NodeTest(unittest.TestCase):
    """A scratch node directory per test, with helpers to fill and run it."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tolv-node-")
        self.out = tempfile.mkdtemp(prefix="tolv-out-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.addCleanup(shutil.rmtree, self.out, True)

    def put(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def full_directory(self, name, size="4k", files=None, room=0):
        """A directory `name` of the node's that is a file system of its
        own (of `size`), mounted here, holding `files` (name: bytes) and
        then full but for `room` bytes: a write in it stores nothing more
        (ENOSPC).  Not open to others, as a tmpfs is by default: a run as
        root makes no file where anyone could have put a name first.
        Unmounted when the test ends."""
        path = os.path.join(self.dir, name)
        os.makedirs(path)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o",
                                  f"size={size},mode=0755",
                                  "tmpfs", path], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("can't mount a small file system to fill: "
                          + mounted.stderr.decode(errors="replace").strip())
        self.addCleanup(subprocess.run, ["umount", path], capture_output=True)
        for file_name, data in (files or {}).items():
            with open(os.path.join(path, file_name), "wb") as f:
                f.write(data)
        filler = os.open(os.path.join(path, "FILLER"),
                         os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(filler, b"\0" * 512) > 0:
                pass
        except OSError:
            pass  # full
        finally:
            if room:
                os.ftruncate(filler, max(0, os.fstat(filler).st_size - room))
            os.close(filler)
        return path

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def files(self):
        """Every file below the node directory with its bytes."""
        found = {}
        for root, _, names in os.walk(self.dir):
            for name in names:
                path = os.path.join(root, name)
                with open(path, "rb") as f:
                    found[os.path.relpath(path, self.dir)] = f.read()
        return found

    def run_tolv(self, *args, terminal=False, user=None, env=None,
                 streams_on_terminal=False):
        """Runs tolv with `args` in the node directory, with the variables
        of `env` added to its environment.  In a terminal (an 80x25 tmux
        pane) the screen is captured too, and standard output and error go
        to files unless `streams_on_terminal`; otherwise it runs with no
        controlling terminal, as from cron or a board's event."""
        if terminal and harness_variable("TOLV_EMULATOR"):
            raise AssertionError("runs tolv in a terminal: mark the test "
                                 "tolv_e2e.needs_terminal")
        prefix = []
        if user is not None:
            prefix = ["setpriv", f"--reuid={user}", f"--regid={user}",
                      "--clear-groups"]
        argv = prefix + [tolv_path(), *args]
        if not terminal:
            done = subprocess.run(argv, cwd=self.dir, stdin=subprocess.DEVNULL,
                                  capture_output=True, start_new_session=True,
                                  env={**os.environ, **(env or {})},
                                  timeout=60)
            return Run(done.returncode, done.stdout, done.stderr)
        out, err, code = (os.path.join(self.out, n) for n in ("out", "err", "rc"))
        for name in (out, err):
            with open(name, "wb"):
                pass
        command = " ".join(_quote(a) for a in argv)
        streams = "" if streams_on_terminal else f" >{_quote(out)} 2>{_quote(err)}"
        shell = f"{command}{streams}; echo $? >{_quote(code)}"
        rows, cursor_row, cursor_col = tmux_screen.run_in_pane(
            ["sh", "-c", shell], cwd=self.dir, env=env)
        with open(out, "rb") as f_out, open(err, "rb") as f_err, \
                open(code) as f_code:
            return Run(int(f_code.read()), f_out.read(), f_err.read(), rows,
                       (cursor_row, cursor_col))

    def assertCleanEnd(self, run, created_log=False, warned=()):
        """A normal end: exit status 0, nothing on stdout, and nothing on
        stderr but the warnings of likely mistakes: that the caller log did
        not exist (`created_log`), and one line for each text of `warned`,
        in order, each beginning so after "tolv: warning: "."""
        self.assertEqual(0, run.code, run.stderr)
        self.assertEqual(b"", run.stdout)
        starts = (["caller log: does not exist: a run creates it empty"]
                  if created_log else []) + list(warned)
        lines = run.stderr.decode(errors="replace").splitlines(keepends=True)
        self.assertEqual(len(starts), len(lines), run.stderr)
        for start, line in zip(starts, lines):
            self.assertTrue(line.startswith("tolv: warning: " + start), line)

    def assertFailure(self, run, error_number, row=None):
        """A failed run: exit status 1, the report "Error N ..." on `row` (or
        anywhere) of the screen when it ran in a terminal, and one line on
        standard error (which is never a terminal here) telling the same
        error and place, after the warnings of the likely mistakes the run
        met before it, if any.  Returns the place."""
        self.assertEqual(1, run.code, run.stderr)
        self.assertEqual(b"", run.stdout)
        *warnings, line = run.stderr.decode("ascii").splitlines(
            keepends=True) or [""]
        for warning in warnings:
            self.assertTrue(warning.startswith("tolv: warning: "), run.stderr)
        match = re.fullmatch(
            rf"tolv: error {error_number} at position (\d+): [^\n]+\n", line)
        self.assertTrue(match, line)
        position = int(match.group(1))
        if run.rows is not None:
            reports = [(i + 1, r.rstrip()) for i, r in enumerate(run.rows)
                       if r.startswith("Error ")]
            self.assertEqual(1, len(reports), "\n".join(run.rows))
            report_row, report = reports[0]
            self.assertEqual(f"Error {error_number} at position: {position}",
                             report)
            if row is not None:
                self.assertEqual(row, report_row, "\n".join(run.rows))
        return position


def _quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


class _Loader(unittest.TestLoader):
    """Leaves out the tests marked needs_terminal under an emulator."""

    left_out = 0

    def getTestCaseNames(self, testCaseClass):
        names = super().getTestCaseNames(testCaseClass)
        if not harness_variable("TOLV_EMULATOR"):
            return names
        kept = [name for name in names
                if not getattr(testCaseClass, "needs_terminal", False) and
                not getattr(getattr(testCaseClass, name), "needs_terminal",
                            False)]
        _Loader.left_out += len(names) - len(kept)
        return kept


def run_tests():
    """Runs the calling script's tests and exits with their verdict, which
    a skip not allowed by TOLV_E2E_MAY_SKIP turns into a failure when
    TOLV_E2E_NO_SKIPS is set."""
    result = unittest.main(testLoader=_Loader(), exit=False).result
    if _Loader.left_out:
        print(f"{_Loader.left_out} tests that need a terminal are left out "
              "of this run under an emulator", file=sys.stderr)
    failed = not result.wasSuccessful()
    if harness_variable("TOLV_E2E_NO_SKIPS"):
        allowed = harness_variable("TOLV_E2E_MAY_SKIP", "").split()
        for test, reason in result.skipped:
            name = ".".join(test.id().split(".")[-2:])
            if name not in allowed:
                print(f"FAIL (TOLV_E2E_NO_SKIPS): {name} was skipped: "
                      f"{reason}", file=sys.stderr)
                failed = True
    sys.exit(1 if failed else 0)


def isolate_from_the_machine():
    """Takes the tests' own TOLV_ variables out of the environment (into
    harness_variable's keeping) and names an empty settings file of the
    tests' own in TOLV_SETTINGS.  Done once, by main()."""
    global SETTINGS
    if SETTINGS is not None:
        return
    for name in [name for name in os.environ if name.startswith("TOLV_")]:
        _harness[name] = os.environ.pop(name)
    SETTINGS = settings_file()
    os.environ["TOLV_SETTINGS"] = SETTINGS


def main():
    if len(sys.argv) > 1:
        os.environ["TOLV"] = sys.argv.pop(1)
    isolate_from_the_machine()
    run_tests()
