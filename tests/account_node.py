"""A board's node among the host's other users, for the tests of what a run
may open and how it replaces a file: the board's account (`bbs`), an
`intruder` who shares a group (`grp`) with it and may write the directories
that group may, and a `third` user; all made for the test class and removed
after it.  Runs as root (a sysop's `sudo tolv`, root's cron job) or as the
account, each with no controlling terminal."""
import os
import shutil
import subprocess

import host_users
import tolv_e2e
from records import log, logon, record
from tolv_e2e import caller_line, config, lines, trailer

HEADER = b"WELCOME\r\n"
FIRST = ("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400")
SECOND = ("ODA SECOND", "22:05:41", "BRIGHTWATER", "9600")
# A file of the account's that only it may read: its mail, its keys.
PRIVATE = b"bbs's own mail: the password is HUNTER2\r\n"


def caller_log(*callers):
    """A caller log with a logon for each of `callers`, oldest first, each
    below a statistics record as a board writes them."""
    records = [record("*** Node 1 event")]
    for number, (name, time, place, speed) in enumerate(callers, 1):
        records += [record(f"  Calls: {number}  Security: 20"),
                    logon(name, time, place, speed)]
    return log(*records)


def display_file(*callers, header=HEADER):
    """The display file a run writes for the log of `callers` (oldest
    first): the list newest first."""
    shown = [caller_line(name, time, place, f"{speed} BAUD")
             for name, time, place, speed in reversed(callers)]
    return lines("{NS") + header + lines(*shown) + trailer(0)


def ids(owner):
    """(uid, gid) of an Account, or root's for None."""
    return (0, 0) if owner is None else (owner.uid, owner.gid)


class AccountNode(tolv_e2e.NodeTest):
    """The users, and helpers to lay out and run a node.  Each class that
    uses it sets TAG (two letters), so that two classes of one test script
    make users of different names."""

    TAG = "an"

    @classmethod
    def setUpClass(cls):
        host_users.needs_root_and_accounts()
        suffix = f"{cls.TAG}{os.getpid() % 100000}"
        cls.group = f"tlvg{suffix}"
        cls.gid = host_users.make_group(cls, cls.group)
        cls.bbs = host_users.make_user(cls, f"tlvb{suffix}",
                                       groups=[cls.group])
        cls.intruder = host_users.make_user(cls, f"tlvi{suffix}",
                                            groups=[cls.group])
        cls.third = host_users.make_user(cls, f"tlvt{suffix}")

    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)  # for the runs as another user

    def clear(self, *names):
        """Removes directories of the test's, for the next case."""
        for name in names:
            shutil.rmtree(os.path.join(self.dir, name), ignore_errors=True)

    def mkdir(self, name, owner=None, group=None, mode=0o755):
        """A directory below the test's, of `owner` (None: root) and of
        `group` (a gid; the owner's group unless said)."""
        path = os.path.join(self.dir, name)
        os.mkdir(path)
        uid, gid = ids(owner)
        os.chown(path, uid, gid if group is None else group)
        os.chmod(path, mode)
        return path

    def place(self, path, data=None, link=None, owner=None, mode=0o644):
        """A file of `data`, or a symbolic link to `link`, owned by `owner`
        (None: root)."""
        if link is not None:
            os.symlink(link, path)
        else:
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, mode)
        os.lchown(path, *ids(owner))
        return path

    def node(self, name="node", owner=None, display="RECENT.BBS",
             header="HEADER.TXT", callers=(FIRST,)):
        """A node's directory (0755) with its configuration, caller log and
        header, all of `owner` (None: root)."""
        path = self.mkdir(name, owner)
        self.place(os.path.join(path, "TOLV1.CFG"),
                   config(display=display, header=header), owner=owner)
        self.place(os.path.join(path, "CALLERS.LOG"), caller_log(*callers),
                   owner=owner)
        if header == "HEADER.TXT":
            self.place(os.path.join(path, "HEADER.TXT"), HEADER, owner=owner)
        return path

    def tolv(self, runner, *args, cwd, wrapper=()):
        """tolv with `args` in `cwd`: "root" as root with root's group among
        its groups, "bbs" as the board's account with the groups
        /etc/group gives it; under `wrapper` (a command that runs the rest
        of its arguments).  A new session, no controlling terminal."""
        prefix = [] if runner == "root" else self.bbs.prefix()
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("TOLV_")}
        done = subprocess.run([*wrapper, *prefix, tolv_e2e.tolv_path(), *args],
                              cwd=cwd, stdin=subprocess.DEVNULL,
                              capture_output=True, start_new_session=True,
                              env=env, timeout=60,
                              extra_groups=[0] if runner == "root" else None)
        return tolv_e2e.Run(done.returncode, done.stdout, done.stderr)

    def assertGoodRun(self, run):
        """Exit status 0 and nothing on standard output; a warning may
        come on standard error."""
        self.assertEqual(0, run.code, run.stderr)
        self.assertEqual(b"", run.stdout)

    def assertUnchanged(self, before, after):
        """Two `entries` alike; on a failure, only the names that differ."""
        changed = {name: (before.get(name), after.get(name))
                   for name in before.keys() | after.keys()
                   if before.get(name) != after.get(name)}
        self.assertEqual({}, changed)

    def entries(self, top, names=None):
        """Each entry below `top` (or only `names` in it): its kind, mode,
        owner, inode, link count and what it holds (a file's bytes, a
        link's target), without opening a pipe or following a link; None
        for a name not there."""
        found = {}
        if names is None:
            names = [os.path.relpath(os.path.join(root, name), top)
                     for root, directories, files in os.walk(top)
                     for name in directories + files]
        for name in names:
            path = os.path.join(top, name)
            if not os.path.lexists(path):
                found[name] = None
                continue
            status = os.lstat(path)
            content = None
            if os.path.islink(path):
                content = os.readlink(path)
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    content = f.read()
            found[name] = (status.st_mode, status.st_uid, status.st_gid,
                           status.st_ino, status.st_nlink, content)
        return found
