"""Whole for every reader: a board shows the display file to callers on
other nodes without taking the run's hold, and a run may be killed at any
moment, even by SIGKILL; a reader finds one whole list or the other,
never a mix.  And a board that appends its log in small writes is never
read half-way through a record.

Each trial prints what it saw, k of n, on standard error.  TOLV_TRIALS=full
makes them as long as a measurement needs (a million reads, a thousand
kills); the suite runs shorter ones."""
import os
import random
import signal
import subprocess
import threading
import time

import tolv_e2e
from records import log, record
from tolv_e2e import NodeTest, caller, config, lines

FILLER = record("*** Node 1 event")
STATS = record("  Calls: 12  Security: 20")
IS_FULL = os.environ.get("TOLV_TRIALS") == "full"


class TwoListsTest(NodeTest):
    """A node whose runs alternate between two lists of different lengths,
    so that a mix of them (the new text with the old one's tail) shows."""

    HEADER_LINES = (400, 40)

    def setUp(self):
        super().setUp()
        self.put("TOLV1.CFG", config(blanks="1"))
        self.put("CALLERS.LOG", log(FILLER, STATS, caller(1)[0], STATS,
                                    caller(2)[0]))
        self.headers = [
            b"".join(b"%04d Recent callers of the board\r\n" % i
                     for i in range(count))
            for count in self.HEADER_LINES]
        self.lists = []
        for header in self.headers:
            self.put("HEADER.TXT", header)
            self.assertCleanEnd(self.run_tolv("1"))
            self.lists.append(self.read("DISPLAY.BBS"))
        self.assertNotEqual(len(self.lists[0]), len(self.lists[1]))

    def start(self, which):
        """Starts a run that writes list `which`."""
        self.put("HEADER.TXT", self.headers[which])
        return subprocess.Popen([tolv_e2e.tolv_path(), "1"], cwd=self.dir,
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL,
                                start_new_session=True)

    def leftovers(self):
        own = {"TOLV1.CFG", "HEADER.TXT", "CALLERS.LOG", "DISPLAY.BBS"}
        return sorted(set(os.listdir(self.dir)) - own)


class ReaderTest(TwoListsTest):
    def test_a_reader_without_the_hold_reads_one_whole_list(self):
        reads = 1_000_000 if IS_FULL else 100_000
        path = os.path.join(self.dir, "DISPLAY.BBS")
        stop = threading.Event()
        seen = {"reads": 0, "neither": 0}

        def reader():
            whole = set(self.lists)
            while not stop.is_set():
                fd = os.open(path, os.O_RDONLY)
                try:
                    data = os.read(fd, 1 << 20)
                finally:
                    os.close(fd)
                seen["reads"] += 1
                if data not in whole:
                    seen["neither"] += 1

        thread = threading.Thread(target=reader)
        thread.start()
        runs = 0
        try:
            while seen["reads"] < reads:
                process = self.start(runs % 2)
                process.wait(timeout=60)
                self.assertEqual(0, process.returncode)
                runs += 1
        finally:
            stop.set()
            thread.join()
        print(f"{seen['neither']} of {seen['reads']} reads were neither "
              f"list, over {runs} runs", file=os.sys.stderr)
        self.assertEqual(0, seen["neither"])
        self.assertEqual([], self.leftovers())


class KillTest(TwoListsTest):
    # Long lists, so that the writing takes a while and kills land in it:
    # 4 MB and 400 KB for a measurement.
    HEADER_LINES = (120_000, 12_000) if IS_FULL else (4000, 400)

    def test_a_kill_at_any_moment_leaves_one_whole_list(self):
        runs = 1000 if IS_FULL else 200
        # How long a run takes here, to spread the kills over it.
        started = time.monotonic()
        self.start(0).wait(timeout=60)
        span = max(time.monotonic() - started, 0.002)
        rng = random.Random(20270101)
        counts = {"as it was": 0, "the new list": 0, "neither": 0}
        for attempt in range(runs):
            which = attempt % 2
            before = self.read("DISPLAY.BBS")
            process = self.start(which)
            time.sleep(rng.uniform(0, 1.5 * span))
            try:
                process.send_signal(signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait(timeout=60)
            after = self.read("DISPLAY.BBS")
            if after == self.lists[which]:
                counts["the new list"] += 1
            elif after == before and after in self.lists:
                counts["as it was"] += 1
            else:
                counts["neither"] += 1
        print(f"SIGKILL, {runs} runs: {counts}", file=os.sys.stderr)
        self.assertEqual(0, counts["neither"])
        # What a killed run left beside the file, the next run removes.
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertEqual([], self.leftovers())


class AppendingBoardTest(NodeTest):
    """The board appends its log while runs go on beside it, a record in
    8-byte writes, as a buffered writer may flush it."""

    RUNS = 200

    # How long a run looks for a part record to grow before it takes the
    # record as one a board left so (callerlog/caller_log.h).
    FIRST_LOOK = 0.010

    def test_a_record_being_written_is_waited_for(self):
        self.put("TOLV1.CFG", config(count="5"))
        self.put("HEADER.TXT", b"TOP\r\n")
        self.put("CALLERS.LOG", log(FILLER))
        path = os.path.join(self.dir, "CALLERS.LOG")
        stop = threading.Event()
        expected = {}
        written = []  # when each write ended, on the monotonic clock

        def board():
            number = 1
            with open(path, "ab", buffering=0) as f:
                while not stop.is_set() and number < 3600:
                    logon, line = caller(number)
                    expected[line.encode()] = number
                    for record_bytes in (STATS, logon):
                        for at in range(0, len(record_bytes), 8):
                            f.write(record_bytes[at:at + 8])
                            written.append(time.monotonic())
                            time.sleep(0.0002)
                    number += 1

        def board_paused(started, ended):
            # Whether the board stopped writing for longer than a run looks
            # while the run went on: a loaded machine's pause, after which a
            # run rightly takes a part record as one left so.
            times = [t for t in written if started - 1 <= t <= ended]
            return any(b - a > self.FIRST_LOOK for a, b in
                       zip(times, times[1:]) if b >= started and a <= ended)

        thread = threading.Thread(target=board)
        thread.start()
        failed, paused, torn = [], [], []
        try:
            for attempt in range(self.RUNS):
                started = time.monotonic()
                run = self.run_tolv("1")
                ended = time.monotonic()
                if run.code != 0:
                    error = run.stderr.decode(errors="replace")
                    if (error.startswith("tolv: error 5 at position 230")
                            and board_paused(started, ended)):
                        paused.append(error)
                    else:
                        failed.append(error)
                    continue
                listed = self.read("DISPLAY.BBS").split(b"\r\n")[2:]
                for line in listed:
                    if line.startswith(b"CALLER") and line not in expected:
                        torn.append(line)
        finally:
            stop.set()
            thread.join()
        print(f"{len(failed)} of {self.RUNS} runs failed, {len(paused)} more "
              f"where the board paused, {len(torn)} torn lines",
              file=os.sys.stderr)
        self.assertEqual([], failed)
        self.assertEqual([], torn)
        # A pause now and then, never most runs.
        self.assertLess(len(paused), self.RUNS // 10)


if __name__ == "__main__":
    tolv_e2e.main()
