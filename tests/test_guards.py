"""Nothing on the host can turn a run against the board's files: not a
renamer racing the run with links and directories, not a link that leads
to a file yet to be created, not a name with a zero byte in it, and not a
configuration that aims a run as root at a file of root's."""
import os
import subprocess
import sys
import tempfile

from records import log, logon, record
from tolv_e2e import NodeTest, config, lines
import tolv_e2e

HEADER = b"WELCOME\r\n"
LOG = log(record("  Calls: 1"),
          logon("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400"),
          record("  Calls: 2"))
RUNS = 1000

# Renames a link to each file the run reads, and a plain file, onto the
# display file's name, one after another, as fast as it can, until killed.
RENAMER = r"""
import os, sys
os.chdir(sys.argv[1])
targets = sys.argv[2:]
while True:
    for target in targets:
        if target:
            os.symlink(target, "NEW")
        else:
            with open("NEW", "wb") as plain:
                plain.write(b"an old list\r\n")
        os.rename("NEW", "DISPLAY.BBS")
"""

# Swaps the names of two directories, D (where the display file is
# looked for) and OTHER, over and over, until killed.
SWAPPER = r"""
import os, sys
os.chdir(sys.argv[1])
while True:
    os.rename("D", "T")
    os.rename("OTHER", "D")
    os.rename("T", "OTHER")
"""


class GuardTest(NodeTest):
    def node(self, **settings):
        self.put("TOLV1.CFG", config(**settings))
        self.put("HEADER.TXT", HEADER)
        self.put("CALLERS.LOG", LOG)

    def board_files(self):
        return {name: self.read(name)
                for name in ("TOLV1.CFG", "HEADER.TXT", "CALLERS.LOG")}

    def race(self, script, *args):
        """Runs tolv 1 RUNS times while `script` races it; returns how many
        runs ended in a failure, after checking that each ended as a run
        may, with nothing of the board's files changed."""
        before = self.board_files()
        racer = subprocess.Popen([sys.executable, "-c", script, self.dir,
                                  *args])
        self.addCleanup(racer.wait)
        self.addCleanup(racer.kill)
        failed = 0
        for _ in range(RUNS):
            done = subprocess.run([tolv_e2e.tolv_path(), "1"], cwd=self.dir,
                                  stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=60)
            self.assertIn(done.returncode, (0, 1), done.stderr)
            failed += done.returncode
        racer.kill()
        self.assertEqual(before, self.board_files())
        return failed

    def test_a_renamer_racing_the_run_changes_no_file_it_reads(self):
        self.node()
        failed = self.race(RENAMER, "CALLERS.LOG", "", "TOLV1.CFG", "",
                           "HEADER.TXT", "")
        # The race was run: the links were there for some of the runs.
        self.assertGreater(failed, 0)

    def test_directories_swapped_under_the_run_change_no_file_it_reads(self):
        self.node(display="D\\DISPLAY.BBS")
        os.mkdir(os.path.join(self.dir, "D"))
        os.mkdir(os.path.join(self.dir, "OTHER"))
        self.put("D/DISPLAY.BBS", b"an old list\r\n")
        # The other directory's display file is the caller log itself.
        os.link(os.path.join(self.dir, "CALLERS.LOG"),
                os.path.join(self.dir, "OTHER", "DISPLAY.BBS"))
        self.assertGreater(self.race(SWAPPER), 0)

    def test_a_link_to_a_file_yet_to_be_created_is_that_file(self):
        # Either way round: the display file a link to the caller log not
        # yet created, or the caller log a link to the display file.
        for display, caller_log, link, target in [
                ("DISPLAY.BBS", "NEW.LOG", "DISPLAY.BBS", "NEW.LOG"),
                ("DISPLAY.BBS", "LINK.LOG", "LINK.LOG", "DISPLAY.BBS")]:
            with self.subTest(link=link):
                for name in os.listdir(self.dir):
                    os.remove(os.path.join(self.dir, name))
                self.put("TOLV1.CFG", config(log=caller_log, display=display))
                self.put("HEADER.TXT", HEADER)
                os.symlink(target, os.path.join(self.dir, link))
                run = self.run_tolv("1")
                self.assertEqual(127, self.assertFailure(run, 70))
                self.assertEqual({"TOLV1.CFG", "HEADER.TXT", link},
                                 set(os.listdir(self.dir)))

    def test_a_name_with_a_zero_byte_is_refused(self):
        self.put("TOLV1.CFG", config(log="NEW.LOG", display="NEW.LOG\0X"))
        self.put("HEADER.TXT", HEADER)
        run = self.run_tolv("1")
        self.assertEqual(120, self.assertFailure(run, 64))
        self.assertEqual({"TOLV1.CFG", "HEADER.TXT"}, set(self.files()))

    def test_a_run_as_root_has_the_rights_of_the_configurations_owner(self):
        if os.geteuid() != 0:
            self.skipTest("needs root (CI runs as root)")
        board = 65534  # nobody, the board's account here
        secret_dir = tempfile.mkdtemp(prefix="tolv-root-")
        self.addCleanup(lambda: (os.remove(os.path.join(secret_dir, "KEY")),
                                 os.rmdir(secret_dir)))
        secret = os.path.join(secret_dir, "KEY")
        with open(secret, "wb") as f:
            f.write(b"root's own\n")
        os.chmod(secret, 0o600)
        os.chmod(self.dir, 0o755)
        self.node()
        os.symlink(secret, os.path.join(self.dir, "DISPLAY.BBS"))
        for name in ("TOLV1.CFG", "HEADER.TXT", "CALLERS.LOG"):
            os.chown(os.path.join(self.dir, name), board, board)
        run = self.run_tolv("1")
        self.assertEqual(120, self.assertFailure(run, 75))
        with open(secret, "rb") as f:
            self.assertEqual(b"root's own\n", f.read())
        # A configuration of root's own is run with root's rights; but
        # root's key is no list, and is kept.
        os.chown(os.path.join(self.dir, "TOLV1.CFG"), 0, 0)
        run = self.run_tolv("1")
        self.assertEqual(127, self.assertFailure(run, 75))
        self.assertIn("holds 11 bytes that are not a list of callers",
                      run.stderr.decode())
        with open(secret, "rb") as f:
            self.assertEqual(b"root's own\n", f.read())


if __name__ == "__main__":
    tolv_e2e.main()
