"""Faults and bad input, end to end, with nothing lost: a full disk, a
file-size limit, too few file descriptors, refused directories, and caller
logs and headers at their limits.  Each run is made in an 80x25 terminal
and checked for the report on the screen, the display file holding exactly
the lines written before the fault, the caller log unchanged byte for byte,
no other file created or changed, exit status 1 and the same error on
standard error."""
import os
import random
import re
import shlex
import shutil
import subprocess

import tmux_screen
import tolv_e2e
from records import RECORD_SIZE, log, record
from tolv_e2e import NodeTest, caller, config, lines, trailer

FILLER = record("*** Node 1 event")
STATS = record("  Calls: 12  Security: 20")
HEADER = b"WELCOME\r\nRecent callers, today\r\n"
HEAD = lines("{NS", "WELCOME", "Recent callers", "today")

# Places in the program, as the report names them.
SETTINGS_READ = 100
CONFIG_OPEN = 102
DISPLAY_OPEN = 120
OPENING_MARKER = 121
HEADER_OPEN = 122
HEADER_READ = 124
HEADER_LINE = 125
TRAILER_CREDIT = 132
LOG_OPEN = 201
CALLER_LINE = 208

UNPRIVILEGED = 65534  # nobody


@tolv_e2e.needs_terminal
class FaultTest(NodeTest):
    def node(self, caller_log=b"", header=HEADER, **settings):
        """A fresh node: the files of an earlier subtest are gone."""
        for name in os.listdir(self.dir):
            if not os.path.isdir(os.path.join(self.dir, name)):
                os.remove(os.path.join(self.dir, name))
        self.put("TOLV1.CFG", config(**settings))
        self.put("HEADER.TXT", header)
        if caller_log is not None:
            self.put("CALLERS.LOG", caller_log)

    def run_node(self, prefix=()):
        """tolv 1 in an 80x25 pane, started through `prefix` (prlimit,
        setpriv); returns the run with its screen."""
        argv = [*prefix, tolv_e2e.tolv_path(), "1"]
        out, err, code = (os.path.join(self.out, n)
                          for n in ("out", "err", "rc"))
        # Standard error goes through a pipe: a file-size limit on the
        # program would cut a file it writes its line to.
        shell = (f"( {shlex.join(argv)} >{shlex.quote(out)} 2>&3 3>&-; "
                 f"echo $? >{shlex.quote(code)} ) 3>&1 | "
                 f"cat >{shlex.quote(err)}")
        rows, row, column = tmux_screen.run_in_pane(["sh", "-c", shell],
                                                    cwd=self.dir)
        with open(out, "rb") as f_out, open(err, "rb") as f_err, \
                open(code) as f_code:
            return tolv_e2e.Run(int(f_code.read()), f_out.read(),
                                f_err.read(), rows, (row, column))

    def report_position(self, run, error_number):
        """The position of the one failure report, which must name
        `error_number`."""
        return self.assertFailure(run, error_number)

    def assertNothingLost(self, before, display, created=()):
        """The display file is exactly `display` (None: there is none), and
        every other file is as it was, but for the new empty ones named in
        `created`."""
        after = self.files()
        if display is None:
            self.assertNotIn("DISPLAY.BBS", after)
        else:
            self.assertEqual(display, after.get("DISPLAY.BBS"))
        before = dict(before)
        before.pop("DISPLAY.BBS", None)
        after.pop("DISPLAY.BBS", None)
        for name in created:
            self.assertNotIn(name, before)
            self.assertEqual(b"", after.pop(name, None))
        self.assertEqual(before, after)

    def assertCleanRun(self, run):
        self.assertCleanEnd(run)
        self.assertFalse([r for r in run.rows if r.startswith("Error ")],
                         "\n".join(run.rows))
        credit, _ = tolv_e2e.console_lines()
        self.assertEqual(credit, run.row(1))


