"""The display file is whole or untouched: a run that fails, or is killed,
before it has every line leaves the board's last good list as it was (a
display file the run made stays empty), and the file is held only for the
moment it is written, so a slow read keeps no other node waiting."""
import os
import random
import signal
import subprocess
import threading
import time

import tolv_e2e
from records import log, logon, record
from tolv_e2e import CRLF, NodeTest, caller, config, lines, trailer

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "examples", "node1")
STATS = record("  Calls: 12  Security: 20")
FILLER = record("*** Node 1 event")
YESTERDAY = (b"{NS\r\nYesterday's callers\r\nSOMEBODY\r\n\r\n"
             b"Recent callers of the board\r\n{PB\r\n")


def sample_log():
    """The sample node's caller log."""
    with open(os.path.join(SAMPLE, "CALLERS.LOG"), "rb") as f:
        return f.read()


def trickle(fifo, pause, stop):
    """Writes a byte to `fifo` every `pause` seconds until `stop` is set.
    The pipe is opened for reading and writing at once, so that it has a
    writer before tolv opens it, and tolv never reads an end of data."""
    fd = os.open(fifo, os.O_RDWR)
    try:
        while not stop.wait(pause):
            os.write(fd, b"x")
    finally:
        os.close(fd)


class FailedRunTest(NodeTest):
    """Each failure after the display file's open: the error and place it
    always had, and the display file as it was."""

    def node(self, caller_log, header=b"WELCOME\r\n", **settings):
        self.put("TOLV1.CFG", config(**settings))
        self.put("HEADER.TXT", header)
        self.put("CALLERS.LOG", caller_log)

    def test_each_failure_keeps_the_last_good_list(self):
        good_log = log(FILLER, STATS, caller(1)[0], STATS, caller(2)[0])
        too_long = record("A NAME OF TWENTY-SIX CHARS on at 01:02:03 from "
                          "X,  300 BAUD")
        cases = [
            # (what, set-up of the node, error, position)
            ("a missing header", lambda: os.remove(self.path("HEADER.TXT")),
             53, 122),
            ("a header that is a directory",
             lambda: (os.remove(self.path("HEADER.TXT")),
                      os.mkdir(self.path("HEADER.TXT"))), 75, 122),
            ("a log that is a directory",
             lambda: (os.remove(self.path("CALLERS.LOG")),
                      os.mkdir(self.path("CALLERS.LOG"))), 75, 201),
            ("a 26-character name in the newest logon",
             lambda: self.put("CALLERS.LOG", good_log + STATS + too_long),
             5, 226),
            ("a blank-line count beyond 16 bits",
             lambda: self.put("TOLV1.CFG", config(blanks="40000")), 6, 130),
        ]
        for what, spoil, error_number, position in cases:
            for is_there in (True, False):
                with self.subTest(what, display_there=is_there):
                    self.clear()
                    self.node(good_log)
                    spoil()
                    if is_there:
                        self.put("DISPLAY.BBS", YESTERDAY)
                    run = self.run_tolv("1")
                    self.assertEqual(position,
                                     self.assertFailure(run, error_number))
                    self.assertEqual(YESTERDAY if is_there else b"",
                                     self.read("DISPLAY.BBS"))
                    self.assertEqual([], self.leftovers())
        # Mended, the next run writes the list as always.
        self.clear()
        self.node(good_log)
        self.put("DISPLAY.BBS", YESTERDAY)
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertEqual(lines("{NS", "WELCOME", caller(2)[1], caller(1)[1]) +
                         trailer(0), self.read("DISPLAY.BBS"))

    def test_a_line_added_at_the_top_of_the_configuration(self):
        # The slip that moves every item down: the display file's item names
        # the board's own caller log, which holds no list and is refused
        # before anything is made or read.
        board = sample_log()
        self.put("CALLERS.LOG", board)
        self.put("HEADER.TXT", b"WELCOME\r\n")
        self.put("TOLV1.CFG", lines("; node 1", "CALLERS.LOG", "DISPLAY.BBS",
                                    "HEADER.TXT", "10"))
        before = self.files()
        run = self.run_tolv("1")
        self.assertEqual(127, self.assertFailure(run, 75))
        self.assertIn(f'display file "CALLERS.LOG" ({self.dir}/CALLERS.LOG); '
                      f"it holds {len(board):,} bytes that are not a list of "
                      "callers", run.stderr.decode())
        self.assertEqual(before, self.files())
        # And --check says what a run would refuse.
        check = self.run_tolv("--check", "1")
        self.assertEqual(1, check.code)
        self.assertIn(f"display file: exists, but a run refuses to replace "
                      f"it: it holds {len(board):,} bytes that are not a list "
                      "of callers", check.stdout.decode())
        self.assertEqual(before, self.files())

    def path(self, name):
        return os.path.join(self.dir, name)

    def clear(self):
        for root, dirs, files in os.walk(self.dir, topdown=False):
            for name in files:
                os.remove(os.path.join(root, name))
            for name in dirs:
                os.rmdir(os.path.join(root, name))

    def leftovers(self):
        """Files beside the node's own that a run must not leave."""
        own = {"TOLV1.CFG", "HEADER.TXT", "CALLERS.LOG", "DISPLAY.BBS"}
        return sorted(set(os.listdir(self.dir)) - own)


