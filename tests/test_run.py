"""End-to-end runs of tolv on small nodes: the whole display file, byte for
byte, and (in a terminal) the screen."""
import os

import tolv_e2e
from records import log, logon, record
from tolv_e2e import (CRLF, NodeTest, caller, caller_line, config, lines,
                      trailer)

FILLER = record("*** Node 1 event")


def stats(calls=1):
    return record(f"  Calls: {calls}  Security: 20")


# Two worked logons: every field in the logon record, and a place that runs
# to the record's end with the speed in the record below.
MAX = logon("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400")
MAX_LINE = caller_line("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400 BAUD")
ODA = record("ODA V. SAMPLE on at 08:02:55 from HILLCREST, ZZ,")
ODA_BELOW = record("  9600 BAUD,R")
ODA_LINE = caller_line("ODA V. SAMPLE", "08:02:55", "HILLCREST, ZZ",
                       "9600 BAUD MNP")


def callers_log(count):
    """A log of `count` logons, each with a statistics record below it;
    returns the log and the caller lines newest first."""
    records, shown = [FILLER], []
    for number in range(1, count + 1):
        entry, line = caller(number)
        records += [stats(number), entry]
        shown.insert(0, line)
    return log(*records), shown


class DisplayFileTest(NodeTest):
    def node(self, caller_log, header=b"", **settings):
        self.put("TOLV1.CFG", config(**settings))
        self.put("HEADER.TXT", header)
        if caller_log is not None:
            self.put("CALLERS.LOG", caller_log)

    def assertDisplay(self, *body, blank_lines=0):
        self.assertEqual(b"{NS" + CRLF + lines(*body) + trailer(blank_lines),
                         self.read("DISPLAY.BBS"))

    def test_worked_examples_newest_first(self):
        self.node(log(FILLER, stats(), MAX, ODA_BELOW, ODA))
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertDisplay(ODA_LINE, MAX_LINE)

    def test_worked_display_file_of_ten_lines(self):
        self.node(log(FILLER, stats(), MAX),
                  header=b"WELCOME\r\nRecent callers, today\r\n", blanks="2")
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertDisplay("WELCOME", "Recent callers", "today", MAX_LINE,
                           blank_lines=2)
        self.assertEqual(10, self.read("DISPLAY.BBS").count(CRLF))

    def test_header_copied_item_by_item(self):
        cases = [
            (b"", []),
            (b"\x1aWELCOME\r\n", []),
            (b"   Title\r\nTitle   \r\n", ["Title", "Title   "]),
            (b'"  Hello, world"\r\n', ["  Hello, world"]),
            (b"\tTab\tbed\r\n\t  kept\r\n", ["Tabbed", "  kept"]),
            (b"one\ntwo\nthree\n", ["onetwothree"]),
            (b"a,,b,\r\n", ["a", "", "b", ""]),
            (b"\r\n   \r\n", ["", ""]),
            (b"no line end", ["no line end"]),
            (b"before\x1aafter\r\n", ["before"]),
            (b'"open, quote\r\nrest', ["open, quote\r\nrest"]),
            (b'x"y\r\n"q" tail\r\n', ['x"y', "q", "tail"]),
            (b"\xb0\xb1\xb2 \x1b[2J \x00\r\n", [b"\xb0\xb1\xb2 \x1b[2J \x00"]),
            (b"CR alone\rnext\r\n", ["CR alone", "next"]),
        ]
        for header, expected in cases:
            with self.subTest(header=header):
                self.node(log(), header=header)
                # Line feeds alone join lines, which a run warns of.
                self.assertCleanEnd(
                    self.run_tolv("1"),
                    warned=["header: 3 line feeds"] if b"\n" in header
                    and b"\r\n" not in header else [])
                self.assertDisplay(*expected)

    def test_blank_lines_rounded_to_even(self):
        for blanks, expected in [("0.5", 0), ("1.5", 2), ("2.5", 2), ("-3", 0),
                                 ("3", 3)]:
            with self.subTest(blanks=blanks):
                self.node(log(), blanks=blanks)
                # Any but a plain whole number is a likely mistake.
                self.assertCleanEnd(
                    self.run_tolv("1"),
                    warned=[] if blanks.isdigit() else
                    [f'blank-line count (item 5): "{blanks}" is '])
                self.assertDisplay(blank_lines=expected)

    def test_longer_old_display_file_is_replaced_whole(self):
        self.node(log())
        self.put("DISPLAY.BBS", b"{NS\r\n" + b"old contents " * 1000)
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertDisplay()

    def test_missing_caller_log_is_created_empty(self):
        self.node(None)
        run = self.run_tolv("1")
        self.assertCleanEnd(run, created_log=True)
        self.assertEqual(
            "tolv: warning: caller log: does not exist: a run creates it "
            "empty, the usual sign of a typo in its name\n",
            run.stderr.decode())
        self.assertDisplay()
        self.assertEqual(b"", self.read("CALLERS.LOG"))
        # Once it is there, nothing is said.
        self.assertCleanEnd(self.run_tolv("1"))

    def test_log_sizes_decide_the_first_record_examined(self):
        short = record("AB on at 01:02:03 from CD,  ", fill=b" ")[:32]
        short_line = caller_line("AB ", "01:02:03", "CD", "2400 BAUD")
        speed = record("  2400 BAUD,N")
        cases = [
            # 32 bytes or less: nothing examined, even a logon.
            ("32 bytes", short, []),
            # 96 bytes: record 2 is the last 32 bytes and 32 zero bytes.
            ("96 bytes", speed + short, [short_line]),
            # 6,432 bytes: record 100 first; the partial 101 is never read.
            ("6432 bytes", log(*[FILLER] * 98, stats(), MAX) + short,
             [MAX_LINE]),
            # 6,496 bytes: the partial record 102 is examined first.
            ("6496 bytes", log(*[FILLER] * 97, stats(), MAX, FILLER, speed)
             + short, [short_line, MAX_LINE]),
        ]
        for size, caller_log, expected in cases:
            with self.subTest(size=size):
                self.assertEqual(int(size.split()[0]), len(caller_log))
                self.node(caller_log)
                self.assertCleanEnd(self.run_tolv("1"))
                self.assertDisplay(*expected)
                self.assertEqual(caller_log, self.read("CALLERS.LOG"))

    def test_longest_log_starts_at_record_32767(self):
        caller_log = log(*[FILLER] * 32765, stats(), MAX) + b"x" * 31
        self.assertEqual(2097119, len(caller_log))
        self.node(caller_log, count="0")
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertDisplay(MAX_LINE)

    def test_log_past_32767_records_is_scanned(self):
        # 2,097,120 bytes, once too long: record 32768 is 32 bytes long and
        # its number even, so it is examined first.
        short = record("AB on at 01:02:03 from CD,  ")[:32]
        caller_log = (log(*[FILLER] * 32764, stats(), MAX,
                          record("  2400 BAUD,N")) + short)
        self.assertEqual(2097120, len(caller_log))
        self.node(caller_log, count="1")
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertDisplay(caller_line("AB ", "01:02:03", "CD", "2400 BAUD"),
                           MAX_LINE)

    def test_callers_control_bytes_reach_the_display_file_as_question_marks(
            self):
        # The header's escape sequences are the sysop's and stay; the
        # escapes and DELs (7Fh) a caller typed into a name or a place are
        # written as "?".
        evil = logon("EVIL \x1b[2J\x7f", "01:00:00", "\x1b[0mTO\x7fWN",
                     "2400")
        dropped = record("GONE \x1b[5m\x7f on at 02:00:00 from TOWN,  "
                         "2400 BAUD")
        self.node(log(FILLER, stats(), evil, record("Carrier dropped"),
                      stats(), dropped), header=b"\x1b[1mTOP\x1b[0m\r\n")
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertDisplay(b"\x1b[1mTOP\x1b[0m",
                           "GONE ?[5m? DROPPED CARRIER!!",
                           caller_line("EVIL ?[2J?", "01:00:00", "?[0mTO?WN",
                                       "2400 BAUD"))

    def test_declined_logons_are_passed_over(self):
        unavailable = logon("NAME UNAVAILABLE", "01:00:00", "NOWHERE", "300")
        # Would fail (name over 25, no "from", no "BAUD") but is declined.
        long_unavailable = record("A VERY LONG PREFIX NAME UNAVAILABLE X on at")
        other_case = logon("Name Unavailable", "02:00:00", "HERE", "1200")
        # No logon at all: the marker is matched exactly.
        capitals = record("CAPITALS On at 03:00:00 from X,  300 BAUD")
        self.node(log(FILLER, stats(), MAX, stats(), unavailable,
                      stats(), long_unavailable, stats(), other_case,
                      capitals))
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertDisplay(
            caller_line("Name Unavailable", "02:00:00", "HERE", "1200 BAUD"),
            MAX_LINE)

    def test_count_stops_the_list_after_count_plus_one_lines(self):
        caller_log, shown = callers_log(6)
        for count, listed in [("0", 1), ("2", 3), ("word", 1), ("-1", 1),
                              ("1.5", 3), ("100", 6)]:
            with self.subTest(count=count):
                self.node(caller_log, count=count)
                self.assertCleanEnd(
                    self.run_tolv("1"),
                    warned=[] if count.isdigit() else
                    [f'caller count (item 4): "{count}" '])
                self.assertDisplay(*shown[:listed])

    def test_list_ends_with_the_screen_at_21_lines(self):
        caller_log, shown = callers_log(25)
        for count in ["20", "21", "30"]:
            with self.subTest(count=count):
                self.node(caller_log, count=count)
                self.assertCleanEnd(self.run_tolv("1"))
                self.assertDisplay(*shown[:21])

    def test_logons_at_the_start_of_the_log_are_listed(self):
        cases = [
            ("logon at record 1", log(MAX), [MAX_LINE]),
            ("logon at record 2", log(stats(), MAX), [MAX_LINE]),
            ("logons at 1 and 3", log(caller(1)[0], stats(), MAX),
             [MAX_LINE, caller(1)[1]]),
        ]
        for name, caller_log, expected in cases:
            with self.subTest(name):
                self.node(caller_log)
                self.assertCleanEnd(self.run_tolv("1"))
                self.assertDisplay(*expected)

    def test_dropped_carrier_reported_instead_of_the_caller(self):
        dropped = record("*** Carrier dropped at 07:20:31")
        anna = logon("ANNA BERGQVIST", "06:12:44", "LAKEMOOR GA", "2400")
        self.node(log(FILLER, dropped, stats(), anna, stats(), MAX))
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertDisplay(MAX_LINE, "ANNA BERGQVIST DROPPED CARRIER!!")

    def test_only_an_exact_drop_marker_two_below_counts(self):
        anna = logon("ANNA BERGQVIST", "06:12:44", "LAKEMOOR GA", "2400")
        anna_line = caller_line("ANNA BERGQVIST", "06:12:44", "LAKEMOOR GA",
                                "2400 BAUD")
        for two_below, below in [(record("carrier dropped"), stats()),
                                 (record("Carrier  dropped"), stats()),
                                 (FILLER, record("Carrier dropped"))]:
            with self.subTest(two_below=two_below, below=below):
                self.node(log(FILLER, two_below, below, anna))
                self.assertCleanEnd(self.run_tolv("1"))
                self.assertDisplay(anna_line)

    def test_drop_line_at_the_stopping_row_does_not_run_on(self):
        dropped = record("Carrier dropped")
        caller_log, shown = callers_log(5)
        # Put a drop two below the second newest logon.
        records = [caller_log[i:i + 64] for i in range(0, len(caller_log), 64)]
        records[-5] = dropped
        self.node(log(*records), count="1")
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertDisplay(shown[0], "CALLER NUMBER 4 DROPPED CARRIER!!",
                           shown[3])


