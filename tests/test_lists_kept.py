"""A run that fails changes no list: when --json's file can't be written
whole, the display file is as it was too.  And a header that a program
feeds without end, or /dev/urandom, is read in bounded time and memory: the
run ends within its deadline, its list whole or the old one kept."""
import os
import re
import shutil
import subprocess
import threading
import time

import tolv_e2e
from records import log, record
from tolv_e2e import CRLF, NodeTest, caller, config

FILLER = record("*** Node 1 event")
STATS = record("  Calls: 12  Security: 20")
YESTERDAY = (b"{NS\r\nYesterday's callers\r\nSOMEBODY\r\n\r\n"
             b"Recent callers of the board\r\n{PB\r\n")
ERROR_LINE = r"tolv: error \d+ at position \d+: [^\n]+\n"


def calls(first, last):
    return log(FILLER, *(part for number in range(first, last + 1)
                         for part in (STATS, caller(number)[0])))


class JsonSizeLimitTest(NodeTest):
    LIMIT = 2000

    def test_a_json_over_the_size_limit_leaves_both_lists(self):
        if shutil.which("prlimit") is None:
            self.skipTest("prlimit (util-linux) is not installed")
        self.put("TOLV1.CFG", config(count="20"))
        self.put("HEADER.TXT", b"WELCOME\r\n")
        self.put("CALLERS.LOG", calls(1, 3))
        self.assertCleanEnd(self.run_tolv("--json", "callers.json", "1"))
        # The board takes 27 calls more: 21 to list.
        self.put("CALLERS.LOG", calls(1, 30))
        before = self.files()
        run = self.run_under(["prlimit", f"--fsize={self.LIMIT}"],
                             "--json", "callers.json", "1")
        self.assertFailure(run, 61)
        self.assertEqual(before, self.files())
        # The display file's new list fits in the limit, the JSON's doesn't.
        self.assertCleanEnd(self.run_tolv("--json", "callers.json", "1"))
        self.assertLess(len(self.read("DISPLAY.BBS")), self.LIMIT)
        self.assertGreater(len(self.read("callers.json")), self.LIMIT)
        self.assertNotEqual(before["DISPLAY.BBS"], self.read("DISPLAY.BBS"))

    def run_under(self, prefix, *args):
        done = subprocess.run([*prefix, tolv_e2e.tolv_path(), *args],
                              cwd=self.dir, stdin=subprocess.DEVNULL,
                              capture_output=True, start_new_session=True,
                              timeout=60)
        return tolv_e2e.Run(done.returncode, done.stdout, done.stderr)


def feed(fifo, stop):
    """Writes short CR LF-ended lines to `fifo` as fast as the pipe takes
    them, until `stop` is set.  Opened for reading and writing at once, so
    that it has a writer before tolv opens it, and tolv never reads an end
    of data."""
    lines = b"".join(b"LINE %05d OF A HEADER THAT NEVER ENDS\r\n" % n
                     for n in range(1000))
    fd = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
    at = 0
    try:
        while not stop.is_set():
            try:
                at = (at + os.write(fd, lines[at:])) % len(lines)
            except BlockingIOError:
                time.sleep(0.0001)
    finally:
        os.close(fd)


class EndlessHeaderTest(NodeTest):
    DEADLINE = 13.0         # the 10 s of the run's own, and some slack
    MEMORY = 256 << 20

    def node(self):
        for name in os.listdir(self.dir):
            os.remove(os.path.join(self.dir, name))
        self.put("TOLV1.CFG", config())
        self.put("CALLERS.LOG", calls(1, 3))
        self.put("DISPLAY.BBS", YESTERDAY)
        return os.path.join(self.dir, "HEADER.TXT")

    def test_a_pipe_fed_without_pause_fails_in_time_and_memory(self):
        header = self.node()
        os.mkfifo(header)
        stop = threading.Event()
        writer = threading.Thread(target=feed, args=(header, stop))
        writer.start()
        try:
            took, status, peak, stderr = self.run_watched()
        finally:
            stop.set()
            writer.join()
        self.assertLess(took, self.DEADLINE)
        self.assertLess(peak, self.MEMORY)
        self.assertEqual(1, status)
        self.assertRegex(stderr, "^" + ERROR_LINE + "$")
        self.assertEqual(YESTERDAY, self.read("DISPLAY.BBS"))

    def test_dev_urandom_as_the_header_ends_in_time_and_memory(self):
        # Random bytes hold a 1Ah, the end of a header's text, soon enough
        # outside a quoted item: the run may end there and list, or fail on
        # what it read; either way in time, the list whole or as it was.
        for attempt in range(3):
            os.symlink("/dev/urandom", self.node())
            took, status, peak, stderr = self.run_watched()
            with self.subTest(attempt=attempt, status=status):
                self.assertLess(took, self.DEADLINE)
                self.assertLess(peak, self.MEMORY)
                display = self.read("DISPLAY.BBS")
                if status == 0:
                    # Warned, at most, of line feeds alone among the bytes.
                    for line in stderr.splitlines():
                        self.assertTrue(line.startswith("tolv: warning: "),
                                        line)
                    self.assertTrue(display.endswith(
                        caller(1)[1].encode() + CRLF + tolv_e2e.trailer()))
                else:
                    self.assertEqual(1, status)
                    self.assertRegex(stderr.splitlines()[-1] + "\n",
                                     "^" + ERROR_LINE + "$")
                    self.assertEqual(YESTERDAY, display)

    def run_watched(self):
        """Runs tolv 1, killed once it passes the deadline or the memory
        bound (so that a run that reads without end can't take the
        machine's memory); its time, exit status, peak memory (bytes) and
        standard error."""
        err_path = os.path.join(self.out, "err")
        with open(err_path, "wb") as err:
            started = time.monotonic()
            process = subprocess.Popen(
                [tolv_e2e.tolv_path(), "1"], cwd=self.dir,
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=err, start_new_session=True)
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            took = time.monotonic() - started
            if (took > self.DEADLINE or
                    resident(process.pid) > self.MEMORY):
                process.kill()
            time.sleep(0.005)
        took = time.monotonic() - started
        process.returncode = os.waitstatus_to_exitcode(status)
        print(f"{took:.1f} s, peak {usage.ru_maxrss >> 10} MiB, exit "
              f"{process.returncode}", file=os.sys.stderr)
        with open(err_path, "rb") as f:
            stderr = f.read().decode(errors="replace")
        # ru_maxrss is in KiB.
        return took, process.returncode, usage.ru_maxrss << 10, stderr


def resident(pid):
    """The resident memory of process `pid` now, in bytes (0 once gone)."""
    try:
        with open(f"/proc/{pid}/status") as f:
            found = re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.M)
    except OSError:
        return 0
    return int(found.group(1)) << 10 if found else 0


if __name__ == "__main__":
    tolv_e2e.main()
