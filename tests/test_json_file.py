"""--json FILE as the host's other users could turn it: a link flipped at
FILE, a directory of its path swapped under the run, a run killed while it
writes; and FILE replaced as its owner had it (mode, owner, group, a link
of the sysop's).  With users that the test makes and removes."""
import json
import os
import random
import signal
import subprocess
import sys
import time

import host_users
import tolv_e2e
from records import log, logon, record
from tolv_e2e import config

RACE_RUNS = 300
KILLED_RUNS = 200
LOG = log(record("  Calls: 1"),
          logon("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400"),
          record("  Calls: 2"))
HEADER = b"WELCOME\r\n"
KEPT = b"a file of the run's user\n"

# Renames a link to each of its arguments over FILE in turn, as fast as it
# can, until killed.
FLIPPER = r"""
import os, sys
os.chdir(sys.argv[1])
while True:
    for target in sys.argv[2:]:
        try:
            os.symlink(target, "NEW")
            os.rename("NEW", "LIST.JSON")
        except OSError:
            try:
                os.remove("NEW")
            except OSError:
                pass
"""

# Swaps the names D (a directory) and OTHER (a link to the node's
# directory), over and over, until killed.
SWAPPER = r"""
import os, sys
os.chdir(sys.argv[1])
while True:
    os.rename("D", "T")
    os.rename("OTHER", "D")
    os.rename("T", "OTHER")
"""