class FullDiskTest(FaultTest):
    def test_display_file_on_a_full_disk(self):
        # Its own file system, full: nothing of the display file is stored,
        # and the run says so at the first line.
        full = self.full_directory("FULL")
        self.node(log(FILLER, STATS, caller(1)[0]),
                  display="FULL\\DISPLAY.BBS")
        filler = os.path.join(full, "FILLER")
        with open(filler, "rb") as f:
            filled = f.read()
        before = self.files()
        before.pop("FULL/FILLER")
        run = self.run_node()
        self.assertEqual(OPENING_MARKER, self.report_position(run, 61))
        with open(os.path.join(full, "DISPLAY.BBS"), "rb") as f:
            self.assertEqual(b"", f.read())
        os.remove(os.path.join(full, "DISPLAY.BBS"))
        with open(filler, "rb") as f:
            self.assertEqual(filled, f.read())
        os.remove(filler)
        self.assertNothingLost(before, None)

    def test_a_list_the_disk_has_no_room_for_leaves_the_old_one(self):
        # A 256 KiB file system with 16 KiB left, and a list of about 70
        # KiB: yesterday's list stays, replaced by a rename or written in
        # place where it has a second name.
        header = b"".join(b"%05d Recent callers of the board\r\n" % i
                          for i in range(2000))
        yesterday = b"{NS\r\nyesterday's list\r\n{PB\r\n"
        for has_two_names in (False, True):
            with self.subTest(two_names=has_two_names):
                name = f"FULL{int(has_two_names)}"
                full = self.full_directory(name, "256k",
                                           {"DISPLAY.BBS": yesterday}, 16384)
                names = ["DISPLAY.BBS", "FILLER"]
                if has_two_names:
                    os.link(os.path.join(full, "DISPLAY.BBS"),
                            os.path.join(full, "NODE2.BBS"))
                    names.append("NODE2.BBS")
                self.node(log(FILLER, STATS, caller(1)[0]), header=header,
                          display=f"{name}\\DISPLAY.BBS")
                run = self.run_node()
                self.assertIn(self.report_position(run, 61),
                              (OPENING_MARKER, HEADER_LINE))
                for kept in (n for n in names if n != "FILLER"):
                    with open(os.path.join(full, kept), "rb") as f:
                        self.assertEqual(yesterday, f.read(), kept)
                self.assertEqual(sorted(names), sorted(os.listdir(full)))

    def test_file_size_limit_leaves_the_display_file_as_it_was(self):
        # Wherever the limit falls, the run names the line it falls in, and
        # the display file keeps yesterday's list: replaced by a rename, or
        # written in place where it has a second name (another node's),
        # which keeps it too.
        if shutil.which("prlimit") is None:
            self.skipTest("prlimit (util-linux) is not installed")
        entries = [caller(n) for n in range(1, 4)]
        caller_log = log(FILLER, STATS, entries[0][0], STATS, entries[1][0],
                         STATS, entries[2][0])
        whole = (HEAD + lines(*[line for _, line in reversed(entries)]) +
                 trailer(0))
        list_start = len(HEAD)
        trailer_start = len(whole) - len(trailer(0))
        yesterday = b"{NS\r\nyesterday's list\r\n{PB\r\n"
        cases = [
            ("in a header line", len(lines("{NS", "WELC")), HEADER_LINE),
            ("after the head", list_start, CALLER_LINE),
            ("in the second caller line", list_start + 71 + 30, CALLER_LINE),
            ("between a line and its line end", list_start + 69,
             CALLER_LINE),
            ("in the credit line", trailer_start + 10, TRAILER_CREDIT),
        ]
        for has_two_names in (False, True):
            for name, limit, position in cases:
                with self.subTest(name, limit=limit,
                                  two_names=has_two_names):
                    self.node(caller_log)
                    self.put("DISPLAY.BBS", yesterday)
                    if has_two_names:
                        os.link(os.path.join(self.dir, "DISPLAY.BBS"),
                                os.path.join(self.dir, "NODE2.BBS"))
                    before = self.files()
                    run = self.run_node(["prlimit", f"--fsize={limit}"])
                    self.assertEqual(position, self.report_position(run, 61))
                    self.assertNothingLost(before, yesterday)
                    if has_two_names:
                        self.assertEqual(2, os.stat(os.path.join(
                            self.dir, "DISPLAY.BBS")).st_nlink)


