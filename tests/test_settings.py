"""The board's settings file, as tolv reads it itself: the one that
--settings or TOLV_SETTINGS names (the install's own is test_install.py's),
the environment winning over it, a misspelt name warned of and refused under
--strict, a file that doesn't read or that others may write refused with the
board left as it was, --check naming the file and where each value came
from, and the board's own names for speeds.

    python3 tests/test_settings.py <path to tolv>
"""
import json
import os
import shutil
import subprocess

import host_users
import tolv_e2e
from records import log, logon, record
from tolv_e2e import CRLF, NodeTest, caller_line, config, lines

# Each logon with the record that continues it below.
LOG = log(record("*** Node 1 up"),
          logon("AL SMITH", "21:47:09", "TOWN", "2400"), record(""),
          logon("JOHN DOE", "21:50:00", "CITY", "38400", ending=",E"),
          record(""), logon("SYSOP", "22:00:00", "HOME", "14400"), record(""))
AL = caller_line("AL SMITH", "21:47:09", "TOWN", "2400 BAUD")
JOHN = caller_line("JOHN DOE", "21:50:00", "CITY", "38400 BAUD MNP")
SYSOP = caller_line("SYSOP", "22:00:00", "HOME", "14400 BAUD")
HARBOUR = (b'# The Harbour BBS\r\n'
           b'TOLV_FILE_CREDIT="Recent callers of The Harbour BBS"\r\n'
           b"TOLV_FILE_CONTACT='Call 555-0188'\r\n")


def display(*listed, credit="Recent callers of The Harbour BBS",
            contact="Call 555-0188"):
    return lines("{NS", "WELCOME", *listed, credit, contact, "{PB")


