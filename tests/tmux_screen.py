"""Runs a command in an 80x25 terminal and tells what the screen shows.

Each call starts a private tmux server (its own socket, no configuration
file), runs the command in a pane of 80 columns and 25 rows with a UTF-8
locale, waits until the command has ended, captures the pane and kills the
server.  The command's pane is its controlling terminal, so a program that
draws on /dev/tty is seen, and one that writes to its standard output is
seen too, unless the command redirects it.

    rows, cursor_row, cursor_col = run_in_pane([tolv, "1"], cwd=node_dir)

With attributes=True a fourth item tells each cell's attributes (bold,
colours, ...) as tmux keeps them:

    rows, row, col, attributes = run_in_pane(argv, cwd, attributes=True)

Python 3 standard library only; needs tmux on the PATH (see available()).
"""
import os
import re
import shlex
import shutil
import subprocess
import uuid

COLUMNS = 80
ROWS = 25


def available():
    """Whether tmux can be run here."""
    return shutil.which("tmux") is not None


def run_in_pane(argv, cwd, env=None, timeout=60, attributes=False):
    """Runs `argv` in `cwd` in an 80x25 tmux pane and waits for its end.

    The command gets LANG=C.UTF-8 (LC_ALL and LC_CTYPE removed, so that
    LANG decides) plus the variables of `env`, a dict, which may override
    those.  Returns (rows, cursor_row, cursor_col): the 25 rows the pane
    shows, each exactly 80 characters with its trailing blanks, and the
    cursor's row and column counted from 1.  Raises
    subprocess.TimeoutExpired when the command runs longer than `timeout`
    seconds.

    With `attributes`, a fourth item follows: for each of the 25 rows, a
    list of its 80 cells' attributes, each a string of SGR parameters in a
    fixed order ("1;31;44" for bold red on blue), "" for the terminal's
    normal attributes.  tmux tells nothing of a cell that was never written
    or only cleared (a clear's background colour among it), so such a cell
    counts as normal.
    """
    tmux = shutil.which("tmux")
    if tmux is None:
        raise RuntimeError("tmux is not installed")
    socket = f"tolv-test-{os.getpid()}-{uuid.uuid4().hex[:12]}"
    # -u: the server's clients (capture-pane's output included) take UTF-8
    # whatever the locale of the test runner is.
    server = [tmux, "-u", "-L", socket, "-f", "/dev/null"]
    channel = "ended"

    variables = {"LANG": "C.UTF-8", **(env or {})}
    command = (["env", "-u", "LC_ALL", "-u", "LC_CTYPE"] +
               [f"{name}={value}" for name, value in variables.items()] +
               list(argv))
    # When the command has ended the pane signals the channel and then
    # stays open, untouched, until the server is killed: what it shows is
    # exactly what the command left on the screen.
    pane_command = (f"{shlex.join(command)}; "
                    f"{shlex.join(server)} wait-for -S {channel}; "
                    f"exec sleep 3600")

    runner_env = dict(os.environ, LANG="C.UTF-8")
    runner_env.pop("LC_ALL", None)
    runner_env.pop("TMUX", None)  # a test run from inside tmux

    def tmux_command(*args, timeout=30):
        return subprocess.run(server + list(args), env=runner_env,
                              stdin=subprocess.DEVNULL, capture_output=True,
                              check=True, timeout=timeout,
                              encoding="utf-8", errors="replace").stdout

    try:
        # The status line is switched off before the session exists, so
        # the pane has all 25 rows from the start.
        tmux_command("set-option", "-g", "status", "off", ";",
                     "new-session", "-d", "-s", "pane", "-x", str(COLUMNS),
                     "-y", str(ROWS), "-c", os.fspath(cwd), pane_command)
        tmux_command("wait-for", channel, timeout=timeout)
        captured = tmux_command("capture-pane", "-p", "-N", "-t", "pane")
        if attributes:
            # -e: the cells' attributes as SGR sequences between the text.
            styled = tmux_command("capture-pane", "-p", "-N", "-e", "-t",
                                  "pane")
        cursor = tmux_command("display-message", "-p", "-t", "pane",
                              "#{cursor_x} #{cursor_y}")
    finally:
        subprocess.run(server + ["kill-server"], env=runner_env,
                       stdin=subprocess.DEVNULL, capture_output=True)

    lines = captured.split("\n")[:ROWS]
    lines += [""] * (ROWS - len(lines))
    # Cells that were never written come out as nothing, not as blanks.
    rows = [line.ljust(COLUMNS) for line in lines]
    cursor_x, cursor_y = (int(n) for n in cursor.split())
    if not attributes:
        return rows, cursor_y + 1, cursor_x + 1
    styled_rows, cell_attributes = _parse_styled(styled)
    if styled_rows != rows:
        raise RuntimeError("the captures with and without attributes differ:"
                           f"\n{rows}\n{styled_rows}")
    return rows, cursor_y + 1, cursor_x + 1, cell_attributes


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")
_FLAG_OFF = {"22": ("1", "2"), "23": ("3",), "24": ("4",), "25": ("5",),
             "27": ("7",), "28": ("8",), "29": ("9",), "55": ("53",)}