def is_sanitized(program):
    """Whether `program` was built with AddressSanitizer or
    UndefinedBehaviorSanitizer."""
    with open(program, "rb") as f:
        data = f.read()
    return b"__asan_init" in data or b"__ubsan_handle" in data


class OpenFileLimitTest(FaultTest):
    def test_too_many_open_files(self):
        if shutil.which("prlimit") is None:
            self.skipTest("prlimit (util-linux) is not installed")
        if is_sanitized(tolv_e2e.program_path()):
            # Their checks open descriptors of their own (a pipe to probe
            # memory) and fail, with a false report, when none is left.
            self.skipTest("built with sanitizers, which need file "
                          "descriptors of their own")
        # Below the standard three and the terminal, the settings file
        # (the tests' own) can't be opened, which is a failure like any
        # other file's; one more, and the header, which is open beside the
        # display file, can't.  Wherever the run stopped, the display file
        # keeps yesterday's list.
        yesterday = b"{NS\r\nyesterday's list\r\n"
        expected = {SETTINGS_READ: yesterday, CONFIG_OPEN: yesterday,
                    HEADER_OPEN: yesterday}
        seen = []
        for limit in (4, 5):
            with self.subTest(limit=limit):
                self.node(log(FILLER, STATS, caller(1)[0]))
                self.put("DISPLAY.BBS", yesterday)
                before = self.files()
                run = self.run_node(["prlimit", f"--nofile={limit}"])
                position = self.report_position(run, 67)
                self.assertIn(position, expected)
                self.assertNothingLost(before, expected[position])
                seen.append(position)
        self.assertIn(HEADER_OPEN, seen)


class OutOfMemoryTest(FaultTest):
    """Address-space limits at which memory runs out somewhere in the run.
    With no padding of the heap (a glibc tunable) every allocation asks the
    system for more, so there are such limits at all; below them the C
    library itself can't start the program, which strace tells apart: the
    program's own first act is to ignore SIGXFSZ."""

    OUT_OF_MEMORY = re.compile(
        rb"tolv: error 7 at position (\d+): out of memory[^\n]*\n")
    ENV = {"GLIBC_TUNABLES": "glibc.malloc.top_pad=0"}

    def run_limited(self, limit, trace):
        """tolv 1 under an address-space limit of `limit` bytes, without a
        terminal: the run, and whether the program itself got to run."""
        done = subprocess.run(
            ["strace", "-f", "-qq", "-e", "trace=rt_sigaction", "-o", trace,
             "prlimit", f"--as={limit}", "--core=0", tolv_e2e.tolv_path(),
             "1"],
            cwd=self.dir, stdin=subprocess.DEVNULL, capture_output=True,
            start_new_session=True, env={**os.environ, **self.ENV},
            timeout=60)
        with open(trace) as f:
            started = "SIGXFSZ" in f.read()
        return done, started

    def test_memory_running_out_anywhere_is_error_7(self):
        if is_sanitized(tolv_e2e.program_path()):
            self.skipTest("built with sanitizers, which reserve address "
                          "space of their own")
        for tool in ("strace", "prlimit"):
            if shutil.which(tool) is None:
                self.skipTest(f"{tool} is not installed")
        self.node(log(FILLER, STATS, caller(1)[0]))
        trace = os.path.join(self.out, "trace")
        # Below the least address space that a normal run needs...
        low, high = 0, 256 << 20
        self.assertEqual(0, self.run_limited(high, trace)[0].returncode)
        while high - low > 4096:
            middle = (low + high) // 2
            if self.run_limited(middle, trace)[0].returncode == 0:
                high = middle
            else:
                low = middle
        # ... every run that started either ends normally or reports error
        # 7: never an abort or a signal.
        reported = {}
        for limit in range(high, max(high - (1 << 20), 0), -4096):
            done, started = self.run_limited(limit, trace)
            if not started or done.returncode == 0:
                continue
            match = self.OUT_OF_MEMORY.fullmatch(done.stderr)
            self.assertTrue(match and done.returncode == 1,
                            f"limit {limit}: status {done.returncode}, "
                            f"{done.stderr!r}")
            reported[limit] = int(match.group(1))
        self.assertIn(199, reported.values(), "no allocation of the run "
                      "itself ran out of memory")
        # The report on the console, as the sysop sees it.
        limit = next(limit for limit, position in reported.items()
                     if position == 199)
        self.node(log(FILLER, STATS, caller(1)[0]))
        run = self.run_node(["env", *(f"{k}={v}" for k, v in self.ENV.items()),
                             "prlimit", f"--as={limit}", "--core=0"])
        self.report_position(run, 7)


