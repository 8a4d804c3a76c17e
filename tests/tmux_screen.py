"""Runs a command in an 80x25 terminal and tells what the screen shows.

Each call starts a private tmux server (its own socket, no configuration
file), runs the command in a pane of 80 columns and 25 rows with a UTF-8
locale, waits until the command has ended, captures the pane and kills the
server.  The command's pane is its controlling terminal, so a program that
draws on /dev/tty is seen, and one that writes to its standard output is
seen too, unless the command redirects it.

    rows, cursor_row, cursor_col = run_in_pane([tolv, "1"], cwd=node_dir)

Python 3 standard library only; needs tmux on the PATH (see available()).
"""
import os
import shlex
import shutil
import subprocess
import uuid

COLUMNS = 80
ROWS = 25


def available():
    """Whether tmux can be run here."""
    return shutil.which("tmux") is not None


def run_in_pane(argv, cwd, env=None, timeout=60):
    """Runs `argv` in `cwd` in an 80x25 tmux pane and waits for its end.

    The command gets LANG=C.UTF-8 (LC_ALL and LC_CTYPE removed, so that
    LANG decides) plus the variables of `env`, a dict, which may override
    those.  Returns (rows, cursor_row, cursor_col): the 25 rows the pane
    shows, each exactly 80 characters with its trailing blanks, and the
    cursor's row and column counted from 1.  Raises
    subprocess.TimeoutExpired when the command runs longer than `timeout`
    seconds.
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
    return rows, cursor_y + 1, cursor_x + 1