_COLOUR_OF = {"3": "fg", "9": "fg", "4": "bg", "10": "bg"}


def _parse_styled(captured):
    """The rows and the cells' attributes of a capture made with -e.

    tmux sends only the changes of attributes, and they hold on from one
    line to the next.  A sequence this does not know raises ValueError, so
    that no attribute passes unseen.
    """
    flags, colours = set(), {}
    rows, attributes = [], []
    for line in captured.split("\n")[:ROWS]:
        # Text and SGR parameters alternate, text first.
        parts = _SGR.split(line)
        text, cells = "", []
        for number, part in enumerate(parts):
            if number % 2:
                _apply_sgr(part, flags, colours, line)
                continue
            if "\x1b" in part:
                raise ValueError(f"an escape sequence other than SGR: {line!r}")
            described = ";".join(sorted(flags) + [
                colours[k] for k in ("fg", "bg", "us") if k in colours])
            text += part
            cells += [described] * len(part)
        rows.append(text.ljust(COLUMNS))
        attributes.append(cells + [""] * (COLUMNS - len(cells)))
    rows += [" " * COLUMNS] * (ROWS - len(rows))
    attributes += [[""] * COLUMNS] * (ROWS - len(attributes))
    return rows, attributes


def _apply_sgr(parameters, flags, colours, line):
    """Changes `flags` (a set) and `colours` (fg, bg and us, the underline's)
    as the parameters of one SGR sequence of `line` say."""
    codes = parameters.split(";") if parameters else ["0"]
    while codes:
        code = codes.pop(0)
        kind = code.split(":")[0]
        if kind == "0":
            flags.clear()
            colours.clear()
        elif kind in ("1", "2", "3", "4", "5", "7", "8", "9", "53"):
            flags.add(code)
        elif code in _FLAG_OFF:
            flags.difference_update(
                f for f in set(flags) if f.split(":")[0] in _FLAG_OFF[code])
        elif kind in ("38", "48", "58"):
            # 38;5;n or 38;2;r;g;b, or the same with colons in one code.
            if ":" not in code and codes:
                taken = 2 if codes[0] == "5" else 4
                code = ";".join([code] + codes[:taken])
                del codes[:taken]
            colours[{"38": "fg", "48": "bg", "58": "us"}[kind]] = code
        elif kind in ("39", "49", "59"):
            colours.pop({"39": "fg", "49": "bg", "59": "us"}[kind], None)
        elif kind[:-1] in _COLOUR_OF and kind[-1:] in tuple("01234567"):
            colours[_COLOUR_OF[kind[:-1]]] = code
        else:
            raise ValueError(f"unknown SGR parameter {code!r} in {line!r}")
