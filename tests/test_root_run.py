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


class RootNode(tolv_e2e.NodeTest):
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

    def run_as_root(self, *args, umask=0o022):
        """As `sudo tolv` runs it: root, with root's group among its
        supplementary groups."""
        env = tolv_e2e.environment_for_tolv()
        done = subprocess.run([tolv_e2e.tolv_path(), *args], cwd=self.node_dir,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              start_new_session=True, env=env, timeout=60,
                              extra_groups=[0], umask=umask)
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



class RootRunTest(RootNode):
    """Each way of aiming a root run at a file of root's, refused."""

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
        # Root's file is no list, and is kept.
        run = self.run_as_root("1")
        self.assertEqual(127, self.assertFailure(run, 75))
        self.assertIn(f"holds {len(SECRET)} bytes that are not a list",
                      run.stderr.decode())
        with open(target, "rb") as f:
            self.assertEqual(SECRET, f.read())
        # A list there is replaced through the link, which stays a link.
        with open(target, "wb") as f:
            f.write(b"{NS\r\nyesterday\r\n")
        self.assertCleanEnd(self.run_as_root("1"))
        self.assertTrue(os.path.islink(os.path.join(self.node_dir,
                                                    "RECENT.BBS")))
        with open(target, "rb") as f:
            self.assertTrue(f.read().startswith(b"{NS\r\nWELCOME\r\n"))

    def test_the_boards_own_node_runs_as_the_board(self):
        # The board's account owns the node: a run as root is a run as it,
        # and what it writes belongs to it.
        self.board_node(None, (self.bbs.uid, self.bbs.gid, 0o755))
        self.assertCleanEnd(self.run_as_root("1"))
        status = os.stat(os.path.join(self.node_dir, "RECENT.BBS"))
        self.assertEqual((self.bbs.uid, self.bbs.gid),
                         (status.st_uid, status.st_gid))

    def test_a_group_may_write_the_boards_own_node_only_the_write_bit(self):
        # The board's account owns the node already: the fix is the group's
        # write bit, and nothing else.
        self.board_node(None, (self.bbs.uid, self.bbs.gid, 0o775))
        run = self.run_as_root("1")
        self.assertEqual(112, self.assertFailure(run, 75))
        self.assertTrue(run.stderr.decode().endswith(
            f"; {self.node_dir} may be written by its group: remove the "
            f"group's write bit: chmod g-w {self.node_dir}\n"), run.stderr)
        os.chmod(self.node_dir, 0o755)
        self.assertCleanEnd(self.run_as_root("1"))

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


# How many runs race a user who flips a name; TOLV_RACE_RUNS asks for more.
RACE_RUNS = int(os.environ.get("TOLV_RACE_RUNS", "150"))

FLIPPER = """
import os, sys
target, name = sys.argv[1], sys.argv[2]
while True:
    try:
        os.symlink(target, name)
        os.unlink(name)
    except OSError:
        pass
"""


