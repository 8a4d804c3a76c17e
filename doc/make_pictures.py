"""Makes the README's picture of the sample node: what tolv shows on an
80x25 terminal and the display file it writes, side by side.

    doc/make_pictures.sh [path to tolv]          (default build/tolv)

tolv runs on a scratch copy of examples/node1 in a tmux pane of its own
(tests/tmux_screen.py); the pane is captured with its cells' colours and
the display file read as the board's code page 437.  Both are kept as text
beside the picture (doc/pictures/console.txt, doc/pictures/display.txt),
which tests/test_docs.py captures afresh and compares, and rendered as one
HTML page in DejaVu Sans Mono (Debian's fonts-dejavu-core, which has every
glyph of code page 437), of which headless Chromium takes the screenshot
doc/pictures/sample-node.png.

Python 3 standard library, tmux and Chromium only.
"""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests"))

import tmux_screen  # noqa: E402

SAMPLE = os.path.join(TOP, "examples", "node1")
PICTURES = os.path.join(TOP, "doc", "pictures")
CONSOLE_TEXT = os.path.join(PICTURES, "console.txt")
DISPLAY_TEXT = os.path.join(PICTURES, "display.txt")
PICTURE = os.path.join(PICTURES, "sample-node.png")
# The board's texts come from the build, whatever the caller's environment
# or the machine's settings file sets (the run reads an empty one).
BOARD_TEXTS = ["TOLV_FILE_CREDIT", "TOLV_FILE_CONTACT", "TOLV_CONSOLE_CREDIT",
               "TOLV_CONSOLE_CONTACT"]
SIZE = (1240, 440)


def styled_rows(rows, attributes):
    """The rows as text, each cell's attributes (SGR parameters, as
    tmux_screen gives them) written as an SGR sequence where they change
    and reset at the row's end, trailing blanks of normal cells cut."""
    lines = []
    for text, cells in zip(rows, attributes):
        end = len(text)
        while end and text[end - 1] == " " and not cells[end - 1]:
            end -= 1
        line, current = "", ""
        for cell, attribute in zip(text[:end], cells[:end]):
            if attribute != current:
                line += f"\033[{attribute or '0'}m"
                current = attribute
            line += cell
        lines.append(line + ("\033[0m" if current else ""))
    return "\n".join(lines) + "\n"


def capture(tolv, emulated=None):
    """Runs `tolv 1` on a scratch copy of the sample node in an 80x25 tmux
    pane: returns the screen as styled_rows() writes it, with the cursor's
    place on a last line, and the display file as text (code page 437
    decoded, LF line ends).  `emulated`, when given, is what to run in
    tolv's place (a launcher under an emulator)."""
    with tempfile.TemporaryDirectory(prefix="tolv-pictures-") as node:
        for name in os.listdir(SAMPLE):
            shutil.copy(os.path.join(SAMPLE, name), node)
        unset = [option for name in BOARD_TEXTS for option in ("-u", name)]
        no_settings = os.path.join(node, "no-settings")
        open(no_settings, "w").close()
        rows, row, column, attributes = tmux_screen.run_in_pane(
            ["env", *unset, emulated or os.path.abspath(tolv), "--settings",
             no_settings, "1"],
            cwd=node, attributes=True)
        with open(os.path.join(node, "RECENT.BBS"), "rb") as display:
            written = display.read()
    console = styled_rows(rows, attributes) + f"cursor: row {row}, column {column}\n"
    return console, written.decode("cp437").replace("\r\n", "\n")


COLOURS = ["#000", "#a00", "#0a0", "#a50", "#00a", "#a0a", "#0aa", "#aaa"]
BRIGHT = ["#555", "#f55", "#5f5", "#ff5", "#55f", "#f5f", "#5ff", "#fff"]


