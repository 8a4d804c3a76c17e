"""tolv as a board runs it unattended and as a DOS-era board names its
files: drive letters mapped by TOLV_DRIVE_<letter>, the exit status and
the one line on standard error after a failure, and the options."""
import os
import re
import shutil
import subprocess

import tolv_e2e
from records import log, logon, record
from tolv_e2e import CRLF, NodeTest, caller, caller_line, config, lines, trailer

FILLER = record("*** Node 1 event")
STATS = record("  Calls: 12  Security: 20")
HEADER = b"WELCOME\r\n"
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def board_log(count=3):
    records = [FILLER]
    for number in range(1, count + 1):
        records += [STATS, caller(number)[0]]
    return log(*records)


class DriveLetterTest(NodeTest):
    """The board's files below a DOS drive's directory, drive_c."""

    def board(self, with_log=True):
        shutil.rmtree(os.path.join(self.dir, "drive_c"), True)
        # On disk in small letters, as a Linux sysop may have them.
        if with_log:
            self.put("drive_c/bbs/callers.log", board_log())
        else:
            os.makedirs(os.path.join(self.dir, "drive_c/bbs"))
        self.put("drive_c/header.txt", HEADER)

    def drive(self):
        return {"TOLV_DRIVE_C": os.path.join(self.dir, "drive_c")}

    def run_board(self, names, env=None, with_log=True):
        """Runs on a fresh board; returns the run and the drive's files."""
        self.board(with_log)
        self.put("TOLV1.CFG", config(*names))
        run = self.run_tolv("1", env=env)
        drive = {name: data for name, data in self.files().items()
                 if name.startswith("drive_c")}
        return run, drive

    def test_dos_names_read_as_plain_names(self):
        plain = ("drive_c\\BBS\\CALLERS.LOG", "drive_c\\BBS\\RECENT.BBS",
                 "drive_c\\HEADER.TXT")
        cases = [
            ("C:\\BBS\\CALLERS.LOG", "C:\\BBS\\RECENT.BBS", "C:\\HEADER.TXT"),
            ("c:\\bbs\\callers.log", "c:/bbs/recent.bbs", "c:\\header.txt"),
            # No separator after the colon: the drive's root.
            ("C:BBS\\CALLERS.LOG", "C:BBS\\RECENT.BBS", "C:HEADER.TXT"),
        ]
        for with_log in (True, False):
            want_run, want_files = self.run_board(plain, with_log=with_log)
            self.assertCleanEnd(want_run, created_log=not with_log)
            self.assertIn("drive_c/bbs/RECENT.BBS", want_files)
            if not with_log:
                self.assertEqual(b"", want_files["drive_c/bbs/CALLERS.LOG"])
            for names in cases:
                with self.subTest(names=names, with_log=with_log):
                    run, files = self.run_board(names, self.drive(), with_log)
                    self.assertCleanEnd(run, created_log=not with_log)
                    self.assertEqual(want_files, files)

    def test_a_drive_without_a_usable_directory_is_68(self):
        names = ("C:\\BBS\\CALLERS.LOG", "RECENT.BBS", "drive_c\\HEADER.TXT")
        for name, env, why in [
                ("unset", {}, "is not set"),
                ("empty", {"TOLV_DRIVE_C": ""}, "is empty"),
                ("relative", {"TOLV_DRIVE_C": "drive_c"},
                 "is not an absolute path"),
                ("another letter", {"TOLV_DRIVE_D": "/"}, "is not set")]:
            with self.subTest(name):
                run, _ = self.run_board(names, env)
                self.assertEqual(201, self.assertFailure(run, 68))
                self.assertEqual(
                    'tolv: error 68 at position 201: no such drive or device: '
                    f'caller log "C:\\BBS\\CALLERS.LOG" (TOLV_DRIVE_C {why})\n',
                    run.stderr.decode())
                self.assertEqual(b"", self.read("RECENT.BBS"))

    def test_the_display_files_guards_see_through_drive_letters(self):
        cases = [
            ("the log", ("drive_c\\bbs\\callers.log", "C:\\BBS\\CALLERS.LOG",
                         "drive_c\\HEADER.TXT")),
            ("the header", ("C:\\BBS\\CALLERS.LOG", "drive_c\\HEADER.TXT",
                            "c:header.txt")),
            ("a log yet to be made", ("C:\\BBS\\NEW.LOG", "drive_c/BBS/new.log",
                                      "C:\\HEADER.TXT")),
        ]
        for name, names in cases:
            with self.subTest(name):
                run, files = self.run_board(names, self.drive())
                self.assertEqual(127, self.assertFailure(run, 70))
                self.assertEqual(
                    {"drive_c/bbs/callers.log": board_log(),
                     "drive_c/header.txt": HEADER}, files)


