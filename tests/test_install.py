"""The install, as `cmake --install` and the Debian package make it: into a
scratch prefix, checked for what a Debian package carries (the copyright in
Debian's machine-readable form, the changelog and the man page compressed
as Debian asks, the examples) and for the prefix's own paths in the files
that name where things are.

    python3 tests/test_install.py <path to tolv>
"""
import filecmp
import gzip
import os
import re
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
            "dosemu2/LOGOFF.BAT", "dosemu2/dosemurc"]
# Installed naming the prefix's tolv.
STARTERS = ["systemd/tolv@.service", "dosemu2/tolv-node"]


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


class InstallTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="tolv-prefix-")
        cls.addClassCleanup(shutil.rmtree, cls.prefix, True)
        build = os.path.dirname(tolv_e2e.program_path())
        done = subprocess.run(
            [os.environ.get("TOLV_CMAKE", "cmake"), "--install", build,
             "--prefix", cls.prefix], capture_output=True, text=True,
            stdin=subprocess.DEVNULL, timeout=120)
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
             f"{DOC}/copyright", f"{DOC}/changelog.gz",
             *(f"{DOC}/examples/{name}" for name in EXAMPLES + STARTERS)},
            found)
        self.assertTrue(filecmp.cmp(tolv_e2e.program_path(),
                                    self.installed("bin/tolv"), shallow=False))
        for name in EXAMPLES:
            with self.subTest(name):
                self.assertEqual(
                    read(os.path.join(TOP, "examples", name), "rb"),
                    read(self.installed(f"{DOC}/examples/{name}"), "rb"))
        wrapper = os.stat(self.installed(f"{DOC}/examples/dosemu2/tolv-node"))
        self.assertEqual(0o755, wrapper.st_mode & 0o777)

    def test_files_that_name_paths_name_those_of_the_prefix(self):
        tolv = self.installed("bin/tolv")
        man = gzip.decompress(
            read(self.installed("share/man/man1/tolv.1.gz"), "rb")).decode()
        files = man[man.index(".SH FILES"):man.index(".SH EXAMPLES")]
        self.assertEqual(
            ["/dev/tty", tolv, self.installed(f"{DOC}/README.md"),
             self.installed(f"{DOC}/examples/")],
            re.findall(r"^\.I (\S+)$", files, re.MULTILINE))
        self.assertNotIn("@", man)
        examples = self.installed(f"{DOC}/examples")
        self.assertIn(f"\nExecStart={tolv} %i\n",
                      read(f"{examples}/systemd/tolv@.service"))
        self.assertIn(f"\ntolv={tolv}\n", read(f"{examples}/dosemu2/tolv-node"))
        # Nothing else changed in them.
        for name in STARTERS:
            with self.subTest(name):
                source = read(os.path.join(TOP, "examples", name))
                self.assertEqual(
                    source.replace("/usr/local/bin/tolv", tolv),
                    read(f"{examples}/{name}"))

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


if __name__ == "__main__":
    tolv_e2e.main()
