"""--json FILE: the list of a good run, for a web page or a script, as one
JSON object that holds exactly the display file's list, written whole or
not at all."""
import json
import os
import random
import re
import subprocess
import unittest

try:
    import jsonschema
except ImportError:  # a machine without python3-jsonschema skips those checks
    jsonschema = None

import tolv_e2e
from records import RECORD_SIZE, log, logon, record
from tolv_e2e import NodeTest, config

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "examples", "node1")
with open(os.path.join(HERE, "..", "doc", "callers.schema.json"),
          encoding="utf-8") as schema_file:
    SCHEMA = json.load(schema_file)
VALIDATOR = jsonschema and jsonschema.Draft202012Validator(
    SCHEMA, format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)


def schema_errors(value):
    """How `value` breaks the schema, one line each; none when it holds."""
    if VALIDATOR is None:
        raise unittest.SkipTest("python3-jsonschema is not installed")
    return [f"{'/'.join(map(str, error.absolute_path))}: {error.message}"
            for error in VALIDATOR.iter_errors(value)]

HEADER = b"WELCOME\r\n"
DROP_TAIL = b" DROPPED CARRIER!!"


def to_board_bytes(text):
    """The board's bytes (code page 437) of a JSON string: the glyphs back
    to their bytes, escaped control bytes as themselves."""
    table = {}
    for byte in range(256):
        glyph = bytes([byte]).decode("cp437")
        table[glyph] = byte
    table["\u2302"] = 0x7F  # the house, which Python's cp437 leaves as DEL
    return bytes(table[c] if c in table else ord(c) for c in text)


def list_of(display, header_lines, blank_lines):
    """The list lines of a display file: after "{NS" and the header, before
    the blank lines and the three trailer lines."""
    lines = display.split(b"\r\n")[:-1]
    return lines[1 + header_lines:len(lines) - 3 - blank_lines]


def line_of(caller):
    """The display file's line that a JSON caller stands for."""
    name = to_board_bytes(caller["name"])
    if caller["dropped"]:
        return name, True
    return (name.ljust(25) + to_board_bytes(caller["time"]).ljust(8) + b"   " +
            to_board_bytes(caller["place"]).ljust(24) +
            to_board_bytes(caller["speed"])), False


def random_board(rng):
    """A caller log of logons (names with PC letters, graphics, ESC and
    quotes among them), drops, declined logons and other records."""
    letters = ("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"
               "\x8e\x94\x81\xb0\xdb\x1b\"\\'")
    records = [record("*** Node 1 event")]
    for _ in range(rng.randrange(5, 40)):
        kind = rng.random()
        # At most 15 and 12 bytes, so that a logon fits one record.
        name = "".join(rng.choice(letters) for _ in range(rng.randrange(1, 16)))
        name = name.strip() or "X"
        place = "".join(rng.choice(letters[:53])
                        for _ in range(rng.randrange(1, 13))).strip() or "Y"
        if kind < 0.1:
            records.append(record("NAME UNAVAILABLE on at 01:00:00 from X,  "
                                  "300 BAUD"))
        elif kind < 0.2:
            records += [record("*** Carrier dropped at 01:02:03"),
                        record("  Calls: 1"),
                        logon(name, "01:02:03", place, "2400")]
            continue
        else:
            speed = rng.choice(["300", "2400", "9600", "14400", "19200"])
            time = f"{rng.randrange(24):02d}:{rng.randrange(60):02d}:00"
            ending = rng.choice([",N", ",R"])
            if rng.random() < 0.2:
                # Some boards write the digits against BAUD.
                records.append(record(f"{name} on at {time} from {place},  "
                                      f"{speed}BAUD{ending}"))
            else:
                records.append(logon(name, time, place, speed, ending=ending))
        records.append(record("  Calls: 2"))
    return log(*records).replace(b"\x1a", b" ")


def speed_numbers(speed):
    """What bps and mnp say of a speed text."""
    digits = re.search(r"(\d+) ?BAUD", speed)
    return (int(digits.group(1)) if digits else None), speed.endswith(" MNP")