class KilledRunTest(NodeTest):
    """Runs killed at random moments, SIGKILL too: the display file is as
    it was, or whole; never a part of the new list, and nothing is left
    beside it once the next run is done."""

    RUNS = 200

    def test_a_kill_lands_before_the_file_is_touched_or_after_it_is_whole(
            self):
        # A long header makes the write take a while, so that kills land
        # in it as well as before and after.
        header = b"".join(b"%05d Recent callers of the board\r\n" % i
                          for i in range(4000))
        self.put("HEADER.TXT", header)
        self.put("CALLERS.LOG", log(FILLER, STATS, caller(1)[0], STATS,
                                    caller(2)[0]))
        self.put("TOLV1.CFG", config(blanks="1"))
        self.put("DISPLAY.BBS", YESTERDAY)
        self.assertCleanEnd(self.run_tolv("1"))
        whole = self.read("DISPLAY.BBS")
        self.assertTrue(whole.endswith(b"{PB\r\n"))
        rng = random.Random(20261224)
        tolv = tolv_e2e.tolv_path()
        # How long a run takes here, to spread the kills over it.
        started = time.monotonic()
        self.assertCleanEnd(self.run_tolv("1"))
        span = max(time.monotonic() - started, 0.002)
        for name in ("SIGTERM", "SIGINT", "SIGHUP", "SIGKILL"):
            sent = getattr(signal, name)
            counts = {"as it was": 0, "whole": 0, "part": 0}
            for _ in range(self.RUNS):
                self.put("DISPLAY.BBS", YESTERDAY)
                process = subprocess.Popen(
                    [tolv, "1"], cwd=self.dir, stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                    start_new_session=True)
                time.sleep(rng.uniform(0, 1.5 * span))
                try:
                    process.send_signal(sent)
                except ProcessLookupError:
                    pass
                process.wait(timeout=60)
                display = self.read("DISPLAY.BBS")
                if display == YESTERDAY:
                    counts["as it was"] += 1
                elif display == whole:
                    counts["whole"] += 1
                else:
                    counts["part"] += 1
            print(f"{name}: {counts}", file=os.sys.stderr)
            self.assertEqual(0, counts["part"], name)
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertEqual({"TOLV1.CFG", "HEADER.TXT", "CALLERS.LOG",
                          "DISPLAY.BBS"}, set(os.listdir(self.dir)))


class SharedDisplayFileTest(NodeTest):
    """The display file is held only while it is written."""

    def shared_node(self, node, caller_log, header=None):
        self.put(f"{node}/TOLV1.CFG",
                 config(display="..\\RECENT.BBS", header="HEADER.TXT"))
        if header is not None:
            self.put(f"{node}/HEADER.TXT", header)
        self.put(f"{node}/CALLERS.LOG", caller_log)
        return os.path.join(self.dir, node)

    def run_beside(self, slow_node):
        """Starts tolv on `slow_node`, then runs the quick node beside it;
        returns how long the quick run took and whether the slow one was
        still going when it ended."""
        quick = self.shared_node("quick", log(FILLER, STATS, caller(1)[0]),
                                 b"QUICK\r\n")
        tolv = tolv_e2e.tolv_path()
        slow = subprocess.Popen([tolv, "1"], cwd=slow_node,
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL,
                                start_new_session=True)
        self.addCleanup(lambda: slow.poll() is None and slow.kill())
        time.sleep(0.2)
        started = time.monotonic()
        done = subprocess.run([tolv, "1"], cwd=quick, capture_output=True,
                              stdin=subprocess.DEVNULL,
                              start_new_session=True, timeout=60)
        took = time.monotonic() - started
        overlapped = slow.poll() is None
        self.assertEqual((0, b""), (done.returncode, done.stderr))
        slow.wait(timeout=60)
        return took, overlapped

    def test_a_long_scan_keeps_no_other_node_waiting(self):
        # 8 GiB without a logon, a hole left by a crashed copy.
        slow = self.shared_node("slow", b"", b"SLOW\r\n")
        with open(os.path.join(slow, "CALLERS.LOG"), "r+b") as f:
            f.truncate(8 << 30)
        took, overlapped = self.run_beside(slow)
        print(f"quick run {took:.3f} s, the scan still going: {overlapped}",
              file=os.sys.stderr)
        self.assertLess(took, 2.0)

    def test_a_header_that_trickles_keeps_no_other_node_waiting(self):
        slow = self.shared_node("slow", log(FILLER))
        fifo = os.path.join(slow, "HEADER.TXT")
        os.mkfifo(fifo)
        stop = threading.Event()
        writer = threading.Thread(target=trickle, args=(fifo, 1.0, stop))
        writer.start()
        self.addCleanup(writer.join)
        self.addCleanup(stop.set)
        took, overlapped = self.run_beside(slow)
        self.assertTrue(overlapped)
        self.assertLess(took, 2.0)


class TricklingHeaderTest(NodeTest):
    def test_a_header_that_gives_a_byte_every_3_seconds_ends_in_10(self):
        self.put("TOLV1.CFG", config())
        self.put("CALLERS.LOG", log(FILLER))
        self.put("DISPLAY.BBS", YESTERDAY)
        fifo = os.path.join(self.dir, "HEADER.TXT")
        os.mkfifo(fifo)
        stop = threading.Event()
        writer = threading.Thread(target=trickle, args=(fifo, 3.0, stop))
        writer.start()
        started = time.monotonic()
        run = self.run_tolv("1")
        took = time.monotonic() - started
        stop.set()
        writer.join()
        position = self.assertFailure(run, 57)
        self.assertIn(position, (123, 124))
        self.assertGreaterEqual(took, 9.5)
        self.assertLess(took, 12.5)
        self.assertEqual(YESTERDAY, self.read("DISPLAY.BBS"))


if __name__ == "__main__":
    tolv_e2e.main()
