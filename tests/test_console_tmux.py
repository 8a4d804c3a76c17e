"""What tolv shows on a real terminal: an 80x25 tmux pane.

    python3 tests/test_console_tmux.py <path to tolv>

Every run is compared as the whole screen, all 25 rows, plus the cursor,
and where it matters the attributes of its cells.  Skipped, with a message,
where tmux is not installed.
"""
import os
import shlex
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tmux_screen  # noqa: E402
import tolv_e2e  # noqa: E402
from records import log, logon, record  # noqa: E402

TOLV = None  # set from the command line

USAGE_MESSAGE = "You MUST Include your NODE Number in the command line!!!"
USAGE_EXAMPLE = "I.E.  TOLV0425 1 "
# What an earlier command may leave the terminal in: bold, red on blue,
# and the line-drawing set as both character sets, the second in use.
COLOURED = "\033[1;31;44m"
LINE_DRAWING = "\033(0\033)0\016"


def screen(*rows):
    """The 25 rows of a screen whose first rows are `rows`, the rest blank."""
    padded = [row.ljust(tmux_screen.COLUMNS) for row in rows]
    return padded + [" " * tmux_screen.COLUMNS] * (tmux_screen.ROWS - len(rows))


@tolv_e2e.needs_terminal
@unittest.skipUnless(tmux_screen.available(),
                     "tmux is not installed: the terminal tests are skipped")
class ConsoleOnATerminal(unittest.TestCase):

    def setUp(self):
        self.node = tempfile.mkdtemp(prefix="tolv-node-")
        self.outside = tempfile.mkdtemp(prefix="tolv-out-")
        self.addCleanup(shutil.rmtree, self.node, True)
        self.addCleanup(shutil.rmtree, self.outside, True)

    def run_tolv(self, *args, redirected=False):
        """Runs tolv in the node directory; with `redirected`, its
        standard output and error go to files, whose bytes are returned."""
        command = [TOLV, *args]
        out = os.path.join(self.outside, "stdout")
        err = os.path.join(self.outside, "stderr")
        if redirected:
            command = ["sh", "-c", f"{shlex.join(command)} >{shlex.quote(out)}"
                       f" 2>{shlex.quote(err)}"]
        rows, cursor_row, cursor_col = tmux_screen.run_in_pane(
            command, cwd=self.node)
        streams = None
        if redirected:
            with open(out, "rb") as f_out, open(err, "rb") as f_err:
                streams = (f_out.read(), f_err.read())
        return rows, (cursor_row, cursor_col), streams

    def put(self, name, data):
        with open(os.path.join(self.node, name), "wb") as f:
            f.write(data)

    def run_after_colours(self, *args):
        """Runs tolv in a terminal an earlier command left bold red on
        blue and drawing lines; returns the rows, the cursor and the cells'
        attributes."""
        command = (f"printf '{COLOURED}{LINE_DRAWING}'; "
                   f"{shlex.join([TOLV, *args])}")
        rows, cursor_row, cursor_col, attributes = tmux_screen.run_in_pane(
            ["sh", "-c", command], cwd=self.node, attributes=True)
        return rows, (cursor_row, cursor_col), attributes

    def assertScreen(self, want_rows, want_cursor, rows, cursor):
        shown = "\n".join(f"{n:2}|{row}|" for n, row in enumerate(rows, 1))
        self.assertEqual(want_rows, rows, "the pane shows:\n" + shown)
        self.assertEqual(want_cursor, cursor, "the pane shows:\n" + shown)

    def test_usage_screen(self):
        for redirected in (False, True):
            with self.subTest(redirected=redirected):
                rows, cursor, streams = self.run_tolv(redirected=redirected)
                # Row 1 holds only the bell: it sounds and shows nothing.
                self.assertScreen(
                    screen("", USAGE_MESSAGE, "", USAGE_EXAMPLE), (5, 1),
                    rows, cursor)
                # On the terminal the screen says it all; a log gets a line.
                if redirected:
                    self.assertEqual(
                        (b"", b"tolv: the node number is missing "
                              b"(see tolv --help)\n"), streams)
                self.assertEqual([], os.listdir(self.node))

    def test_colours_and_lines_left_by_an_earlier_command_are_not_shown(self):
        self.put("TOLV1.CFG", tolv_e2e.config())
        self.put("HEADER.TXT", b"WELCOME\r\n")
        self.put("CALLERS.LOG", log(
            record("*** Node 1 event"), record("  Calls: 1"),
            logon("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400"),
            record("  Calls: 2")))
        credit, contact = tolv_e2e.console_lines()
        max_line = tolv_e2e.caller_line("MAX EXAMPLE", "21:47:09",
                                        "MAPLEVALE QX", "2400 BAUD")
        runs = [
            (("1",), screen(credit, contact, "", "", max_line), (6, 1)),
            ((), screen("", USAGE_MESSAGE, "", USAGE_EXAMPLE), (5, 1)),
        ]
        for args, want_rows, want_cursor in runs:
            with self.subTest(args=args):
                rows, cursor, attributes = self.run_after_colours(*args)
                self.assertScreen(want_rows, want_cursor, rows, cursor)
                coloured = [f"row {row}, column {column}: {cell} "
                            f"{attribute!r}"
                            for row, (text, cells) in
                            enumerate(zip(rows, attributes), 1)
                            for column, (cell, attribute) in
                            enumerate(zip(text, cells), 1) if attribute]
                self.assertEqual([], coloured[:10],
                                 f"{len(coloured)} cells are not normal")

    def test_failure_report_for_a_missing_node_configuration(self):
        node = os.path.realpath(self.node)
        line = (f'tolv: error 53 at position 102: file not found: '
                f'configuration "TOLV1.CFG" ({node}/TOLV1.CFG)')
        # The line as the 80-column pane wraps it.
        wrapped = [line[i:i + tmux_screen.COLUMNS]
                   for i in range(0, len(line), tmux_screen.COLUMNS)]
        for redirected in (False, True):
            with self.subTest(redirected=redirected):
                rows, cursor, streams = self.run_tolv("1",
                                                      redirected=redirected)
                report = rows[1].rstrip()
                self.assertTrue(report.startswith("Error 53 "), report)
                # The cleared screen and the report on row 2; then the
                # error line on the next row, where standard error is the
                # terminal, and the cursor at the start of a fresh line.
                if redirected:
                    self.assertScreen(screen("", report), (3, 1), rows, cursor)
                    self.assertEqual((b"", line.encode() + b"\n"), streams)
                else:
                    self.assertScreen(screen("", report, *wrapped),
                                      (3 + len(wrapped), 1), rows, cursor)
                self.assertEqual([], os.listdir(self.node))


def main():
    global TOLV
    if len(sys.argv) < 2:
        sys.exit("usage: test_console_tmux.py <path to tolv>")
    TOLV = os.path.abspath(sys.argv.pop(1))
    os.environ["TOLV"] = TOLV  # for the build's texts (tolv_e2e)
    tolv_e2e.isolate_from_the_machine()
    if not tmux_screen.available():
        print("tmux is not installed: skipping the terminal tests",
              file=sys.stderr)
    tolv_e2e.run_tests()


if __name__ == "__main__":
    main()