def css_of(attribute):
    """The CSS of a cell's SGR parameters: bold and the 16 colours."""
    style = []
    for code in attribute.split(";") if attribute else []:
        number = int(code.split(":")[0]) if code[:1].isdigit() else -1
        if number == 1:
            style.append("font-weight:bold")
        elif 30 <= number <= 37:
            style.append(f"color:{COLOURS[number - 30]}")
        elif 90 <= number <= 97:
            style.append(f"color:{BRIGHT[number - 90]}")
        elif 40 <= number <= 47:
            style.append(f"background:{COLOURS[number - 40]}")
        elif 100 <= number <= 107:
            style.append(f"background:{BRIGHT[number - 100]}")
    return ";".join(style)


def console_html(console):
    """The captured screen as HTML, each run of cells with its colours,
    and the cursor where it stands (on a line of its own)."""
    lines = console.split("\n")
    row, column = (int(n) for n in re.findall(r"\d+", lines[tmux_screen.ROWS]))
    out = []
    for number, line in enumerate(lines[:tmux_screen.ROWS], 1):
        if number == row and "\033" not in line and len(line) < column:
            line = line.ljust(column - 1) + "\0"
        parts = line.split("\033[")
        out.append(html.escape(parts[0]))
        for part in parts[1:]:
            attribute, text = part.split("m", 1)
            style = css_of("" if attribute == "0" else attribute)
            escaped = html.escape(text)
            out.append(f'<span style="{style}">{escaped}</span>' if style
                       else escaped)
        out.append("\n")
    return "".join(out).replace("\0", '<span class="cursor"> </span>')


def page(console, display):
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
body {{ margin: 0; padding: 16px; background: #d8d8d8; display: flex;
        gap: 16px; font-family: "DejaVu Sans", sans-serif; }}
figure {{ margin: 0; }}
figcaption {{ font-size: 14px; margin-bottom: 6px; color: #222; }}
pre {{ margin: 0; padding: 8px; font: 12px/15px "DejaVu Sans Mono",
       monospace; width: 80ch; }}
.console {{ background: #000; color: #aaa; height: {15 * tmux_screen.ROWS}px; }}
.cursor {{ background: #aaa; }}
.display {{ background: #fff; color: #000; border: 1px solid #999; }}
</style></head><body>
<figure><figcaption>The console: <code>tolv 1</code> on an 80&times;25
terminal</figcaption><pre class="console">{console_html(console)}</pre></figure>
<figure><figcaption>The display file it writes, <code>RECENT.BBS</code>
</figcaption><pre class="display">{html.escape(display)}</pre></figure>
</body></html>
"""


def screenshot(document, picture):
    """The screenshot of the HTML `document` that headless Chromium takes,
    written to `picture`."""
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if chromium is None:
        sys.exit("make_pictures: Chromium is not installed "
                 "(apt-get install chromium)")
    with tempfile.TemporaryDirectory(prefix="tolv-chromium-") as home:
        source = os.path.join(home, "pictures.html")
        with open(source, "w", encoding="utf-8") as f:
            f.write(document)
        argv = [chromium, "--headless", "--disable-gpu", "--hide-scrollbars",
                "--no-first-run", "--disable-background-networking",
                f"--user-data-dir={home}/profile",
                f"--screenshot={picture}", "--window-size={},{}".format(*SIZE)]
        if os.geteuid() == 0:
            argv.append("--no-sandbox")  # Chromium's sandbox refuses root
        argv.append("file://" + source)
        env = {**os.environ, "HOME": home, "XDG_CONFIG_HOME": home,
               "XDG_CACHE_HOME": home}
        subprocess.run(argv, env=env, stdin=subprocess.DEVNULL,
                       capture_output=True, check=True, timeout=120)


def main():
    tolv = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build",
                                                              "tolv")
    if not os.access(tolv, os.X_OK):
        sys.exit(f"make_pictures: no program at {tolv}: build it first")
    console, display = capture(tolv)
    os.makedirs(PICTURES, exist_ok=True)
    for path, text in ((CONSOLE_TEXT, console), (DISPLAY_TEXT, display)):
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    screenshot(page(console, display), PICTURE)
    print(f"wrote {os.path.relpath(PICTURE, TOP)} and its text beside it")


if __name__ == "__main__":
    main()