@tolv_e2e.needs_terminal
class ScreenTest(NodeTest):
    """Runs in an 80x25 terminal."""

    def node(self, caller_log, header=b"", **settings):
        self.put("TOLV1.CFG", config(**settings))
        self.put("HEADER.TXT", header)
        self.put("CALLERS.LOG", caller_log)

    def test_banner_and_list_rows(self):
        self.node(log(FILLER, stats(), MAX, stats(), ODA_BELOW, ODA))
        run = self.run_tolv("1", terminal=True)
        self.assertCleanEnd(run)
        credit, contact = tolv_e2e.console_lines()
        self.assertEqual([credit, contact, "", "", ODA_LINE, MAX_LINE] +
                         [""] * 19, [run.row(n) for n in range(1, 26)])
        self.assertEqual((7, 1), run.cursor)

    def test_full_list_scrolls_the_banner_away(self):
        caller_log, shown = callers_log(25)
        self.node(caller_log, count="30")
        run = self.run_tolv("1", terminal=True)
        self.assertCleanEnd(run)
        self.assertEqual(["", ""] + shown[:19] + [shown[19], "", "", shown[20]],
                         [run.row(n) for n in range(1, 26)])
        self.assertEqual((24, 1), run.cursor)

    def test_drop_messages_before_and_within_the_list(self):
        dropped = record("*** Carrier dropped")
        anna = logon("ANNA BERGQVIST", "06:12:44", "LAKEMOOR GA", "2400")
        # The newest logon is dropped (message on row 3, list line on row 5);
        # the next drop follows a caller line and shares its row.
        self.node(log(FILLER, dropped, stats(), anna, stats(), MAX, dropped,
                      stats(), ODA))
        run = self.run_tolv("1", terminal=True)
        self.assertCleanEnd(run)
        self.assertEqual("ODA V. SAMPLE dropped carrier!", run.row(3))
        self.assertEqual("ODA V. SAMPLE dropped carrier", run.row(5))
        self.assertEqual(MAX_LINE, run.row(6))
        self.assertEqual("ANNA BERGQVIST dropped carrier!", run.row(7))
        self.assertEqual(lines("ODA V. SAMPLE DROPPED CARRIER!!", MAX_LINE,
                               "ANNA BERGQVIST DROPPED CARRIER!!"),
                         self.read("DISPLAY.BBS")[5:-len(trailer())])

    def test_control_bytes_in_a_name_show_as_glyphs(self):
        evil = record(b"\x1b[2J\x1b]0;owned\x07\x9b31m on at 01:02:03 from X,  300 BAUD,N")
        self.node(log(FILLER, stats(), MAX, stats(), evil))
        run = self.run_tolv("1", terminal=True)
        self.assertCleanEnd(run)
        credit, _ = tolv_e2e.console_lines()
        self.assertEqual(credit, run.row(1))
        self.assertTrue(run.row(5).startswith("←[2J←]0;owned¢31m"),
                        run.row(5))
        self.assertEqual(MAX_LINE, run.row(6))


