"""Nothing lost when files are shared or odd: nodes that share one display
file, a display file held by another program, pipes as files.  Each run
must end in bounded time, with the right status and report."""
import fcntl
import os
import shutil
import stat
import subprocess
import threading
import time

import tolv_e2e
from records import log, record
from tolv_e2e import CRLF, NodeTest, caller, config, lines, trailer

FILLER = record("*** Node 1 event")
STATS = record("  Calls: 12  Security: 20")
PAIRS = 300


def board_log(first, count):
    records = [FILLER]
    for number in range(first, first + count):
        records += [STATS, caller(number)[0]]
    return log(*records)


class SharedDisplayFileTest(NodeTest):
    def test_nodes_that_share_a_display_file_take_turns(self):
        # Two nodes, each with its own log and header, one display file
        # (a systemd path unit on a shared caller log starts both at once).
        # With a second name it is written in place, the same file; with
        # one, replaced by a new file each time.
        for has_two_names in (True, False):
            with self.subTest(two_names=has_two_names):
                self.take_turns(has_two_names,
                                PAIRS if has_two_names else PAIRS // 2)

    def take_turns(self, has_two_names, pairs):
        shutil.rmtree(self.dir)
        os.makedirs(self.dir)
        shared = os.path.join(self.dir, "shared", "RECENT.BBS")
        nodes = []
        for node, first, count in [("node1", 1, 12), ("node2", 100, 3)]:
            self.put(f"{node}/TOLV1.CFG",
                     config(display="..\\shared\\RECENT.BBS", count="20"))
            self.put(f"{node}/HEADER.TXT", f"{node}\r\n".encode() * 40)
            self.put(f"{node}/CALLERS.LOG", board_log(first, count))
            nodes.append(os.path.join(self.dir, node))
        os.makedirs(os.path.dirname(shared))
        os.symlink("RECENT.BBS", os.path.join(self.dir, "shared", "LINK.BBS"))
        tolv = tolv_e2e.tolv_path()

        def run(cwd):
            return subprocess.Popen([tolv, "1"], cwd=cwd,
                                    stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE,
                                    start_new_session=True)

        # What each node writes when it runs alone.
        outputs = []
        for cwd in nodes:
            process = run(cwd)
            self.assertEqual((b"", b""), process.communicate(timeout=30))
            with open(shared, "rb") as f:
                outputs.append(f.read())
        self.assertNotEqual(outputs[0], outputs[1])
        os.chmod(shared, 0o640)
        if has_two_names:
            os.link(shared, os.path.join(self.dir, "HARD.BBS"))
        before = os.stat(shared)
        # Kept open, so that its inode number is not free to be given to a
        # file that replaces it.
        old = open(shared, "rb")
        self.addCleanup(old.close)

        mixed = []
        for attempt in range(pairs):
            processes = [run(cwd) for cwd in nodes]
            for process in processes:
                self.assertEqual((b"", b""), process.communicate(timeout=30))
                self.assertEqual(0, process.returncode)
            with open(shared, "rb") as f:
                written = f.read()
            if written not in outputs:
                mixed.append(attempt)
        self.assertEqual([], mixed, "runs that left neither node's file")
        # Its mode and its links kept; the same file where it has two
        # names, a new one where it has one.
        after = os.stat(shared)
        self.assertEqual((stat.S_IMODE(before.st_mode), before.st_nlink),
                         (stat.S_IMODE(after.st_mode), after.st_nlink))
        self.assertEqual(has_two_names, before.st_ino == after.st_ino)
        if has_two_names:
            with open(os.path.join(self.dir, "HARD.BBS"), "rb") as f:
                self.assertIn(f.read(), outputs)
        self.assertTrue(os.path.islink(
            os.path.join(self.dir, "shared", "LINK.BBS")))
        self.assertEqual(["LINK.BBS", "RECENT.BBS"],
                         sorted(os.listdir(os.path.dirname(shared))))

    def test_a_display_file_held_too_long_is_70_and_kept(self):
        self.put("TOLV1.CFG", config())
        self.put("HEADER.TXT", b"TOP\r\n")
        self.put("CALLERS.LOG", board_log(1, 2))
        self.put("DISPLAY.BBS", b"{NS\r\nyesterday\r\n")
        with open(os.path.join(self.dir, "DISPLAY.BBS"), "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            start = time.monotonic()
            run = self.run_tolv("1")
            waited = time.monotonic() - start
        self.assertEqual(120, self.assertFailure(run, 70))
        self.assertEqual(b"{NS\r\nyesterday\r\n", self.read("DISPLAY.BBS"))
        # It waited for the other program, but not for ever.
        self.assertGreater(waited, 5)
        self.assertLess(waited, 30)


class PipeTest(NodeTest):
    def node(self, **settings):
        self.put("TOLV1.CFG", config(**settings))
        self.put("HEADER.TXT", b"TOP\r\n")
        self.put("CALLERS.LOG", board_log(1, 2))

    def fifo(self, name):
        path = os.path.join(self.dir, name)
        os.mkfifo(path)
        return path

    def test_a_log_pipe_with_no_writer_reads_as_empty(self):
        self.node(log="LOG.FIFO")
        self.fifo("LOG.FIFO")
        run = self.run_tolv("1")
        self.assertCleanEnd(run)
        self.assertEqual(lines("{NS", "TOP") + trailer(), self.read("DISPLAY.BBS"))

    def test_a_display_pipe_with_no_reader_is_68(self):
        self.node(display="OUT.FIFO")
        self.fifo("OUT.FIFO")
        self.assertEqual(120, self.assertFailure(self.run_tolv("1"), 68))

    def test_a_display_pipe_whose_reader_leaves(self):
        # A header far larger than the pipe holds, so the run is still
        # writing when the reader goes.
        self.node(display="OUT.FIFO")
        self.put("HEADER.TXT", (b"=" * 70 + CRLF) * 4000)
        path = self.fifo("OUT.FIFO")
        reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        got = []

        def read_a_little_and_leave():
            time.sleep(0.3)
            os.set_blocking(reader, True)
            got.append(os.read(reader, 5))
            os.close(reader)

        leaving = threading.Thread(target=read_a_little_and_leave)
        leaving.start()
        run = self.run_tolv("1")
        leaving.join()
        self.assertEqual([b"{NS\r\n"], got)
        self.assertEqual(125, self.assertFailure(run, 57))
        self.assertIn('display file "OUT.FIFO"', run.stderr.decode())

    def test_pipes_that_give_nothing_keep_no_node_waiting(self):
        # A header and a configuration that are pipes whose writer writes
        # nothing: each read waits 10 seconds at most, and the header is
        # read before the display file is held, so a node sharing that file
        # is not kept waiting meanwhile.
        self.node(header="HEAD.FIFO")
        self.put("TOLV2.CFG", config())
        writers = [os.open(self.fifo(name), os.O_RDWR)
                   for name in ("HEAD.FIFO", "TOLV3.CFG")]
        for writer in writers:
            self.addCleanup(os.close, writer)
        start = time.monotonic()
        waiting = [subprocess.Popen(
            [tolv_e2e.tolv_path(), node], cwd=self.dir,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, start_new_session=True)
            for node in ("1", "3")]
        time.sleep(1)
        other = self.run_tolv("2")
        other_took = time.monotonic() - start
        self.assertCleanEnd(other)
        self.assertLess(other_took, 5)
        for process, position in zip(waiting, (123, 103)):
            out, err = process.communicate(timeout=60)
            self.assertEqual(
                position, self.assertFailure(
                    tolv_e2e.Run(process.returncode, out, err), 57))
        waited = time.monotonic() - start
        self.assertGreater(waited, 8)
        self.assertLess(waited, 30)
        # The display file is the other node's, whole.
        self.assertEqual(lines("{NS", "TOP"), self.read("DISPLAY.BBS")[:10])
        self.assertTrue(self.read("DISPLAY.BBS").endswith(trailer()))


if __name__ == "__main__":
    tolv_e2e.main()