class RefusedDirectoryTest(FaultTest):
    def as_unprivileged(self):
        """The prefix that runs tolv as a user whom permissions bind."""
        if os.geteuid() != 0:
            return []
        if shutil.which("setpriv") is None:
            self.skipTest("running as root without setpriv: cannot test a "
                          "refused directory")
        return ["setpriv", f"--reuid={UNPRIVILEGED}",
                f"--regid={UNPRIVILEGED}", "--clear-groups"]

    def test_write_protected_node_directory(self):
        prefix = self.as_unprivileged()
        cases = [
            # No display file yet: it can't be created.
            ("display file missing", b"", log(FILLER, STATS, caller(1)[0]),
             DISPLAY_OPEN, None),
            # A writable display file; the missing caller log can't be
            # created, so the run ends before the display file is written.
            ("caller log missing", b"{NS\r\nold\r\n", None, LOG_OPEN,
             b"{NS\r\nold\r\n"),
        ]
        for name, display, caller_log, position, expected in cases:
            with self.subTest(name):
                self.node(caller_log)
                if display:
                    self.put("DISPLAY.BBS", display)
                    os.chmod(os.path.join(self.dir, "DISPLAY.BBS"), 0o666)
                os.chmod(self.dir, 0o555)
                self.addCleanup(os.chmod, self.dir, 0o755)
                before = self.files()
                run = self.run_node(prefix)
                os.chmod(self.dir, 0o755)
                self.assertEqual(position, self.report_position(run, 75))
                self.assertNothingLost(before, expected)


class BadInputTest(FaultTest):
    def test_caller_log_of_random_bytes(self):
        # Random records (a fixed seed), with logons of the board among
        # them, each at least three records from the next: the random
        # records never make or break a logon, so the newest eleven are
        # listed whatever bytes lie around them.
        rng = random.Random(20240229)
        records = [rng.randbytes(RECORD_SIZE) for _ in range(1500)]
        # The last record is partial, 40 bytes, and examined first.
        records.append(rng.randbytes(40))
        self.assertFalse([r for r in records
                          if b"on at" in r or b"Carrier dropped" in r])
        positions = sorted(rng.sample(range(2, 500), 30))
        positions = [p * 3 for p in positions]
        shown = []
        for number, position in enumerate(positions, 1):
            entry, line = caller(number)
            records[position] = entry
            shown.insert(0, line)
        caller_log = log(*records)
        self.node(caller_log, count="10")
        before = self.files()
        run = self.run_node()
        self.assertCleanRun(run)
        self.assertEqual(shown[:11], [run.row(n) for n in range(5, 16)])
        self.assertNothingLost(before, HEAD + lines(*shown[:11]) + trailer(0))

    def test_longest_caller_log_without_a_logon(self):
        # 2,097,119 bytes: the scan starts at record 32767 and walks all of
        # it down to record 1.
        caller_log = FILLER * 32767 + b"x" * 31
        self.assertEqual(2097119, len(caller_log))
        self.node(caller_log)
        before = self.files()
        run = self.run_node()
        self.assertCleanRun(run)
        self.assertEqual([""] * 21, [run.row(n) for n in range(5, 26)])
        self.assertNothingLost(before, HEAD + trailer(0))

    def test_header_item_at_the_longest_text(self):
        longest = b"=" * 32750
        for header, error_number, display in [
                (longest, 0, lines("{NS", longest) + trailer(0)),
                (longest + b"=", 15, b"")]:
            with self.subTest(length=len(header)):
                self.node(log(), header=header)
                before = self.files()
                run = self.run_node()
                if error_number:
                    self.assertEqual(HEADER_READ,
                                     self.report_position(run, 15))
                else:
                    self.assertCleanRun(run)
                self.assertNothingLost(before, display)


if __name__ == "__main__":
    tolv_e2e.main()
