"""A run as root takes the board's account as login would, from /etc/passwd
and /etc/group however long they are.  Each run has a mount namespace of its
own, in which copies of the two files made in the test's directory stand
over the host's (which are never changed): copies with tens of thousands of
lines, the account's own lines past the first MiB or cut by it, and the
account a member of 300 groups.  The identity the run took shows in the
owner of the display file it makes and in a header that only one group may
read."""
import os
import shutil
import subprocess
import unittest

import host_users
import tolv_e2e
from records import log, logon, record
from tolv_e2e import config

MIB = 1 << 20
HEADER = b"ONLY ONE GROUP MAY READ THIS\r\n"
# Group ids that only the copies of /etc/group have.
FIRST_GID = 3100000

# Binds the two copies over /etc/passwd and /etc/group, in the namespace
# only, then runs the rest of its arguments.
# Runs the rest with the two copies in place of /etc/passwd and /etc/group
# (in a mount namespace of its own).  Another test's useradd or userdel
# meanwhile renames a new /etc/group over the old, which takes the copy's
# mount away with it (Linux detaches a mount whose place is renamed over in
# another namespace): the run then read the host's file, and says so by
# ending with 99, to be run again.
BIND = ('mount --bind "$1" /etc/passwd && mount --bind "$2" /etc/group || '
        'exit 98; passwd=$1 group=$2; shift 2; "$@"; status=$?; '
        'cmp -s "$passwd" /etc/passwd && cmp -s "$group" /etc/group || '
        'exit 99; exit $status')
DETACHED = 99