@unittest.skipIf(jsonschema is None, "python3-jsonschema is not installed")
class SchemaTest(unittest.TestCase):
    """The schema itself, so that a list that passes it is one that holds
    to what the schema says."""

    def test_it_refuses_what_it_should(self):
        jsonschema.Draft202012Validator.check_schema(SCHEMA)
        caller = {"name": "MAX", "time": "21:47:09", "place": "TOWN",
                  "speed": "2400 BAUD", "bps": 2400, "mnp": False,
                  "dropped": False}
        drop = {"name": "ODA", "time": None, "place": None, "speed": None,
                "bps": None, "mnp": None, "dropped": True}
        good = {"version": 1, "node": "1", "generated": "2026-12-24T20:17:37Z",
                "board": {"credit": "Harbour BBS", "contact": ""},
                "callers": [caller, drop]}
        self.assertEqual([], schema_errors(good))
        bad = [
            {**good, "version": 2},
            {k: v for k, v in good.items() if k != "board"},
            {**good, "board": {"credit": "Harbour BBS"}},
            {**good, "board": {"credit": "", "contact": "", "title": ""}},
            {**good, "generated": "2026-12-24 20:17:37"},
            {**good, "extra": 1},
            {k: v for k, v in good.items() if k != "node"},
            {**good, "callers": [{**caller, "bps": "2400"}]},
            {**good, "callers": [{**drop, "time": "21:47:09"}]},
            {**good, "callers": [{**caller, "mnp": None}]},
            {**good, "callers": [{**caller, "name": "N" * 26}]},
            {**good, "callers": [caller] * 22},
        ]
        for value in bad:
            with self.subTest(value=value):
                self.assertNotEqual([], schema_errors(value))


