"""End-to-end runs on boards with an everyday slip in their set-up: each run
warns of it while it lasts, --strict refuses it with the board left byte for
byte as it was, and a healthy board stays silent under --strict."""
import os

import tolv_e2e
from records import log, logon, record
from tolv_e2e import CRLF, NodeTest, config, lines

LOG = log(record("*** Node 1 up"), logon("AL SMITH", "21:47:09", "TOWN", "2400"),
          logon("JOHN DOE", "21:50:00", "CITY", "9600"),
          logon("SYSOP", "22:00:00", "HOME", "14400"))
DISPLAY = b"{NS" + CRLF + b"yesterday's list" + CRLF

TYPO = ("caller log: does not exist: a run creates it empty, the usual sign "
        "of a typo in its name; did you mean CALLERS.LOG (256 bytes)?")
COMMENT = ('configuration: "; node 1" looks like a comment, but the '
           "configuration has no comment lines: a run reads it as item 1, "
           "the caller log; remove it, so that the five items are all the "
           "file holds")

# What: the files that differ from a good board; the warning of the first
# run; of the run after it (...: the same; None: none, the first run having
# replaced the cause).
SLIPS = [
    ("a typo in the log's name", {"TOLV1.CFG": config(log="CALERS.LOG")},
     TYPO,
     "caller log: empty, no records; did you mean CALLERS.LOG (256 bytes)?"),
    ("a count written as a word", {"TOLV1.CFG": config(count="ten")},
     'caller count (item 4): "ten" is not a number: a run reads it as 0 and '
     "lists up to 1 line", ...),
    ("a header saved with LF line ends",
     {"HEADER.TXT": b"WELCOME\nto the board\n"},
     "header: 2 line feeds have no carriage return before them: a run ends "
     "no line at a line feed alone, so lines join into one item; convert "
     "the file with unix2dos (in the Debian package dos2unix)", ...),
    ("a comment line at the top",
     {"TOLV1.CFG": b"; node 1, the front desk" + CRLF + config()},
     COMMENT, ...),
    ("a name that ends in a space",
     {"TOLV1.CFG": config(display='"DISPLAY.BBS "')},
     "display file (item 2): the name ends in 1 space, which a run keeps in "
     "it: remove it", ...),
    ("a byte order mark", {"TOLV1.CFG": b"\xef\xbb\xbf" + config()},
     "configuration: begins with a UTF-8 byte order mark: save it without "
     "one", ...),
    ("text after the fifth item",
     {"TOLV1.CFG": config() + b"; the front desk" + CRLF},
     'configuration: has text after its fifth item, which a run ignores: '
     '"; the front desk"', ...),
]

# The slips that name as the display file a file that holds something else:
# refused, every file as it was.
NO_LISTS = [
    ("a display file that holds something else",
     {"DISPLAY.BBS": b"The sysop's notes\r\n" * 200},
     'display file "DISPLAY.BBS" ({dir}/DISPLAY.BBS); it holds 3,800 bytes '
     'that are not a list of callers (it begins "The sysop\'s notes"): a run '
     "replaces only a list; check the configuration's items, or empty the "
     "file if it may be replaced"),
    ("the display file and the header swapped",
     {"TOLV1.CFG": config(display="HEADER.TXT", header="DISPLAY.BBS")},
     'display file "HEADER.TXT" ({dir}/HEADER.TXT); it holds 9 bytes that '
     'are not a list of callers (it begins "WELCOME")'),
]


