"""Nodes that share a caller log and a display file stay in order: a list
is never replaced by one made from an older state of the log, so once every
run has ended the display file and --json's file list the log's newest
caller, however late a run that scanned earlier gets the display file's
lock.  And runs that create the shared display file together take turns as
they do once it exists, rather than fail."""
import json
import os
import shutil
import signal
import subprocess
import time

import tolv_e2e
from records import record
from tolv_e2e import NodeTest, caller, config

STATS = record("  Calls: 12  Security: 20")
# Each flock of a run under strace waits a second before it is made: a
# run that has scanned the log and is slow to take the display file's lock,
# as on a busy machine.
HELD_AT_THE_LOCK = ["-e", "trace=flock",
                    "-e", "inject=flock:delay_enter=1000000"]
# Stops itself, and runs what follows once it is let go (SIGCONT).
STOPPED = ["sh", "-c", 'kill -STOP $$; exec "$@"', "sh"]


def calls(first, last):
    """The caller log's records of calls `first` to `last`, oldest first."""
    return b"".join(STATS + caller(number)[0]
                    for number in range(first, last + 1))


class SharedBoardTest(NodeTest):
    """Nodes 1 to 3 of one board, in one directory: one caller log, one
    display file, one header each (so a list shows whose run wrote it)."""

    def setUp(self):
        super().setUp()
        for node in (1, 2, 3):
            self.put(f"TOLV{node}.CFG",
                     config(header=f"HEADER{node}.TXT", count="5"))
            self.put(f"HEADER{node}.TXT", f"NODE {node}\r\n".encode())
        self.put("CALLERS.LOG", calls(1, 3))

    def log_call(self, number):
        with open(os.path.join(self.dir, "CALLERS.LOG"), "ab") as f:
            f.write(STATS + caller(number)[0])

    def start(self, *args, prefix=()):
        return subprocess.Popen([*prefix, tolv_e2e.tolv_path(), *args],
                                cwd=self.dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                start_new_session=True)

    def newest(self):
        """The newest caller that the display file and the JSON list."""
        display = self.read("DISPLAY.BBS").split(b"\r\n")[2].decode()
        names = [entry["name"]
                 for entry in json.loads(self.read("callers.json"))["callers"]]
        return display, names[0]


class HeldBackScanTest(SharedBoardTest):
    def test_a_run_held_back_at_the_lock_leaves_the_newer_list(self):
        if shutil.which("strace") is None:
            self.skipTest("strace is not installed")
        probe = subprocess.run(["strace", "-o", "/dev/null", "-e",
                                "inject=flock:delay_enter=1", "true"],
                               capture_output=True)
        if probe.returncode != 0:
            self.skipTest("this strace can't delay a system call: " +
                          probe.stderr.decode(errors="replace").strip())
        # Both lists there already: runs replace them, and nothing else.
        self.assertCleanEnd(self.run_tolv("--json", "callers.json", "1"))
        rounds = []
        for number in (4, 5, 6):
            # Node 1 scans the log while it ends with call number - 1, and
            # is held back as it asks for the display file's lock (its
            # trace shows the flock begun).
            trace = os.path.join(self.out, f"trace{number}")
            held = self.start("--json", "callers.json", "1",
                              prefix=["strace", "-f", "-o", trace,
                                      *tolv_e2e.untraced_leak_check(),
                                      *HELD_AT_THE_LOCK])
            self.addCleanup(lambda p=held: p.poll() is None and p.kill())
            self.wait_for_flock(trace, held)
            # Meanwhile the board logs a call, and node 2 lists it.
            self.log_call(number)
            newer = caller(number)[1]
            other = self.start("--json", "callers.json", "2")
            self.assertEqual((b"", b""), other.communicate(timeout=30))
            self.assertEqual(0, other.returncode)
            self.assertEqual((newer, f"CALLER NUMBER {number}"),
                             self.newest())
            # Node 1 ends: neither list goes back to its older scan.
            self.assertEqual((b"", b""), held.communicate(timeout=30))
            self.assertEqual(0, held.returncode)
            rounds.append(self.newest())
        self.assertEqual([(caller(n)[1], f"CALLER NUMBER {n}")
                          for n in (4, 5, 6)], rounds)

    def wait_for_flock(self, trace, process):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if os.path.exists(trace):
                with open(trace, "rb") as f:
                    if b"flock(" in f.read():
                        return
            self.assertIsNone(process.poll(), "the run ended before its flock")
            time.sleep(0.01)
        self.fail("the run under strace never asked for the lock")


class CreatedTogetherTest(SharedBoardTest):
    def test_runs_that_create_the_shared_display_file_take_turns(self):
        # What each node writes alone.
        outputs = set()
        for node in ("1", "2", "3"):
            self.assertCleanEnd(self.run_tolv(node))
            outputs.add(self.read("DISPLAY.BBS"))
        self.assertEqual(3, len(outputs))
        own = set(os.listdir(self.dir))
        for nodes, rounds in ((("1", "2"), 300), (("1", "2", "3"), 200)):
            failures, not_whole = [], 0
            for _ in range(rounds):
                os.remove(os.path.join(self.dir, "DISPLAY.BBS"))
                processes = self.start_together(nodes)
                for process in processes:
                    out, err = process.communicate(timeout=30)
                    if process.returncode != 0 or out or err:
                        failures.append(err.decode(errors="replace"))
                if self.read("DISPLAY.BBS") not in outputs:
                    not_whole += 1
            with self.subTest(nodes=len(nodes)):
                print(f"{len(nodes)} nodes at once, {rounds} rounds: "
                      f"{len(failures)} runs failed, {not_whole} files not "
                      "one node's whole list", file=os.sys.stderr)
                self.assertEqual(0, len(failures), failures[:3])
                self.assertEqual(0, not_whole)
                self.assertEqual(own, set(os.listdir(self.dir)))

    def start_together(self, nodes):
        """Runs of `nodes` let go at one moment, as a path unit on the
        board's caller log starts them."""
        # Each waits, stopped, before tolv is started at all.
        processes = [self.start(node, prefix=STOPPED) for node in nodes]
        for process in processes:
            while True:
                self.assertIsNone(process.poll(), "a run ended unstarted")
                with open(f"/proc/{process.pid}/stat") as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "T":
                        break
                time.sleep(0.0005)
        for process in processes:
            process.send_signal(signal.SIGCONT)
        return processes


if __name__ == "__main__":
    tolv_e2e.main()
