"""A sysop's own board: its texts from the environment, --no-console for a
board in the same terminal, and standard error as the journal reads it."""
import os
import subprocess

import tmux_screen
import tolv_e2e
from records import log, logon, record
from tolv_e2e import CRLF, NodeTest, caller_line, config, lines

HEADER = b"WELCOME\r\n"
LOG = log(record("  Calls: 1"),
          logon("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400"),
          record("  Calls: 2"))
MAX = caller_line("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400 BAUD")


class OwnBoardTest(NodeTest):
    def node(self):
        self.put("TOLV1.CFG", config(blanks="0"))
        self.put("HEADER.TXT", HEADER)
        self.put("CALLERS.LOG", LOG)

    @tolv_e2e.needs_terminal
    def test_the_boards_texts_come_from_the_environment(self):
        self.node()
        texts = {
            # CP437 and ANSI as the board shows them; environment values
            # are bytes, so Latin-1 carries each one through unchanged.
            "TOLV_FILE_CREDIT": "\x1b[1;33mThe Harbour BBS\x1b[0m \xb0\xb1\xb2",
            "TOLV_FILE_CONTACT": "",
            "TOLV_CONSOLE_CREDIT": "Harbour \xdb callers",
            "TOLV_CONSOLE_CONTACT": "555-0188  300-19200 BAUD",
        }
        env = {name: os.fsdecode(value.encode("latin-1"))
               for name, value in texts.items()}
        run = self.run_tolv("1", env=env, terminal=tmux_screen.available())
        self.assertEqual(0, run.code, run.stderr)
        self.assertEqual(
            lines("{NS", "WELCOME", MAX,
                  texts["TOLV_FILE_CREDIT"].encode("latin-1"), "", "{PB"),
            self.read("DISPLAY.BBS"))
        if run.rows is not None:
            self.assertEqual("Harbour \u2588 callers", run.row(1))
            self.assertEqual("555-0188  300-19200 BAUD", run.row(2))

    def test_a_text_that_is_no_line_of_its_own_is_refused(self):
        self.node()
        before = self.files()
        for name, value, says in [
                ("TOLV_FILE_CONTACT", "Call us\nnow", "holds a line end"),
                ("TOLV_CONSOLE_CREDIT", "=" * 80, "is 80 characters long")]:
            with self.subTest(name):
                run = self.run_tolv("1", env={name: value})
                self.assertEqual(2, run.code)
                self.assertRegex(run.stderr.decode(),
                                 rf"\Atolv: {name} {says}[^\n]*\n\Z")
                self.assertEqual(before, self.files())

    @tolv_e2e.needs_terminal
    def test_no_console_draws_nothing_in_the_terminal(self):
        if not tmux_screen.available():
            self.skipTest("tmux is not installed")
        self.node()
        run = self.run_tolv("--no-console", "1", terminal=True,
                            streams_on_terminal=True)
        self.assertEqual(0, run.code)
        self.assertEqual([""] * 25, [run.row(n) for n in range(1, 26)])
        self.assertTrue(self.read("DISPLAY.BBS").startswith(
            lines("{NS", "WELCOME", MAX)))
        # A failure is told on standard error, here the terminal.
        os.remove(os.path.join(self.dir, "HEADER.TXT"))
        run = self.run_tolv("--no-console", "1", terminal=True,
                            streams_on_terminal=True)
        self.assertEqual(1, run.code)
        self.assertTrue(run.row(1).startswith(
            "tolv: error 53 at position 122: file not found: header"),
            run.rows[:3])

    def test_the_journal_reads_each_lines_priority(self):
        self.node()
        os.remove(os.path.join(self.dir, "CALLERS.LOG"))
        stream = os.path.join(self.out, "journal")
        for missing, want in [(None, b"<4>tolv: warning: caller log: does "
                                        b"not exist"),
                              ("HEADER.TXT", b"<3>tolv: error 53 at position ")]:
            with self.subTest(missing=missing):
                if missing:
                    os.remove(os.path.join(self.dir, missing))
                with open(stream, "wb") as journal:
                    status = os.fstat(journal.fileno())
                    env = {**os.environ, "JOURNAL_STREAM":
                           f"{status.st_dev}:{status.st_ino}"}
                    subprocess.run([tolv_e2e.tolv_path(), "1"], cwd=self.dir,
                                   stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=journal,
                                   env=env, start_new_session=True, timeout=60)
                with open(stream, "rb") as journal:
                    written = journal.read()
                self.assertTrue(written.startswith(want), written)
                self.assertEqual(1, written.count(b"\n"))
        # Anywhere else, no prefix.
        run = self.run_tolv("1")
        self.assertTrue(run.stderr.startswith(b"tolv: error 53 "), run.stderr)


if __name__ == "__main__":
    tolv_e2e.main()