class ErrorLineTest(NodeTest):
    """Each kind of failure, as a board's event or systemd sees it, and as
    the sysop sees it at the terminal."""

    def cases(self):
        here = os.path.realpath(self.dir)
        self.full_directory("FULL")
        bad_logon = record("A NAME OF TWENTY-SIX CHARS on at 01:02:03 from X,"
                           "  300 BAUD")
        return [
            ("configuration missing", {"TOLV1.CFG": None},
             "tolv: error 53 at position 102: file not found: configuration "
             f'"TOLV1.CFG" ({here}/TOLV1.CFG)'),
            ("display file refused", {"DISPLAY.BBS": 0o444},
             "tolv: error 75 at position 120: access refused: display file "
             f'"DISPLAY.BBS" ({here}/DISPLAY.BBS)'),
            ("header missing", {"HEADER.TXT": None},
             "tolv: error 53 at position 122: file not found: header "
             f'"HEADER.TXT" ({here}/HEADER.TXT)'),
            ("a bad logon record", {"CALLERS.LOG": log(STATS, bad_logon)},
             "tolv: error 5 at position 226: a logon record does not fit the "
             f'layout: caller log "CALLERS.LOG" ({here}/CALLERS.LOG); record 2 '
             'of 2 (byte 64): the name, with the space before "on at", is 27 '
             "characters long (25 at most)"),
            ("disk full", {"TOLV1.CFG": config(display="FULL\\DISPLAY.BBS")},
             "tolv: error 61 at position 121: disk full: display file "
             f'"FULL\\DISPLAY.BBS" ({here}/FULL/DISPLAY.BBS)'),
        ]

    def node(self, changes):
        for name in os.listdir(self.dir):
            if not os.path.isdir(os.path.join(self.dir, name)):
                os.remove(os.path.join(self.dir, name))
        if os.path.exists(os.path.join(self.dir, "FULL", "DISPLAY.BBS")):
            os.remove(os.path.join(self.dir, "FULL", "DISPLAY.BBS"))
        self.put("TOLV1.CFG", config())
        self.put("HEADER.TXT", HEADER)
        self.put("CALLERS.LOG", board_log())
        self.put("DISPLAY.BBS", b"{NS\r\nyesterday\r\n")
        for name, change in changes.items():
            path = os.path.join(self.dir, name)
            if change is None:
                os.remove(path)
            elif isinstance(change, int):
                os.chmod(path, change)
            else:
                self.put(name, change)

    def test_without_a_terminal_one_line_on_standard_error(self):
        for name, changes, line in self.cases():
            with self.subTest(name):
                self.node(changes)
                run = self.run_tolv("1")
                self.assertEqual(1, run.code)
                self.assertEqual(b"", run.stdout)
                self.assertEqual(line + "\n", run.stderr.decode())

    @tolv_e2e.needs_terminal
    def test_at_the_terminal_the_line_follows_the_console(self):
        for name, changes, line in self.cases():
            with self.subTest(name):
                self.node(changes)
                run = self.run_tolv("1", terminal=True,
                                    streams_on_terminal=True)
                self.assertEqual(1, run.code)
                number, position = re.match(
                    r"tolv: error (\d+) at position (\d+)", line).groups()
                shown = [row.rstrip() for row in run.rows if row.strip()]
                report = shown.index(f"Error {number} at position: {position}")
                # Below the report, the line that a log would get, wrapped
                # at the pane's 80 columns; then the cursor on a fresh line.
                below = "".join(row.ljust(80) for row in shown[report + 1:])
                self.assertEqual(line, below.rstrip(), "\n".join(run.rows))
                self.assertEqual(1, run.cursor[1])

    def test_no_node_number(self):
        run = self.run_tolv()
        self.assertEqual(2, run.code)
        self.assertEqual(b"", run.stdout)
        self.assertEqual(b"tolv: the node number is missing (see tolv --help)\n",
                         run.stderr)
        self.assertEqual({}, self.files())


