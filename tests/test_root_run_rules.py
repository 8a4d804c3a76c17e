"""A run as root, where it meets what a sysop's host has: a serial line
that the configuration leads to, a directory only root may enter, a display
file with ACLs, attributes or a bind mount over it, and a --json file in a
directory open to all.  With users and a group that the test makes and
removes."""
import errno
import fcntl
import os
import re
import select
import shutil
import subprocess
import sys
import time

import tolv_e2e
from account_node import (FIRST, SECOND, AccountNode, caller_log,
                          display_file)
from tolv_e2e import config


class SerialLineTest(AccountNode):
    """The account's configuration a link to a line it may not open; a pty
    pair stands in for the line, which a DOS emulator holds."""

    TAG = "sl"

    def line_node(self):
        """The account's node whose TOLV1.CFG leads to the pty's slave, of
        root's, 0600; the pty's two ends."""
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        line = os.ttyname(slave)
        os.chmod(line, 0o600)
        node = self.node(owner=self.bbs)
        os.remove(os.path.join(node, "TOLV1.CFG"))
        self.place(os.path.join(node, "TOLV1.CFG"), link=line, owner=self.bbs)
        return node, line, master, slave

    def assertLineWorks(self, master, slave):
        """The holder's descriptors of the line still carry bytes both
        ways: the line was not hung up."""
        for writer, reader, text in ((slave, master, b"ATZ\n"),
                                     (master, slave, b"OK\n")):
            try:
                os.write(writer, text)
                ready, _, _ = select.select([reader], [], [], 5)
                got = os.read(reader, 100) if ready else b""
            except OSError as error:
                self.fail(f"the line was hung up: {error}")
            self.assertTrue(got.startswith(text.rstrip(b"\n")), got)

    def test_a_root_run_never_takes_the_line_as_its_terminal(self):
        # As cron's `exec tolv` runs it: root, a session of its own, no
        # controlling terminal, which an open of the line would give it.
        # The run's error line goes to a pipe that is full, so the run waits
        # there, at its end, until the test has looked at the line.
        node, _, master, slave = self.line_node()
        reader, writer = os.pipe()
        self.addCleanup(os.close, reader)
        filler = self.fill(writer)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("TOLV_")}
        run = subprocess.Popen([tolv_e2e.tolv_path(), "1"], cwd=node, env=env,
                               stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=writer,
                               start_new_session=True, extra_groups=[0])
        os.close(writer)
        self.addCleanup(run.wait)
        self.addCleanup(run.kill)
        self.addCleanup(run.stdout.close)
        self.wait_until_blocked(run.pid)
        try:
            # Asked on the pty's master: the session whose controlling
            # terminal the line is.  TIOCGSID, as Linux numbers it here.
            session = fcntl.ioctl(master, 0x5429, bytes(4))
            held_by = int.from_bytes(session, sys.byteorder)
        except OSError as error:
            self.assertEqual(errno.ENOTTY, error.errno)
            held_by = None
        errors = b""
        while chunk := os.read(reader, 1 << 16):
            errors += chunk
        stdout, _ = run.communicate()
        self.assertIsNone(held_by, f"the run (session {run.pid}) took the "
                          "line as its controlling terminal")
        self.assertEqual(filler, len(errors) - len(errors.lstrip(b"x")))
        self.assertEqual(112, self.assertFailure(
            tolv_e2e.Run(run.returncode, stdout, errors[filler:]), 75))
        self.assertLineWorks(master, slave)

    @staticmethod
    def fill(writer):
        """Fills the pipe that `writer` writes; the bytes it took."""
        flags = fcntl.fcntl(writer, fcntl.F_GETFL)
        fcntl.fcntl(writer, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        filled = 0
        try:
            while True:
                filled += os.write(writer, b"x" * 4096)
        except BlockingIOError:
            pass
        fcntl.fcntl(writer, fcntl.F_SETFL, flags)
        return filled

    @staticmethod
    def wait_until_blocked(pid):
        """Until the process waits to write to a full pipe, as far as the
        kernel tells (5 s at most, where it tells nothing)."""
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            with open(f"/proc/{pid}/wchan") as f:
                if "pipe_write" in f.read():
                    return
            time.sleep(0.002)

    def test_no_open_of_a_root_run_reaches_the_line(self):
        if shutil.which("strace") is None:
            self.skipTest("strace is not installed")
        node, line, _, _ = self.line_node()
        trace = os.path.join(self.out, "trace")
        run = self.tolv("root", "1", cwd=node, wrapper=[
            "strace", "-f", "-qq", "-y", "-e", "trace=/^open", "-o", trace,
            *tolv_e2e.untraced_leak_check()])
        self.assertEqual(112, self.assertFailure(run, 75))
        # An open that gave a descriptor of the line (with -y, strace
        # shows what a descriptor is); O_PATH's open nothing but a name.
        with open(trace) as f:
            reached = [call for call in f
                       if re.search(rf"= \d+<{re.escape(line)}>$", call)
                       and "O_PATH" not in call]
        self.assertEqual([], reached)


class HiddenNamesTest(AccountNode):
    TAG = "hn"

    def test_a_refusal_tells_nothing_of_a_directory_only_root_may_enter(
            self):
        # The account links its configuration into a directory of root's
        # that only root may enter; whatever stands there, the account
        # itself could learn nothing of it.
        vault = self.mkdir("vault", mode=0o700)
        hidden = ("EXISTING.CFG", "A-DIRECTORY", "MISSING.CFG", "ROOTS-LINK",
                  "WHERE-ROOTS-LINK-LEADS.CFG")
        self.place(os.path.join(vault, "EXISTING.CFG"), config(), mode=0o600)
        os.mkdir(os.path.join(vault, "A-DIRECTORY"))
        self.place(os.path.join(vault, "ROOTS-LINK"),
                   link=os.path.join(vault, "WHERE-ROOTS-LINK-LEADS.CFG"))
        lines = {}
        for target in hidden[:4]:
            with self.subTest(target):
                self.clear("node")
                node = self.node(owner=self.bbs)
                os.remove(os.path.join(node, "TOLV1.CFG"))
                self.place(os.path.join(node, "TOLV1.CFG"),
                           link=os.path.join(vault, target), owner=self.bbs)
                run = self.tolv("root", "1", cwd=node)
                self.assertFailure(run, 75)
                for name in hidden:
                    self.assertNotIn(name.encode(), run.stderr)
                lines[target] = run.stderr
        self.assertEqual(1, len(set(lines.values())), lines)


class KeptAttributesTest(AccountNode):
    """What a display file carries beside its bytes (ACLs, attributes, a
    file mounted over it), after a good run replaced its list: by a run
    that stays root on root's node, by the account on its own, and by root
    on the account's."""

    TAG = "ka"
    RUNS = (("root", None), ("bbs", "bbs"), ("root", "bbs"))

    def listed_node(self, runner, owner):
        """A node whose display file an earlier run wrote, with a caller
        logged since; the display file's path."""
        self.clear("node")
        account = self.bbs if owner == "bbs" else None
        node = self.node(owner=account)
        self.assertGoodRun(self.tolv(runner, "1", cwd=node))
        self.place(os.path.join(node, "CALLERS.LOG"),
                   caller_log(FIRST, SECOND), owner=account)
        return node, os.path.join(node, "RECENT.BBS")

    def tool(self, *command):
        done = subprocess.run(command, capture_output=True, text=True)
        self.assertEqual(0, done.returncode, done.stderr)
        return done.stdout

    def acl(self, path):
        return self.tool("getfacl", "--omit-header", "--absolute-names",
                         "--numeric", path)

    def test_acls_and_extended_attributes_survive_a_run(self):
        for tool in ("setfacl", "getfacl"):
            if shutil.which(tool) is None:
                self.skipTest(f"{tool} (acl) is not installed")
        for runner, owner in self.RUNS:
            with self.subTest(run=runner, node=owner or "root"):
                node, display = self.listed_node(runner, owner)
                # The sysop lets a third user write the list, and no one
                # else of its group.
                self.tool("setfacl", "-m", f"u:{self.third.name}:rw-",
                          display)
                os.setxattr(display, "user.note", b"kept by the sysop")
                acl, mode = self.acl(display), os.stat(display).st_mode
                self.assertIn(f"user:{self.third.uid}:rw-", acl)
                self.assertGoodRun(self.tolv(runner, "1", cwd=node))
                self.assertEqual(display_file(FIRST, SECOND),
                                 self.read(display))
                self.assertEqual(acl, self.acl(display))
                self.assertEqual(0, os.stat(display).st_mode & 0o070 &
                                 ~(mode & 0o070))
                self.assertEqual(b"kept by the sysop",
                                 os.getxattr(display, "user.note"))

    def test_file_attributes_survive_a_run(self):
        for tool in ("chattr", "lsattr"):
            if shutil.which(tool) is None:
                self.skipTest(f"{tool} (e2fsprogs) is not installed")
        probe = self.put("PROBE", b"")
        refused = subprocess.run(["chattr", "+d", probe], capture_output=True,
                                 text=True)
        if refused.returncode != 0:
            self.skipTest("this file system refuses chattr +d: "
                          + refused.stderr.strip())
        for runner, owner in self.RUNS:
            with self.subTest(run=runner, node=owner or "root"):
                node, display = self.listed_node(runner, owner)
                self.tool("chattr", "+d", display)
                self.assertGoodRun(self.tolv(runner, "1", cwd=node))
                self.assertEqual(display_file(FIRST, SECOND),
                                 self.read(display))
                flags = self.tool("lsattr", display).split()[0]
                self.assertIn("d", flags)

    def test_a_display_file_with_a_bind_mount_over_it_is_written(self):
        if shutil.which("unshare") is None:
            self.skipTest("unshare (util-linux) is not installed")
        # In a mount namespace of its own: the mount goes with the last of
        # its processes.
        script = ('mount --bind "$1" RECENT.BBS || exit 99; out=$2; shift 2; '
                  '"$@" --check 1 >"$out/check.out"; '
                  'echo $? >"$out/check.code"; '
                  '"$@" 1 >"$out/run.out" 2>"$out/run.err"; '
                  'echo $? >"$out/run.code"')
        for runner, owner in self.RUNS:
            with self.subTest(run=runner, node=owner or "root"):
                node, display = self.listed_node(runner, owner)
                under = self.read(display)
                mounted = self.place(
                    os.path.join(self.dir, "MOUNTED.BBS"), display_file(FIRST),
                    owner=self.bbs if owner else None)
                run = self.tolv(runner, cwd=node, wrapper=[
                    "unshare", "-m", "--propagation", "private", "sh", "-c",
                    script, "sh", mounted, self.out])
                self.assertEqual(0, run.code, run.stderr)
                outcome = {}
                for name in ("check.code", "run.code", "run.out", "run.err"):
                    with open(os.path.join(self.out, name), "rb") as f:
                        outcome[name] = f.read()
                self.assertGoodRun(tolv_e2e.Run(
                    int(outcome["run.code"]), outcome["run.out"],
                    outcome["run.err"]))
                self.assertEqual(b"0\n", outcome["check.code"])
                self.assertEqual(display_file(FIRST, SECOND),
                                 self.read(mounted))
                self.assertEqual(under, self.read(display))
                os.remove(mounted)


class StickyJsonTest(AccountNode):
    TAG = "sj"

    def test_a_run_that_stays_root_makes_no_json_file_where_others_could(
            self):
        node = self.node()
        self.assertGoodRun(self.tolv("root", "1", cwd=node))
        www = self.mkdir("www", mode=0o1777)
        before = self.entries(self.dir)
        run = self.tolv("root", "--json", os.path.join(www, "callers.json"),
                        "1", cwd=node)
        self.assertEqual(141, self.assertFailure(run, 75))
        self.assertUnchanged(before, self.entries(self.dir))


if __name__ == "__main__":
    tolv_e2e.main()
