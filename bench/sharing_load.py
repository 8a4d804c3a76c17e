"""Load on a board whose nodes share display files: are the runs in order?

    python3 bench/sharing_load.py <path to tolv> [--nodes N] [--groups G]
                                  [--at-once K] [--seconds S] [--json]
                                  [--pause P] [--dir DIR]

N nodes (default 100) in G groups (default 4); the nodes of a group share
one caller log and one display file (and with --json one callers.json).
K runs go at once (default 3) for S seconds (default 180): each worker
picks a node at random, logs a call in its group's caller log (a logon
whose name carries the call's number) and runs `tolv <node>` there.
--pause P stops P % of the runs (SIGSTOP) for 0-50 ms at a random moment,
as a busy machine does.  The scratch directory is made in DIR (default the
system's temporary directory; a tmpfs or another file system to compare)
and removed at the end.

After each run it reads the group's display file (and JSON), one reader at
a time per group, and at the end it prints:
- runs, and failures: non-zero exits, their standard-error lines counted by
  kind (the paths taken out);
- lists going backwards: a display file (or JSON) whose newest caller is
  older than one seen in it before, and the largest step back;
- lists not whole (a display file that doesn't end with its trailer);
- the final state: for each group whether its files list the newest call of
  its log, once every run has ended;
- the longest wait: the wall time of the slowest run (and the median).

It exits with status 1 when any failure, step back or stale file was seen.
Python 3 standard library only; not a test: it prints figures.
"""
import argparse
import collections
import json
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RECORD_SIZE = 64
CALLER = re.compile(rb"CALLER (\d+)")


def logon(number):
    text = (f"CALLER {number:08d} on at 10:{number // 60 % 60:02d}:"
            f"{number % 60:02d} from SOMEWHERE,  2400 BAUD,N").encode()
    return text.ljust(RECORD_SIZE)


def config():
    """A node's configuration: the group's log, display file and header."""
    return b"CALLERS.LOG\r\nDISPLAY.BBS\r\nHEADER.TXT\r\n5\r\n0\r\n"


class Group:
    """One caller log and one display file, the nodes that share them, and
    what has been seen in them."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.last_call = 0
        self.newest_seen = {"display": 0, "json": 0}

    def log_call(self):
        with self.lock:
            self.last_call += 1
            number = self.last_call
            # One write of a whole record, as a board appends it.
            fd = os.open(os.path.join(self.path, "CALLERS.LOG"),
                         os.O_WRONLY | os.O_APPEND)
            try:
                os.write(fd, logon(number))
            finally:
                os.close(fd)
        return number

    def newest(self, with_json):
        """The newest caller that the display file (and the JSON) list
        now, 0 for none; None for a display file that isn't whole."""
        try:
            with open(os.path.join(self.path, "DISPLAY.BBS"), "rb") as f:
                data = f.read()
        except FileNotFoundError:
            data = None
        found = {}
        if data is None:
            found["display"] = 0
        elif not data.endswith(b"{PB\r\n"):
            found["display"] = None
        else:
            lines = data.split(b"\r\n")
            match = CALLER.match(lines[2]) if len(lines) > 2 else None
            found["display"] = int(match.group(1)) if match else 0
        if with_json:
            try:
                with open(os.path.join(self.path, "callers.json"), "rb") as f:
                    callers = json.loads(f.read())["callers"]
                found["json"] = (int(CALLER.match(
                    callers[0]["name"].encode()).group(1)) if callers else 0)
            except FileNotFoundError:
                found["json"] = 0
            except (ValueError, KeyError, AttributeError):
                found["json"] = None
        return found