class OptionsTest(NodeTest):
    def setUp(self):
        super().setUp()
        self.put("TOLV1.CFG", config())
        self.put("HEADER.TXT", HEADER)
        self.put("CALLERS.LOG", board_log())

    def assertNothingTouched(self):
        """The node's files, and only those, but for a full file system's
        (full_directory)."""
        self.assertEqual({"TOLV1.CFG", "HEADER.TXT", "CALLERS.LOG"},
                         {name for name in self.files()
                          if not name.startswith("FULL/")})

    @tolv_e2e.needs_terminal
    def test_help_and_version(self):
        version = tolv_e2e._build_texts()["kVersion"]
        for args, start in [(["--help"], b"Usage: tolv [OPTION]... NODE\n"),
                            (["--help", "1"], b"Usage: tolv [OPTION]... NODE\n"),
                            (["--version"], b"tolv " + version + b"\n")]:
            with self.subTest(args=args):
                run = self.run_tolv(*args, terminal=True)
                self.assertEqual(0, run.code)
                self.assertTrue(run.stdout.startswith(start), run.stdout)
                self.assertEqual(b"", run.stderr)
                # Nothing drawn: the pane is as the shell left it.
                self.assertEqual([""] * 25, [run.row(n) for n in range(1, 26)])
                self.assertNothingTouched()
        help_text = self.run_tolv("--help").stdout.decode()
        for word in ("--hide NAME", "TOLV_DRIVE_C", "Exit status", "man tolv",
                     'Options may come anywhere before "--"',
                     "\n  3. the header file copied to its top\n"):
            self.assertIn(word, help_text)

    def test_version_tells_the_copyright_and_the_licence(self):
        # The copyright line is the one in LICENSE, whose licence it names.
        with open(os.path.join(TOP, "LICENSE"), encoding="ascii") as f:
            licence = f.read().splitlines()
        self.assertEqual("MIT License", licence[0])
        copyright_line = next(line for line in licence
                              if line.startswith("Copyright "))
        version = tolv_e2e._build_texts()["kVersion"].decode()
        run = self.run_tolv("--version")
        self.assertEqual((0, b""), (run.code, run.stderr))
        self.assertEqual(
            f"tolv {version}\n{copyright_line}\nLicense: MIT\n".encode(),
            run.stdout)

    def test_help_and_version_that_cant_be_written(self):
        full = self.full_directory("FULL")
        for option in ("--help", "--version"):
            with self.subTest(option=option):
                with open(os.path.join(full, "OUT"), "wb") as out:
                    done = subprocess.run([tolv_e2e.tolv_path(), option],
                                          cwd=self.dir, stdout=out,
                                          stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(1, done.returncode)
                self.assertEqual(b"tolv: standard output can't be written\n",
                                 done.stderr)
                self.assertNothingTouched()

    def test_unknown_option(self):
        for args, option in [(["--x", "1"], "--x"), (["-v"], "-v"),
                             (["--hide=A", "--verbose"], "--verbose")]:
            with self.subTest(args=args):
                run = self.run_tolv(*args)
                self.assertEqual(2, run.code)
                self.assertEqual(b"", run.stdout)
                self.assertEqual(f"tolv: unknown option '{option}' (see tolv "
                                 "--help)\n".encode(), run.stderr)
                self.assertNothingTouched()

    def test_hidden_callers_are_left_out(self):
        sysop = logon("SYSOP", "09:15:00", "LOCAL", "19200")
        dropped = record("*** Carrier dropped at 08:00:00")
        callers = [caller(number) for number in range(1, 5)]
        # Oldest first: caller 1, the sysop after a dropped carrier, callers
        # 2 and 3, the sysop again, caller 4.
        self.put("CALLERS.LOG", log(
            FILLER, STATS, callers[0][0], dropped, STATS, sysop,
            STATS, callers[1][0], STATS, callers[2][0], STATS, sysop,
            STATS, callers[3][0]))
        sysop_line = caller_line("SYSOP", "09:15:00", "LOCAL", "19200 BAUD")
        newest = [line for _, line in reversed(callers)]
        cases = [
            ([], "10", [newest[0], sysop_line, newest[1], newest[2],
                        "SYSOP DROPPED CARRIER!!", newest[3]]),
            # Letter case doesn't matter; the drop is not reported either.
            (["--hide", "sysop"], "10", newest),
            (["--hide=Sysop"], "10", newest),
            # The count: a hidden caller uses none of it.
            (["--hide", "SYSOP"], "1", newest[:2]),
            (["--hide", "SYSOP", "--hide", "CALLER NUMBER 4"], "1",
             newest[1:3]),
            # Only the whole name.
            (["--hide", "SYS"], "1", [newest[0], sysop_line]),
        ]
        for options, count, listed in cases:
            with self.subTest(options=options, count=count):
                self.put("TOLV1.CFG", config(count=count))
                self.assertCleanEnd(self.run_tolv(*options, "1"))
                self.assertEqual(b"{NS" + CRLF + lines("WELCOME", *listed) +
                                 trailer(), self.read("DISPLAY.BBS"))

    def test_options_come_anywhere_before_two_dashes(self):
        self.put("TOLV--HELP.CFG", config(display="OTHER.BBS"))
        self.put("TOLV1 --CHECK.CFG", config(display="THIRD.BBS"))
        before = self.files()
        # An option after the node number is an option: a check, which
        # writes nothing, and not a run of node "1 --check".
        run = self.run_tolv("1", "--check")
        self.assertEqual((0, b""), (run.code, run.stderr))
        self.assertTrue(run.stdout.endswith(
            b"\nsummary: a run would succeed and list 3 lines\n"), run.stdout)
        self.assertEqual(before, self.files())
        run = self.run_tolv("1", "--hide", "caller number 3", "--json",
                            "LIST.JSON")
        self.assertCleanEnd(run)
        self.assertEqual(b"{NS" + CRLF + lines("WELCOME", caller(2)[1],
                                               caller(1)[1]) + trailer(),
                         self.read("DISPLAY.BBS"))
        self.assertIn("LIST.JSON", self.files())
        # After "--" every argument is part of the node number, whatever it
        # looks like.
        for args, display in [(["--", "--help"], "OTHER.BBS"),
                              (["1", "--", "--check"], "THIRD.BBS")]:
            with self.subTest(args=args):
                self.assertCleanEnd(self.run_tolv(*args))
                self.assertIn(display, self.files())

    def test_an_option_without_its_value_touches_nothing(self):
        for args, option, value in [
                (["1", "--json"], "--json", "a file"),
                (["--json=", "1"], "--json", "a file"),
                (["--json", "", "1"], "--json", "a file"),
                # A check must not say that such a run would succeed.
                (["--check", "--json=", "1"], "--json", "a file"),
                # An option is never taken as the value before it.
                (["--json", "--check", "1"], "--json", "a file"),
                (["--hide=", "1"], "--hide", "a name"),
                (["--hide", "", "1"], "--hide", "a name")]:
            with self.subTest(args=args):
                run = self.run_tolv(*args)
                self.assertEqual((2, b""), (run.code, run.stdout))
                self.assertEqual(f"tolv: option '{option}' needs {value} "
                                 "(see tolv --help)\n".encode(), run.stderr)
                self.assertNothingTouched()

if __name__ == "__main__":
    tolv_e2e.main()