class AccountRightsTest(RootNode):
    """What a root run may do is what the board's account could: a link
    of another user in a directory open to all, the configuration, the
    header and --json's file are each tried as a hostile local user or a
    new sysop would."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.other = host_users.make_user(cls, f"tlvo{os.getpid() % 100000}")

    def sticky_node(self):
        """A node of root's in a directory of root's that everyone may
        write, sticky (a /tmp-like place)."""
        self.board_node((0, 0), (0, 0, 0o1777))
        for name in ("CALLERS.LOG", "HEADER.TXT"):
            os.chown(os.path.join(self.node_dir, name), 0, 0)

    def others_link(self, name, target):
        self.in_node(name, link=target, owner=(self.other.uid, self.other.gid))

    def test_a_link_that_leads_nowhere_is_judged_where_it_stands(self):
        # Each plants a link to a name in root's vault; a run that followed
        # it would create the file there.
        cases = [("RECENT.BBS", 120), ("Recent.Bbs", 120), ("CALLERS.LOG", 201)]
        made = {}
        for name, position in cases:
            with self.subTest(name):
                for entry in os.listdir(self.node_dir):
                    os.remove(os.path.join(self.node_dir, entry))
                self.sticky_node()
                if name == "CALLERS.LOG":
                    os.remove(os.path.join(self.node_dir, name))
                    # The display file is root's, so the run gets that far.
                    self.in_node("RECENT.BBS", b"", owner=(0, 0))
                planted = os.path.join(self.vault, f"planted-{name}")
                self.others_link(name, planted)
                made[name] = 0
                for _ in range(3):
                    run = self.run_as_root("1")
                    made[name] += os.path.lexists(planted)
                self.assertEqual(position, self.assertFailure(run, 75))
                self.assertIn(f"is a link of {self.other.name}",
                              run.stderr.decode())
                self.assertFalse(os.path.lexists(planted))
        print("dangling links followed, of 3 runs each:", made)

    def test_a_missing_file_is_not_made_where_others_could_name_it(self):
        self.sticky_node()
        # --check tells it beforehand, in the run's words.
        check = self.run_as_root("--check", "1").stdout.decode()
        self.assertIn("display file: does not exist, and creating it fails "
                      "with error 75", check)
        run = self.run_as_root("1")
        self.assertIn("summary: a run would fail with " +
                      run.stderr.decode().removeprefix("tolv: ").rstrip("\n"),
                      check)
        self.assertEqual(120, self.assertFailure(run, 75))
        self.assertIn(f"{self.node_dir} may be written by others",
                      run.stderr.decode())
        self.assertFalse(os.path.lexists(
            os.path.join(self.node_dir, "RECENT.BBS")))
        # Made by root beforehand, as the refusal says, it is written.
        self.in_node("RECENT.BBS", b"", owner=(0, 0))
        self.assertCleanEnd(self.run_as_root("1"))

    def test_a_name_flipped_by_another_user_never_leads_a_root_run(self):
        if not os.access("/usr/bin/python3", os.X_OK):
            raise AssertionError("needs the system's /usr/bin/python3, which "
                                 "another user may run")
        self.sticky_node()
        target = self.target("0600")
        flipper = subprocess.Popen(
            ["/usr/bin/python3", "-c", FLIPPER, target,
             os.path.join(self.node_dir, "RECENT.BBS")],
            user=self.other.uid, group=self.other.gid, extra_groups=[])
        try:
            damaged = 0
            for _ in range(RACE_RUNS):
                run = self.run_as_root("1")
                with open(target, "rb") as f:
                    if f.read() != SECRET:
                        damaged += 1
                        self.target("0600")
                self.assertIn(run.code, (0, 1))
        finally:
            flipper.kill()
            flipper.wait()
        print(f"root file overwritten in {damaged} of {RACE_RUNS} runs")
        self.assertEqual(0, damaged)

    def test_the_configuration_is_read_with_the_accounts_rights(self):
        # The account's link to a file only root may read: its items would
        # become names of files in the account's directory.
        self.board_node(None, (self.bbs.uid, self.bbs.gid, 0o755))
        secret = os.path.join(self.vault, "secret.cfg")
        with open(secret, "wb") as f:
            f.write(config(log="PW=HUNTER2", display="PW=HUNTER2.BBS"))
        os.chmod(secret, 0o600)
        os.remove(os.path.join(self.node_dir, "TOLV1.CFG"))
        self.in_node("TOLV1.CFG", link=secret)
        run = self.run_as_root("1")
        self.assertEqual(112, self.assertFailure(run, 75))
        self.assertIn(f"may not be read by {self.bbs.name}",
                      run.stderr.decode())
        self.assertNotIn(b"HUNTER2", run.stderr)
        self.assertEqual([], [n for n in os.listdir(self.node_dir)
                              if "HUNTER2" in n])

    def test_the_files_group_is_not_the_runs(self):
        # chown -R bbs left every group root's; the header names a file
        # root's group may read, which the account may not.
        self.board_node(None, (self.bbs.uid, 0, 0o755))
        for name in os.listdir(self.node_dir):
            os.lchown(os.path.join(self.node_dir, name), self.bbs.uid, 0)
        secret = self.target("0440")
        with open(os.path.join(self.node_dir, "TOLV1.CFG"), "wb") as f:
            f.write(config(log="CALLERS.LOG", display="RECENT.BBS",
                           header=secret))
        run = self.run_as_root("1")
        self.assertEqual(122, self.assertFailure(run, 75))
        self.assertIn(f"(run as {self.bbs.name}, ", run.stderr.decode())
        display = os.path.join(self.node_dir, "RECENT.BBS")
        self.assertFalse(os.path.exists(display) and
                         SECRET in self.read("node1/RECENT.BBS"))

    def test_an_owner_without_an_account_is_refused(self):
        uid = next(n for n in range(61000, 62000)
                   if n not in {p.pw_uid for p in host_users.pwd.getpwall()})
        self.board_node((uid, uid), (uid, uid, 0o755))
        run = self.run_as_root("1")
        self.assertEqual(112, self.assertFailure(run, 75))
        self.assertIn(f"user {uid}, the configuration's owner: "
                      "no line of /etc/passwd names it", run.stderr.decode())
        self.assertNotIn("(run as", run.stderr.decode())
        self.assertFalse(os.path.exists(
            os.path.join(self.node_dir, "RECENT.BBS")))

    def test_the_json_file_keeps_the_group_the_account_has(self):
        # The guide's web page: the list readable by the web server's group,
        # of which the board's account is a member in /etc/group.
        self.board_node(None, (self.bbs.uid, self.bbs.gid, 0o755))
        page = os.path.join(self.node_dir, "callers.json")
        self.assertCleanEnd(self.run_as_root("--json", page, "1"))
        os.chown(page, self.bbs.uid, self.gid)
        os.chmod(page, 0o640)
        self.assertCleanEnd(self.run_as_root("--json", page, "1"))
        status = os.stat(page)
        self.assertEqual((self.gid, 0o640),
                         (status.st_gid, status.st_mode & 0o777))

    def test_a_group_the_account_is_not_in_is_warned_of_on_every_run(self):
        self.board_node(None, (self.bbs.uid, self.bbs.gid, 0o755))
        page = os.path.join(self.node_dir, "callers.json")
        self.assertCleanEnd(self.run_as_root("--json", page, "1"))
        # Another user's file, which the account may neither give its group
        # nor write in place: replaced with the account's own.
        os.chown(page, self.other.uid, self.other.gid)
        warning = (f"tolv: warning: {page} has group {self.other.name}, "
                   f"which {self.bbs.name} is not in")
        check = self.run_as_root("--json", page, "--check", "1")
        self.assertIn(warning.removeprefix("tolv: warning: "),
                      check.stdout.decode())
        # The group is lost with each run; each says so, and still writes
        # the list.
        for _ in range(2):
            os.chown(page, self.other.uid, self.other.gid)
            run = self.run_as_root("--json", page, "1")
            self.assertEqual(0, run.code, run.stderr)
            self.assertTrue(run.stderr.decode().startswith(warning),
                            run.stderr)
            self.assertIn(f"make {self.bbs.name} a member of "
                          f"{self.other.name}", run.stderr.decode())
            self.assertIn(b'"callers"', self.read("node1/callers.json"))
        # Under --strict it is refused before either list is touched.
        os.chown(page, self.other.uid, self.other.gid)
        before = {name: self.read(f"node1/{name}")
                  for name in ("callers.json", "RECENT.BBS")}
        run = self.run_as_root("--strict", "--json", page, "1")
        self.assertEqual(1, run.code)
        self.assertTrue(run.stderr.decode().startswith(
            warning.replace("warning: ", "")), run.stderr)
        self.assertIn("(refused under --strict)", run.stderr.decode())
        self.assertEqual(before, {name: self.read(f"node1/{name}")
                                  for name in before})
        self.assertEqual(self.other.gid, os.stat(page).st_gid)

    def test_a_file_made_under_a_strict_umask_stays_writable(self):
        self.board_node((0, 0), (0, 0, 0o755))
        page = os.path.join(self.node_dir, "callers.json")
        for umask in (0o277, 0o022):
            with self.subTest(umask=oct(umask)):
                self.assertCleanEnd(
                    self.run_as_root("--json", page, "1", umask=umask))
        for name in ("RECENT.BBS", "callers.json"):
            mode = os.stat(os.path.join(self.node_dir, name)).st_mode
            self.assertEqual(0o600, mode & 0o777, name)


if __name__ == "__main__":
    tolv_e2e.main()
