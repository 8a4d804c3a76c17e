"""The install, as `cmake --install` and the Debian package make it: into a
scratch prefix, checked for what a Debian package carries (the copyright in
Debian's machine-readable form, the changelog and the man page compressed
as Debian asks, the examples, the board's settings in the sysconfdir) and
for the prefix's own paths in the files that name where things are; and
the package's install and the source's, each into a folder that stands for
/, whose examples work as installed: the units pass systemd-analyze verify,
the cron line writes the list.

    python3 tests/test_install.py <path to tolv>
"""
import filecmp
import gzip
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

import tolv_e2e

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOC = "share/doc/tolv"
# Installed as kept in the source.
EXAMPLES = ["node1/CALLERS.LOG", "node1/TOLV1.CFG", "node1/header.txt",
            "systemd/README.md", "systemd/tolv@.path", "dosemu2/README.md",
            "dosemu2/LOGOFF.BAT", "dosemu2/dosemurc", "web/README.md",
            "web/index.html"]
# The guide and what it and the README link to, as kept in the source.
GUIDE = ["CONTRIBUTING.md", "doc/guide.md", "doc/internals.md",
         "doc/performance.md", "doc/layout.md", "doc/callers.schema.json",
         "doc/pictures/sample-node.png"]
# Installed naming the prefix's tolv and its settings.
STARTERS = ["systemd/tolv@.service", "dosemu2/tolv-node", "cron/crontab"]
# The board's settings, in the prefix's sysconfdir.
SETTINGS = "etc/default/tolv"
# What tolv reads from its environment, and the build's text of each.
TEXTS = {"TOLV_FILE_CREDIT": "kFileCreditLine",
         "TOLV_FILE_CONTACT": "kFileContactLine",
         "TOLV_CONSOLE_CREDIT": "kConsoleCreditLine",
         "TOLV_CONSOLE_CONTACT": "kConsoleContactLine"}
# A setting as both systemd's EnvironmentFile= and a shell's "." read it
# alike: KEY at the start of the line, the value in double quotes with a
# backslash before \, ", $ and ` (and before nothing else), nothing after.
SETTING = re.compile(rb'([A-Z_][A-Z0-9_]*)="((?:[^"\\$`\n]|\\[\\"$`])*)"')


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


def settings_as_a_shell_reads_them(text):
    """{name: value} of the TOLV_ variables that `set -a; . FILE` exports
    from the settings `text` (bytes), in a shell without any of its own."""
    with tempfile.TemporaryDirectory(prefix="tolv-settings-") as folder:
        path = os.path.join(folder, "tolv")
        with open(path, "wb") as f:
            f.write(text)
        done = subprocess.run(
            ["sh", "-c", 'set -a; . "$1"; set +a; env -0', "sh", path],
            env={"PATH": os.environ.get("PATH", "/usr/bin:/bin")},
            capture_output=True, timeout=60, check=True)
    found = dict(entry.split(b"=", 1)
                 for entry in done.stdout.split(b"\0") if entry)
    return {name: value for name, value in found.items()
            if name.startswith(b"TOLV_")}


def commented_settings(text):
    """The settings `text` with its commented-out settings uncommented."""
    return re.sub(rb"^#(?=TOLV_)", b"", text, flags=re.MULTILINE)


def install(prefix, destdir=None):
    """`cmake --install` of the build the tests run, into `prefix` (below
    `destdir` when given, as a package is staged): the finished run."""
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    return subprocess.run(
        [tolv_e2e.harness_variable("TOLV_CMAKE", "cmake"), "--install",
         os.path.dirname(tolv_e2e.program_path()), "--prefix", prefix],
        capture_output=True, text=True, stdin=subprocess.DEVNULL, env=env,
        timeout=120)


class InstallTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="tolv-prefix-")
        cls.addClassCleanup(shutil.rmtree, cls.prefix, True)
        done = install(cls.prefix)
        if done.returncode != 0:
            raise AssertionError(done.stdout + done.stderr)

    def installed(self, name):
        return os.path.join(self.prefix, name)

    def test_installs_the_program_the_guide_the_man_page_and_examples(self):
        found = set()
        for root, _, names in os.walk(self.prefix):
            found |= {os.path.relpath(os.path.join(root, name), self.prefix)
                      for name in names}
        # The lintian override comes with a statically linked tolv only.
        found.discard("share/lintian/overrides/tolv")
        self.assertEqual(
            {"bin/tolv", "share/man/man1/tolv.1.gz", f"{DOC}/README.md",
             f"{DOC}/copyright", f"{DOC}/changelog.gz", SETTINGS,
             *(f"{DOC}/examples/{name}" for name in EXAMPLES + STARTERS),
             *(f"{DOC}/{name}" for name in GUIDE)},
            found)
        self.assertEqual(0o644, os.stat(self.installed(SETTINGS)).st_mode
                         & 0o777)
        self.assertTrue(filecmp.cmp(tolv_e2e.program_path(),
                                    self.installed("bin/tolv"), shallow=False))
        kept = [(f"examples/{name}", f"{DOC}/examples/{name}")
                for name in EXAMPLES]
        kept += [(name, f"{DOC}/{name}") for name in ["README.md", *GUIDE]]
        for source, installed in kept:
            with self.subTest(source):
                self.assertEqual(read(os.path.join(TOP, source), "rb"),
                                 read(self.installed(installed), "rb"))
        wrapper = os.stat(self.installed(f"{DOC}/examples/dosemu2/tolv-node"))
        self.assertEqual(0o755, wrapper.st_mode & 0o777)

    def test_files_that_name_paths_name_those_of_the_prefix(self):
        tolv = self.installed("bin/tolv")
        man = gzip.decompress(
            read(self.installed("share/man/man1/tolv.1.gz"), "rb")).decode()
        files = man[man.index(".SH FILES"):man.index(".SH EXAMPLES")]
        settings = self.installed(SETTINGS)
        self.assertEqual(
            ["/dev/tty", tolv, settings, self.installed(f"{DOC}/doc/guide.md"),
             self.installed(f"{DOC}/examples/")],
            re.findall(r"^\.I (\S+)$", files, re.MULTILINE))
        self.assertNotIn("@", man)
        self.assertIn(f"\n.IR {self.installed(DOC)}/doc/guide.md ,\n", man)
        examples = self.installed(f"{DOC}/examples")
        service = read(f"{examples}/systemd/tolv@.service")
        self.assertIn(f"\nExecStart={tolv} --strict %i\n", service)
        self.assertIn(f"\n# are in {settings}, which tolv reads itself",
                      service)
        wrapper = read(f"{examples}/dosemu2/tolv-node")
        self.assertIn(f"\ntolv={tolv}\n", wrapper)
        self.assertIn(f"\n# Empty, tolv reads the install's own, {settings};",
                      wrapper)
        self.assertTrue(read(settings).startswith(f"# {settings}: "))
        # Nothing else changed in them.
        for name in STARTERS:
            with self.subTest(name):
                source = read(os.path.join(TOP, "examples", name))
                self.assertEqual(
                    source.replace("/usr/local/bin/tolv", tolv)
                    .replace("/etc/default/tolv", settings),
                    read(f"{examples}/{name}"))

    def test_settings_name_every_variable_commented_out_with_its_default(self):
        text = read(self.installed(SETTINGS), "rb")
        for line in text.splitlines():
            with self.subTest(line=line):
                # A comment; a line that ends in a backslash would go on
                # into the next one for systemd before version 254.
                self.assertTrue(line == b"" or line.startswith(b"#"))
                self.assertFalse(line.endswith(b"\\"))
                if line.startswith(b"#TOLV_"):
                    self.assertTrue(SETTING.fullmatch(line[1:]))
        # Uncommented, each is what tolv uses while it is unset.
        texts = tolv_e2e._build_texts()
        self.assertEqual(
            {**{name.encode(): texts[built_in]
                for name, built_in in TEXTS.items()},
             b"TOLV_DRIVE_C": b"/home/bbs/.dosemu/drive_c",
             b"TOLV_HIDE": b"SYSOP, JOHN DOE",
             b"TOLV_SPEED_NAMES": b"38400=Telnet, 115200=Telnet"},
            settings_as_a_shell_reads_them(commented_settings(text)))
        self.assertEqual({}, settings_as_a_shell_reads_them(text))
        # tolv reads them as the shell does, each from its line.
        uncommented = tolv_e2e.settings_file(commented_settings(text))
        with tempfile.TemporaryDirectory(prefix="tolv-node-") as node:
            done = subprocess.run(
                [tolv_e2e.tolv_path(), "--check", "--settings", uncommented,
                 "1"], cwd=node, capture_output=True, timeout=60,
                stdin=subprocess.DEVNULL,
                env=tolv_e2e.environment_for_tolv())
        said = dict(re.findall(
            r'^(?:setting|board text) (TOLV_\w+): "(.*)" \(' +
            re.escape(uncommented) + r", line \d+\)",
            done.stdout.decode("ascii"), re.MULTILINE))
        self.assertEqual(
            {name.decode(): value.decode() for name, value in
             settings_as_a_shell_reads_them(commented_settings(text)).items()},
            said, done.stdout)

    def test_settings_quote_any_built_in_text(self):
        # Built with texts that a shell or systemd would read otherwise
        # unquoted: the settings as configured give them back as given.
        given = {"TOLV_FILE_CREDIT": 'Say "hi" $HOME `id` \\ end\\',
                 "TOLV_FILE_CONTACT": "a\tb  $(id) ${X} 'q'",
                 "TOLV_CONSOLE_CREDIT": "  leading spaces",
                 "TOLV_CONSOLE_CONTACT": ""}
        with tempfile.TemporaryDirectory(prefix="tolv-configure-") as build:
            done = subprocess.run(
                [tolv_e2e.harness_variable("TOLV_CMAKE", "cmake"), "-S", TOP, "-B",
                 build, "-DTOLV_BUILD_TESTS=OFF",
                 *(f"-D{name}={value}" for name, value in given.items())],
                capture_output=True, text=True, stdin=subprocess.DEVNULL,
                timeout=300)
            self.assertEqual(0, done.returncode, done.stdout + done.stderr)
            # The settings as configured, before the install names their
            # own path in them.
            text = read(os.path.join(build, "etc-default-tolv"), "rb")
        for line in re.findall(rb"^#(TOLV_\w+=.*)$", text, re.MULTILINE):
            with self.subTest(line=line):
                self.assertTrue(SETTING.fullmatch(line))
        self.assertEqual(
            {**{name.encode(): value.encode()
                for name, value in given.items()},
             b"TOLV_DRIVE_C": b"/home/bbs/.dosemu/drive_c",
             b"TOLV_HIDE": b"SYSOP, JOHN DOE",
             b"TOLV_SPEED_NAMES": b"38400=Telnet, 115200=Telnet"},
            settings_as_a_shell_reads_them(commented_settings(text)))

    def test_an_install_over_a_board_keeps_its_settings(self):
        # Replaced by the commented-out ones, the board's texts would
        # become tolv's own at the next run.
        prefix = tempfile.mkdtemp(prefix="tolv-prefix-")
        self.addCleanup(shutil.rmtree, prefix, True)
        board = b'TOLV_FILE_CREDIT="The Harbour BBS"\n'
        os.makedirs(os.path.join(prefix, "etc", "default"))
        with open(os.path.join(prefix, SETTINGS), "wb") as f:
            f.write(board)
        done = install(prefix)
        self.assertEqual(0, done.returncode, done.stdout + done.stderr)
        self.assertEqual(board, read(os.path.join(prefix, SETTINGS), "rb"))
        self.assertIn(f"Kept: {prefix}/{SETTINGS}", done.stdout)
        self.assertTrue(os.path.exists(os.path.join(prefix, "bin/tolv")))

    def test_man_page_and_changelog_compressed_as_debian_asks(self):
        # gzip -9n: no file name, no time stamp, the best compression.
        for name in ("share/man/man1/tolv.1.gz", f"{DOC}/changelog.gz"):
            with self.subTest(name):
                data = read(self.installed(name), "rb")
                self.assertEqual(b"\x1f\x8b\x08", data[:3])
                self.assertEqual(0, data[3], "no name, comment or extra")
                self.assertEqual(b"\0\0\0\0", data[4:8], "no time stamp")
                self.assertEqual(2, data[8], "compressed with -9")
        self.assertEqual(
            read(os.path.join(TOP, "packaging", "changelog"), "rb"),
            gzip.decompress(read(self.installed(f"{DOC}/changelog.gz"), "rb")))

    def test_changelog_names_this_version(self):
        version = tolv_e2e._build_texts()["kVersion"].decode()
        changelog = read(os.path.join(TOP, "packaging", "changelog"))
        self.assertRegex(changelog.splitlines()[0],
                         rf"^tolv \({re.escape(version)}\) unstable; "
                         r"urgency=\w+$")
        self.assertRegex(changelog, r"\n -- [^<\n]+ <[^@>\s]+@[^>\s]+>  "
                         r"\w{3}, \d\d \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4}\n$")

    def test_copyright_is_machine_readable_and_holds_the_licence(self):
        copyright = read(self.installed(f"{DOC}/copyright"))
        paragraphs = [dict(re.findall(r"^([\w-]+): ?(.*(?:\n .*)*)", p,
                                      re.MULTILINE))
                      for p in copyright.split("\n\n")]
        self.assertEqual("https://www.debian.org/doc/packaging-manuals/"
                         "copyright-format/1.0/", paragraphs[0]["Format"])
        self.assertEqual("tolv", paragraphs[0]["Upstream-Name"])
        files = paragraphs[1]
        self.assertEqual("*", files["Files"])
        licence = read(os.path.join(TOP, "LICENSE")).splitlines()
        holder = next(line for line in licence
                      if line.startswith("Copyright (c) "))
        self.assertEqual(holder[len("Copyright (c) "):], files["Copyright"])
        name, *text = files["License"].split("\n")
        # Expat is the name Debian gives the MIT licence's text.
        self.assertEqual(("MIT License", "Expat"), (licence[0], name))
        unfolded = ["" if line == " ." else line[1:] for line in text]
        self.assertEqual(licence[licence.index(holder) + 2:], unfolded)


