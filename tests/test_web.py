"""The web page of examples/web, in a real browser: headless Chromium loads
it from a local web server beside the JSON list tolv wrote, and the DOM it
leaves holds the list as the console shows it, every caller's text as text,
and nothing the page did not make.

    python3 tests/test_web.py <path to tolv>

Chromium is found as TOLV_CHROMIUM names it, else as chromium or
chromium-browser on PATH; without it the tests are skipped.
TOLV_WEB_SCREENSHOT names a path to copy the sample node's screenshot to.
"""
import email.utils
import functools
import http.server
import json
import os
import shutil
import signal
import struct
import subprocess
import threading
import time
import unittest
import zlib
from html.parser import HTMLParser

import tolv_e2e
from records import log, record
from tolv_e2e import NodeTest, config

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE = os.path.join(TOP, "examples", "web", "index.html")
SAMPLE = os.path.join(TOP, "examples", "node1")
SCREEN_SIZE = (800, 600)

# Every element the page makes: its own markup and, from its script, the
# rows, cells and the <time> of the list.
PAGE_TAGS = {"html", "head", "meta", "link", "title", "style", "body", "h1",
             "p", "table", "thead", "tbody", "tr", "th", "td", "time",
             "script"}


def find_chromium():
    """The browser's path, or None; and why it is missing."""
    named = tolv_e2e.harness_variable("TOLV_CHROMIUM")
    if named:
        return shutil.which(named), f"TOLV_CHROMIUM names {named}, not found"
    return (shutil.which("chromium") or shutil.which("chromium-browser"),
            "Chromium is not installed (apt-get install chromium)")


CHROMIUM, NO_CHROMIUM = find_chromium()


class Page(HTMLParser):
    """What a dumped DOM holds: every element's tag and attributes, the
    rows of the list (each a tuple of its cells' texts, and the cells'
    column spans), the texts of #about, #status, #heading, #footer, the
    <title>, the <time> and <style>."""

    def __init__(self, dom):
        super().__init__(convert_charrefs=True)
        self.elements = []  # (tag, {attribute: value})
        self.rows, self.spans = [], []
        self.texts = {"about": "", "status": "", "heading": "", "footer": "",
                      "title": "", "time": "", "style": ""}
        self.time_attribute = None
        self._in_list = False
        self._cell = None
        self._open = []  # (tag, key of self.texts) of the open ones of those
        self.feed(dom)
        self.close()

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        self.elements.append((tag, attributes))
        if tag == "tbody" and attributes.get("id") == "callers":
            self._in_list = True
        elif self._in_list and tag == "tr":
            self.rows.append(())
            self.spans.append(())
        elif self._in_list and tag == "td":
            self._cell = ""
            self.spans[-1] += (attributes.get("colspan", "1"),)
        if tag == "time":
            self.time_attribute = attributes.get("datetime")
        key = (tag if tag in ("time", "style", "title")
               else attributes.get("id"))
        if key in self.texts:
            self._open.append((tag, key))

    def handle_endtag(self, tag):
        if tag == "tbody":
            self._in_list = False
        elif tag == "td" and self._cell is not None:
            self.rows[-1] += (self._cell,)
            self._cell = None
        if self._open and self._open[-1][0] == tag:
            self._open.pop()

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data
        for _, key in self._open:
            self.texts[key] += data


def shown_rows(listed):
    """The rows a list's JSON stands for, as the console lists them: a
    caller's four columns, or a dropped carrier's one line."""
    rows = []
    for caller in listed["callers"]:
        if caller.get("dropped"):
            rows.append((caller["name"] + " dropped carrier",))
        else:
            rows.append(tuple(caller[key] or "" for key in
                              ("name", "time", "place", "speed")))
    return rows


class Site:
    """A folder served on 127.0.0.1, on a free port, from a thread, which
    logs what was asked of it.  `answers`, when given, are the bodies of
    callers.json for one request after another (None: the server fails
    it), the last one kept for any later request."""

    def __init__(self, folder, answers=None):
        self.requests = []  # (Host header, path), or the line of a bad one
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def do_GET(self):
                site.requests.append((self.headers.get("Host"), self.path))
                if answers is None or self.path != "/callers.json":
                    return super().do_GET()
                body = answers.pop(0) if len(answers) > 1 else answers[0]
                if body is None:
                    return self.send_error(503)
                self.send_response(200)
                self.send_header("Content-Type", "application/json")
                # As a file written a day ago: a browser may then reuse it
                # for hours without asking, unless the page says not to.
                self.send_header("Last-Modified", email.utils.formatdate(
                    time.time() - 24 * 3600, usegmt=True))
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_request(self, code="-", size="-"):
                pass

            def log_error(self, format, *args):
                if not hasattr(self, "headers"):  # not even an HTTP request
                    site.requests.append(format % args)

        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()


