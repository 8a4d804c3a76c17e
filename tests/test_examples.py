"""The examples for running tolv unattended, checked as a sysop would use
them: the systemd units load without a warning (where systemd-analyze is
installed), and the DOSEMU2 wrapper runs tolv for one node, in the node's
directory, and nothing else.

    python3 tests/test_examples.py <path to tolv>
"""
import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

import tolv_e2e
from records import log, record
from tolv_e2e import CRLF, caller, config, lines

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SYSTEMD = os.path.join(TOP, "examples", "systemd")
DOSEMU2 = os.path.join(TOP, "examples", "dosemu2")
WRAPPER = os.path.join(DOSEMU2, "tolv-node")


def read_text(path):
    with open(path, encoding="ascii", newline="") as f:
        return f.read()


def substitute(test, text, pattern, replacement):
    """`text` with the one line matching `pattern` replaced: an example
    edited as its comments tell a sysop to edit it."""
    edited, count = re.subn(pattern, lambda _: replacement, text,
                            flags=re.MULTILINE)
    test.assertEqual(1, count, f"one line matching {pattern!r}")
    return edited


def write_program(path, text):
    with open(path, "w", encoding="ascii") as f:
        f.write(text)
    os.chmod(path, 0o755)


@unittest.skipUnless(shutil.which("systemd-analyze"),
                     "systemd-analyze is not installed: the units are not "
                     "verified")
class SystemdUnits(unittest.TestCase):
    """`systemd-analyze verify` on the units, instantiated for node 1.  It
    needs no running systemd, but insists that ExecStart's program exists:
    the built tolv stands in for the installed one."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tolv-units-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def install(self, edit=lambda service: service):
        service = substitute(self, read_text(os.path.join(SYSTEMD,
                                                          "tolv@.service")),
                             r"^ExecStart=/usr/local/bin/tolv ",
                             f"ExecStart={tolv_e2e.tolv_path()} ")
        with open(os.path.join(self.dir, "tolv@.service"), "w") as f:
            f.write(edit(service))
        shutil.copy(os.path.join(SYSTEMD, "tolv@.path"), self.dir)

    def verify(self):
        """Exit status and output of verify, run on node 1's two units."""
        options = ["--man=no"]  # tolv's man page need not be installed here
        usage = subprocess.run(["systemd-analyze", "--help"],
                               capture_output=True, text=True).stdout
        if "--recursive-errors" in usage:
            # Only these units: a flaw in the machine's own units is no
            # concern of theirs.
            options.append("--recursive-errors=no")
        done = subprocess.run(
            ["systemd-analyze", "verify", *options, "./tolv@1.service",
             "./tolv@1.path"], cwd=self.dir, capture_output=True, text=True,
            stdin=subprocess.DEVNULL, timeout=120)
        return done.returncode, (done.stdout + done.stderr).splitlines()

    def about_the_units(self, output):
        return [line for line in output
                if "tolv@" in line or self.dir in line]

    def test_units_load_without_a_warning(self):
        # As shipped; as a board under DOSEMU2 needs it, the home read-only
        # with the drive writable; with the list as JSON for a web page.
        dosemu2 = [
            (r"^ProtectHome=yes$", "ProtectHome=read-only"),
            (r"^ReadWritePaths=/srv/bbs$",
             "ReadWritePaths=/srv/bbs /home/bbs/.dosemu/drive_c"),
        ]
        json = [
            (r"^ExecStart=\S+ --strict %i$", ""),
            (r"^#ExecStart=/usr/local/bin/tolv --strict --json ",
             f"ExecStart={tolv_e2e.tolv_path()} --strict --json "),
            (r"^#ReadWritePaths=", "ReadWritePaths="),
        ]
        for name, edits in [("as shipped", []), ("for DOSEMU2", dosemu2),
                            ("with the JSON list", json)]:
            with self.subTest(name):

                def edit(service, edits=edits):
                    for pattern, replacement in edits:
                        service = substitute(self, service, pattern,
                                             replacement)
                    return service

                self.install(edit)
                code, output = self.verify()
                self.assertEqual([], self.about_the_units(output))
                self.assertEqual(0, code, "\n".join(output))

    def test_a_failed_run_runs_again_until_the_start_limit(self):
        # Runs again after a failure, but a failure that lasts must meet
        # the start limit, or the unit would run again for ever: its runs,
        # RestartSec= apart, fall within StartLimitIntervalSec=.
        service = read_text(os.path.join(SYSTEMD, "tolv@.service"))
        unit, rest = service.split("\n[Service]\n")

        def setting(section, name):
            values = re.findall(rf"^{name}=(.*)$", section, re.MULTILINE)
            self.assertEqual(1, len(values), name)
            return values[0]

        def seconds(value):
            number, unit = re.fullmatch(r"(\d+)(s|min)", value).groups()
            return int(number) * {"s": 1, "min": 60}[unit]

        self.assertEqual("on-failure", setting(rest, "Restart"))
        burst = int(setting(unit, "StartLimitBurst"))
        interval = seconds(setting(unit, "StartLimitIntervalSec"))
        pause = seconds(setting(rest, "RestartSec"))
        self.assertGreaterEqual(burst, 2, "a failed run gets a second one")
        self.assertLess((burst - 1) * pause, interval)
        # A bad text or option is the same at every run.
        self.assertEqual("2", setting(rest, "RestartPreventExitStatus"))

    def test_verify_reports_a_misspelt_setting(self):
        # The check above would pass on any unit verify never read.
        self.install(lambda service: substitute(
            self, service, r"^ProtectSystem=", "ProtectSystm="))
        _, output = self.verify()
        self.assertTrue(
            any("ProtectSystm" in line
                for line in self.about_the_units(output)), "\n".join(output))