class SlipTest(NodeTest):
    def remove(self, name):
        os.remove(os.path.join(self.dir, name))

    def board(self, changed=None):
        files = {"TOLV1.CFG": config(), "HEADER.TXT": b"WELCOME" + CRLF,
                 "CALLERS.LOG": LOG, "DISPLAY.BBS": DISPLAY,
                 **(changed or {})}
        for name, data in files.items():
            self.put(name, data)

    def warnings(self, run):
        self.assertEqual((0, b""), (run.code, run.stdout), run.stderr)
        said = run.stderr.decode("latin-1").splitlines()
        for line in said:
            self.assertTrue(line.startswith("tolv: warning: "), line)
        return [line[len("tolv: warning: "):] for line in said]

    def test_a_display_file_that_is_no_list_is_refused_and_kept(self):
        for what, changed, said in NO_LISTS:
            for options in ([], ["--strict"]):
                with self.subTest(what, options=options):
                    self.board(changed)
                    before = self.files()
                    run = self.run_tolv(*options, "1")
                    self.assertEqual(127, self.assertFailure(run, 75))
                    self.assertIn(said.format(dir=self.dir),
                                  run.stderr.decode("latin-1"))
                    self.assertEqual(before, self.files())
                    for name in self.files():
                        self.remove(name)

    def test_each_slip_is_warned_of_while_it_lasts(self):
        for what, changed, first, later in SLIPS:
            with self.subTest(what):
                self.board(changed)
                self.assertIn(first, self.warnings(self.run_tolv("1")))
                again = self.warnings(self.run_tolv("1"))
                if later is None:
                    self.assertEqual([], again)
                else:
                    self.assertIn(first if later is ... else later, again)
                for name in self.files():
                    self.remove(name)

    def test_strict_refuses_each_slip_and_changes_nothing(self):
        # On a board after its first call, and on a new one without its
        # display file yet, which must not be made either.
        cases = [(what, changed, is_new) for what, changed, _, _ in SLIPS
                 for is_new in (False, True)
                 if not (is_new and "DISPLAY.BBS" in changed)]
        for what, changed, is_new in cases:
            with self.subTest(what, is_new=is_new):
                self.board(changed)
                if is_new:
                    self.remove("DISPLAY.BBS")
                self.put("LIST.JSON", b'{"version": 1, "callers": []}\n')
                before = self.files()
                run = self.run_tolv("--strict", "--json", "LIST.JSON", "1")
                self.assertEqual(1, run.code)
                self.assertEqual(b"", run.stdout)
                # One line: the first likely mistake, and that it was refused.
                self.assertRegex(run.stderr.decode("latin-1"),
                                 r"\Atolv: [^\n]+ \(refused under --strict\)\n\Z")
                self.assertEqual(before, self.files())
                for name in before:
                    self.remove(name)
        # The first of several is the one named.
        self.board(SLIPS[3][1])
        run = self.run_tolv("--strict", "1")
        self.assertEqual(f"tolv: {COMMENT} (refused under --strict)\n",
                         run.stderr.decode())

    def test_a_healthy_board_is_silent_under_strict(self):
        # A board after its first call, and a new one: its empty log made
        # first, no display file yet.
        for what, changed in [("after a call", {}),
                              ("new", {"CALLERS.LOG": b""})]:
            with self.subTest(what):
                self.board(changed)
                if what == "new":
                    self.remove("DISPLAY.BBS")
                self.assertCleanEnd(self.run_tolv("--strict", "1"))
                self.assertTrue(self.read("DISPLAY.BBS").startswith(
                    b"{NS" + CRLF + b"WELCOME" + CRLF))

    def test_a_failure_is_told_after_the_warnings_that_explain_it(self):
        # A comment line above the items of a new board moves each item
        # down one: the run fails, and its warnings, each as a good run
        # gives it, come before the error line, the comment's first.
        self.board({"TOLV1.CFG": b"; node 1" + CRLF + config()})
        self.remove("DISPLAY.BBS")
        before = self.files()
        run = self.run_tolv("1")
        self.assertEqual((1, b""), (run.code, run.stdout))
        said = run.stderr.decode("latin-1").splitlines()
        self.assertEqual(f"tolv: warning: {COMMENT}", said[0])
        self.assertIn('tolv: warning: caller count (item 4): "HEADER.TXT" is '
                      "not a number: a run reads it as 0 and lists up to 1 "
                      "line", said)
        for line in said[1:-1]:
            self.assertTrue(line.startswith("tolv: warning: "), line)
        self.assertRegex(said[-1], r"^tolv: error \d+ at position \d+: ")
        self.assertEqual(before, self.files())

    def test_hidden_callers_from_the_settings(self):
        self.board()
        run = self.run_tolv("--hide", "sysop", "1",
                           env={"TOLV_HIDE": " john doe ,"})
        self.assertCleanEnd(run)
        shown = self.read("DISPLAY.BBS")
        self.assertIn(b"AL SMITH", shown)
        self.assertNotIn(b"JOHN DOE", shown)
        self.assertNotIn(b"SYSOP", shown)
        # The check says where each came from.
        done = self.run_tolv("--check", "1", "--hide", "sysop",
                             env={"TOLV_HIDE": " john doe ,"})
        said = done.stdout.decode().splitlines()
        self.assertIn('hidden caller: "john doe" (TOLV_HIDE)', said)
        self.assertIn('hidden caller: "sysop" (--hide)', said)

    def test_a_misspelt_option_gets_a_guess(self):
        self.board()
        for given, guess in [("--chek", "--check"), ("--Strict", "--strict"),
                             ("--jsom=x", "--json"), ("--stirct", "--strict"),
                             ("--versoin", "--version"), ("--JSNO", "--json")]:
            with self.subTest(given):
                run = self.run_tolv(given, "1")
                self.assertEqual(
                    (2, f"tolv: unknown option '{given}': did you mean "
                        f"{guess}? (see tolv --help)\n"),
                    (run.code, run.stderr.decode()))
        run = self.run_tolv("--frobnicate", "1")
        self.assertEqual(b"tolv: unknown option '--frobnicate' (see tolv "
                         b"--help)\n", run.stderr)


if __name__ == "__main__":
    tolv_e2e.main()
