"""What tolv shows on a real terminal: an 80x25 tmux pane.

    python3 tests/test_console_tmux.py <path to tolv>

Every run is compared as the whole screen, all 25 rows, plus the cursor.
Skipped, with a message, where tmux is not installed.
"""
import os
import shlex
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tmux_screen  # noqa: E402

TOLV = None  # set from the command line

USAGE_MESSAGE = "You MUST Include your NODE Number in the command line!!!"
USAGE_EXAMPLE = "I.E.  TOLV0425 1 "


def screen(*rows):
    """The 25 rows of a screen whose first rows are `rows`, the rest blank."""
    padded = [row.ljust(tmux_screen.COLUMNS) for row in rows]
    return padded + [" " * tmux_screen.COLUMNS] * (tmux_screen.ROWS - len(rows))


@unittest.skipUnless(tmux_screen.available(),
                     "tmux is not installed: the terminal tests are skipped")
class ConsoleOnATerminal(unittest.TestCase):

    def setUp(self):
        self.node = tempfile.mkdtemp(prefix="tolv-node-")
        self.outside = tempfile.mkdtemp(prefix="tolv-out-")
        self.addCleanup(shutil.rmtree, self.node, True)
        self.addCleanup(shutil.rmtree, self.outside, True)

    def run_tolv(self, *args, redirected=False):
        """Runs tolv in the empty node directory; with `redirected`, its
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

    def test_failure_report_for_a_missing_node_configuration(self):
        for redirected in (False, True):
            with self.subTest(redirected=redirected):
                rows, cursor, streams = self.run_tolv("1",
                                                      redirected=redirected)
                report = rows[1].rstrip()
                self.assertTrue(report.startswith("Error 53 "), report)
                # The cleared screen, the report on row 2 and the cursor
                # right after it: no line end follows the report.
                self.assertScreen(screen("", report), (2, len(report) + 1),
                                  rows, cursor)
                if redirected:
                    node = os.path.realpath(self.node).encode()
                    self.assertEqual(
                        (b"", b"tolv: error 53 at position 102: file not "
                              b"found: configuration \"TOLV1.CFG\" (" +
                              node + b"/TOLV1.CFG)\n"), streams)
                self.assertEqual([], os.listdir(self.node))


def main():
    global TOLV
    if len(sys.argv) < 2:
        sys.exit("usage: test_console_tmux.py <path to tolv>")
    TOLV = os.path.abspath(sys.argv.pop(1))
    if not tmux_screen.available():
        print("tmux is not installed: skipping the terminal tests",
              file=sys.stderr)
    unittest.main()


if __name__ == "__main__":
    main()
