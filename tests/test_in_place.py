"""Where a run writes the display file in place, honestly: a reader that
takes a shared flock around each read finds the old list or the new one,
and --check says why the node writes in place.  A file system with no
free inode left is such a place: an existing display file is written in
place, and a missing one is refused in words that say there is no room."""
import ctypes
import errno
import fcntl
import os
import shutil
import subprocess
import threading

import tolv_e2e
from records import log, record
from tolv_e2e import NodeTest, caller, config, lines, trailer

FILLER = record("*** Node 1 event")
STATS = record("  Calls: 12  Security: 20")
YESTERDAY = (b"{NS\r\nYesterday's callers\r\nSOMEBODY\r\n\r\n"
             b"Recent callers of the board\r\n{PB\r\n")


def calls(first, last):
    return log(FILLER, *(part for number in range(first, last + 1)
                         for part in (STATS, caller(number)[0])))


class SharedLockReaderTest(NodeTest):
    """A display file with a second name (another node's), so that a run
    writes it in place, and runs that alternate between two lists of
    different lengths, so that a mix of them shows."""

    RUNS = 400

    def setUp(self):
        super().setUp()
        self.put("TOLV1.CFG", config(blanks="1"))
        self.put("CALLERS.LOG", calls(1, 2))
        self.headers = [b"".join(b"%04d Recent callers of the board\r\n" % i
                                 for i in range(count))
                        for count in (400, 40)]
        self.lists = []
        for header in self.headers:
            self.put("HEADER.TXT", header)
            self.assertCleanEnd(self.run_tolv("1"))
            self.lists.append(self.read("DISPLAY.BBS"))
        self.assertNotEqual(len(self.lists[0]), len(self.lists[1]))
        self.display = os.path.join(self.dir, "DISPLAY.BBS")
        os.link(self.display, os.path.join(self.dir, "NODE2.BBS"))

    def test_a_reader_with_a_shared_lock_reads_one_whole_list(self):
        inode = os.stat(self.display).st_ino
        stop = threading.Event()
        seen = {"reads": 0, "neither": 0}

        def reader():
            whole = set(self.lists)
            while not stop.is_set():
                fd = os.open(self.display, os.O_RDONLY)
                try:
                    fcntl.flock(fd, fcntl.LOCK_SH)
                    data = os.read(fd, 1 << 20)
                    fcntl.flock(fd, fcntl.LOCK_UN)
                finally:
                    os.close(fd)
                seen["reads"] += 1
                if data not in whole:
                    seen["neither"] += 1

        thread = threading.Thread(target=reader)
        thread.start()
        runs, failed = 0, []
        try:
            while runs < self.RUNS:
                self.put("HEADER.TXT", self.headers[runs % 2])
                run = self.run_tolv("1")
                if run.code != 0:
                    failed.append(run.stderr.decode(errors="replace"))
                runs += 1
        finally:
            stop.set()
            thread.join()
        print(f"{seen['neither']} of {seen['reads']} reads under a shared "
              f"lock were neither list, over {runs} runs", file=os.sys.stderr)
        self.assertEqual(0, len(failed), failed[:3])
        self.assertEqual(0, seen["neither"])
        self.assertGreater(seen["reads"], self.RUNS)
        # Written in place all along: the other name has the list too.
        self.assertEqual(inode, os.stat(self.display).st_ino)
        self.assertEqual(self.read("DISPLAY.BBS"), self.read("NODE2.BBS"))

    def test_check_says_the_node_writes_in_place_for_a_second_link(self):
        check = self.run_tolv("--check", "1")
        self.assertEqual(0, check.code, check.stdout)
        said = check.stdout.decode()
        self.assertIn("in place", said)
        self.assertIn("link", said)


_in_own_namespace = False


def own_mount_namespace():
    """Moves this test process, and what it starts, into a mount namespace
    of its own whose mounts reach no other, so that a mount it leaves goes
    with it; false where that can't be had (a mount is then only cleaned up
    by the test)."""
    global _in_own_namespace
    if not _in_own_namespace:
        libc = ctypes.CDLL(None, use_errno=True)
        clone_newns, ms_rec, ms_private = 0x20000, 0x4000, 0x40000
        if libc.unshare(clone_newns) != 0:
            return False
        if libc.mount(b"none", b"/", None, ms_rec | ms_private, None) != 0:
            return False
        _in_own_namespace = True
    return True


class NoFreeInodeTest(NodeTest):
    """The display file's directory is a small file system of its own,
    mounted in the test's directory, whose every inode is taken."""

    def setUp(self):
        super().setUp()
        own_mount_namespace()
        self.full = os.path.join(self.dir, "FULL")
        os.mkdir(self.full)
        self.mount_few_inodes()
        self.put("TOLV1.CFG", config(display="FULL\\DISPLAY.BBS"))
        self.put("HEADER.TXT", b"WELCOME\r\n")
        self.put("CALLERS.LOG", calls(1, 3))

    def mount_few_inodes(self):
        """A 4 MiB ext4 image with 16 inodes, loop-mounted; where no loop
        device can be had, a tmpfs of 16 inodes."""
        image = os.path.join(self.dir, "small.img")
        with open(image, "wb") as f:
            f.truncate(4 << 20)
        attempts = [["mount", "-t", "tmpfs", "-o",
                     "size=1m,nr_inodes=16,mode=0755", "tmpfs", self.full]]
        if shutil.which("mkfs.ext4") and subprocess.run(
                ["mkfs.ext4", "-q", "-F", "-N", "16", image],
                capture_output=True).returncode == 0:
            attempts.insert(0, ["mount", "-o", "loop", image, self.full])
        said = []
        for attempt in attempts:
            mounted = subprocess.run(attempt, capture_output=True)
            if mounted.returncode == 0:
                self.addCleanup(subprocess.run, ["umount", self.full],
                                capture_output=True)
                return
            said.append(mounted.stderr.decode(errors="replace").strip())
        self.skipTest("can't mount a small file system: " + "; ".join(said))

    def take_every_inode(self):
        """Files of the test's own until no file more can be made."""
        number = 0
        while True:
            try:
                os.close(os.open(os.path.join(self.full, f"TAKEN{number}"),
                                 os.O_WRONLY | os.O_CREAT | os.O_EXCL))
            except OSError as error:
                self.assertEqual(errno.ENOSPC, error.errno)
                break
            number += 1
        self.assertEqual(0, os.statvfs(self.full).f_ffree)

    def test_an_existing_display_file_is_written_in_place(self):
        self.put("FULL/DISPLAY.BBS", YESTERDAY)
        self.take_every_inode()
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertEqual(
            lines("{NS", "WELCOME", *(caller(n)[1] for n in (3, 2, 1))) +
            trailer(), self.read("FULL/DISPLAY.BBS"))

    def test_a_missing_display_file_is_refused_for_want_of_room(self):
        self.take_every_inode()
        run = self.run_tolv("1")
        self.assertEqual(1, run.code, run.stderr)
        said = run.stderr.decode(errors="replace")
        self.assertRegex(said, r"^tolv: error \d+ at position \d+: [^\n]+\n$")
        self.assertNotIn("access refused", said)
        self.assertRegex(said, "no room|no free")
        self.assertFalse(os.path.exists(os.path.join(self.full,
                                                     "DISPLAY.BBS")))


if __name__ == "__main__":
    tolv_e2e.main()