def png_size_and_colours(path):
    """The width and height in a PNG's header, and how many byte values
    its pixel data holds (a blank screen has a few at most)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None, 0
    pixels, at = b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            pixels += data[at + 8:at + 8 + length]
        at += 12 + length
    size = struct.unpack(">II", data[16:24])
    return size, len(set(zlib.decompress(pixels)))


def split_logon(name, time, place, speed):
    """A logon that runs on into the record below it (before it in the
    file), for names and places too long to share one record: the two
    records in file order."""
    text = f"{name} on at {time} from {place},  {speed} BAUD,N"
    return [record(text[64:]), record(text[:64])]


# A board whose callers write markup, entities, quotes, an ESC byte and PC
# graphics as their names (24 bytes at most, the name's column less the
# space before "on at") and places, newest last as in the log: each with the
# text a visitor must see in the name's column.
HOSTILE = [
    ("</td><td>x</td>", None, "</td><td>x</td> dropped carrier"),
    ("<script>alert()</script>", "<b>&amp;</b>", "<script>alert()</script>"),
    ("<img src=x onerror=f()>", "A&B <i>", "<img src=x onerror=f()>"),
    ("&amp; &lt; &#60;", "TOWN", "&amp; &lt; &#60;"),
    ("\"quoted\" 'single'", "'SINGLE'", "\"quoted\" 'single'"),
    ("ESC\x1b[31mRED", "TOWN", "ESC?[31mRED"),
    ("\xb0\xb1\xb2 K\x99NIG \xc9\xcd\xbb", "\xdb\xdb", "░▒▓ KÖNIG ╔═╗"),
]


def hostile_log():
    records = []
    for name, place, _ in HOSTILE:
        if place is None:
            records.append(record("*** Carrier dropped at 01:02:03"))
            records += split_logon(name, "01:02:03", "X", "2400")
        else:
            records += split_logon(name, "21:47:09", place, "2400")
    return log(*records)


# Two lists for the refresh: the form without "version" and "generated",
# and the form with them.
OLDER = {"node": "1", "callers": [
    {"name": "MAX EXAMPLE", "time": "21:47:09", "place": "MAPLEVALE QX",
     "speed": "2400 BAUD"},
    {"name": "ODA V. SAMPLE", "dropped": True}]}
NEWER = {"version": 1, "node": "1", "generated": "2026-12-24T20:17:37Z",
         "callers": [
             {"name": "CAROL DUNMORE", "time": "14:44:58",
              "place": "EASTFIELD", "speed": "2400 BAUD MNP", "bps": 2400,
              "mnp": True, "dropped": False},
             {"name": "JOHN Q. PUBLIC", "time": None, "place": None,
              "speed": None, "bps": None, "mnp": None, "dropped": True}]}


@unittest.skipUnless(CHROMIUM, NO_CHROMIUM + ": the page is not loaded")
class WebPageTest(NodeTest):
    def setUp(self):
        super().setUp()
        self.www = os.path.join(self.out, "www")
        os.mkdir(self.www)
        shutil.copy(PAGE, self.www)
        self.loads = 0

    def serve(self, answers=None):
        site = Site(self.www, answers)
        self.addCleanup(site.stop)
        return site

    def write_list(self):
        """Runs tolv for node 1 with the list written beside the page."""
        path = os.path.join(self.www, "callers.json")
        self.assertCleanEnd(self.run_tolv("--json", path, "1"))
        with open(path, encoding="utf-8") as f:
            return json.load(f)

    def load(self, site, budget_ms=5000, screenshot=None):
        """The DOM the page leaves after `budget_ms` of the browser's own
        (virtual) time: one Chromium start, in a profile and home of its
        own.  No host name but 127.0.0.1 resolves, so the page reaches
        nothing but the site, whose log shows what it asked for."""
        self.loads += 1
        home = os.path.join(self.out, f"chromium-{self.loads}")
        os.mkdir(home)
        argv = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--lang=en-US", f"--user-data-dir={home}/profile",
                "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                f"--virtual-time-budget={budget_ms}", "--dump-dom"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            argv.append("--no-sandbox")  # Chromium's sandbox refuses root
        if screenshot:
            argv += [f"--screenshot={screenshot}",
                     "--window-size={},{}".format(*SCREEN_SIZE)]
        argv.append(f"http://127.0.0.1:{site.port}/index.html")
        env = {**os.environ, "HOME": home, "TMPDIR": home, "TZ": "UTC",
               "XDG_CONFIG_HOME": home, "XDG_CACHE_HOME": home}
        browser = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE,
                                   start_new_session=True)
        try:
            dom, errors = browser.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            dom, errors = b"", b"(timed out after 60 s)"
        finally:
            # Its helper processes, in the session it leads, go with it.
            try:
                os.killpg(browser.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            browser.communicate()
        self.assertEqual(0, browser.returncode,
                         errors.decode(errors="replace"))
        return Page(dom.decode("utf-8"))

    def assertOnlyThePagesElements(self, page):
        tags = {tag for tag, _ in page.elements}
        self.assertLessEqual(tags, PAGE_TAGS, "elements the page never makes")
        self.assertEqual(1, [tag for tag, _ in page.elements].count("script"))
        for tag, attributes in page.elements:
            for name, value in attributes.items():
                self.assertFalse(name.startswith("on"), (tag, attributes))
                if name in ("src", "href"):
                    self.assertEqual("data:,", value, (tag, attributes))
        # Nor a font or style sheet from anywhere.
        self.assertNotRegex(page.texts["style"], r"url\(|@import")

    def assertShows(self, listed, page):
        """The page shows the list: its rows in order, a dropped carrier as
        one line across the table, the node, and the time the list was made
        where the list gives it, in the browser's zone (UTC here)."""
        self.assertEqual(shown_rows(listed), page.rows)
        for row, spans in zip(page.rows, page.spans):
            self.assertEqual(("4",) if len(row) == 1 else ("1",) * 4, spans)
        self.assertRegex(page.texts["about"], rf"^Node {listed['node']}\b")
        # The board names itself where its list says how.
        title = listed.get("board", {}).get("credit") or "Recent callers"
        self.assertEqual((title, title), (page.texts["title"],
                                          page.texts["heading"]))
        self.assertEqual(listed.get("board", {}).get("contact", ""),
                         page.texts["footer"])
        if "generated" in listed:
            self.assertEqual(listed["generated"], page.time_attribute)
            self.assertIn(listed["generated"][:4], page.texts["time"])
            self.assertIn("UTC", page.texts["time"])
        else:
            self.assertIsNone(page.time_attribute)
        self.assertOnlyThePagesElements(page)

    def assertAskedOnlyFor(self, paths, site):
        self.assertEqual([(f"127.0.0.1:{site.port}", path) for path in paths],
                         site.requests)

    def test_the_sample_nodes_list_and_its_screenshot(self):
        for name in os.listdir(SAMPLE):
            shutil.copy(os.path.join(SAMPLE, name), self.dir)
        listed = self.write_list()
        site = self.serve()
        shot = os.path.join(self.out, "sample.png")
        page = self.load(site, screenshot=shot)
        self.assertShows(listed, page)
        self.assertEqual("", page.texts["status"])
        self.assertAskedOnlyFor(["/index.html", "/callers.json"], site)
        size, colours = png_size_and_colours(shot)
        self.assertEqual(SCREEN_SIZE, size)
        self.assertGreater(colours, 16, "the screenshot looks blank")
        if tolv_e2e.harness_variable("TOLV_WEB_SCREENSHOT"):
            shutil.copyfile(shot,
                            tolv_e2e.harness_variable("TOLV_WEB_SCREENSHOT"))

    def test_callers_names_are_text_never_markup(self):
        self.put("TOLV1.CFG", config())
        self.put("HEADER.TXT", b"WELCOME\r\n")
        self.put("CALLERS.LOG", hostile_log())
        listed = self.write_list()
        site = self.serve()
        page = self.load(site)
        self.assertShows(listed, page)
        self.assertEqual([shown for _, _, shown in reversed(HOSTILE)],
                         [row[0] for row in page.rows])
        self.assertAskedOnlyFor(["/index.html", "/callers.json"], site)

    def test_the_boards_title_and_footer_are_its_texts_as_text(self):
        self.put("TOLV1.CFG", config())
        self.put("HEADER.TXT", b"WELCOME\r\n")
        self.put("CALLERS.LOG", hostile_log())
        path = os.path.join(self.www, "callers.json")
        run = self.run_tolv("--json", path, "1", env={
            "TOLV_FILE_CREDIT": "The <b>Harbour</b> BBS \x1b[1;33m*\x1b[0m",
            "TOLV_FILE_CONTACT": "Call 555-0100 & ask for <i>Sam</i>"})
        self.assertCleanEnd(run)
        page = self.load(self.serve())
        self.assertEqual(("The <b>Harbour</b> BBS *",) * 2,
                         (page.texts["title"], page.texts["heading"]))
        self.assertEqual("Call 555-0100 & ask for <i>Sam</i>",
                         page.texts["footer"])
        self.assertOnlyThePagesElements(page)

    def test_a_refresh_a_minute_keeps_the_last_good_list(self):
        older = json.dumps(OLDER).encode()
        newer = json.dumps(NEWER).encode()
        cases = [  # what callers.json answers, the first fetch and the next
            ([older, newer], NEWER, ""),
            ([older, None], OLDER, "from an earlier fetch"),
            ([older, newer[:len(newer) // 2]], OLDER, "from an earlier fetch"),
            ([None, None], None, "could not be fetched"),
        ]
        for answers, listed, status in cases:
            with self.subTest(answers=answers):
                site = self.serve(list(answers))
                # Past the first refresh, a minute after the page loaded,
                # and before the second.
                page = self.load(site, budget_ms=90 * 1000)
                if listed:
                    self.assertShows(listed, page)
                else:
                    self.assertEqual([], page.rows)
                if status:
                    self.assertIn(status, page.texts["status"])
                else:
                    self.assertEqual("", page.texts["status"])
                self.assertAskedOnlyFor(
                    ["/index.html", "/callers.json", "/callers.json"], site)


if __name__ == "__main__":
    tolv_e2e.main()
