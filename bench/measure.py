"""One run of a program in a board's directory, measured, for bench.py: its
wall time, CPU time and page faults, its display file, its system calls by
kind and on each file, its peak memory.  Each works in the process that
calls it, with that process's identity, so a way of running (ways.py) can
call them in a process of the account's as well as in the bench's own.
"""
import os
import re
import subprocess
import tempfile
import time

DISPLAY_FILE = "RECENT.BBS"
CRLF = b"\r\n"


class Command:
    """A program other than tolv to time beside it: its whole argument
    list, and the exit statuses that count as done (grep -c ends with 1
    when it counts nothing)."""

    def __init__(self, arguments, statuses=(0,)):
        self.arguments, self.statuses = list(arguments), statuses


class Spawner:
    """Runs a program in a board's directory as a board's event does: no
    terminal, a new session, the standard streams on /dev/null."""

    def __init__(self):
        self.null = os.open(os.devnull, os.O_RDWR)
        self.actions = [(os.POSIX_SPAWN_DUP2, self.null, fd)
                        for fd in (0, 1, 2)]

    def run(self, program, node):
        """Runs `program 1`, or a Command as it is; returns the wall time in
        seconds, from the spawn to the reaping, and wait4's resource
        usage."""
        command = (program if isinstance(program, Command)
                   else Command([program, "1"]))
        os.chdir(node)
        start = time.perf_counter()
        pid = os.posix_spawn(command.arguments[0], command.arguments,
                             os.environ, file_actions=self.actions,
                             setsid=True)
        _, status, usage = os.wait4(pid, 0)
        elapsed = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) not in command.statuses:
            raise RuntimeError(f"{command.arguments} in {node} ended with "
                               f"status {status}")
        return elapsed, usage


_spawner = None


def spawner():
    """This process's Spawner, made on first use."""
    global _spawner
    if _spawner is None:
        _spawner = Spawner()
    return _spawner


def run_once(program, node):
    """(wall time, CPU time (user + system), minor page faults) of a run."""
    wall, usage = spawner().run(program, node)
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt


def display_file(program, node):
    """The lines of the display file that a run leaves in `node`."""
    spawner().run(program, node)
    with open(os.path.join(node, DISPLAY_FILE), "rb") as f:
        return f.read().split(CRLF)


def strace(arguments, program, node):
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as trace:
        subprocess.run(["strace", "-o", trace.name, *arguments, program, "1"],
                       cwd=node, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, start_new_session=True)
        return trace.read().splitlines()


STRACE_SUMMARY = re.compile(
    r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)\s*$")


def calls_by_kind(program, node):
    """{system call: count} for one run; strace -c leaves out exit_group,
    which never returns, alike for every program."""
    kinds = {}
    for line in strace(["-f", "-c"], program, node):
        match = STRACE_SUMMARY.match(line)
        if match and match[2] != "total":
            kinds[match[2]] = int(match[1])
    return kinds


STRACE_LINE = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+|\?)")


def calls_by_file(program, node):
    """{file name: {system call: count}} for the calls of one run that name a
    file the run opened, plus {file name: bytes read}."""
    open_files = {}  # fd -> name
    per_file = {}
    bytes_read = {}
    for line in strace(["-qq", "-s", "0", "-e", "trace=%desc,%file"],
                       program, node):
        match = STRACE_LINE.match(line)
        if not match:
            continue
        call, arguments, result = match.groups()
        if call in ("openat", "open"):
            name = os.path.basename(re.search(r'"([^"]*)"', arguments)[1])
            if result != "?" and int(result) >= 0:
                open_files[int(result)] = name
                calls_on = per_file.setdefault(name, {})
                calls_on[call] = calls_on.get(call, 0) + 1
            continue
        first = arguments.split(",", 1)[0]
        if not first.isdigit() or int(first) not in open_files:
            continue
        name = open_files[int(first)]
        per_file[name][call] = per_file[name].get(call, 0) + 1
        if call in ("read", "pread64") and result not in ("?",):
            bytes_read[name] = bytes_read.get(name, 0) + max(0, int(result))
        if call == "close":
            del open_files[int(first)]
    return per_file, bytes_read


def peak_memory(program, node):
    """The peak resident memory of a run in KiB, and how it was taken."""
    if os.access("/usr/bin/time", os.X_OK):
        done = subprocess.run(["/usr/bin/time", "-f", "%M", program, "1"],
                              cwd=node, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, check=True,
                              start_new_session=True, text=True)
        return int(done.stderr.split()[-1]), "/usr/bin/time -f %M"
    return (spawner().run(program, node)[1].ru_maxrss,
            "wait4's ru_maxrss (an upper bound)")