class AccountFilesTest(tolv_e2e.NodeTest):

    @classmethod
    def setUpClass(cls):
        host_users.needs_root_and_accounts()
        if shutil.which("unshare") is None:
            raise unittest.SkipTest("needs unshare")
        cls.tag = f"tlva{os.getpid() % 100000}"
        cls.bbs = host_users.make_user(cls, cls.tag)

    def setUp(self):
        super().setUp()
        os.chmod(self.dir, 0o755)
        self.node_dir = os.path.join(self.dir, "node1")
        os.mkdir(self.node_dir, 0o755)
        os.chown(self.node_dir, self.bbs.uid, self.bbs.gid)
        self.in_node("TOLV1.CFG", config(log="CALLERS.LOG",
                                         display="RECENT.BBS",
                                         header="HEADER.TXT"))
        self.in_node("CALLERS.LOG", log(
            record("  Calls: 1"),
            logon("MAX EXAMPLE", "21:47:09", "MAPLEVALE QX", "2400")))
        self.in_node("HEADER.TXT", HEADER)
        with open("/etc/passwd", "rb") as f:
            self.passwd = f.read()
        with open("/etc/group", "rb") as f:
            self.group = f.read()
        self.line = next(line + b"\n" for line in self.passwd.splitlines()
                         if line.startswith(self.bbs.name.encode() + b":"))

    def in_node(self, name, data):
        path = os.path.join(self.node_dir, name)
        with open(path, "wb") as f:
            f.write(data)
        os.chown(path, self.bbs.uid, self.bbs.gid)

    def header_only_for(self, gid):
        """Only root and the group `gid` may read the header."""
        path = os.path.join(self.node_dir, "HEADER.TXT")
        os.chown(path, 0, gid)
        os.chmod(path, 0o440)

    def run_with(self, passwd, group, *args):
        """Runs tolv as root on the node, with `passwd` and `group` as the
        two files."""
        copies = []
        for name, text in (("passwd", passwd), ("group", group)):
            copies.append(self.put(name, text))
            os.chmod(copies[-1], 0o644)
        env = {k: v for k, v in os.environ.items() if not k.startswith("TOLV_")}
        for _ in range(20):
            done = subprocess.run(
                ["unshare", "--mount", "sh", "-c", BIND, "sh", *copies,
                 tolv_e2e.tolv_path(), *args],
                cwd=self.node_dir, stdin=subprocess.DEVNULL,
                capture_output=True, start_new_session=True, env=env,
                timeout=120)
            if done.returncode != DETACHED:
                break
        self.assertNotEqual(98, done.returncode, done.stderr)
        self.assertNotEqual(DETACHED, done.returncode,
                            "the copies' mounts were taken away every time")
        return tolv_e2e.Run(done.returncode, done.stdout, done.stderr)

    def assertRanAsTheBoard(self, run):
        """A clean end whose display file, made by the run, is the
        account's, with its primary group, and holds the header."""
        self.assertCleanEnd(run)
        status = os.stat(os.path.join(self.node_dir, "RECENT.BBS"))
        self.assertEqual((self.bbs.uid, self.bbs.gid),
                         (status.st_uid, status.st_gid))
        self.assertTrue(self.read("node1/RECENT.BBS").startswith(
            b"{NS\r\n" + HEADER))

    def assertRefusedTheHeader(self, run):
        self.assertEqual(122, self.assertFailure(run, 75))
        self.assertIn(f"(run as {self.bbs.name}, the configuration's owner)",
                      run.stderr.decode())

    def group_line(self, number, members=""):
        return (f"{self.tag}g{number}:x:{FIRST_GID + number}:"
                f"{members}\n").encode()

    def filled(self, text, size, line, pad):
        """`text`, lines `line(1)`, `line(2)` and so on, and the line
        `pad(k)` whose `k` brings it all to `size` bytes; the last number
        taken too."""
        number = 0
        while len(text) + len(line(number + 1)) + len(pad(0)) < size:
            number += 1
            text += line(number)
        text += pad(size - len(text) - len(pad(0)))
        self.assertEqual(size, len(text))
        return text, number

    def test_a_group_past_seventy_thousand_others_is_the_accounts(self):
        name = self.bbs.name
        near_end, cut = FIRST_GID + 69990, FIRST_GID + 70001
        # A line of the group `cut` that lists "<name>x", never the account:
        # the first MiB of the file ends just after "<name>".
        head = f"{self.tag}c:x:{cut}:{name}".encode()
        text, number = self.filled(
            self.group, MIB - len(head), self.group_line,
            lambda k: f"{self.tag}p:{'x' * k}:{FIRST_GID}:\n".encode())
        text += head + b"x\n"
        text += b"".join(self.group_line(
            n, members=f"other, {name}" if FIRST_GID + n == near_end else "")
            for n in range(number + 1, 70001))
        self.assertGreater(len(text), MIB + MIB // 2)
        self.header_only_for(near_end)
        self.assertRanAsTheBoard(self.run_with(self.passwd, text, "1"))
        self.header_only_for(cut)
        self.assertRefusedTheHeader(self.run_with(self.passwd, text, "1"))

    def test_a_passwd_line_past_the_first_mib_is_the_accounts(self):
        others = b"".join(line + b"\n" for line in self.passwd.splitlines()
                          if line + b"\n" != self.line)

        def user(n):
            return (f"{self.tag}u{n}:x:{FIRST_GID + n}:{FIRST_GID + n}::/:"
                    "/usr/sbin/nologin\n").encode()

        def pad(k):
            return (f"{self.tag}p:x:{FIRST_GID}:{FIRST_GID}:{'x' * k}:/:"
                    "/usr/sbin/nologin\n").encode()

        # Where the account's gid begins in its line, which the first MiB
        # then cuts just after the gid's first digit.
        gid_start = len(b":".join(self.line.split(b":")[:3])) + 1
        self.assertGreater(len(str(self.bbs.gid)), 1)
        cases = {
            "past the first MiB": MIB + 1000,
            "cut by the first MiB": MIB - gid_start - 1,
        }
        for case, start in cases.items():
            with self.subTest(case):
                passwd = self.filled(others, start, user, pad)[0] + self.line
                display = os.path.join(self.node_dir, "RECENT.BBS")
                if os.path.exists(display):
                    os.remove(display)
                self.assertRanAsTheBoard(
                    self.run_with(passwd, self.group, "1"))

    def test_the_300th_group_of_the_account_is_the_runs(self):
        groups = self.group + b"".join(
            self.group_line(n, members=self.bbs.name) for n in range(1, 301))
        self.header_only_for(FIRST_GID + 300)
        # --json's file has that group, and only root may write it: the run
        # replaces it, and gives the new file that group again.
        page = os.path.join(self.node_dir, "callers.json")
        for args in (["--json", page], ["--strict", "--json", page]):
            with self.subTest(args=args):
                with open(page, "wb") as f:
                    f.write(b"")
                os.chown(page, 0, FIRST_GID + 300)
                os.chmod(page, 0o640)
                self.assertRanAsTheBoard(self.run_with(
                    self.passwd, groups, *args, "1"))
                self.assertEqual(FIRST_GID + 300, os.stat(page).st_gid)
                self.assertIn(b'"callers"', self.read("node1/callers.json"))


if __name__ == "__main__":
    tolv_e2e.main()