class Load:
    def __init__(self, options, scratch):
        self.options = options
        self.scratch = scratch
        self.groups = []
        for number in range(options.groups):
            path = os.path.join(scratch, f"g{number}")
            os.mkdir(path)
            with open(os.path.join(path, "CALLERS.LOG"), "wb"):
                pass
            with open(os.path.join(path, "HEADER.TXT"), "wb") as f:
                f.write(b"GROUP %d\r\n" % number)
            self.groups.append(Group(path))
        for node in range(1, options.nodes + 1):
            group = self.groups[(node - 1) % options.groups]
            with open(os.path.join(group.path, f"TOLV{node}.CFG"), "wb") as f:
                f.write(config())
        self.lock = threading.Lock()
        self.runs = 0
        self.waits = []
        self.slowest = (0.0, None)
        self.failures = collections.Counter()
        self.backwards = collections.Counter()
        self.largest_step_back = 0
        self.not_whole = collections.Counter()

    def kind(self, line):
        """A standard-error line without what differs from run to run."""
        line = line.replace(self.scratch, "DIR")
        line = re.sub(r"\bg\d+\b", "gN", line)
        return re.sub(r"TOLV\d+\.CFG", "TOLVn.CFG", line)

    def run_one(self, rng):
        node = rng.randrange(1, self.options.nodes + 1)
        group = self.groups[(node - 1) % self.options.groups]
        group.log_call()
        argv = [self.options.tolv]
        if self.options.json:
            argv += ["--json", "callers.json"]
        argv.append(str(node))
        started = time.monotonic()
        process = subprocess.Popen(argv, cwd=group.path,
                                   stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE,
                                   start_new_session=True)
        if rng.random() * 100 < self.options.pause:
            time.sleep(rng.uniform(0, 0.005))
            try:
                process.send_signal(signal.SIGSTOP)
                time.sleep(rng.uniform(0, 0.05))
                process.send_signal(signal.SIGCONT)
            except ProcessLookupError:
                pass
        _, err = process.communicate()
        took = time.monotonic() - started
        with group.lock:
            found = group.newest(self.options.json)
            steps = []
            for name, newest in found.items():
                if newest is None:
                    steps.append((name, None))
                    continue
                if newest < group.newest_seen[name]:
                    steps.append((name, group.newest_seen[name] - newest))
                group.newest_seen[name] = max(group.newest_seen[name], newest)
        with self.lock:
            self.runs += 1
            self.waits.append(took)
            if took > self.slowest[0]:
                self.slowest = (took, node)
            if process.returncode != 0:
                lines = err.decode(errors="replace").splitlines() or [
                    f"(exit {process.returncode}, nothing said)"]
                for line in lines:
                    self.failures[self.kind(line)] += 1
            for name, step in steps:
                if step is None:
                    self.not_whole[name] += 1
                else:
                    self.backwards[name] += 1
                    self.largest_step_back = max(self.largest_step_back, step)

    def worker(self, seed, deadline):
        rng = random.Random(seed)
        while time.monotonic() < deadline:
            self.run_one(rng)

    def go(self):
        deadline = time.monotonic() + self.options.seconds
        workers = [threading.Thread(target=self.worker, args=(seed, deadline))
                   for seed in range(self.options.at_once)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()

    def report(self):
        o = self.options
        print(f"tolv: {o.tolv}")
        print(f"{o.nodes} nodes in {o.groups} groups, {o.at_once} runs at "
              f"once, {o.seconds:g} s, JSON {'on' if o.json else 'off'}, "
              f"{o.pause:g} % of runs paused, in {self.scratch}")
        failed = sum(self.failures.values())
        print(f"runs: {self.runs}")
        print(f"failures: {failed} standard-error lines of failed runs")
        for line, count in self.failures.most_common():
            print(f"  {count:7d}  {line}")
        backwards = sum(self.backwards.values())
        print(f"lists going backwards: {backwards} "
              f"({dict(self.backwards) or 'none'}), largest step back "
              f"{self.largest_step_back} calls")
        not_whole = sum(self.not_whole.values())
        print(f"lists not whole: {not_whole} "
              f"({dict(self.not_whole) or 'none'})")
        stale = 0
        print("final state (once every run has ended):")
        for group in self.groups:
            found = group.newest(o.json)
            lacking = [name for name, newest in found.items()
                       if newest != group.last_call]
            stale += bool(lacking)
            shown = ", ".join(f"{name} {newest}"
                              for name, newest in found.items())
            verdict = ("lacks it: " + " and ".join(lacking) if lacking
                       else "lists it")
            print(f"  {os.path.basename(group.path)}: log's newest call "
                  f"{group.last_call}; {shown}: {verdict}")
        print(f"files lacking their log's newest call: {stale} of "
              f"{len(self.groups)} groups")
        if self.waits:
            print(f"longest wait: {self.slowest[0] * 1000:.1f} ms (node "
                  f"{self.slowest[1]}); median "
                  f"{statistics.median(self.waits) * 1000:.1f} ms")
        return 1 if failed or backwards or not_whole or stale else 0


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tolv")
    parser.add_argument("--nodes", type=int, default=100)
    parser.add_argument("--groups", type=int, default=4)
    parser.add_argument("--at-once", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=180)
    parser.add_argument("--json", action="store_true",
                        help="each run writes its group's callers.json too")
    parser.add_argument("--pause", type=float, default=0,
                        help="percent of runs stopped for 0-50 ms")
    parser.add_argument("--dir", default=None,
                        help="where to make the scratch directory")
    options = parser.parse_args()
    options.tolv = os.path.abspath(options.tolv)
    if options.groups < 1 or options.nodes < options.groups:
        parser.error("needs at least one node in each group")
    scratch = tempfile.mkdtemp(prefix=f"tolv-load-{os.getpid()}-",
                               dir=options.dir)
    try:
        load = Load(options, scratch)
        load.go()
        status = load.report()
    finally:
        shutil.rmtree(scratch, True)
    sys.exit(status)


if __name__ == "__main__":
    main()
