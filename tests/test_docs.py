"""The README, the guide and the man page, held to the program and to each
other:

- the errors of the guide's table and of the man page are the program's
  catalogue (src/failure/), with the meaning the standard-error line gives
  each, and name the same positions for each error; the guide's positions
  are the program's;
- the options of the man page are the guide's and those of tolv --help, its
  environment the guide's, its exit statuses the guide's;
- every relative link of the README and the docs leads to a file that
  exists, and every #anchor to a heading there; doc/layout.md names every
  source file;
- every command block of the README and the guide is run, in a temporary
  directory, on the sample node, or named below with the reason it can't be;
- the README's picture is what tolv shows and writes on the sample node now;
- each sentence of RULES, a rule of what a run does, is said where it stands
  and holds when tried on a node in a temporary directory.

    python3 tests/test_docs.py <path to tolv>
"""
import importlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

import tmux_screen
import tolv_e2e
from records import logon, record

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SAMPLE = os.path.join(TOP, "examples", "node1")
DOCS = ["README.md", "CONTRIBUTING.md", "doc/guide.md", "doc/internals.md",
        "doc/performance.md", "doc/layout.md", "examples/web/README.md", "examples/systemd/README.md",
        "examples/dosemu2/README.md"]


def read(relative):
    with open(os.path.join(TOP, relative), encoding="utf-8") as source:
        return source.read()


def section(text, start, end):
    """The text from the line `start` to the next line `end` (a regex)."""
    found = re.search(rf"^{start}$", text, re.M)
    rest = text[found.end():]
    after = re.search(end, rest, re.M)
    return rest[:after.start()] if after else rest


def plain_man(text):
    """Man page source as the words it shows: no fonts, no \\- escapes."""
    text = re.sub(r"\\f[BIRP]", "", text)
    text = text.replace("\\-", "-").replace("\\(dq", '"').replace("\\e", "\\")
    return re.sub(r'^\.(?:B|I|BR|IR|RB|BI|IB)\s+', "", text, flags=re.M)


def numbers(listed):
    """The numbers of "103, 104, 105", "220 to 232", "128 and 205"."""
    found = set()
    for first, last in re.findall(r"(\d+)(?: to (\d+))?", listed):
        found |= set(range(int(first), int(last or first) + 1))
    return found


def catalogue():
    """{number: meaning} as src/failure/ gives them."""
    named = dict(re.findall(r"\b(k\w+) = (\d+)",
                            read("src/failure/error_number.h")))
    entries = re.findall(r'\{ErrorNumber::(k\w+),\s*"((?:[^"\\]|\\.)*)"\}',
                         read("src/failure/error_number.cc"))
    return {int(named[name]): meaning for name, meaning in entries}


def positions_mentioned(text):
    found = set()
    for listed in re.findall(r"positions? (\d+(?:(?:, | and | to )\d+)*)",
                             text):
        found |= numbers(listed)
    return found


def guide_errors():
    """{number: (meaning, positions named in its row)} of the guide."""
    errors = section(read("doc/guide.md"), "## Errors", r"^#")
    rows = re.findall(r"^\| (\d+) \| ([^|]+?) \|(.*)$", errors, re.M)
    return {int(n): (meaning, positions_mentioned(rest))
            for n, meaning, rest in rows}


def man_errors():
    """{number: (meaning, positions named in its entry)} of the man page."""
    errors = section(read("doc/tolv.1.in"), r"\.SH ERRORS", r"^\.SH ")
    entries = re.split(r'^\.TP\n\.BR (\d+) "  ([^"]*)"\n', errors, flags=re.M)
    return {int(n): (meaning, positions_mentioned(plain_man(body)))
            for n, meaning, body in zip(*[iter(entries[1:])] * 3)}


OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*|--)(?![\w-])"
                    r"( [A-Za-z]+\b)?")


def options_of(labels):
    """{option: whether it takes a value} of option labels."""
    found = {}
    for label in labels:
        for option, value in OPTION.findall(label):
            found[option] = found.get(option, False) or bool(value)
    return found


def man_options():
    options = section(read("doc/tolv.1.in"), r"\.SH OPTIONS", r"^\.SH ")
    return options_of(plain_man(tag) for tag in
                      re.findall(r"^\.TP\n(.*)$", options, re.M))