@tolv_e2e.needs_terminal
class FailureTest(NodeTest):
    """A failure: the report on the screen, the display file as it was (or
    empty, when the run made it), the caller log unchanged, no other
    file."""

    def node(self, caller_log=b"", header=b"TOP\r\n", **settings):
        self.put("TOLV1.CFG", config(**settings))
        self.put("HEADER.TXT", header)
        self.put("CALLERS.LOG", caller_log)

    def assertFailedRun(self, error_number, display, row=None, user=None,
                        changes=("DISPLAY.BBS",)):
        before = self.files()
        run = self.run_tolv("1", terminal=True, user=user)
        self.assertFailure(run, error_number, row)
        after = self.files()
        if display is None:
            self.assertNotIn("DISPLAY.BBS", after)
        else:
            self.assertEqual(display, after.get("DISPLAY.BBS"))
        for name in changes:
            before.pop(name, None)
            after.pop(name, None)
        self.assertEqual(before, after)
        return run

    def test_missing_configuration(self):
        run = self.assertFailedRun(53, None, row=2)
        self.assertEqual("", run.row(1))
        self.assertEqual({}, self.files())

    def test_configuration_of_four_items(self):
        self.node()
        self.put("TOLV1.CFG", lines("CALLERS.LOG", "DISPLAY.BBS", "HEADER.TXT",
                                    "10"))
        self.assertFailedRun(62, None, row=2)

    def test_count_beyond_single_precision(self):
        self.node(count="1E39")
        self.assertFailedRun(6, None, row=2)

    def test_missing_header(self):
        self.node()
        os.remove(os.path.join(self.dir, "HEADER.TXT"))
        self.assertFailedRun(53, b"")

    def test_display_file_named_as_a_file_the_run_reads(self):
        # Opening the display file empties it: the header, the caller log
        # or the configuration named as the display file (any spelling,
        # a link) is left alone, and so is a log that doesn't exist yet,
        # which would otherwise begin as display text.
        cases = [
            ("the header", "header.txt", True),
            ("the header by a hard link", "HARD.LNK", True),
            ("the header by a symbolic link", "SOFT.LNK", True),
            ("the caller log", "callers.log", True),
            ("a caller log yet to be created", "Callers.Log", False),
            ("the configuration", "./Tolv1.Cfg", True),
        ]
        for name, display, has_log in cases:
            with self.subTest(name):
                for stale in ("HARD.LNK", "SOFT.LNK", "CALLERS.LOG"):
                    if os.path.lexists(os.path.join(self.dir, stale)):
                        os.remove(os.path.join(self.dir, stale))
                self.node(caller_log=log(stats(), MAX), display=display)
                if not has_log:
                    os.remove(os.path.join(self.dir, "CALLERS.LOG"))
                os.link(os.path.join(self.dir, "HEADER.TXT"),
                        os.path.join(self.dir, "HARD.LNK"))
                os.symlink("HEADER.TXT", os.path.join(self.dir, "SOFT.LNK"))
                run = self.assertFailedRun(70, None, row=2)
                self.assertIn("position 127", run.stderr.decode())

    def test_header_ending_in_spaces(self):
        self.node(header=b"TOP\r\n   ")
        self.assertFailedRun(62, b"")

    def test_bad_display_paths(self):
        for display, error_number in [("NODIR\\DISPLAY.BBS", 76),
                                      ("HEADER.TXT\\DISPLAY.BBS", 76),
                                      ("", 64), ("lpt1:", 54), ("C:\\X", 68),
                                      ("DIS*.BBS", 64)]:
            with self.subTest(display=display):
                self.node(display=display)
                self.assertFailedRun(error_number, None, row=2)

    def test_directory_as_display_file(self):
        self.node()
        os.mkdir(os.path.join(self.dir, "DISPLAY.BBS"))
        self.assertFailedRun(75, None, row=2)

    def test_read_only_display_file_keeps_its_content(self):
        # No write permission for anyone is the read-only attribute, for
        # root (who may write any file) as for anyone else.
        self.node()
        self.put("DISPLAY.BBS", b"{NS\r\nyesterday's list\r\n")
        os.chmod(os.path.join(self.dir, "DISPLAY.BBS"), 0o444)
        self.assertFailedRun(75, b"{NS\r\nyesterday's list\r\n", row=2)

    def test_malformed_logon_after_list_lines(self):
        long_name = record("A NAME OF TWENTY-SIX CHARS on at 01:02:03 from X,  300 BAUD")
        self.node(log(FILLER, stats(), long_name, stats(), MAX, stats(),
                      ODA_BELOW, ODA))
        # The console shows what the scan found before the failure; the
        # display file keeps the last good list.
        self.put("DISPLAY.BBS", b"{NS\r\nyesterday's list\r\n")
        run = self.assertFailedRun(5, b"{NS\r\nyesterday's list\r\n", row=8)
        self.assertEqual(ODA_LINE, run.row(5))
        self.assertEqual(MAX_LINE, run.row(6))

    def test_drop_of_a_logon_that_begins_with_the_marker(self):
        bare = record("on at 01:02:03 from HERE,  300 BAUD")
        self.node(log(FILLER, record("Carrier dropped"), stats(), bare))
        self.assertFailedRun(5, b"")


if __name__ == "__main__":
    tolv_e2e.main()
