"""Users and groups that a test as root makes for itself, and removes again
when the test class is done, whether it passed or not."""
import os
import pwd
import grp
import shutil
import subprocess
import time
import unittest


def _admin(*command, may_fail=False):
    """Runs useradd, userdel and the like, again while another program holds
    the lock on /etc/passwd (other tests may make users at the same time)."""
    for _ in range(100):
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode == 0 or "lock" not in done.stderr:
            break
        time.sleep(0.05)
    if done.returncode != 0 and not may_fail:
        raise AssertionError(f"{' '.join(command)}: {done.stderr}")


class Account:
    def __init__(self, name):
        entry = pwd.getpwnam(name)
        self.name, self.uid, self.gid = name, entry.pw_uid, entry.pw_gid

    def prefix(self):
        """Runs a command as this user, with the groups /etc/group gives it."""
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}",
                "--init-groups"]


def needs_root_and_accounts():
    """Skips the class unless it may make users and run programs as them."""
    if os.geteuid() != 0:
        raise unittest.SkipTest("needs root (CI runs as root)")
    for tool in ("useradd", "groupadd", "setpriv"):
        if shutil.which(tool) is None:
            raise unittest.SkipTest(f"needs {tool}")


def make_group(test_class, name):
    """A group of its own, removed at the end of `test_class`; its id."""
    _admin("groupadd", name)
    test_class.addClassCleanup(_admin, "groupdel", name, may_fail=True)
    return grp.getgrnam(name).gr_gid


def make_user(test_class, name, groups=()):
    """A user with a group of the same name (and membership of `groups`),
    no home and no shell, removed at the end of `test_class`."""
    command = ["useradd", "--no-create-home", "--user-group",
               "--shell", "/usr/sbin/nologin"]
    if groups:
        command += ["--groups", ",".join(groups)]
    _admin(*command, name)
    # userdel takes the user's own group with it; groupdel is for the case
    # where it did not.
    test_class.addClassCleanup(_admin, "groupdel", name, may_fail=True)
    test_class.addClassCleanup(_admin, "userdel", name, may_fail=True)
    return Account(name)