def guide_options():
    options = section(read("doc/guide.md"), "### Options", r"^#")
    return options_of(re.findall(r"^\| (`-[^|]*) \|", options, re.M))


def help_options(text):
    options = text[text.index("\nOptions:\n"):text.index("\nEnvironment")]
    return options_of(line.strip().split("  ")[0]
                      for line in options.splitlines()
                      if line.startswith("  -"))


def variables(labels):
    """The variables named in labels, "X_A to X_Z" as the 26 of them."""
    found = set()
    for label in labels:
        label = re.sub(r'\s+', " ", re.sub(r'["`]', "", label))
        for first, last in re.findall(r"\b([A-Z_]{3,}_A) to ([A-Z_]{3,}_Z)\b",
                                      label):
            found |= {first[:-1] + chr(c) for c in range(ord("A"),
                                                          ord("Z") + 1)}
        found |= set(re.findall(r"\b[A-Z][A-Z_]{2,}\b", label))
    return found


def man_environment():
    environment = section(read("doc/tolv.1.in"), r"\.SH ENVIRONMENT",
                          r"^\.SH ")
    return variables(plain_man(tag) for tag in
                     re.findall(r"^\.TP\n(.*)$", environment, re.M))


def guide_environment():
    environment = section(read("doc/guide.md"), "### Environment", r"^#")
    return variables(re.findall(r"^\| (`[A-Z][^|]*) \|", environment, re.M))


def options_named(text):
    text = re.sub(r"\(see tolv --help\)", "", text)
    return set(re.findall(r"--[a-z][a-z-]*", text))


def man_exit_statuses():
    statuses = section(read("doc/tolv.1.in"), r"\.SH EXIT STATUS", r"^\.SH ")
    entries = re.split(r"^\.TP\n\.B (\d)\n", statuses, flags=re.M)
    return {int(n): options_named(plain_man(body))
            for n, body in zip(entries[1::2], entries[2::2])}


def guide_exit_statuses():
    unattended = section(read("doc/guide.md"), "## Running it unattended",
                         r"^## ")
    rows = re.findall(r"^\| (\d) \| (.*) \|$", unattended, re.M)
    return {int(n): options_named(text) for n, text in rows}