def build_cache():
    """{name: value} of the CMake cache of the build the tests run."""
    cache = {}
    path = os.path.join(os.path.dirname(tolv_e2e.program_path()),
                        "CMakeCache.txt")
    with open(path) as f:
        for line in f:
            found = re.match(r"^([A-Za-z_]\w*):\w+=(.*)$", line)
            if found:
                cache[found.group(1)] = found.group(2)
    return cache


class OwnSettingsTest(unittest.TestCase):
    """A build configured for a prefix of the test's own and installed
    there, as a sysop installs from source: its tolv reads that install's
    own settings file by itself, with an empty environment."""

    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.mkdtemp(prefix=f"tolv-own-{os.getpid()}-")
        cls.addClassCleanup(shutil.rmtree, cls.top, True)
        os.chmod(cls.top, 0o755)
        cls.prefix = os.path.join(cls.top, "prefix")
        build = os.path.join(cls.top, "build")
        cache = build_cache()
        # The build the tests run, but for its prefix.
        options = [f"-DCMAKE_INSTALL_PREFIX={cls.prefix}",
                   "-DTOLV_BUILD_TESTS=OFF"]
        for name in ("CMAKE_CXX_COMPILER", "CMAKE_TOOLCHAIN_FILE",
                     "CMAKE_BUILD_TYPE", "CMAKE_CXX_FLAGS",
                     "CMAKE_EXE_LINKER_FLAGS", "TOLV_STATIC"):
            if cache.get(name):
                options.append(f"-D{name}={cache[name]}")
        cmake = tolv_e2e.harness_variable("TOLV_CMAKE", "cmake")
        for command in ([cmake, "-S", TOP, "-B", build, *options],
                        [cmake, "--build", build, "--target", "tolv", "-j4"],
                        [cmake, "--install", build]):
            done = subprocess.run(command, capture_output=True, text=True,
                                  stdin=subprocess.DEVNULL, timeout=900)
            if done.returncode != 0:
                raise AssertionError(done.stdout + done.stderr)
        cls.settings = os.path.join(cls.prefix, SETTINGS)
        emulator = tolv_e2e.harness_variable("TOLV_EMULATOR")
        cls.tolv = [*(shlex.split(emulator) if emulator else []),
                    os.path.join(cls.prefix, "bin/tolv")]

    def run_in_node(self, *args):
        """The installed tolv with `args` in a node of its own, with an
        empty environment: the finished run and the display file."""
        with tempfile.TemporaryDirectory(prefix="tolv-node-") as node:
            for name, data in [("TOLV1.CFG", tolv_e2e.config(blanks="0")),
                               ("HEADER.TXT", b"WELCOME\r\n"),
                               ("CALLERS.LOG", b"")]:
                with open(os.path.join(node, name), "wb") as f:
                    f.write(data)
            done = subprocess.run([*self.tolv, *args], cwd=node, env={},
                                  capture_output=True, timeout=60,
                                  stdin=subprocess.DEVNULL)
            display = os.path.join(node, "DISPLAY.BBS")
            written = read(display, "rb") if os.path.exists(display) else None
        return done, written

    def test_reads_the_installs_own_settings_with_an_empty_environment(self):
        original = read(self.settings, "rb")
        self.addCleanup(lambda: open(self.settings, "wb").write(original))
        with open(self.settings, "ab") as f:
            f.write(b'TOLV_FILE_CREDIT="Recent callers of The Harbour BBS"\n'
                    b"TOLV_FILE_CONTACT=Call 555-0188\n")
        done, written = self.run_in_node("1")
        self.assertEqual((0, b""), (done.returncode, done.stderr))
        self.assertTrue(written.endswith(
            b"\r\nRecent callers of The Harbour BBS\r\nCall 555-0188\r\n"
            b"{PB\r\n"), written)
        done, _ = self.run_in_node("--check", "1")
        said = done.stdout.decode().splitlines()
        self.assertIn(f"settings file: {self.settings} (the install's own)",
                      said)
        contact_line = original.count(b"\n") + 2
        self.assertIn('board text TOLV_FILE_CONTACT: "Call 555-0188" '
                      f"({self.settings}, line {contact_line})", said)

    def test_without_the_installs_settings_the_built_in_texts(self):
        moved = self.settings + ".away"
        os.rename(self.settings, moved)
        self.addCleanup(os.rename, moved, self.settings)
        done, written = self.run_in_node("1")
        self.assertEqual((0, b""), (done.returncode, done.stderr))
        self.assertTrue(written.endswith(tolv_e2e.trailer()), written)
        done, _ = self.run_in_node("--check", "1")
        self.assertIn(f"settings file: none: {self.settings} (the install's "
                      "own) does not exist, so the environment alone gives "
                      "the settings", done.stdout.decode().splitlines())