class DosemuWrapper(unittest.TestCase):
    """The wrapper as installed for a board in a scratch C: drive, with node
    1 in C:\\BBS\\NODE1.  It is always started from another directory, as
    DOSEMU2's `unix` starts it in DOSEMU2's own."""

    def setUp(self):
        # A space in every path: the wrapper must quote what it is given.
        self.dir = tempfile.mkdtemp(prefix="tolv dosemu2-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.drive = os.path.join(self.dir, "drive_c")
        self.node_dir = os.path.join(self.drive, "BBS", "NODE1")
        self.elsewhere = os.path.join(self.dir, "dosemu2")
        os.makedirs(self.node_dir)
        os.makedirs(self.elsewhere)
        self.record = os.path.join(self.dir, "what tolv got")

    def install(self, tolv, settings=None):
        """The wrapper for `tolv`, naming the board's settings file
        `settings` (as a second board's does), or none (the install's own,
        which tolv reads without being told)."""
        text = read_text(WRAPPER)
        text = substitute(self, text, r"^drive_c=.*$",
                          f"drive_c='{self.drive}'")
        text = substitute(self, text, r"^tolv=.*$", f"tolv='{tolv}'")
        if settings is not None:
            text = substitute(self, text, r"^settings=$",
                              f"settings='{settings}'")
        path = os.path.join(self.dir, "tolv-node")
        write_program(path, text)
        return path

    def install_with_fake_tolv(self, status=0, settings=None):
        """The wrapper calling a stand-in for tolv that notes its working
        directory, arguments and TOLV_ variables, and ends with `status`."""
        fake = os.path.join(self.dir, "fake-tolv")
        write_program(fake, f"""#!/bin/sh
{{ pwd; printf '%s\\n' "$#" "$@"; env | grep '^TOLV_' | LC_ALL=C sort; }} \\
  >'{self.record}'
exit {status}
""")
        return self.install(fake, settings)

    def what_tolv_got(self):
        """Working directory, argument count, arguments and TOLV_ variables
        (sorted) of the stand-in's run, or None when it never ran."""
        if not os.path.exists(self.record):
            return None
        with open(self.record) as f:
            return f.read().splitlines()

    def forget_the_last_run(self):
        if os.path.exists(self.record):
            os.remove(self.record)

    def run_wrapper(self, wrapper, *args, env=None):
        env = {**{k: v for k, v in os.environ.items()
                  if not k.startswith("TOLV_")}, **(env or {})}
        return subprocess.run([wrapper, *args], cwd=self.elsewhere, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              start_new_session=True, timeout=60)

    def test_is_an_executable_posix_sh_script(self):
        with open(WRAPPER, "rb") as f:
            self.assertEqual(b"#!/bin/sh\n", f.readline())
        self.assertTrue(os.stat(WRAPPER).st_mode & stat.S_IXUSR,
                        "DOSEMU2 runs the wrapper as a program")
        checked = subprocess.run(["sh", "-n", WRAPPER], capture_output=True,
                                 text=True)
        self.assertEqual(0, checked.returncode, checked.stderr)

    def test_runs_tolv_in_the_node_directory_with_the_drive_mapped(self):
        os.makedirs(os.path.join(self.drive, "BBS", "NODE12"))
        wrapper = self.install_with_fake_tolv()
        for node in ["1", "12"]:
            with self.subTest(node=node):
                self.forget_the_last_run()
                done = self.run_wrapper(wrapper, node)
                self.assertEqual(0, done.returncode, done.stderr)
                node_dir = os.path.join(self.drive, "BBS", "NODE" + node)
                cwd, *rest = self.what_tolv_got()
                self.assertEqual(os.path.realpath(node_dir),
                                 os.path.realpath(cwd))
                self.assertEqual(["2", "--strict", node,
                                  f"TOLV_DRIVE_C={self.drive}"], rest)

    def test_no_tolv_variable_of_the_caller_reaches_tolv(self):
        # Not even a misspelt one, which tolv would warn of and --strict
        # refuse, nor the caller's choice of a settings file: tolv reads the
        # board's own, and C: is the wrapper's.
        callers = {"TOLV_FILE_CONTACT": "the caller's", "TOLV_DRIVE_E": "/",
                   "TOLV_DRIVE_C": "/", "TOLV_CONSOLE_CREDIT": "x",
                   "TOLV_HIDE": "the caller", "TOLV_HDIE": "x",
                   "TOLV_SETTINGS": "/tmp/the caller's"}
        drive_c = f"TOLV_DRIVE_C={self.drive}"
        second = "/srv/bbs2/tolv settings"
        for name, settings, want in [
                ("the install's settings", None, ["--strict", "1"]),
                ("a second board's", second,
                 ["--strict", "--settings", second, "1"])]:
            with self.subTest(name):
                done = self.run_wrapper(
                    self.install_with_fake_tolv(settings=settings), "1",
                    env=callers)
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertEqual([str(len(want)), *want, drive_c],
                                 self.what_tolv_got()[1:])

    def test_ends_with_tolvs_exit_status(self):
        for status in [0, 1, 2, 70]:
            with self.subTest(status=status):
                done = self.run_wrapper(self.install_with_fake_tolv(status),
                                        "1")
                self.assertEqual(status, done.returncode)

    def test_refuses_anything_but_one_number_of_digits(self):
        wrapper = self.install_with_fake_tolv()
        refused = [(), ("",), ("a",), ("1a",), ("-1",), ("+1",), (" 1",),
                   ("1 ",), ("1\n",), ("1 2",), ("1", "2"), ("../1",),
                   ("1;touch x",), ("$(id)",), ("*",), ("\uff11",)]
        for args in refused:
            with self.subTest(args=args):
                self.forget_the_last_run()
                done = self.run_wrapper(wrapper, *args)
                self.assertEqual(2, done.returncode)
                self.assertIn(b"tolv-node", done.stderr)
                self.assertIsNone(self.what_tolv_got())
        self.assertEqual([], os.listdir(self.elsewhere))

    def test_a_missing_node_directory_fails_without_running_tolv(self):
        done = self.run_wrapper(self.install_with_fake_tolv(), "9")
        self.assertEqual(1, done.returncode)
        self.assertIsNone(self.what_tolv_got())

    def test_runs_the_built_tolv_for_the_node(self):
        entry, line = caller(1)
        with open(os.path.join(self.node_dir, "CALLERS.LOG"), "wb") as f:
            f.write(log(record("*** Node 1 event"), entry))
        with open(os.path.join(self.node_dir, "TOLV1.CFG"), "wb") as f:
            f.write(config())
        header = os.path.join(self.node_dir, "HEADER.TXT")
        with open(header, "wb") as f:
            f.write(b"WELCOME" + CRLF)
        display = os.path.join(self.node_dir, "DISPLAY.BBS")
        settings = tolv_e2e.settings_file(
            b'TOLV_FILE_CREDIT="The Harbour BBS"\nTOLV_FILE_CONTACT=\n')
        wrapper = self.install(tolv_e2e.tolv_path(), settings)

        def run_directly():
            return subprocess.run([tolv_e2e.tolv_path(), "--strict",
                                   "--settings", settings, "1"],
                                  cwd=self.node_dir, capture_output=True,
                                  stdin=subprocess.DEVNULL,
                                  start_new_session=True, timeout=60)

        good = self.run_wrapper(wrapper, "1")
        self.assertEqual((0, b"", b""),
                         (good.returncode, good.stdout, good.stderr))
        with open(display, "rb") as f:
            self.assertEqual(lines("{NS", "WELCOME", line, "The Harbour BBS",
                                   "", "{PB"), f.read())
        self.assertEqual([], os.listdir(self.elsewhere))

        # A failing run ends, and reports, exactly as tolv run by hand does.
        os.remove(header)
        failed, by_hand = self.run_wrapper(wrapper, "1"), run_directly()
        self.assertEqual(
            (by_hand.returncode, by_hand.stdout, by_hand.stderr),
            (failed.returncode, failed.stdout, failed.stderr))


class DosemuSettings(unittest.TestCase):
    def test_batch_file_calls_what_dosemu2_allows(self):
        allowed = re.findall(r'^\$_unix_exec = "([^"]*)"$',
                             read_text(os.path.join(DOSEMU2, "dosemurc")),
                             re.MULTILINE)
        batch = read_text(os.path.join(DOSEMU2, "LOGOFF.BAT"))
        called = re.findall(r"^unix (\S+) %1\r$", batch, re.MULTILINE)
        self.assertEqual(1, len(allowed))
        self.assertEqual(allowed, called)
        self.assertTrue(batch.endswith(CRLF.decode()))
        self.assertNotRegex(batch, r"(?<!\r)\n", "a DOS batch file: CR LF")


if __name__ == "__main__":
    tolv_e2e.main()