class TablesTest(unittest.TestCase):
    def test_errors_are_the_catalogue_in_the_guide_and_the_man_page(self):
        listed = catalogue()
        self.assertGreater(len(listed), 10, "the catalogue was not read")
        guide, man = guide_errors(), man_errors()
        self.assertEqual(listed, {n: m for n, (m, _) in guide.items()})
        self.assertEqual(listed, {n: m for n, (m, _) in man.items()})
        # The places each error is told at, where either names any.
        self.assertEqual({n: p for n, (_, p) in guide.items()},
                         {n: p for n, (_, p) in man.items()})
        self.assertIn(205, guide[70][1], "the positions were not read")

    def test_positions_are_the_programs(self):
        program = {int(n) for n in re.findall(
            r"= (\d+),", read("src/failure/position.h"))}
        self.assertIn(302, program, "the positions were not read")
        table = section(read("doc/guide.md"), "### Positions", r"^#")
        rows = re.findall(r"^\| (\d[\d, to]*) \|", table, re.M)
        listed = set()
        for row in rows:
            self.assertFalse(numbers(row) & listed, f"{row} listed twice")
            listed |= numbers(row)
        self.assertEqual(program, listed)
        mentioned = positions_mentioned(read("doc/guide.md"))
        mentioned |= positions_mentioned(read("doc/internals.md"))
        mentioned |= positions_mentioned(plain_man(read("doc/tolv.1.in")))
        self.assertEqual(set(), mentioned - program,
                         "positions the program doesn't have")

    def test_options_of_the_man_page_the_guide_and_help_agree(self):
        done = subprocess.run([tolv_e2e.tolv_path(), "--help"],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(0, done.returncode, done.stderr)
        man = man_options()
        self.assertEqual(True, man.get("--json"), man)
        self.assertIn("--", man)
        self.assertEqual(man, guide_options())
        self.assertEqual(man, help_options(done.stdout))

    def test_environment_and_exit_statuses_agree(self):
        man = man_environment()
        self.assertLessEqual({"TOLV_DRIVE_Q", "JOURNAL_STREAM", "LANG"}, man)
        self.assertEqual(man, guide_environment())
        statuses = man_exit_statuses()
        self.assertEqual({0, 1, 2}, set(statuses))
        self.assertIn("--version", statuses[0])
        self.assertEqual(statuses, guide_exit_statuses())


def slug(heading):
    """The anchor a Markdown heading gets, as GitHub makes it."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"^```.*?^```", "", f.read(), flags=re.M | re.S)
    return {slug(h) for h in re.findall(r"^#+ (.*)$", text, re.M)}


class LinksTest(unittest.TestCase):
    def test_every_relative_link_leads_somewhere(self):
        broken, seen = [], 0
        for doc in DOCS:
            text = re.sub(r"^```.*?^```", "", read(doc), flags=re.M | re.S)
            for target in re.findall(r"\]\(([^)\s]+)\)", text):
                if re.match(r"[a-z]+:", target):
                    continue
                seen += 1
                path, _, anchor = target.partition("#")
                full = os.path.normpath(os.path.join(
                    TOP, os.path.dirname(doc), path)) if path else \
                    os.path.join(TOP, doc)
                if not os.path.exists(full):
                    broken.append(f"{doc}: {target}: no such file")
                elif anchor and anchor not in anchors(full):
                    broken.append(f"{doc}: {target}: no such heading")
        self.assertGreater(seen, 40, "the links were not read")
        self.assertEqual([], broken)

    def test_the_layout_names_every_source(self):
        layout = read("doc/layout.md")
        src = os.path.join(TOP, "src")
        unnamed, folders = [], []
        for root, _, names in os.walk(src):
            folder = os.path.relpath(root, src)
            if folder == ".":
                continue
            folders.append(folder)
            unnamed += sorted(
                f"{folder}/{stem}" for stem in
                {name.rsplit(".", 1)[0] for name in names}
                if not stem.endswith("_test") and
                not re.search(rf"`{re.escape(stem)}(\.h)?`", layout))
        self.assertEqual([], unnamed)
        for folder in folders:
            self.assertIn(f"{folder.replace(os.sep, '/')}/", layout)


def command_blocks(doc):
    """The shell and crontab blocks of a Markdown file, unindented."""
    found = []
    for indent, kind, body in re.findall(
            r"^( *)```(sh|crontab)\n(.*?)^ *```$", read(doc), re.M | re.S):
        found.append((kind, "".join(line[len(indent):] + "\n"
                                    for line in body.splitlines())))
    return found


# Each command block of the README and the guide, by a line it holds: the
# method of CommandsTest that runs it, or why no test can.
BUILDING = ("it configures and builds the tree the tests run from; .ci/run "
            "runs the README's test command as it stands")
COMMANDS = [
    (r"^cmake -S \. -B build && cmake --build build -j && "
     r"examples/run_sample\.sh$", "run_the_sample"),
    (r"^cmake -S \. -B build && cmake --build build -j && ctest ", BUILDING),
    (r"^cmake --install build --prefix /usr/local", "it installs into /usr/"
     "local; tests/test_install.py installs this build into a prefix of its "
     "own"),
    (r"^cmake -S \. -B build -DTOLV_FILE_CONTACT=", "it configures a build; "
     "tests/test_install.py configures one with built-in texts of its own"),
    (r"^apt-get install g\+\+-aarch64-linux-gnu$", "it installs a cross "
     "compiler and cross-builds; .ci/run builds both ARM architectures so"),
    (r"^export TOLV_FILE_CREDIT=", "run_with_exported_texts"),
    (r'\ATOLV_FILE_CREDIT="', "run_with_the_settings"),
    (r"\A# /etc/default/tolv: the settings of ", "run_with_the_guides_settings"),
    (r"^tolv --check 1 && tolv 1$", "run_the_check"),
    (r"^# /srv/bbs/after-call\.sh", "run_the_after_call_script"),
    (r"^cd /bbs/node1 \|\| exit 1$", "run_the_batch_file"),
    (r"^\*/5 \* \* \* \* ", "run_the_crontab_line"),
    (r"^chown bbs:bbs ", "run_the_chmod_line"),
    (r"\| od -c$", "run_the_record_dump"),
    (r"^cp -p CALLERS\.LOG CALLERS\.LOG\.bak$", "run_the_record_blanking"),
    (r"^dpkg -r tolv ", "it removes an installed package and an installed "
     "tree; tests/test_install.py installs into a prefix of its own"),
]
# The paths the blocks name, each in the scratch directory.
MAPPED = ["/usr/local/etc/default/tolv", "/etc/default/tolv", "/usr/local/bin",
          "/srv/bbs", "/bbs", "/home/bbs"]


class CommandsTest(unittest.TestCase):
    """Every command block, found by COMMANDS, run with the paths it names
    in a temporary directory: the sample node as /srv/bbs/node1 and
    /bbs/node1, the README's settings as /etc/default/tolv and
    /usr/local/etc/default/tolv, tolv in /usr/local/bin and on PATH.  tolv
    reads the scratch copy of its own install's settings file (TOLV_SETTINGS
    names it), as it would read the one the block names."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="tolv-docs-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        for bin in ("bin", "usr/local/bin"):
            os.makedirs(self.path(bin))
            os.symlink(tolv_e2e.tolv_path(), self.path(f"{bin}/tolv"))
        for node in ("srv/bbs/node1", "bbs/node1"):
            shutil.copytree(SAMPLE, self.path(node))
        settings = [body for kind, body in command_blocks("README.md")
                    if body.startswith("TOLV_FILE_CREDIT=")][0]
        for name in ("etc/default/tolv", "usr/local/etc/default/tolv"):
            os.makedirs(os.path.dirname(self.path(name)))
            with open(self.path(name), "w") as f:
                f.write(self.mapped(settings))

    def path(self, relative):
        return os.path.join(self.scratch, relative)

    def mapped(self, text):
        """`text` with the paths it names in the scratch directory."""
        names = "|".join(re.escape(p) for p in MAPPED)
        return re.sub(rf"(?<![\w./])(?:{names})(?![\w])",
                      lambda m: self.scratch + m.group(0), text)

    def installs_settings(self):
        """The scratch copy of the settings file this tolv reads where none
        is named (the source install's, for a build of another prefix)."""
        own = tolv_e2e._build_texts()["kSettingsFile"].decode()
        mapped = self.mapped(own)
        return mapped if mapped != own else self.path(
            "usr/local/etc/default/tolv")

    def sh(self, script, cwd=None, *args, settings=None):
        env = tolv_e2e.environment_for_tolv(
            TOLV_SETTINGS=settings or self.installs_settings())
        env["PATH"] = self.path("bin") + os.pathsep + env.get("PATH", "")
        done = subprocess.run(["sh", "-c", self.mapped(script), "sh", *args],
                              cwd=cwd or self.scratch, env=env,
                              capture_output=True, text=True, timeout=120,
                              stdin=subprocess.DEVNULL, start_new_session=True)
        self.assertEqual(0, done.returncode, f"{script}\n{done.stderr}")
        return done

    def display(self, node="srv/bbs/node1"):
        with open(self.path(f"{node}/RECENT.BBS"), "rb") as f:
            return f.read()

    def assertListWritten(self, node="srv/bbs/node1", credit=None):
        display = self.display(node)
        self.assertTrue(display.startswith(b"{NS\r\n"), display)
        self.assertIn(b"\r\nHANK MEYERS ", display)
        if credit:
            self.assertIn(b"\r\n" + credit.encode() + b"\r\n", display)

    def run_the_sample(self, block):
        build, sample = block.strip().rsplit(" && ", 1)
        repository = self.path("repository")
        shutil.copytree(os.path.join(TOP, "examples"),
                        os.path.join(repository, "examples"))
        # With no settings of the board's: the sample's texts are built in.
        done = self.sh(f"{sample} \"$1\"", repository, tolv_e2e.tolv_path(),
                       settings=tolv_e2e.SETTINGS)
        scratch = os.path.join(repository, "scratch", "node1")
        self.assertIn(f"{scratch}/RECENT.BBS", done.stdout)
        with open(os.path.join(scratch, "RECENT.BBS"), "rb") as f:
            self.assertEqual(read("doc/pictures/display.txt"),
                             f.read().decode("cp437").replace("\r\n", "\n"))

    def run_with_exported_texts(self, block):
        self.sh(block, self.path("srv/bbs/node1"))
        self.assertListWritten(credit="Recent callers of The Harbour BBS")
        self.assertTrue(self.display().endswith(
            b"\r\nCall 555-0188 (2400) or 555-0189 (19200)\r\n{PB\r\n"))

    def run_with_the_settings(self, block):
        with open(self.path("settings"), "w") as f:
            f.write(self.mapped(block))
        self.sh("cd srv/bbs/node1 && tolv --settings ../../../settings 1")
        self.assertListWritten(credit="Recent callers of The Harbour BBS")

    def run_with_the_guides_settings(self, block):
        # As the install's own file, which every run reads by itself.
        with open(self.installs_settings(), "w") as f:
            f.write(self.mapped(block))
        done = self.sh("cd srv/bbs/node1 && tolv --check 1")
        settings = self.installs_settings()
        self.assertIn(f"settings file: {settings} (TOLV_SETTINGS)",
                      done.stdout)
        self.assertIn(f'setting TOLV_HIDE: "SYSOP, JOHN DOE" ({settings}, '
                      "line 4)", done.stdout)
        self.sh("cd srv/bbs/node1 && tolv 1")
        self.assertListWritten(credit="Recent callers of The Harbour BBS")

    def run_the_check(self, block):
        done = self.sh(block)
        self.assertRegex(done.stdout, r"(?m)^summary: a run would succeed")
        self.assertListWritten(credit="Recent callers of The Harbour BBS")

    def put_after_call_script(self, block):
        script = self.path("srv/bbs/after-call.sh")
        with open(script, "w") as f:
            f.write(self.mapped(block))
        os.chmod(script, 0o755)
        return script

    def run_the_after_call_script(self, block):
        script = self.put_after_call_script(block)
        self.sh('"$1" 1', None, script)
        self.assertListWritten(credit="Recent callers of The Harbour BBS")

    def run_the_batch_file(self, block):
        self.sh(block)
        self.assertListWritten("bbs/node1")

    def run_the_crontab_line(self, block):
        # The line runs the after-call script, as the README has it.
        self.put_after_call_script(
            [body for kind, body in command_blocks("README.md")
             if "# /srv/bbs/after-call.sh" in body][0])
        command = block.split(None, 5)[5]
        self.sh(command)
        self.assertListWritten(credit="Recent callers of The Harbour BBS")

    def run_the_chmod_line(self, block):
        # chown needs the board's account; tests/test_root_run.py runs a
        # node of another user's and one of root's.
        chmod = [line for line in block.splitlines()
                 if line.startswith("chmod ")]
        for name in ("srv/bbs/node1", "srv/bbs/node1/TOLV1.CFG"):
            os.chmod(self.path(name), 0o777)
        self.sh(chmod[0])
        for name in ("srv/bbs/node1", "srv/bbs/node1/TOLV1.CFG"):
            self.assertEqual(0, os.stat(self.path(name)).st_mode & 0o022)

    def run_the_record_dump(self, block):
        done = self.sh(block, self.path("srv/bbs/node1"))
        with open(self.path("srv/bbs/node1/CALLERS.LOG"), "rb") as f:
            records = f.read()[27 * 64:29 * 64]
        shown = re.sub(r"(?m)^\d+ ?", "", done.stdout)
        self.assertEqual(records.decode("latin-1").replace(" ", ""),
                         re.sub(r"\s", "", shown).replace("\\0", "\0"))

    def run_the_record_blanking(self, block):
        node = self.path("srv/bbs/node1")
        with open(os.path.join(node, "CALLERS.LOG"), "rb") as f:
            before = f.read()
        self.sh(block, node)
        with open(os.path.join(node, "CALLERS.LOG"), "rb") as f:
            after = f.read()
        with open(os.path.join(node, "CALLERS.LOG.bak"), "rb") as f:
            self.assertEqual(before, f.read())
        self.assertEqual(before[:28 * 64] + b" " * 64 + before[29 * 64:],
                         after)

    def test_every_command_block_is_run_or_says_why_not(self):
        used, unknown = set(), []
        for doc in ("README.md", "doc/guide.md"):
            for kind, block in command_blocks(doc):
                matches = [(pattern, what) for pattern, what in COMMANDS
                           if re.search(pattern, block, re.M)]
                if len(matches) != 1:
                    unknown.append(f"{doc}: {len(matches)} entries: {block}")
                    continue
                pattern, what = matches[0]
                used.add(pattern)
                if what.startswith("run_"):
                    with self.subTest(doc=doc, block=block):
                        self.setUp()
                        getattr(self, what)(block)
        self.assertEqual([], unknown, "give each block an entry in COMMANDS")
        self.assertEqual([], [p for p, _ in COMMANDS if p not in used],
                         "entries of COMMANDS that no block has")

    def test_the_readmes_first_commands_are_the_sample_and_the_tests(self):
        blocks = command_blocks("README.md")
        self.assertRegex(blocks[0][1], COMMANDS[0][0])
        self.assertRegex(blocks[1][1], COMMANDS[1][0])
        # The line .ci/run takes and runs.
        done = subprocess.run(
            ["grep", "-m1", r"^cmake -S \. -B build .*ctest", "README.md"],
            cwd=TOP, capture_output=True, text=True, check=True)
        self.assertEqual(blocks[1][1], done.stdout)