class SettingsTest(NodeTest):
    def setUp(self):
        super().setUp()
        self.put("TOLV1.CFG", config(blanks="0"))
        self.put("HEADER.TXT", b"WELCOME" + CRLF)
        self.put("CALLERS.LOG", LOG)

    def test_the_file_named_is_read_and_the_environment_wins(self):
        board = tolv_e2e.settings_file(HARBOUR)
        other = tolv_e2e.settings_file(b"TOLV_FILE_CREDIT=The second board\n")
        for what, args, env, credit, contact in [
                ("--settings", ["--settings", board], {}, None, None),
                ("--settings=", [f"--settings={board}"], {}, None, None),
                ("TOLV_SETTINGS", [], {"TOLV_SETTINGS": board}, None, None),
                ("--settings over TOLV_SETTINGS", ["--settings", other],
                 {"TOLV_SETTINGS": board}, "The second board",
                 tolv_e2e.trailer().split(CRLF)[1].decode()),
                ("the environment over the file", ["--settings", board],
                 {"TOLV_FILE_CONTACT": "Call 555-0199 by telnet"}, None,
                 "Call 555-0199 by telnet")]:
            with self.subTest(what):
                self.assertCleanEnd(self.run_tolv(*args, "1", env=env))
                self.assertEqual(
                    display(SYSOP, JOHN, AL,
                            credit=credit or "Recent callers of The Harbour "
                                             "BBS",
                            contact=contact or "Call 555-0188"),
                    self.read("DISPLAY.BBS"))

    def test_a_named_file_that_is_missing_is_a_usage_error(self):
        for args, env, named in [
                (["--settings", "nowhere.env"], {}, "nowhere.env (--settings)"),
                ([], {"TOLV_SETTINGS": "/nowhere/tolv"},
                 "/nowhere/tolv (TOLV_SETTINGS)")]:
            with self.subTest(named):
                before = self.files()
                run = self.run_tolv(*args, "1", env=env)
                self.assertEqual(
                    (2, f"tolv: settings file {named} does not exist\n"),
                    (run.code, run.stderr.decode()))
                self.assertEqual(before, self.files())

    def test_the_unquoted_list_hides_every_caller_of_it(self):
        # As a shell would have run JOHN with TOLV_HIDE=SYSOP set.
        settings = tolv_e2e.settings_file(HARBOUR +
                                          b"TOLV_HIDE=SYSOP, JOHN DOE\r\n")
        self.assertCleanEnd(self.run_tolv("--settings", settings, "1"))
        self.assertEqual(display(AL), self.read("DISPLAY.BBS"))

    def test_a_misspelt_name_is_warned_of_and_refused_under_strict(self):
        settings = tolv_e2e.settings_file(HARBOUR + b"TOLV_HDIE=SYSOP\r\n")
        in_file = ("TOLV_HDIE is no setting of tolv; did you mean TOLV_HIDE? "
                   f"({settings}, line 4)")
        in_environment = ("TOLV_FILE_CREDT is no setting of tolv; did you "
                          "mean TOLV_FILE_CREDIT? (in the environment)")
        env = {"TOLV_FILE_CREDT": "Harbour"}
        self.assertCleanEnd(self.run_tolv("--settings", settings, "1", env=env),
                            warned=[in_file, in_environment])
        self.assertEqual(display(SYSOP, JOHN, AL), self.read("DISPLAY.BBS"))
        os.remove(os.path.join(self.dir, "DISPLAY.BBS"))
        before = self.files()
        run = self.run_tolv("--strict", "--settings", settings, "1", env=env)
        self.assertEqual(
            (1, f"tolv: {in_file} (refused under --strict)\n"),
            (run.code, run.stderr.decode()))
        self.assertEqual(before, self.files())
        # The check names both, as likely mistakes.
        done = self.run_tolv("--check", "--settings", settings, "1", env=env)
        said = done.stdout.decode().splitlines()
        self.assertEqual(1, done.code)
        self.assertIn(in_file, said)
        self.assertIn(in_environment, said)

    def test_a_line_that_does_not_read_ends_the_run_touching_nothing(self):
        for text, why in [
                (HARBOUR + b"TOLV_HIDE\r\n",
                 'line 4: no "=" after the name: a setting is NAME=VALUE'),
                (b'TOLV_FILE_CREDIT="The Harbour\r\n',
                 "line 1: the double quote is not closed on its line"),
                (b"export TOLV_HIDE=SYSOP\n",
                 'line 1: "export TOLV_HIDE" is no name: a name is letters, '
                 "digits and _, not beginning with a digit (and takes no "
                 "export)")]:
            with self.subTest(why):
                settings = tolv_e2e.settings_file(text)
                for args in (["1"], ["--check", "1"]):
                    before = self.files()
                    run = self.run_tolv("--settings", settings, *args)
                    self.assertEqual(
                        (2, b"", f"tolv: settings file {settings} "
                                 f"(--settings), {why}\n"),
                        (run.code, run.stdout, run.stderr.decode()))
                    self.assertEqual(before, self.files())

    def test_check_names_the_file_and_where_each_value_came_from(self):
        settings = tolv_e2e.settings_file(
            HARBOUR + b"TOLV_HIDE=SYSOP\r\nTOLV_SPEED_NAMES=38400=Telnet\r\n")
        done = self.run_tolv("--check", "--settings", settings, "1",
                             env={"TOLV_FILE_CONTACT": "Call 555-0199"})
        said = done.stdout.decode().splitlines()
        self.assertEqual((0, b""), (done.code, done.stderr), said)
        texts = tolv_e2e._build_texts()
        start = said.index(f"settings file: {settings} (--settings)")
        self.assertEqual([
            f"settings file: {settings} (--settings)",
            f'setting TOLV_HIDE: "SYSOP" ({settings}, line 4)',
            f'setting TOLV_SPEED_NAMES: "38400=Telnet" ({settings}, line 5)',
            'speed name: 38400 BAUD shows as "Telnet" in the list',
            'board text TOLV_FILE_CREDIT: "Recent callers of The Harbour '
            f'BBS" ({settings}, line 2)',
            'board text TOLV_FILE_CONTACT: "Call 555-0199" (from the '
            f"environment, over {settings}, line 3)",
        ], said[start:start + 6])
        console_credit = texts["kConsoleCreditLine"].decode()
        self.assertTrue(said[start + 6].startswith(
            f'board text TOLV_CONSOLE_CREDIT: "{console_credit}" (built in)'))
        self.assertIn('hidden caller: "SYSOP" (TOLV_HIDE)', said)

    def test_the_speed_as_the_board_names_it(self):
        settings = tolv_e2e.settings_file(
            b"TOLV_SPEED_NAMES=38400=Telnet, 115200=Telnet\n")
        listing = os.path.join(self.dir, "LIST.JSON")
        self.assertCleanEnd(self.run_tolv("--settings", settings, "--json",
                                          listing, "1"))
        telnet = caller_line("JOHN DOE", "21:50:00", "CITY", "Telnet")
        self.assertIn(CRLF + telnet.encode() + CRLF, self.read("DISPLAY.BBS"))
        with open(listing) as f:
            john = json.load(f)["callers"][1]
        self.assertEqual(("Telnet", 38400, True),
                         (john["speed"], john["bps"], john["mnp"]))
        # Unset, every byte as before.
        self.assertCleanEnd(self.run_tolv("1"))
        self.assertIn(CRLF + JOHN.encode() + CRLF, self.read("DISPLAY.BBS"))


