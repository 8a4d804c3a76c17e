"""tolv --check NODE on a pretend three-node board with DOS drive letters:
what it says of each node, its exit status, and that it leaves the whole
board as it was: the same bytes, the same modification times, no new or
missing file, no lock taken and no pipe opened."""
import fcntl
import os
import stat
import subprocess
import sys
import threading
import time

import tmux_screen
import tolv_e2e
from records import log, logon, record
from tolv_e2e import CRLF, NodeTest, caller_line, lines

LOG = log(logon("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400"),
          record("  Calls: 1"),
          logon("ODA V. SAMPLE", "08:02:55", "HILLCREST ZZ", "9600", ending=""),
          record("  Calls: 2"))
MAX = caller_line("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400 BAUD")
ODA = caller_line("ODA V. SAMPLE", "08:02:55", "HILLCREST ZZ", "9600 BAUD MNP")
HEADER = b'"   Recent callers"\r\n'


def crlf(*items):
    return b"".join(item.encode("latin-1") + CRLF for item in items)


class CheckTest(NodeTest):
    """The board: drive C: in drive_c, with the log, the header and the
    display files in C:\\BBS, and a directory for each of nodes 1 to 3."""

    def setUp(self):
        super().setUp()
        self.drive = os.path.join(self.dir, "drive_c")
        self.put("drive_c/BBS/CALLERS.LOG", LOG)
        self.put("drive_c/BBS/HEADER.TXT", HEADER)
        # Node 1 is set up well; node 2 names the log with a typo; node 3's
        # configuration was saved with Unix line ends.
        self.put("node1/TOLV1.CFG", crlf(
            "C:\\BBS\\CALLERS.LOG", "C:\\BBS\\RECENT1.BBS",
            "C:\\BBS\\HEADER.TXT", "10", "2"))
        self.put("node2/TOLV2.CFG", crlf(
            "C:\\BBS\\CALERS.LOG", "C:\\BBS\\RECENT2.BBS",
            "C:\\BBS\\HEADER.TXT", "10", "0"))
        self.put("node3/TOLV3.CFG",
                 b"C:\\BBS\\CALLERS.LOG\nC:\\BBS\\RECENT3.BBS\n"
                 b"C:\\BBS\\HEADER.TXT\n10\n2\n")

    def env(self, **variables):
        return tolv_e2e.environment_for_tolv(
            **{"TOLV_DRIVE_C": self.drive, **variables})

    def tolv(self, node, *args, env=None, user=None):
        """Runs tolv with `args` in node `node`'s directory, as a board's
        event would: no terminal, no standard input."""
        prefix = []
        if user is not None:
            prefix = ["setpriv", f"--reuid={user}", f"--regid={user}",
                      "--clear-groups"]
        done = subprocess.run(
            prefix + [tolv_e2e.tolv_path(), *args],
            cwd=os.path.join(self.dir, f"node{node}"),
            stdin=subprocess.DEVNULL, capture_output=True,
            start_new_session=True, env=env or self.env(), timeout=60)
        return done

    def check(self, node, *options, env=None, user=None):
        done = self.tolv(node, *options, "--check", str(node), env=env,
                         user=user)
        self.assertEqual(b"", done.stderr)
        return done.returncode, done.stdout.decode("ascii").splitlines()

    def board(self):
        """Every entry below the board with what a change would show: its
        kind and mode, its bytes (or where a link leads), its size and its
        modification time to the nanosecond."""
        found = {}
        for root, directories, names in os.walk(self.dir):
            for name in directories + names:
                path = os.path.join(root, name)
                status = os.lstat(path)
                if stat.S_ISREG(status.st_mode):
                    with open(path, "rb") as f:
                        content = f.read()
                elif stat.S_ISLNK(status.st_mode):
                    content = os.readlink(path)
                else:
                    content = None
                found[os.path.relpath(path, self.dir)] = (
                    status.st_mode, status.st_size, status.st_mtime_ns,
                    status.st_nlink, content)
        return found

    def settings(self, **environment):
        """What the check says of the settings: the tests' own file, empty,
        and the drive and the other variables of `environment` (sorted),
        each from the environment."""
        said = [f"settings file: {tolv_e2e.SETTINGS} (TOLV_SETTINGS)"]
        for name, value in sorted({"TOLV_DRIVE_C": self.drive,
                                   **environment}.items()):
            said.append(f'setting {name}: "{value}" (from the environment)')
        return said

    @staticmethod
    def built_in_texts(**set_texts):
        """What the check says of the four board texts: those of
        `set_texts` as set in the environment, the others built in (and
        named as placeholders where the build left them so)."""
        texts = tolv_e2e._build_texts()
        said = []
        for variable, built_in, place in [
                ("TOLV_FILE_CREDIT", "kFileCreditLine",
                 "the display file's credit line"),
                ("TOLV_FILE_CONTACT", "kFileContactLine",
                 "the display file's contact line"),
                ("TOLV_CONSOLE_CREDIT", "kConsoleCreditLine",
                 "the console's credit line"),
                ("TOLV_CONSOLE_CONTACT", "kConsoleContactLine",
                 "the console's contact line")]:
            if variable in set_texts:
                said.append(f'board text {variable}: '
                            f'"{set_texts[variable]}" (from the environment)')
                continue
            line = (f'board text {variable}: '
                    f'"{texts[built_in].decode("ascii")}" (built in)')
            if tolv_e2e.is_placeholder(built_in):
                line += (f": {place} is the built-in placeholder; set "
                         f"{variable} in {tolv_e2e.SETTINGS}")
            said.append(line)
        return said

    def path(self, relative):
        return os.path.join(self.dir, relative)

    def test_a_good_node(self):
        code, said = self.check(1)
        bbs = self.path("drive_c/BBS")
        through = f"through TOLV_DRIVE_C={self.drive}"
        self.assertEqual([
            f'configuration: "TOLV1.CFG" comes to {self.path("node1/TOLV1.CFG")}',
            "configuration: exists and can be read",
            f'caller log (item 1): "C:\\BBS\\CALLERS.LOG" comes to '
            f"{bbs}/CALLERS.LOG {through}",
            "caller log: exists and can be read: 256 bytes, 4 records",
            f'display file (item 2): "C:\\BBS\\RECENT1.BBS" comes to '
            f"{bbs}/RECENT1.BBS {through}",
            "display file: does not exist: a run creates it",
            f'header (item 3): "C:\\BBS\\HEADER.TXT" comes to '
            f"{bbs}/HEADER.TXT {through}",
            "header: exists and can be read",
            "caller count (item 4): 10: a run lists up to 11 lines",
            "blank-line count (item 5): 2",
            f"listed: {ODA}",
            f"listed: {MAX}",
            *self.settings(),
            *self.built_in_texts(),
            "summary: a run would succeed and list 2 lines",
        ], said)
        self.assertEqual(0, code)
        # A run then lists what the check said it would.
        done = self.tolv(1, "1")
        self.assertEqual((0, b""), (done.returncode, done.stderr))
        with open(self.path("drive_c/BBS/RECENT1.BBS"), "rb") as f:
            self.assertTrue(f.read().startswith(
                lines("{NS", "   Recent callers", ODA, MAX, "", "")))

    def test_the_board_texts_and_where_each_comes_from(self):
        env = self.env(TOLV_FILE_CONTACT="Call the Harbour at 555-0188",
                       TOLV_CONSOLE_CREDIT="")
        code, said = self.check(1, env=env)
        self.assertEqual(0, code)
        self.assertEqual(self.built_in_texts(
            TOLV_FILE_CONTACT="Call the Harbour at 555-0188",
            TOLV_CONSOLE_CREDIT=""), said[-5:-1])
        # A run writes what the check said.
        done = self.tolv(1, "1", env=env)
        self.assertEqual((0, b""), (done.returncode, done.stderr))
        with open(self.path("drive_c/BBS/RECENT1.BBS"), "rb") as f:
            self.assertTrue(f.read().endswith(lines(
                said[-5].split('"')[1], "Call the Harbour at 555-0188",
                "{PB")))

    def test_a_text_a_run_refuses_ends_the_check_as_the_run(self):
        # Both end with status 2; the check still says all it found.
        for variable, value, says in [
                ("TOLV_CONSOLE_CREDIT", "=" * 80, "is 80 characters long"),
                ("TOLV_FILE_CONTACT", "Call us\r\nnow", "holds a line end"),
                ("TOLV_FILE_CREDIT", "Harbour\n", "holds a line end")]:
            with self.subTest(variable):
                env = self.env(**{variable: value})
                code, said = self.check(1, env=env)
                self.assertEqual(2, code)
                self.assertTrue(said[0].startswith(
                    f"board texts: {variable} {says}"), said[0])
                self.assertIn(f"listed: {MAX}", said)
                self.assertTrue(said[-1].startswith(
                    "summary: a run would end at once with exit status 2"),
                    said[-1])
                self.assertEqual(2, self.tolv(1, "1", env=env).returncode)

    def test_counts_as_a_run_takes_them(self):
        # 25 callers, more than a list can show, each logon with the
        # record below it.
        callers = [tolv_e2e.caller(n) for n in range(1, 26)]
        self.put("drive_c/BBS/MANY.LOG", log(*(
            part for c in callers for part in (record("  Calls: 1"), c[0]))))
        newest_first = [c[1] for c in reversed(callers)]
        cases = [
            ("-5", '"-5" is below 0: a run lists up to 1 line, as for 0', 1,
             "2.5", '"2.5" is not a whole number: a run writes 2 blank '
             "lines", 2),
            ("1e3", '"1e3" is read as 1000: a run lists up to 21 lines', 21,
             "-3", '"-3" is below 0: a run writes no blank lines', 0),
            ("ten", '"ten" is not a number: a run reads it as 0 and lists '
             "up to 1 line", 1,
             "1E1", '"1E1" is read as 10: a run writes 10 blank lines', 10),
            ("10.6", '"10.6" is not a whole number: a run lists up to 12 '
             "lines, as for 11", 12,
             "3.5", '"3.5" is not a whole number: a run writes 4 blank '
             "lines", 4),
            ("0.5", '"0.5" is not a whole number: a run lists up to 2 lines, '
             "as for 1", 2,
             "two", '"two" is not a number: a run reads it as 0 and writes '
             "no blank lines", 0),
        ]
        for count, count_said, listed, blanks, blanks_said, blank_lines \
                in cases:
            with self.subTest(count=count, blanks=blanks):
                self.put("node1/TOLV1.CFG", crlf(
                    "C:\\BBS\\MANY.LOG", "C:\\BBS\\RECENT1.BBS",
                    "C:\\BBS\\HEADER.TXT", count, blanks))
                code, said = self.check(1)
                self.assertEqual(1, code)
                self.assertIn(f"caller count (item 4): {count_said}", said)
                self.assertIn(f"blank-line count (item 5): {blanks_said}",
                              said)
                self.assertEqual(
                    f"summary: a run would succeed and list {listed} "
                    f"line{'s' if listed > 1 else ''}; but 2 findings above "
                    "look like a mistake", said[-1])
                # What a run then writes, and warns of on every run.
                for _ in range(2):
                    done = self.tolv(1, "1")
                    self.assertEqual(
                        (0, "tolv: warning: caller count (item 4): "
                            f"{count_said}\ntolv: warning: blank-line count "
                            f"(item 5): {blanks_said}\n"),
                        (done.returncode, done.stderr.decode()))
                with open(self.path("drive_c/BBS/RECENT1.BBS"), "rb") as f:
                    self.assertEqual(
                        lines("{NS", "   Recent callers",
                              *newest_first[:listed])
                        + tolv_e2e.trailer(blank_lines), f.read())
        # Digits alone that a run can't round for the blank lines.
        self.put("node1/TOLV1.CFG", crlf(
            "C:\\BBS\\MANY.LOG", "C:\\BBS\\RECENT1.BBS",
            "C:\\BBS\\HEADER.TXT", "10", "40000"))
        code, said = self.check(1)
        self.assertEqual(1, code)
        self.assertIn("blank-line count (item 5): 40000: beyond -32768 to "
                      "32767, rounding it fails with error 6 (a number out of "
                      "range)", said)
        self.assertEqual("summary: a run would fail with error 6 at position "
                         "130: a number out of range", said[-1])
        done = self.tolv(1, "1")
        self.assertEqual(b"tolv: error 6 at position 130: a number out of "
                         b"range\n", done.stderr)

    def test_a_byte_order_mark_before_the_first_item(self):
        self.put("node1/TOLV1.CFG", b"\xef\xbb\xbf" + crlf(
            "C:\\BBS\\CALLERS.LOG", "C:\\BBS\\RECENT1.BBS",
            "C:\\BBS\\HEADER.TXT", "10", "2"))
        code, said = self.check(1)
        self.assertEqual(1, code)
        self.assertIn("configuration: begins with a UTF-8 byte order mark: "
                      "save it without one", said)
        self.assertEqual('caller log (item 1): "\\xEF\\xBB\\xBFC:\\BBS\\'
                         'CALLERS.LOG" comes to '
                         f'{self.path("node1")}/\\xEF\\xBB\\xBFC:/BBS/'
                         "CALLERS.LOG, but a directory on the way does not "
                         "exist: opening it fails with error 76 (path not "
                         "found)", said[2])
        # A run fails as it always did, and tells why.
        done = self.tolv(1, "1")
        self.assertEqual(1, done.returncode)
        self.assertTrue(done.stderr.endswith(
            b"; the configuration begins with a UTF-8 byte order mark: save "
            b"it without one\n"), done.stderr)
        # Of a name without a drive, a run makes the log the mark names.
        self.put("node1/TOLV1.CFG", b"\xef\xbb\xbf" + crlf(
            "callers.log", "recent.bbs", "header.txt", "10", "2"))
        self.put("node1/header.txt", HEADER)
        code, said = self.check(1)
        self.assertEqual(1, code)
        self.assertIn("configuration: begins with a UTF-8 byte order mark: "
                      "save it without one", said)
        done = self.tolv(1, "1")
        self.assertEqual(0, done.returncode)
        self.assertEqual(
            "tolv: warning: configuration: begins with a UTF-8 byte order "
            "mark: save it without one\n"
            "tolv: warning: caller log: does not exist: a run creates it "
            "empty, the usual sign of a typo in its name\n",
            done.stderr.decode())
        self.assertTrue(os.path.exists(os.path.join(
            os.fsencode(self.path("node1")), b"\xef\xbb\xbfCALLERS.LOG")))

    def test_spaces_that_a_name_keeps(self):
        # An editor left a space after the display file's name.
        self.put("node1/TOLV1.CFG", crlf(
            "C:\\BBS\\CALLERS.LOG", "C:\\BBS\\RECENT1.BBS ",
            "C:\\BBS\\HEADER.TXT", "10", "2"))
        code, said = self.check(1)
        self.assertEqual(1, code)
        self.assertEqual(
            'display file (item 2): "C:\\BBS\\RECENT1.BBS " comes to '
            f'{self.path("drive_c/BBS/RECENT1.BBS ")} through '
            f"TOLV_DRIVE_C={self.drive}", said[4])
        self.assertIn("display file (item 2): the name ends in 1 space, "
                      "which a run keeps in it: remove it", said)
        self.assertEqual("summary: a run would succeed and list 2 lines; but "
                         "1 finding above looks like a mistake", said[-1])
        # The board looks for RECENT1.BBS, but a run writes another file,
        # and says so.
        done = self.tolv(1, "1")
        self.assertEqual((0, b"tolv: warning: display file (item 2): the name "
                          b"ends in 1 space, which a run keeps in it: remove "
                          b"it\n"), (done.returncode, done.stderr))
        self.assertEqual(["CALLERS.LOG", "HEADER.TXT", "RECENT1.BBS "],
                         sorted(os.listdir(self.path("drive_c/BBS"))))

    def test_text_after_the_fifth_item(self):
        # A note that the sysop added below the items, thinking a run reads
        # it as a comment.
        self.put("node1/TOLV1.CFG", crlf(
            "C:\\BBS\\CALLERS.LOG", "C:\\BBS\\RECENT1.BBS",
            "C:\\BBS\\HEADER.TXT", "10", "2", "; node 1, the front desk"))
        code, said = self.check(1)
        self.assertEqual(1, code)
        self.assertEqual("blank-line count (item 5): 2", said[9])
        self.assertEqual("configuration: has text after its fifth item, which "
                         'a run ignores: "; node 1, the front desk"', said[10])
        self.assertEqual("summary: a run would succeed and list 2 lines; but "
                         "1 finding above looks like a mistake", said[-1])
        done = self.tolv(1, "1")
        self.assertEqual((0, b"tolv: warning: configuration: has text after "
                          b"its fifth item, which a run ignores: \"; node 1, "
                          b"the front desk\"\n"),
                         (done.returncode, done.stderr))

    def test_a_typo_in_the_logs_path(self):
        code, said = self.check(2)
        self.assertEqual(1, code)
        self.assertIn(
            f'caller log (item 1): "C:\\BBS\\CALERS.LOG" comes to '
            f'{self.path("drive_c/BBS/CALERS.LOG")} through '
            f"TOLV_DRIVE_C={self.drive}", said)
        self.assertIn("caller log: does not exist: a run creates it empty, "
                      "the usual sign of a typo in its name; did you mean "
                      "CALLERS.LOG (256 bytes)?", said)
        self.assertEqual("summary: a run would succeed and list nothing; but "
                         "1 finding above looks like a mistake", said[-1])
        self.assertFalse(os.path.exists(self.path("drive_c/BBS/CALERS.LOG")))

    def test_an_empty_log_beside_the_one_with_the_records(self):
        # The board writes callers.log, and an empty CALLERS.LOG was left
        # beside it: the name finds that spelling first.
        os.rename(self.path("drive_c/BBS/CALLERS.LOG"),
                  self.path("drive_c/BBS/callers.log"))
        with open(self.path("drive_c/BBS/callers.log"), "ab") as f:
            f.write(LOG * 7)
        self.put("drive_c/BBS/CALLERS.LOG", b"")
        code, said = self.check(1)
        self.assertEqual(1, code)
        self.assertEqual("caller log: exists and can be read: empty, no "
                         "records", said[3])
        self.assertIn("caller log: empty, no records; did you mean "
                      "callers.log (2,048 bytes)?", said)
        self.assertEqual("summary: a run would succeed and list nothing; but "
                         "1 finding above looks like a mistake", said[-1])
        # With nothing of the kind beside it, an empty log is a new board's.
        os.remove(self.path("drive_c/BBS/callers.log"))
        code, said = self.check(1)
        self.assertEqual(0, code)
        self.assertEqual("caller log: exists and can be read: empty, no "
                         "records", said[3])

    def test_unix_line_ends(self):
        code, said = self.check(3)
        self.assertEqual(1, code)
        # All five, the last one's too, though only four join lines.
        self.assertIn("configuration: 5 line feeds have no carriage return "
                      "before them: a run ends no line at a line feed alone, "
                      "so lines join into one item; convert the file with "
                      "unix2dos (in the Debian package dos2unix)", said)
        # The line feeds were dropped: the five lines made one item.
        self.assertTrue(said[2].startswith(
            'caller log (item 1): "C:\\BBS\\CALLERS.LOGC:\\BBS\\RECENT3.BBS'
            'C:\\BBS\\HEADER.TXT102" comes to '), said[2])
        self.assertEqual(
            "summary: a run would fail with error 62 at position 104: no data "
            f'left: configuration "TOLV3.CFG" ({self.path("node3/TOLV3.CFG")}); '
            "it has Unix line ends: each line feed joins two lines; save it "
            "with CR LF", said[-1])

    def test_a_drive_that_is_not_mapped(self):
        for value, why in [(None, "TOLV_DRIVE_C is not set"),
                           ("", "TOLV_DRIVE_C is empty"),
                           ("drive_c", 'TOLV_DRIVE_C is not an absolute path '
                                       '("drive_c")')]:
            with self.subTest(value=value):
                code, said = self.check(1, env=self.env(TOLV_DRIVE_C=value))
                self.assertEqual(1, code)
                self.assertIn(
                    f'caller log (item 1): "C:\\BBS\\CALLERS.LOG" comes to no '
                    f"path: {why}: opening it fails with error 68 (no such "
                    "drive or device)", said)
                self.assertEqual(
                    "summary: a run would fail with error 68 at position 120: "
                    'no such drive or device: display file '
                    f'"C:\\BBS\\RECENT1.BBS" ({why.split(" (")[0]})', said[-1])

    def test_guards_and_failures_a_run_would_meet(self):
        bbs = self.path("drive_c/BBS")
        cases = [
            ("the display file named as the log",
             ["C:\\BBS\\CALLERS.LOG", "c:\\bbs\\callers.log",
              "C:\\BBS\\HEADER.TXT"],
             None,
             "guard: the display file is the caller log: a run refuses it "
             "with error 70 and leaves it as it is",
             "summary: a run would fail with error 70 at position 127: the "
             "display file is the caller log, the configuration or the "
             'header: display file "c:\\bbs\\callers.log" '
             f"({bbs}/CALLERS.LOG)"),
            ("spaces after the header's last line end",
             ["C:\\BBS\\CALLERS.LOG", "C:\\BBS\\RECENT1.BBS",
              "C:\\BBS\\SPACES.TXT"],
             b"Recent callers\r\n   ",
             "header: spaces follow its last line end: a run copying it "
             "fails with error 62 (no data left); remove them",
             "summary: a run would fail with error 62 at position 124: no "
             f'data left: header "C:\\BBS\\SPACES.TXT" ({bbs}/SPACES.TXT)'),
            ("a missing directory",
             ["C:\\BBS\\CALLERS.LOG", "C:\\BBS\\WWW\\RECENT1.BBS",
              "C:\\BBS\\HEADER.TXT"],
             None,
             'display file (item 2): "C:\\BBS\\WWW\\RECENT1.BBS" comes to '
             f"{bbs}/WWW/RECENT1.BBS through TOLV_DRIVE_C={self.drive}, but "
             "a directory on the way does not exist: opening it fails with "
             "error 76 (path not found)",
             "summary: a run would fail with error 76 at position 120: path "
             'not found: display file "C:\\BBS\\WWW\\RECENT1.BBS" '
             f"({bbs}/WWW/RECENT1.BBS)"),
        ]
        for what, names, header, finding, summary in cases:
            with self.subTest(what):
                self.put("node1/TOLV1.CFG", crlf(*names, "10", "2"))
                if header is not None:
                    self.put("drive_c/BBS/SPACES.TXT", header)
                before = self.board()
                code, said = self.check(1)
                self.assertEqual(1, code)
                self.assertIn(finding, said)
                self.assertEqual(summary, said[-1])
                self.assertEqual(before, self.board())

    def test_the_board_is_left_as_it_was(self):
        # Every kind of file a check meets: a display file that exists,
        # one that doesn't, one that may not be written, a log that
        # doesn't exist, --json's file, a header another node shares.
        self.put("drive_c/BBS/RECENT1.BBS", b"{NS\r\nyesterday's list\r\n")
        self.put("drive_c/BBS/READONLY.BBS", b"{NS\r\nkept\r\n")
        os.chmod(self.path("drive_c/BBS/READONLY.BBS"), 0o444)
        self.put("node2/TOLV2.CFG", crlf(
            "C:\\BBS\\CALERS.LOG", "C:\\BBS\\READONLY.BBS",
            "C:\\BBS\\HEADER.TXT", "10", "0"))
        os.makedirs(self.path("www"))
        # Older times than any a write would give, to the nanosecond.
        for root, directories, names in os.walk(self.dir):
            for name in directories + names:
                os.utime(os.path.join(root, name), ns=(10**18, 10**18 + 7))
        os.utime(self.dir, ns=(10**18, 10**18 + 7))
        before = self.board()
        json = self.path("www/callers.json")
        for node in (1, 2, 3):
            with self.subTest(node=node):
                code, said = self.check(node, "--json", json)
                self.assertEqual(1 if node != 1 else 0, code, said)
                self.assertEqual(before, self.board())
        code, said = self.check(1, "--json", json)
        self.assertIn(f'JSON list (--json): "{json}" does not exist: a run '
                      "creates it", said)
        code, said = self.check(2)
        self.assertIn("display file: exists, but opening it for writing fails "
                      "with error 75 (access refused)", said)
        self.assertEqual(before, self.board())

    def test_no_lock_is_taken_and_no_pipe_opened(self):
        self.put("drive_c/BBS/RECENT1.BBS", b"{NS\r\nyesterday's list\r\n")
        os.mkfifo(self.path("drive_c/BBS/PIPE.TXT"))
        self.put("node1/TOLV1.CFG", crlf(
            "C:\\BBS\\CALLERS.LOG", "C:\\BBS\\RECENT1.BBS",
            "C:\\BBS\\PIPE.TXT", "10", "2"))
        # A writer waits in its open until something opens the pipe to
        # read; another node holds the display file, as a run would.
        opened = threading.Event()

        def writer():
            with open(self.path("drive_c/BBS/PIPE.TXT"), "wb"):
                opened.set()

        waiting = threading.Thread(target=writer, daemon=True)
        waiting.start()
        with open(self.path("drive_c/BBS/RECENT1.BBS"), "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            code, said = self.check(1)
        self.assertFalse(opened.is_set(), "the check opened the pipe")
        # Let the writer go.
        os.close(os.open(self.path("drive_c/BBS/PIPE.TXT"),
                         os.O_RDONLY | os.O_NONBLOCK))
        waiting.join(10)
        self.assertIn("header: is a pipe or a device: not read by the check",
                      said)
        self.assertIn("display file: exists and can be written", said)
        # Asked without waiting, and told, but not held by the check.
        self.assertIn("display file: held by another run now: a run would "
                      "wait up to 10 s for it", said)
        self.assertEqual("summary: a run would succeed and list 2 lines (as "
                         "far as the check can tell: it opened no pipe or "
                         "device above)", said[-1])
        self.assertEqual(0, code)

    def test_a_display_file_held_by_another_run(self):
        self.put("drive_c/BBS/RECENT1.BBS", b"{NS\r\nyesterday's list\r\n")
        # Another process holds it as a run does: an exclusive flock on the
        # file open for writing, until it is told to let go.
        holder = subprocess.Popen(
            [sys.executable, "-c",
             "import fcntl, sys\n"
             "f = open(sys.argv[1], 'r+b')\n"
             "fcntl.flock(f, fcntl.LOCK_EX)\n"
             "print('held', flush=True)\n"
             "sys.stdin.read()\n",
             self.path("drive_c/BBS/RECENT1.BBS")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait, 10)
        self.addCleanup(holder.kill)
        self.assertEqual(b"held\n", holder.stdout.readline())
        code, said = self.check(1)
        self.assertEqual(0, code)
        self.assertEqual("display file: exists and can be written", said[5])
        self.assertEqual("display file: held by another run now: a run would "
                         "wait up to 10 s for it", said[6])
        self.assertEqual("summary: a run would succeed and list 2 lines",
                         said[-1])
        # A run meanwhile waits for it, and goes on once it is let go.
        run = subprocess.Popen(
            [tolv_e2e.tolv_path(), "1"], cwd=self.path("node1"),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, start_new_session=True, env=self.env())
        time.sleep(0.5)
        self.assertIsNone(run.poll(), "the run did not wait")
        holder.stdin.close()
        self.assertEqual(0, holder.wait(10))
        _, errors = run.communicate(timeout=30)
        self.assertEqual((0, b""), (run.returncode, errors))
        with open(self.path("drive_c/BBS/RECENT1.BBS"), "rb") as f:
            self.assertTrue(f.read().startswith(
                lines("{NS", "   Recent callers", ODA, MAX)))
        # Let go, it is said no more.
        code, said = self.check(1)
        self.assertNotIn("display file: held by another run now: a run "
                         "would wait up to 10 s for it", said)

    def test_a_run_as_root_is_checked_with_the_owners_rights(self):
        if os.geteuid() != 0:
            self.skipTest("needs root")
        # The board's account owns the configuration, not the directory of
        # the display files: a run as root takes the owner's identity and
        # can't make the display file there; nor can the check.
        os.chown(self.path("node1/TOLV1.CFG"), 65534, 65534)
        for relative in ("", "node1", "drive_c", "drive_c/BBS"):
            os.chmod(self.path(relative), 0o755)
        code, said = self.check(1)
        self.assertEqual(1, code)
        self.assertIn("display file: does not exist, and creating it fails "
                      "with error 75 (access refused)", said)
        self.assertTrue(said[-1].startswith(
            "summary: a run would fail with error 75 at position 120: "))

    def test_usage_errors(self):
        for args, says in [
                (["--check"], b"tolv: --check needs a node number (see tolv "
                              b"--help)\n"),
                (["--check", "--bogus", "1"], b"tolv: unknown option "
                                              b"'--bogus' (see tolv --help)\n")]:
            with self.subTest(args=args):
                done = self.tolv(1, *args)
                self.assertEqual((2, b"", says),
                                 (done.returncode, done.stdout, done.stderr))
        self.assertIn(b"\n  or:  tolv --check [OPTION]... NODE\n",
                      self.tolv(1, "--help").stdout)

    @tolv_e2e.needs_terminal
    def test_no_console_is_drawn(self):
        if not tmux_screen.available():
            self.skipTest("tmux is not installed")
        out = os.path.join(self.out, "out")
        rows, _, _ = tmux_screen.run_in_pane(
            ["sh", "-c", f"{tolv_e2e.tolv_path()} --check 1 >{out}"],
            cwd=self.path("node1"), env={"TOLV_DRIVE_C": self.drive})
        self.assertEqual([""] * 25, [row.rstrip() for row in rows])
        with open(out, "rb") as f:
            self.assertTrue(f.read().endswith(
                b"summary: a run would succeed and list 2 lines\n"))


if __name__ == "__main__":
    tolv_e2e.main()