def words(where):
    """What a doc says, its lines joined by single spaces: the man page's
    words as plain_man gives them, "--help" what tolv --help writes."""
    if where == "--help":
        text = subprocess.run([tolv_e2e.tolv_path(), "--help"],
                              capture_output=True, text=True, timeout=60,
                              check=True).stdout
    else:
        text = read(where)
        if where.endswith(".in"):
            text = plain_man(text)
    return re.sub(r"\s+", " ", text)


# Sentences that state a rule a run can be tried on: where each is, its
# words (a regex on words()), and the method of RulesTest that tries it.
RULES = [
    ("doc/tolv.1.in", r"every control byte \(00h\\\(en1Fh, ESC among them\) "
     r"and 7Fh is written as \? , .{0,200}? Bytes from 80h up are kept\.",
     "try_control_bytes"),
    ("doc/guide.md", r"a control byte from the log \(below 20h, and 7Fh\) is "
     r"written as `\?`, so a caller's escape sequence can't reach later "
     r"callers' screens; bytes from 80h up stay", "try_control_bytes"),
    ("doc/internals.md", r"In the display file's list lines \(caller lines "
     r"and drop lines\) and in the JSON's, every ESC byte, and every other "
     r"byte below 20h and 7Fh, is written as `\?`", "try_control_bytes"),
    ("doc/tolv.1.in", r"leading spaces are dropped, and every tab outside "
     r"quotes, so the spaces after a leading tab stay \(put a line in double "
     r"quotes to keep its spaces and tabs\)", "try_header_tabs"),
    ("doc/guide.md", r"Leading spaces are dropped, and every tab outside "
     r"quotes, so the spaces after a leading tab stay; trailing spaces are "
     r"kept", "try_header_tabs"),
    # (N "\ +\ 1" is the man page's N + 1 in italics)
    ("doc/tolv.1.in", r"the list stops at the first caller line once it "
     r'holds N "\\ \+\\ 1" lines \(0 lists one caller, 10 lists eleven\), so '
     r'that a dropped carrier at line N "\\ \+\\ 1" or after makes it longer '
     r"\(a drop as the eleventh line makes twelve\)", "try_the_count"),
    ("doc/guide.md", r"The scan stops at the first caller line once N \+ 1 "
     r"lines are listed \(N the caller count\), so a dropped carrier at line "
     r"N \+ 1 or later adds a line", "try_the_count"),
    ("doc/guide.md", r"`0` lists one, `10` eleven \(more where a dropped "
     r"carrier is the eleventh\)", "try_the_count"),
    ("doc/internals.md", r"that lists N \+ 1 lines, and one more for each "
     r"drop line from line N \+ 1 on, as a drop line makes no stop test \(a "
     r"drop as line N \+ 1 makes N \+ 2\)", "try_the_count"),
    ("README.md", r"`10` \(eleven lines, more where a dropped carrier is the "
     r"eleventh\)", "try_the_count"),
    ("--help", r"10 lists eleven, more where a dropped carrier is the "
     r"eleventh", "try_the_count"),
    ("doc/tolv.1.in", r"UNAVAILABLE is passed over, unless its carrier "
     r"dropped: that drop is reported as any other", "try_name_unavailable"),
    ("doc/guide.md", r"`NAME UNAVAILABLE` is passed over \(unless its carrier "
     r"dropped: that drop is listed as any other\)", "try_name_unavailable"),
    ("doc/internals.md", r"where a line feed without a carriage return before "
     r"it joins two lines \(data follows it\), how many such line feeds it "
     r"has \(then every one, the last one too\); a line feed alone that only "
     r"ends the file, as in `a,b,c,10,2\\n`, joins nothing and is not told",
     "try_config_line_feeds"),
    ("doc/guide.md", r"Exit status 0: a run would succeed, with no likely "
     r"mistake\. 1: a run would fail, or a likely mistake\. 2: .{0,200}? or a "
     r"board text a run would refuse\.", "try_check_of_a_refused_text"),
]


