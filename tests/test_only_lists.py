"""End-to-end runs on what a run may replace: the display file and --json's
file only where they are missing, empty or hold a list a run wrote; any
other file is refused with every file as it was, whatever its name's
length."""
import json
import os

import tolv_e2e
from records import log, logon, record
from tolv_e2e import CRLF, NodeTest, config

LOG = log(record("*** Node 1 up"), logon("AL SMITH", "21:47:09", "TOWN", "2400"),
          logon("JOHN DOE", "21:50:00", "CITY", "9600"))
PAGE = b"<!DOCTYPE html>\n<html><body>The Harbour BBS</body></html>\n"


class OnlyListsTest(NodeTest):
    def board(self, display=None):
        self.put("TOLV1.CFG", config(count="5"))
        self.put("HEADER.TXT", b"WELCOME" + CRLF)
        self.put("CALLERS.LOG", LOG)
        if display is not None:
            self.put("DISPLAY.BBS", display)

    def test_a_web_page_named_by_json_is_refused_and_kept(self):
        self.board(b"{NS" + CRLF + b"yesterday's list" + CRLF)
        self.put("index.html", PAGE)
        before = self.files()
        run = self.run_tolv("--json", "index.html", "1")
        self.assertEqual(141, self.assertFailure(run, 75))
        self.assertIn(f'({self.dir}/index.html); it holds {len(PAGE)} bytes '
                      'that are not a JSON list of callers (it begins '
                      '"<!DOCTYPE html>"): a run replaces only a list it '
                      'wrote', run.stderr.decode("latin-1"))
        self.assertEqual(before, self.files())

    def test_a_missing_empty_earlier_or_damaged_list_is_written(self):
        cases = [
            ("missing", None),
            ("empty", b""),
            ("an earlier list", b"{NS" + CRLF + b"yesterday's list" + CRLF +
             b"{PB" + CRLF),
            ("a damaged list", b"{NS" + CRLF + b"\x00\xff half a line"),
        ]
        for what, display in cases:
            with self.subTest(what):
                self.board(display)
                if display is None and os.path.exists(
                        os.path.join(self.dir, "DISPLAY.BBS")):
                    os.remove(os.path.join(self.dir, "DISPLAY.BBS"))
                self.assertCleanEnd(self.run_tolv("--json", "callers.json",
                                                  "1"))
                written = self.read("DISPLAY.BBS")
                self.assertTrue(written.startswith(b"{NS" + CRLF + b"WELCOME"
                                                   + CRLF), written)
                self.assertIn(b"JOHN DOE", written)
                with open(os.path.join(self.dir, "callers.json")) as f:
                    self.assertEqual("JOHN DOE",
                                     json.load(f)["callers"][0]["name"])
                # And again, over the list and the JSON just written.
                self.assertCleanEnd(self.run_tolv("--json", "callers.json",
                                                  "1"))
                self.assertEqual(written, self.read("DISPLAY.BBS"))

    def test_names_as_long_as_a_directory_entry_may_be(self):
        display = "D" * 251 + ".BBS"  # 255 bytes
        listing = "j" * 250 + ".json"
        self.board()
        self.put("TOLV1.CFG", config(display=display, count="5"))
        for _ in range(2):
            self.assertCleanEnd(self.run_tolv("--json", listing, "1"))
            self.assertIn(b"JOHN DOE", self.read(display))
            with open(os.path.join(self.dir, listing)) as f:
                self.assertEqual("JOHN DOE",
                                 json.load(f)["callers"][0]["name"])
        # Nothing beside them: no new file left under a name of its own.
        self.assertEqual(
            sorted(["TOLV1.CFG", "HEADER.TXT", "CALLERS.LOG", display,
                    listing]),
            sorted(os.listdir(self.dir)))


if __name__ == "__main__":
    tolv_e2e.main()