class JsonFileTest(tolv_e2e.NodeTest):
    """A node (`node`) and the places around it, below a directory that
    every user may pass through."""

    @classmethod
    def setUpClass(cls):
        host_users.needs_root_and_accounts()
        suffix = os.getpid() % 100000
        host_users.make_group(cls, f"tlvw{suffix}")
        cls.web_group = host_users.grp.getgrnam(f"tlvw{suffix}").gr_gid
        cls.bbs = host_users.make_user(cls, f"tlvc{suffix}",
                                       groups=[f"tlvw{suffix}"])
        cls.other = host_users.make_user(cls, f"tlvd{suffix}")

    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)
        self.node_dir = self.mkdir("node")
        self.put("node/TOLV1.CFG", config(display="RECENT.BBS"))
        self.put("node/HEADER.TXT", HEADER)
        self.put("node/CALLERS.LOG", LOG)

    def mkdir(self, name, owner=(0, 0), mode=0o755):
        path = os.path.join(self.dir, name)
        os.mkdir(path)
        os.chown(path, *owner)
        os.chmod(path, mode)
        return path

    def give_node_to(self, account):
        """To the account, or to root for None."""
        uid, gid = (account.uid, account.gid) if account else (0, 0)
        for name in ["", *os.listdir(self.node_dir)]:
            os.chown(os.path.join(self.node_dir, name), uid, gid)

    def tolv(self, *args, user=None, umask=0o022):
        prefix = user.prefix() if user is not None else []
        env = tolv_e2e.environment_for_tolv()
        done = subprocess.run([*prefix, tolv_e2e.tolv_path(), *args],
                              cwd=self.node_dir, stdin=subprocess.DEVNULL,
                              capture_output=True, start_new_session=True,
                              env=env, timeout=60, umask=umask,
                              extra_groups=None if user else [0])
        return tolv_e2e.Run(done.returncode, done.stdout, done.stderr)

    def racer(self, script, *args, user=None):
        prefix = user.prefix() if user is not None else []
        racer = subprocess.Popen([*prefix, sys.executable, "-c", script,
                                  *args])
        self.addCleanup(racer.wait)
        self.addCleanup(racer.kill)
        return racer

    def everything(self, leave_out=()):
        """Every entry below the test's directory: a link as where it
        leads, a file as its bytes, mode and owner."""
        found = {}
        for root, directories, names in os.walk(self.dir):
            for name in directories + names:
                path = os.path.join(root, name)
                relative = os.path.relpath(path, self.dir)
                if relative in leave_out:
                    continue
                status = os.lstat(path)
                content = None
                if os.path.islink(path):
                    content = os.readlink(path)
                elif os.path.isfile(path) and not name.startswith("FIFO"):
                    with open(path, "rb") as f:
                        content = f.read()
                found[relative] = (status.st_mode, status.st_uid,
                                   status.st_gid, content)
        return found

    def test_a_link_flipped_at_file_changes_no_other_file(self):
        # Another account flips FILE, in a directory that everyone may
        # write, between a link to a pipe (which is written in place) and a
        # link to a file of the run's user, which must never be written.
        for user in (self.bbs, None):
            with self.subTest(user=user.name if user else "root"):
                self.give_node_to(user)
                shelf = self.mkdir(f"shelf-{user is None}",
                                   owner=(user.uid, user.gid) if user else (0, 0))
                keep = os.path.join(shelf, "KEEP")
                with open(keep, "wb") as f:
                    f.write(KEPT)
                if user is not None:
                    os.chown(keep, user.uid, user.gid)
                public = self.mkdir(f"public-{user is None}", mode=0o777)
                fifo = os.path.join(self.dir, f"FIFO-{user is None}")
                os.mkfifo(fifo)
                os.chmod(fifo, 0o666)
                leave_out = {os.path.relpath(p, self.dir) for p in (
                    os.path.join(public, "LIST.JSON"),
                    os.path.join(public, "NEW"),
                    os.path.join(self.node_dir, "RECENT.BBS"))}
                before = self.everything(leave_out)
                racer = self.racer(FLIPPER, public, fifo, keep,
                                   user=self.other)
                while not os.path.islink(os.path.join(public, "LIST.JSON")):
                    time.sleep(0.001)
                written, outcomes = 0, {}
                for _ in range(RACE_RUNS):
                    run = self.tolv("--json", os.path.join(public, "LIST.JSON"),
                                    "1", user=user)
                    self.assertIn(run.code, (0, 1), run.stderr)
                    line = run.stderr.decode()[:40]
                    outcomes[line] = outcomes.get(line, 0) + 1
                    with open(keep, "rb") as f:
                        if f.read() != KEPT:
                            written += 1
                            with open(keep, "wb") as f:
                                f.write(KEPT)
                racer.kill()
                racer.wait()
                print(f"flip as {user.name if user else 'root'}: KEEP "
                      f"written in {written} of {RACE_RUNS}; {outcomes}")
                self.assertEqual(0, written)
                self.assertEqual(before, self.everything(leave_out))
                # The link of another account is refused before anything is
                # written: by the link's owner for the board's run, by the
                # directory everyone may write for root's.
                self.assertEqual(RACE_RUNS, outcomes.get(
                    "tolv: error 75 at position 141: access r", 0), outcomes)

    def test_directories_swapped_under_file_change_no_other_file(self):
        # FILE is D/CALLERS.LOG: D is swapped for a link to the node's
        # directory, whose CALLERS.LOG is the board's log.
        swap = self.mkdir("swap", mode=0o700)
        os.mkdir(os.path.join(swap, "D"))
        os.symlink(self.node_dir, os.path.join(swap, "OTHER"))
        board = {name: self.read(f"node/{name}")
                 for name in ("TOLV1.CFG", "HEADER.TXT", "CALLERS.LOG")}
        racer = self.racer(SWAPPER, swap)
        replaced, refused, outcomes = 0, 0, {}
        for _ in range(RACE_RUNS):
            run = self.tolv("--json", os.path.join(swap, "D", "CALLERS.LOG"),
                            "1")
            self.assertIn(run.code, (0, 1), run.stderr)
            refused += run.code
            line = run.stderr.decode()[:40]
            outcomes[line] = outcomes.get(line, 0) + 1
            if self.read("node/CALLERS.LOG") != LOG:
                replaced += 1
                self.put("node/CALLERS.LOG", LOG)
        racer.kill()
        racer.wait()
        print(f"swap: the caller log replaced in {replaced} of {RACE_RUNS}; "
              f"{outcomes}")
        self.assertEqual(0, replaced)
        self.assertEqual(board, {name: self.read(f"node/{name}")
                                 for name in board})
        # Both sides of the swap were met.
        self.assertGreater(refused, 0)
        self.assertLess(refused, RACE_RUNS)

    def test_file_is_replaced_as_its_owner_had_it(self):
        www = self.mkdir("www")
        listing = os.path.join(www, "LIST.JSON")
        # Root's run, under a tight umask, of a file a web server reads.
        with open(listing, "wb") as f:
            f.write(b'{"version": 1, "callers": []}')
        os.chown(listing, 65534, 65534)
        os.chmod(listing, 0o640)
        for _ in range(2):
            self.assertCleanEnd(self.tolv("--json", listing, "1", umask=0o077))
            status = os.stat(listing)
            self.assertEqual((0o100640, 65534, 65534),
                             (status.st_mode, status.st_uid, status.st_gid))
            self.assertEqual("MAX EXAMPLE", json.loads(
                self.read("www/LIST.JSON"))["callers"][0]["name"])
        # The board's run keeps a group it belongs to.
        self.give_node_to(self.bbs)
        shared = self.mkdir("shared", owner=(self.bbs.uid, self.web_group),
                            mode=0o775)
        listing = os.path.join(shared, "LIST.JSON")
        with open(listing, "wb") as f:
            f.write(b'{"version": 1, "callers": []}')
        os.chown(listing, self.bbs.uid, self.web_group)
        os.chmod(listing, 0o664)
        self.assertCleanEnd(self.tolv("--json", listing, "1", user=self.bbs))
        status = os.stat(listing)
        self.assertEqual((0o100664, self.bbs.uid, self.web_group),
                         (status.st_mode, status.st_uid, status.st_gid))
        # A new file: 0644 less the umask.
        fresh = os.path.join(shared, "NEW.JSON")
        self.assertCleanEnd(self.tolv("--json", fresh, "1", user=self.bbs,
                                      umask=0o027))
        self.assertEqual(0o100640, os.stat(fresh).st_mode)
        # The sysop's link stays a link; the file it leads to is replaced.
        os.symlink("LIST.JSON", os.path.join(shared, "LINK.JSON"))
        os.lchown(os.path.join(shared, "LINK.JSON"), self.bbs.uid,
                  self.bbs.gid)
        os.remove(listing)
        self.assertCleanEnd(self.tolv("--json", os.path.join(
            shared, "LINK.JSON"), "1", user=self.bbs))
        self.assertEqual("LIST.JSON",
                         os.readlink(os.path.join(shared, "LINK.JSON")))
        self.assertIn(b"MAX EXAMPLE", self.read("shared/LIST.JSON"))
        self.assertEqual({"LINK.JSON", "LIST.JSON", "NEW.JSON"},
                         set(os.listdir(shared)))

    def test_a_link_of_another_account_is_refused_before_anything(self):
        self.give_node_to(self.bbs)
        self.put("node/RECENT.BBS", b"the last list\r\n")
        os.chown(os.path.join(self.node_dir, "RECENT.BBS"), self.bbs.uid,
                 self.bbs.gid)
        shared = self.mkdir("shared", mode=0o777)
        keep = os.path.join(shared, "KEEP")
        with open(keep, "wb") as f:
            f.write(KEPT)
        os.chown(keep, self.bbs.uid, self.bbs.gid)
        link = os.path.join(shared, "LIST.JSON")
        os.symlink(keep, link)
        os.lchown(link, self.other.uid, self.other.gid)
        before = self.everything()
        run = self.tolv("--json", link, "1", user=self.bbs)
        self.assertEqual(141, self.assertFailure(run, 75))
        self.assertIn(f"a link of {self.other.name}", run.stderr.decode())
        self.assertEqual(before, self.everything())

    def test_a_run_as_root_writes_only_where_root_alone_may_change(self):
        # The node is root's, so the run stays root; FILE's directory is
        # another account's, which could put anything at FILE's name.
        www = self.mkdir("www", owner=(self.other.uid, self.other.gid))
        before = self.everything()
        run = self.tolv("--json", os.path.join(www, "LIST.JSON"), "1")
        self.assertEqual(141, self.assertFailure(run, 75))
        self.assertIn(f"{www} belongs to {self.other.name}",
                      run.stderr.decode())
        # Refused at the start: not even the display file was written.
        self.assertEqual(before, self.everything())

    def test_a_killed_run_leaves_no_file_behind(self):
        www = self.mkdir("www")
        listing = os.path.join(www, "LIST.JSON")
        self.assertCleanEnd(self.tolv("--json", listing, "1"))
        rng = random.Random(1216)
        env = tolv_e2e.environment_for_tolv()
        for _ in range(KILLED_RUNS):
            run = subprocess.Popen([tolv_e2e.tolv_path(), "--json", listing,
                                    "1"], cwd=self.node_dir, env=env,
                                   stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL,
                                   start_new_session=True)
            time.sleep(rng.uniform(0, 0.004))
            run.send_signal(signal.SIGTERM)
            run.wait()
        left = sorted(set(os.listdir(www)) - {"LIST.JSON"})
        print(f"killed runs left {len(left)} files behind")
        self.assertEqual([], left)
        self.assertIn(b"MAX EXAMPLE", self.read("www/LIST.JSON"))


if __name__ == "__main__":
    tolv_e2e.main()