class RulesTest(unittest.TestCase):
    """Each sentence of RULES, found where it is said and tried on a node
    in a temporary directory: TOLV1.CFG, CALLERS.LOG and HEAD.TXT."""

    def setUp(self):
        self.node = tempfile.mkdtemp(prefix="tolv-rules-")
        self.addCleanup(shutil.rmtree, self.node, True)
        self.put("HEAD.TXT", b"Top\r\n")
        self.put("CALLERS.LOG", b"")

    def put(self, name, data):
        with open(os.path.join(self.node, name), "wb") as f:
            f.write(data)

    def tolv(self, *args, config=b"CALLERS.LOG,OUT.BBS,HEAD.TXT,10,0\r\n",
             env=None):
        self.put("TOLV1.CFG", config)
        environment = {key: value for key, value in os.environ.items()
                       if not key.startswith("TOLV_") or
                       key == "TOLV_EMULATOR"}
        environment.update(env or {})
        return subprocess.run([tolv_e2e.tolv_path(), "--no-console", *args],
                              cwd=self.node, env=environment,
                              capture_output=True, timeout=60,
                              stdin=subprocess.DEVNULL)

    def listed(self, *calls, count="10"):
        """The list lines a run writes of a log of `calls`, oldest first,
        each (name, place, dropped)."""
        records = []
        for name, place, dropped in calls:
            records += [record("*** Carrier dropped" if dropped else
                               "*** Logged off normally"),
                        record("  Calls: 1"),
                        logon(name, "01:02:03", place, "2400")]
        self.put("CALLERS.LOG", b"".join(records))
        done = self.tolv("1", config=tolv_e2e.lines(
            "CALLERS.LOG", "OUT.BBS", "HEAD.TXT", count, "0"))
        self.assertEqual((0, b""), (done.returncode, done.stderr))
        with open(os.path.join(self.node, "OUT.BBS"), "rb") as f:
            display = f.read().decode("latin-1").split("\r\n")
        self.assertEqual(["{NS", "Top"], display[:2])
        return display[2:-4]

    @staticmethod
    def line(name, place="TOWN"):
        return tolv_e2e.caller_line(name, "01:02:03", place, "2400 BAUD")

    def try_control_bytes(self):
        # Each of 00h to 1Fh and 7Fh, in a name or a place; 80h up kept.
        control = "".join(map(chr, range(0x20)))
        self.put("HEAD.TXT", b"\x1b[1mTop\x1b[0m\r\n")
        self.put("CALLERS.LOG", b"".join([
            record("x"),
            logon(f"A{control[:16]}B", "01:02:03", "\x7f\xb0P", "2400"),
            record("x"),
            logon(f"C{control[16:]}D", "01:02:03", "Q", "2400")]))
        done = self.tolv("--json", "LIST.JSON", "1")
        self.assertEqual((0, b""), (done.returncode, done.stderr))
        with open(os.path.join(self.node, "OUT.BBS"), "rb") as f:
            self.assertEqual(tolv_e2e.lines(
                "{NS", b"\x1b[1mTop\x1b[0m", self.line(f"C{'?' * 16}D", "Q"),
                self.line(f"A{'?' * 16}B", "?\xb0P")), f.read()[:-len(
                    tolv_e2e.trailer())])
        with open(os.path.join(self.node, "LIST.JSON"), encoding="utf-8") as f:
            callers = json.load(f)["callers"]
        self.assertEqual([f"C{'?' * 16}D", f"A{'?' * 16}B", "?\u2591P"],
                         [callers[0]["name"], callers[1]["name"],
                          callers[1]["place"]])

    def try_header_tabs(self):
        self.put("HEAD.TXT",
                 b"\t  tabbed\r\n  \t spaced \r\n\"\t quoted\"\r\n")
        done = self.tolv("1")
        self.assertEqual((0, b""), (done.returncode, done.stderr))
        with open(os.path.join(self.node, "OUT.BBS"), "rb") as f:
            self.assertTrue(f.read().startswith(tolv_e2e.lines(
                "{NS", "  tabbed", " spaced ", "\t quoted")))

    def try_the_count(self):
        # Count 10: eleven lines; twelve where the eleventh is a drop.
        calls = [(f"CALLER {n}", "TOWN", False) for n in range(13, 0, -1)]
        self.assertEqual([self.line(f"CALLER {n}") for n in range(1, 12)],
                         self.listed(*calls))
        calls[2] = ("CALLER 11", "TOWN", True)
        self.assertEqual([self.line(f"CALLER {n}") for n in range(1, 11)] +
                         ["CALLER 11 DROPPED CARRIER!!",
                          self.line("CALLER 12")], self.listed(*calls))

    def try_name_unavailable(self):
        self.assertEqual(
            [self.line("ODA"), "NAME UNAVAILABLE DROPPED CARRIER!!",
             self.line("MAX")],
            self.listed(("MAX", "TOWN", False),
                        ("NAME UNAVAILABLE", "TOWN", True),
                        ("NAME UNAVAILABLE", "TOWN", False),
                        ("ODA", "TOWN", False)))

    def try_config_line_feeds(self):
        # As a run warns of it, the likely mistake the check names.
        told = (b"tolv: warning: configuration: 2 line feeds have no carriage "
                b"return before them")
        for config, says in [(b"CALLERS.LOG,OUT.BBS,HEAD.TXT,10,0\n", b""),
                             (b"CALLERS.LOG,OUT.BBS,HEAD.TXT\n,10,0\n", told)]:
            with self.subTest(config=config):
                done = self.tolv("1", config=config)
                self.assertEqual(0, done.returncode, done.stderr)
                self.assertEqual(says, done.stderr[:len(says)])
                self.assertEqual(1 if says else 0,
                                 done.stderr.count(b"\n"), done.stderr)

    def try_check_of_a_refused_text(self):
        done = self.tolv("--check", "1", env={"TOLV_CONSOLE_CREDIT": "=" * 80})
        self.assertEqual(2, done.returncode)

    def test_each_rule_is_said_and_holds(self):
        for where, said, _ in RULES:
            with self.subTest(where=where, said=said):
                self.assertRegex(words(where), said)
        # Each way of trying once, however many sentences it stands for.
        for how in dict.fromkeys(how for _, _, how in RULES):
            with self.subTest(how):
                self.setUp()
                getattr(self, how)()


