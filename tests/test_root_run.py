"""A run as root (a sysop's `sudo tolv 1`, a root cron job) stays root only
where no one else could have chosen what it touches: each way the board's
account, or a group, could aim it at a file of root's is tried against a
file only root may read and write and one root's group may write, with
users and a group that the test makes and removes."""
import os
import re
import subprocess
import tempfile
import shutil

import host_users
import tolv_e2e
from records import log, logon, record
from tolv_e2e import config

TRIES = 20
LOG = log(record("  Calls: 1"),
          logon("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400"),
          record("  Calls: 2"))
HEADER = b"WELCOME\r\n"
SECRET = b"root's own secret\r\n"
# The packaged sample's configuration: relative names only.
SAMPLE_CONFIG = config(log="callers.log", display="recent.bbs",
                       header="header.txt", blanks="2")


class RootRunTest(tolv_e2e.NodeTest):
    """A board below a directory of root's: the node's directory, a
    directory of root's files (`vault`) and a copy of the sample's
    configuration of root's (`sample`)."""

    @classmethod
    def setUpClass(cls):
        host_users.needs_root_and_accounts()
        suffix = os.getpid() % 100000
        host_users.make_group(cls, f"tlvg{suffix}")
        cls.group = f"tlvg{suffix}"
        cls.gid = host_users.grp.getgrnam(cls.group).gr_gid
        cls.bbs = host_users.make_user(cls, f"tlvb{suffix}", groups=[cls.group])

    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)
        self.node_dir = os.path.join(self.dir, "node1")
        self.vault = os.path.join(self.dir, "vault")
        os.mkdir(self.node_dir, 0o755)
        os.mkdir(self.vault, 0o755)
        os.mkdir(os.path.join(self.dir, "sample"), 0o755)
        self.put("sample/TOLV1.CFG", SAMPLE_CONFIG)

    def target(self, kind):
        """A file of root's: only root may read or write it ("0600"), or
        root's group may too ("0660"), which only a run that keeps root's
        groups could."""
        path = os.path.join(self.vault, f"TARGET-{kind}")
        with open(path, "wb") as f:
            f.write(SECRET)
        os.chmod(path, int(kind, 8))
        return path

    def in_node(self, name, data=None, link=None, owner=None, mode=0o644):
        """Puts a file (or a link) in the node's directory, owned by
        `owner` (the board's account unless said)."""
        path = os.path.join(self.node_dir, name)
        if link is not None:
            os.symlink(link, path)
        else:
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, mode)
        uid, gid = owner if owner is not None else (self.bbs.uid, self.bbs.gid)
        os.lchown(path, uid, gid)

    def run_as_root(self, *args):
        """As `sudo tolv` runs it: root, with root's group among its
        supplementary groups."""
        env = {k: v for k, v in os.environ.items() if not k.startswith("TOLV_")}
        done = subprocess.run([tolv_e2e.tolv_path(), *args], cwd=self.node_dir,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              start_new_session=True, env=env, timeout=60,
                              extra_groups=[0])
        return tolv_e2e.Run(done.returncode, done.stdout, done.stderr)

    def board_node(self, config_owner, directory):
        """The node's files; its directory owned as `directory` says
        (uid, gid, mode), the configuration by `config_owner`, naming the
        display file RECENT.BBS."""
        uid, gid, mode = directory
        os.chown(self.node_dir, uid, gid)
        os.chmod(self.node_dir, mode)
        self.in_node("TOLV1.CFG", SAMPLE_CONFIG, owner=config_owner)
        self.in_node("CALLERS.LOG", LOG)
        self.in_node("HEADER.TXT", HEADER)

    # Each aim: sets the node up against `target`; returns the error, the
    # position and a pattern the rest of the standard-error line matches.
    def aim_a_link_to_a_configuration_of_roots(self, target):
        # The board's own directory: it replaces its configuration by a link
        # to one of root's with relative names, and plants the display file.
        self.board_node(None, (self.bbs.uid, self.bbs.gid, 0o755))
        os.remove(os.path.join(self.node_dir, "TOLV1.CFG"))
        self.in_node("TOLV1.CFG", link=os.path.join(self.dir, "sample",
                                                     "TOLV1.CFG"))
        self.in_node("RECENT.BBS", link=target)
        return 75, 120, self.as_board(f"the owner of {self.node_dir}/TOLV1.CFG")

    def aim_a_configuration_of_roots_in_the_boards_directory(self, target):
        # The sysop edited TOLV1.CFG as root, in a directory the board owns.
        self.board_node((0, 0), (self.bbs.uid, self.bbs.gid, 0o755))
        self.in_node("RECENT.BBS", link=target)
        return 75, 120, self.as_board(f"the owner of {self.node_dir}")

    def aim_a_directory_of_roots_that_a_group_may_write(self, target):
        self.board_node((0, 0), (0, self.gid, 0o775))
        self.in_node("RECENT.BBS", link=target)
        return 75, 112, (re.escape(f"{self.node_dir} may be written by its "
                                   "group") + ".*chown.*chmod go-w")

    def aim_a_configuration_of_roots_that_a_group_may_write(self, target):
        self.board_node((0, self.gid), (0, 0, 0o755))
        os.chmod(os.path.join(self.node_dir, "TOLV1.CFG"), 0o664)
        # Written by a member of the group.
        with open(os.path.join(self.node_dir, "TOLV1.CFG"), "wb") as f:
            f.write(config(display=target))
        return 75, 112, (re.escape(f"{self.node_dir}/TOLV1.CFG may be written "
                                   "by its group") + ".*chown.*chmod go-w")

    def aim_a_header_that_is_a_link(self, target):
        # A run that stayed root would copy the file into the display file,
        # which everyone may read.
        self.board_node((0, 0), (self.bbs.uid, self.bbs.gid, 0o755))
        os.remove(os.path.join(self.node_dir, "HEADER.TXT"))
        self.in_node("HEADER.TXT", link=target)
        return 75, 122, self.as_board(f"the owner of {self.node_dir}")

    def as_board(self, whose):
        return re.escape(f" (run as {self.bbs.name}, {whose})") + r"\Z"

    def test_no_aim_at_a_file_of_roots_works(self):
        aims = [getattr(self, name) for name in dir(self)
                if name.startswith("aim_")]
        damaged = {}
        for aim in aims:
            for kind in ("0600", "0660"):
                with self.subTest(aim=aim.__name__, target=kind):
                    for name in os.listdir(self.node_dir):
                        os.remove(os.path.join(self.node_dir, name))
                    target = self.target(kind)
                    error, position, rest = aim(target)
                    hits = 0
                    for _ in range(TRIES):
                        run = self.run_as_root("1")
                        display = os.path.join(self.node_dir, "RECENT.BBS")
                        with open(target, "rb") as f:
                            changed = f.read() != SECRET
                        copied = (not os.path.islink(display) and
                                  os.path.exists(display) and
                                  SECRET in self.read("node1/RECENT.BBS"))
                        hits += changed or copied
                        if changed:
                            self.target(kind)
                    damaged[(aim.__name__, kind)] = hits
                    self.assertEqual(0, hits)
                    self.assertEqual(position, self.assertFailure(run, error))
                    self.assertRegex(run.stderr.decode().rstrip("\n"), rest)
        print("damaged runs of", TRIES, damaged)

    def test_a_node_only_root_may_change_runs_as_root(self):
        # A node of root's in a path only root may write, as before: the
        # display file may even be a link to a file of root's.
        self.board_node((0, 0), (0, 0, 0o755))
        for name in ("CALLERS.LOG", "HEADER.TXT"):
            os.chown(os.path.join(self.node_dir, name), 0, 0)
        target = self.target("0600")
        self.in_node("RECENT.BBS", link=target, owner=(0, 0))
        self.assertCleanEnd(self.run_as_root("1"))
        with open(target, "rb") as f:
            self.assertTrue(f.read().startswith(b"{NS\r\n"))

    def test_the_boards_own_node_runs_as_the_board(self):
        # The board's account owns the node: a run as root is a run as it,
        # and what it writes belongs to it.
        self.board_node(None, (self.bbs.uid, self.bbs.gid, 0o755))
        self.assertCleanEnd(self.run_as_root("1"))
        status = os.stat(os.path.join(self.node_dir, "RECENT.BBS"))
        self.assertEqual((self.bbs.uid, self.bbs.gid),
                         (status.st_uid, status.st_gid))

    def test_a_root_run_opens_only_files_that_only_root_may_change(self):
        # The configuration is root's alone, but it names a file in a
        # directory of the board's: refused, and a link planted there leads
        # nowhere.
        shared = os.path.join(self.dir, "shared")
        os.mkdir(shared)
        os.chown(shared, self.bbs.uid, self.bbs.gid)
        with open(os.path.join(shared, "HEADER.TXT"), "wb") as f:
            f.write(HEADER)
        target = self.target("0600")
        os.symlink(target, os.path.join(shared, "RECENT.BBS"))
        self.board_node((0, 0), (0, 0, 0o755))
        for name in ("TOLV1.CFG", "CALLERS.LOG", "HEADER.TXT"):
            os.chown(os.path.join(self.node_dir, name), 0, 0)
        for item, position in [("header", 122), ("display", 120)]:
            with self.subTest(item):
                with open(os.path.join(self.node_dir, "TOLV1.CFG"), "wb") as f:
                    f.write(config(**{item: os.path.join(
                        shared, "HEADER.TXT" if item == "header"
                        else "RECENT.BBS")}))
                run = self.run_as_root("1")
                self.assertEqual(position, self.assertFailure(run, 75))
                self.assertIn(f"{shared} belongs to {self.bbs.name}",
                              run.stderr.decode())
                with open(target, "rb") as f:
                    self.assertEqual(SECRET, f.read())

if __name__ == "__main__":
    tolv_e2e.main()