class JsonTest(NodeTest):
    def run_with_json(self, *args):
        return self.run_tolv("--json", os.path.join(self.dir, "LIST.JSON"),
                             *args)

    def assertListsAgree(self, header_lines, blank_lines):
        with open(os.path.join(self.dir, "LIST.JSON"), encoding="utf-8") as f:
            listed = json.load(f)
        self.assertEqual([], schema_errors(listed))
        self.assertEqual("1", listed["node"])
        for caller in listed["callers"]:
            if not caller["dropped"]:
                self.assertEqual(speed_numbers(caller["speed"]),
                                 (caller["bps"], caller["mnp"]), caller)
        shown = list_of(self.read("DISPLAY.BBS"), header_lines, blank_lines)
        self.assertEqual(len(shown), len(listed["callers"]))
        for line, caller in zip(shown, listed["callers"]):
            want, is_dropped = line_of(caller)
            if is_dropped:
                self.assertTrue(line.endswith(DROP_TAIL), line)
                line = line[:-len(DROP_TAIL)]
            self.assertEqual(line.rstrip(b" "), want.rstrip(b" "), caller)

    def test_the_sample_nodes_list(self):
        for name in os.listdir(SAMPLE):
            with open(os.path.join(SAMPLE, name), "rb") as source:
                self.put(name, source.read())
        with open(os.path.join(SAMPLE, "TOLV1.CFG"), "rb") as cfg:
            display = cfg.read().split(b"\r\n")[1].decode()
        run = self.run_tolv("--json", "LIST.JSON", "1")
        self.assertCleanEnd(run)
        with open(os.path.join(self.dir, "LIST.JSON"), encoding="utf-8") as f:
            listed = json.load(f)
        self.assertEqual([], schema_errors(listed))
        self.assertGreater(len(listed["callers"]), 0)
        names = [to_board_bytes(c["name"]) for c in listed["callers"]]
        text = self.read(display.upper() if not os.path.exists(
            os.path.join(self.dir, display)) else display)
        for name in names:
            self.assertIn(name, text)

    def test_random_boards_give_the_display_files_list(self):
        if VALIDATOR is None:
            self.skipTest("python3-jsonschema is not installed")
        rng = random.Random(1216)
        listed = 0
        for board in range(40):
            with self.subTest(board=board):
                self.put("TOLV1.CFG", config(count=str(rng.randrange(0, 25)),
                                             blanks="1"))
                self.put("HEADER.TXT", HEADER)
                self.put("CALLERS.LOG", random_board(rng))
                if os.path.exists(os.path.join(self.dir, "LIST.JSON")):
                    os.remove(os.path.join(self.dir, "LIST.JSON"))
                run = self.run_with_json("1")
                if run.code != 0:
                    # A board the layout can't list: no list is written.
                    self.assertFalse(os.path.exists(
                        os.path.join(self.dir, "LIST.JSON")))
                    continue
                self.assertListsAgree(header_lines=1, blank_lines=1)
                listed += 1
        # Most boards are listed, so that the comparison has something.
        self.assertGreater(listed, 30)

    def test_written_whole_and_never_after_a_failure(self):
        self.put("TOLV1.CFG", config())
        self.put("HEADER.TXT", HEADER)
        self.put("CALLERS.LOG", log(record("  Calls: 1"),
                                    logon("MAX", "21:47:09", "TOWN", "2400"),
                                    record("  Calls: 2")))
        self.assertCleanEnd(self.run_with_json("1"))
        good = self.read("LIST.JSON")
        self.assertIn(b'"name": "MAX"', good)
        os.remove(os.path.join(self.dir, "HEADER.TXT"))
        self.assertFailure(self.run_with_json("1"), 53)
        self.assertEqual(good, self.read("LIST.JSON"))
        # No temporary file is left beside it.
        self.assertEqual({"TOLV1.CFG", "CALLERS.LOG", "DISPLAY.BBS",
                          "LIST.JSON"}, set(os.listdir(self.dir)))

    def test_the_node_and_the_board_as_the_run_used_them(self):
        # "1 " reads TOLV1 .CFG, and the list says so; the board's texts are
        # the display file's closing lines, built in or set.
        self.put("TOLV1 .CFG", config())
        self.put("HEADER.TXT", HEADER)
        self.put("CALLERS.LOG", log(logon("MAX", "21:47:09", "TOWN", "2400")))
        texts = tolv_e2e.trailer().split(b"\r\n")
        for env, credit, contact in [
                ({}, texts[0].decode("cp437"), texts[1].decode("cp437")),
                ({"TOLV_FILE_CREDIT": "The <b>Harbour</b> BBS \x1b[1m",
                  "TOLV_FILE_CONTACT": ""},
                 "The <b>Harbour</b> BBS \x1b[1m", "")]:
            with self.subTest(env=env):
                done = subprocess.run(
                    [tolv_e2e.tolv_path(), "--json", "-", "1 "], cwd=self.dir,
                    stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                    env={**os.environ, **env})
                self.assertEqual(0, done.returncode, done.stderr)
                listed = json.loads(done.stdout)
                self.assertEqual([], schema_errors(listed))
                self.assertEqual("1 ", listed["node"])
                self.assertEqual({"credit": credit, "contact": contact},
                                 listed["board"])
                display = self.read("DISPLAY.BBS").split(b"\r\n")
                self.assertEqual([credit, contact],
                                 [t.decode("cp437") for t in display[-4:-2]])

    def test_to_standard_output(self):
        self.put("TOLV1.CFG", config())
        self.put("HEADER.TXT", HEADER)
        self.put("CALLERS.LOG", log(logon("MAX", "21:47:09", "TOWN", "2400"),
                                    record("  Calls: 2")))
        done = subprocess.run([tolv_e2e.tolv_path(), "--json", "-", "1"],
                              cwd=self.dir, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertEqual("MAX", json.loads(done.stdout)["callers"][0]["name"])

    def test_never_a_file_of_the_run(self):
        self.put("TOLV1.CFG", config())
        self.put("HEADER.TXT", HEADER)
        self.put("CALLERS.LOG", log(record("  Calls: 2")))
        before = self.files()
        for name in ("CALLERS.LOG", "HEADER.TXT", "TOLV1.CFG", "DISPLAY.BBS"):
            with self.subTest(name):
                run = self.run_tolv("--json", name, "1")
                self.assertEqual(140, self.assertFailure(run, 70))
                self.assertEqual(before, self.files())


if __name__ == "__main__":
    tolv_e2e.main()