def load_pictures():
    """doc/make_pictures.py, imported from where it is kept."""
    sys.path.insert(0, os.path.join(TOP, "doc"))
    try:
        return importlib.import_module("make_pictures")
    finally:
        sys.path.pop(0)


@tolv_e2e.needs_terminal
@unittest.skipUnless(tmux_screen.available(),
                     "tmux is not installed: the README's picture is not "
                     "checked")
class PictureTest(unittest.TestCase):
    def test_the_readmes_picture_is_what_tolv_shows_now(self):
        pictures = load_pictures()
        console, display = pictures.capture(tolv_e2e.program_path())
        stale = "what tolv shows has changed: re-run doc/make_pictures.sh"
        self.assertEqual(read("doc/pictures/console.txt"), console, stale)
        self.assertEqual(read("doc/pictures/display.txt"), display, stale)
        self.assertIn("HANK MEYERS", console)
        with open(pictures.PICTURE, "rb") as f:
            head = f.read(24)
        self.assertEqual(b"\x89PNG\r\n\x1a\n", head[:8])
        self.assertEqual(pictures.SIZE, (int.from_bytes(head[16:20], "big"),
                                         int.from_bytes(head[20:24], "big")))
        self.assertIn("](doc/pictures/sample-node.png)", read("README.md"))


if __name__ == "__main__":
    tolv_e2e.main()