# The two installs a board gets, each as it puts tolv and the settings: the
# package's (prefix /usr, whose settings are in /etc) and one from source
# with the default prefix.
INSTALLS = {"the package": ("/usr", "/usr/bin/tolv", "/etc/default/tolv"),
            "from source": ("/usr/local", "/usr/local/bin/tolv",
                            "/usr/local/etc/default/tolv")}


def verify_options():
    """systemd-analyze verify's options for units below a root folder, or
    None where this systemd-analyze can't look below one."""
    usage = subprocess.run(["systemd-analyze", "--help"],
                           capture_output=True, text=True).stdout
    if "--root=" not in usage:
        return None
    options = ["--man=no"]  # the man page is not installed in the root
    if "--recursive-errors" in usage:
        options.append("--recursive-errors=no")
    return options


class InstalledExamplesTest(unittest.TestCase):
    """Each install, into a folder of the test's own that stands for /
    (DESTDIR): the examples a sysop copies from it name the program and the
    settings where that install put them, so they work as they are."""

    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.mkdtemp(prefix="tolv-installs-")
        cls.addClassCleanup(shutil.rmtree, cls.top, True)
        cls.roots = {}
        for name, (prefix, _, _) in INSTALLS.items():
            cls.roots[name] = os.path.join(cls.top, name.replace(" ", "-"))
            done = install(prefix, destdir=cls.roots[name])
            if done.returncode != 0:
                raise AssertionError(done.stdout + done.stderr)

    def example(self, install, name):
        prefix = INSTALLS[install][0]
        return f"{self.roots[install]}{prefix}/{DOC}/examples/{name}"

    def test_examples_name_the_installed_program_and_settings(self):
        for name, (_, tolv, settings) in INSTALLS.items():
            with self.subTest(name):
                root = self.roots[name]
                self.assertTrue(os.access(root + tolv, os.X_OK))
                self.assertTrue(os.path.isfile(root + settings))
                service = read(self.example(name, "systemd/tolv@.service"))
                self.assertIn(f"\nExecStart={tolv} --strict %i\n", service)
                self.assertIn(f"\n# are in {settings}, which tolv reads",
                              service)
                self.assertNotIn("EnvironmentFile=", service)
                wrapper = read(self.example(name, "dosemu2/tolv-node"))
                self.assertIn(f"\ntolv={tolv}\n", wrapper)
                self.assertIn(f"the install's own, {settings};", wrapper)
                crontab = read(self.example(name, "cron/crontab"))
                self.assertIn(f"\n# {settings} itself;", crontab)
                self.assertTrue(crontab.endswith(
                    f"  cd /srv/bbs/node1 && {tolv} --strict 1\n"))

    @unittest.skipUnless(shutil.which("systemd-analyze"),
                         "systemd-analyze is not installed: the installed "
                         "units are not verified")
    def test_installed_units_pass_systemd_analyze_verify(self):
        # Copied to /etc/systemd/system, as the systemd README says, and
        # verified for node 1 with the install's folder as /: verify looks
        # for ExecStart's program there.  The unit as kept in the source
        # names /usr/local/bin/tolv, which the package has not.
        options = verify_options()
        self.assertIsNotNone(options, "systemd-analyze verify has no --root")
        source_unit = os.path.join(TOP, "examples/systemd/tolv@.service")
        cases = [(name, name, None, "") for name in INSTALLS]
        cases.append(("the source's unit after the package", "the package",
                      source_unit,
                      "tolv@1.service: Command /usr/local/bin/tolv is not "
                      "executable: No such file or directory"))
        for name, install, unit, complaint in cases:
            with self.subTest(name):
                root = self.roots[install]
                units = os.path.join(root, "etc/systemd/system")
                shutil.rmtree(units, True)
                os.makedirs(units)
                shutil.copy(unit or self.example(install,
                                                 "systemd/tolv@.service"),
                            os.path.join(units, "tolv@.service"))
                shutil.copy(self.example(install, "systemd/tolv@.path"),
                            units)
                done = subprocess.run(
                    ["systemd-analyze", "verify", *options, f"--root={root}",
                     "tolv@1.service", "tolv@1.path"], capture_output=True,
                    text=True, stdin=subprocess.DEVNULL, timeout=120)
                output = (done.stdout + done.stderr).strip()
                self.assertEqual(complaint, output)
                self.assertEqual(not complaint, done.returncode == 0, output)

    def test_installed_cron_line_writes_the_list_with_the_settings(self):
        for name, (_, tolv, settings) in INSTALLS.items():
            with self.subTest(name):
                root = self.roots[name]
                node = os.path.join(root, "srv/bbs/node1")
                shutil.rmtree(node, True)
                shutil.copytree(os.path.join(TOP, "examples/node1"), node)
                with open(root + settings, "a") as f:
                    f.write('TOLV_FILE_CREDIT="Recent callers of The Harbour '
                            'BBS"\n')
                if tolv_e2e.harness_variable("TOLV_EMULATOR"):
                    # The program built for another machine, run by the
                    # emulator in its place.
                    os.remove(root + tolv)
                    shutil.copy(tolv_e2e.tolv_path(), root + tolv)
                line = read(self.example(name,
                                         "cron/crontab")).splitlines()[-1]
                # The line's command with its paths below the root; the
                # install's settings below the root stand in for the ones
                # its tolv reads where it is installed.
                command = line.split(None, 5)[5]
                for path in ("/srv/bbs/node1", tolv):
                    command = command.replace(f" {path}", f" {root}{path}")
                env = tolv_e2e.environment_for_tolv(
                    TOLV_SETTINGS=root + settings)
                done = subprocess.run(
                    ["sh", "-c", command], env=env, capture_output=True,
                    stdin=subprocess.DEVNULL, timeout=120)
                self.assertEqual((0, b""), (done.returncode, done.stderr))
                display = read(os.path.join(node, "RECENT.BBS"), "rb")
                self.assertTrue(display.startswith(b"{NS\r\n"), display)
                self.assertIn(b"\r\nRecent callers of The Harbour BBS\r\n",
                              display)


if __name__ == "__main__":
    tolv_e2e.main()