class TrustTest(NodeTest):
    """A settings file that others may write is refused, as root and as the
    board's own account."""

    @classmethod
    def setUpClass(cls):
        host_users.needs_root_and_accounts()
        cls.bbs = host_users.make_user(cls, f"tlvs{os.getpid() % 100000}")

    def setUp(self):
        super().setUp()
        self.put("TOLV1.CFG", config(blanks="0"))
        self.put("HEADER.TXT", b"WELCOME" + CRLF)
        self.put("CALLERS.LOG", LOG)
        # The node is the account's own, as a board's is.
        for root, folders, names in os.walk(self.dir):
            for name in [root, *(os.path.join(root, n)
                                 for n in folders + names)]:
                os.chown(name, self.bbs.uid, self.bbs.gid)

    def run_as(self, user, *args):
        prefix = self.bbs.prefix() if user == "bbs" else []
        done = subprocess.run([*prefix, tolv_e2e.tolv_path(), *args],
                              cwd=self.dir, stdin=subprocess.DEVNULL,
                              capture_output=True, start_new_session=True,
                              env=tolv_e2e.environment_for_tolv(), timeout=60)
        return done

    def test_a_file_others_may_write_is_refused(self):
        for user in ("root", "bbs"):
            with self.subTest(user):
                settings = tolv_e2e.settings_file(HARBOUR, mode=0o666)
                before = self.files()
                done = self.run_as(user, "--settings", settings, "1")
                self.assertEqual(
                    (2, f"tolv: settings file {settings} (--settings): "
                        f"{settings} may be written by everyone, who could "
                        "set the board's drives and texts: remove the write "
                        f"bit: chmod go-w {settings}\n"),
                    (done.returncode, done.stderr.decode()))
                self.assertEqual(before, self.files())
                # With the write bit removed, the run reads it.
                os.chmod(settings, 0o644)
                done = self.run_as(user, "--settings", settings, "1")
                self.assertEqual((0, b""), (done.returncode, done.stderr))
                self.assertEqual(display(SYSOP, JOHN, AL),
                                 self.read("DISPLAY.BBS"))

    def test_a_folder_others_may_write_or_another_account_is_refused(self):
        settings = tolv_e2e.settings_file(HARBOUR)
        folder = os.path.dirname(settings)
        os.chmod(folder, 0o777)
        done = self.run_as("bbs", "--settings", settings, "1")
        self.assertEqual(2, done.returncode)
        self.assertIn(f": {folder} may be written by everyone", 
                      done.stderr.decode())
        os.chmod(folder, 0o755)
        # The account's own file: read by the account, and by a run as
        # root, which has taken the account's identity from the node.
        os.chown(settings, self.bbs.uid, self.bbs.gid)
        for user in ("bbs", "root"):
            with self.subTest(user):
                self.assertEqual(0, self.run_as(user, "--settings", settings,
                                                "1").returncode)
        # Another account's, which neither reads: its owner could set the
        # drives of the board's runs.
        os.chown(settings, self.bbs.uid + 1, self.bbs.gid)
        for user in ("bbs", "root"):
            with self.subTest(user):
                done = self.run_as(user, "--settings", settings, "1")
                self.assertEqual(2, done.returncode)
                self.assertIn(f": {settings} belongs to ",
                              done.stderr.decode())


if __name__ == "__main__":
    tolv_e2e.main()
