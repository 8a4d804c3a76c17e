"""Holds a run of tolv against the floor of its job: a small C program
(floor.c, kept outside this repository) that makes the fewest system calls
that write the same display file.  One command prints everything:

    bench/run_bench.sh [path to tolv] [runs] [more options, as below]
    python3 bench/bench.py <path to tolv> [--runs N] [--large-runs N]
                           [--floor-source FILE] [--also [NAME=]PATH ...]
                           [--as-user NAME]

What it does, in a scratch directory that it removes at the end:

1. Builds the floor from its source twice, static (gcc -O2 -static) and
   dynamic (gcc -O2).  The source is --floor-source, else $TOLV_FLOOR_SOURCE,
   else ../shared/bench/floor.c beside the repository.  $CC names the
   compiler (default gcc).  Builds a null program too, int main(){return 0;}
   static: what starting any static program costs, below both.
2. Generates three boards: a 2 MB caller log and a 6 KB one, both full of
   calls with 21 to list, and a 2 MB log without a logon, a long scan.  The calls are the floor's kind: logons of
   four-digit speeds ending in ",N", activity and logoffs, but no dropped
   carriers and no declined logons; the configuration has CR LF line ends
   and the header plain lines.  Before timing, tolv and the floor each run on
   the two ordinary boards and their display files must be the same line for
   line but for the credit and contact texts, so both do the same job.
3. Times whole runs without a terminal (a new session, standard streams on
   /dev/null), spawned with posix_spawn and reaped with wait4: wall time from
   the spawn to the reaping, CPU time (user + system) and minor page faults
   from wait4.  Every round runs each program once in turn (A B C A B C ...)
   so that drift in the machine falls on all alike, in an order shuffled
   afresh each round (from a fixed seed), so that each follows each about
   as often: a run that replaces the display file leaves the file system
   work that slows the next run a little, and a fixed order (even one that
   starts one further on each round) would give each program the same
   predecessor every time.  The figures are medians.  The longest scan is timed in rounds of its own: a run that
   long slows the next few short runs.
   --also adds more builds of tolv to the rounds, on the 2 MB board and
   the 1 GiB longest scan, to compare builds side by side (an older one as
   "before", say); their system calls and peak memory are shown too.
4. Holds logs of any length against the 6 KB board and other programs
   (large_logs.py says how): the longest scan of a 1 GiB log without a
   logon against grep -c 'on at' and cat on the same file, in --large-runs
   rounds (default 11; grep runs in the bench's own locale, which the
   header names), and a 5 GiB sparse log with the 6 KB board's calls
   at its end against the 6 KB board.  They need 1 GiB of the scratch
   directory's disk for a while.
5. Counts the system calls of one run by kind (strace -f -c) and on each file
   (strace -e trace=%desc,%file), when strace is installed.
6. Takes the peak memory of one run with /usr/bin/time -f %M, or, without
   it, wait4's ru_maxrss of a spawned child, an upper bound that may count
   pages of this Python process.
7. Ends with the ratios to the floor and the others in one table.

Everything runs as the user that starts it.  Started as root, --as-user
NAME (nobody, say) gives the scratch directory to that user and measures
as it from then on, floors, boards and strace included: a board's runs are
not root's, and a root run walks every path from / as well.

Python 3 standard library only; needs gcc (and libc.a for the static floor);
uses strace and /usr/bin/time when they are there; installs nothing.  It is
not a test: it prints figures and judges nothing but that the display files
agree.  Build tolv as a release first (see run_bench.sh).
"""
import argparse
import os
import pwd
import random
import re
import resource  # noqa: F401 (os.wait4's, loaded before --as-user)
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPOSITORY, "tests"))

import large_logs  # noqa: E402
from records import RECORD_SIZE, log, logon, record  # noqa: E402

LONGEST_LOG = 32767 * RECORD_SIZE  # 2,097,088 bytes
SMALL_LOG = 6 * 1024
CALLER_COUNT = 20  # lists 21 callers, a full console list
BLANK_LINES = 2
CRLF = b"\r\n"
WARMUP_ROUNDS = 5

PLACES = ["MAPLEVALE QX", "HILLCREST ZZ", "LAKEMOOR GA", "OLD HARBOUR",
          "NORTH FORK", "SPRUCE HILL"]
# The floor copies the four digits before " BAUD" and never adds " MNP", so
# only four-digit speeds without error correction read the same in both.
SPEEDS = ["2400", "9600", "1200", "4800"]
ACTIVITY = ["  Read 4 messages in MAIN", "  Downloaded TOLV10.ZIP",
            "  Posted a message in SYSOP", "  Joined conference 2",
            "  Uploaded NEWFILE.ARJ"]
HEADER = (b"Recent callers of Your BBS\r\n"
          b"Name                     Time       From"
          b"                    Speed\r\n")


def calls(count, first=0):
    """`count` calls as the board logs them, oldest first: the logon, up to
    two records of activity and the logoff."""
    records = []
    for number in range(first, first + count):
        time_of_day = (f"{number // 3600 % 24:02d}:{number // 60 % 60:02d}:"
                       f"{number % 60:02d}")
        records.append(logon(f"CALLER {number:05d}", time_of_day,
                             PLACES[number % len(PLACES)],
                             SPEEDS[number % len(SPEEDS)], ",N"))
        for i in range(number % 3):
            records.append(record(ACTIVITY[(number + i) % len(ACTIVITY)]))
        records.append(record(f"*** Logoff at {time_of_day}"))
    return records


def board_log(size):
    """A caller log of `size` bytes cut down to whole records, full of
    calls; its first record may fall in the middle of a call."""
    records = []
    number = 0
    while len(records) * RECORD_SIZE < size:
        records += calls(1, number)
        number += 1
    return log(*records[-(size // RECORD_SIZE):])


def silent_log(size):
    """A log of `size` bytes without a single logon: the longest scan."""
    return log(*[record(f"*** Node 1 event {i % 1000:03d}")
                 for i in range(size // RECORD_SIZE)])


def make_node(directory, caller_log):
    os.makedirs(directory)
    with open(os.path.join(directory, "TOLV1.CFG"), "wb") as f:
        f.write(CRLF.join([b"CALLERS.LOG", b"RECENT.BBS", b"HEADER.TXT",
                           str(CALLER_COUNT).encode(),
                           str(BLANK_LINES).encode()]) + CRLF)
    with open(os.path.join(directory, "HEADER.TXT"), "wb") as f:
        f.write(HEADER)
    with open(os.path.join(directory, "CALLERS.LOG"), "wb") as f:
        f.write(caller_log)


def floor_source(argument):
    path = (argument or os.environ.get("TOLV_FLOOR_SOURCE") or
            os.path.join(REPOSITORY, "..", "shared", "bench", "floor.c"))
    path = os.path.abspath(path)
    if not os.path.isfile(path):
        sys.exit(f"bench.py: no floor source at {path}; name it with "
                 "--floor-source FILE or TOLV_FLOOR_SOURCE=FILE")
    return path


def build_floors(source, scratch):
    """The floor built static and dynamic: {label: path}."""
    compiler = os.environ.get("CC", "gcc")
    if not shutil.which(compiler):
        sys.exit(f"bench.py: {compiler} is missing: it builds the floor "
                 "(apt-get install gcc, or set CC)")
    floors = {}
    for label, flags in (("static floor", ["-static"]),
                         ("dynamic floor", [])):
        binary = os.path.join(scratch, label.replace(" ", "-"))
        done = subprocess.run([compiler, "-O2", *flags, "-o", binary, source],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True)
        if done.returncode != 0:
            sys.exit(f"bench.py: {compiler} -O2 {' '.join(flags)} {source} "
                     f"failed (the static floor needs libc.a, in "
                     f"libc6-dev):\n{done.stdout}")
        floors[label] = binary
    null_source = os.path.join(scratch, "null.c")
    with open(null_source, "w") as f:
        f.write("int main(void) { return 0; }\n")
    floors["null static"] = os.path.join(scratch, "null-static")
    subprocess.run([compiler, "-O2", "-static", "-o", floors["null static"],
                    null_source], check=True)
    return floors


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
        seconds, and wait4's resource usage."""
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
            raise RuntimeError(f"{command.arguments} ended with status "
                               f"{status}")
        return elapsed, usage


def display_file(spawner, program, node):
    spawner.run(program, node)
    with open(os.path.join(node, "RECENT.BBS"), "rb") as f:
        return f.read().split(CRLF)


def check_same_job(spawner, tolv, floor, node):
    """Both programs write the same display file on `node`, but for the
    credit and contact lines before the last; exits when they don't."""
    by_tolv = display_file(spawner, tolv, node)
    by_floor = display_file(spawner, floor, node)
    # {NS, the header, the list, the blank lines, credit, contact, {PB and
    # the empty rest after the last CR LF.
    listed = len(by_tolv) - (1 + HEADER.count(CRLF) + BLANK_LINES + 3 + 1)
    if (len(by_tolv) == len(by_floor) and
            by_tolv[:-4] == by_floor[:-4] and by_tolv[-2:] == by_floor[-2:]
            and listed == CALLER_COUNT + 1):
        return
    sys.exit(f"bench.py: tolv and the floor wrote different display files in "
             f"{node}, so they are not doing the same job:\n"
             f"tolv:  {by_tolv}\nfloor: {by_floor}")


def time_rounds(spawner, entries, runs):
    """Runs every (label, program, node) once per round, for WARMUP_ROUNDS +
    `runs` rounds, in an order shuffled afresh each round, so that each
    follows each about as often.  Returns {label: (median wall, median CPU, median
    minor page faults)} over the timed rounds."""
    samples = {label: [] for label, _, _ in entries}
    order = random.Random(20270101)
    for round_number in range(WARMUP_ROUNDS + runs):
        for label, program, node in order.sample(entries, len(entries)):
            wall, usage = spawner.run(program, node)
            if round_number >= WARMUP_ROUNDS:
                samples[label].append(
                    (wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt))
    return {label: tuple(statistics.median(sample[i] for sample in taken)
                         for i in range(3))
            for label, taken in samples.items()}


STRACE_SUMMARY = re.compile(
    r"^\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)\s*$")


def strace(arguments, program, node):
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as trace:
        subprocess.run(["strace", "-o", trace.name, *arguments, program, "1"],
                       cwd=node, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, start_new_session=True)
        return trace.read().splitlines()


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


def peak_memory(spawner, program, node):
    """The peak resident memory of a run in KiB, and how it was taken."""
    if os.access("/usr/bin/time", os.X_OK):
        done = subprocess.run(["/usr/bin/time", "-f", "%M", program, "1"],
                              cwd=node, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, check=True,
                              start_new_session=True, text=True)
        return int(done.stderr.split()[-1]), "/usr/bin/time -f %M"
    return (spawner.run(program, node)[1].ru_maxrss,
            "wait4's ru_maxrss (an upper bound)")


def table(rows, header):
    widths = [max(len(str(row[i])) for row in [header, *rows])
              for i in range(len(header))]
    lines = ["| " + " | ".join(str(cell).ljust(widths[i]) if i == 0 else
                               str(cell).rjust(widths[i])
                               for i, cell in enumerate(row)) + " |"
             for row in [header, *rows]]
    lines.insert(1, "|" + "|".join("-" * (w + 1) + (":" if i else "-")
                                   for i, w in enumerate(widths)) + "|")
    return "\n".join(lines)


def parse_arguments():
    """The options, the tolv to measure and the other builds as (name,
    path) pairs."""
    parser = argparse.ArgumentParser(
        description="tolv against the floor of its job (see the top of "
                    "this file)")
    parser.add_argument("tolv", help="the tolv to measure (a release build)")
    parser.add_argument("--runs", type=int, default=300,
                        help="timed rounds (default 300)")
    parser.add_argument("--large-runs", type=int, default=11,
                        help="timed rounds of the 1 GiB longest scan, grep "
                             "and cat (default 11)")
    parser.add_argument("--floor-source",
                        help="floor.c (default $TOLV_FLOOR_SOURCE, else "
                             "../shared/bench/floor.c beside the repository)")
    parser.add_argument("--also", action="append", default=[],
                        metavar="[NAME=]PATH",
                        help="another build of tolv to time on the 2 MB board "
                             "in the same rounds, shown as NAME")
    parser.add_argument("--as-user", metavar="NAME",
                        help="started as root, measure as this user (see "
                             "the top of this file)")
    options = parser.parse_args()
    others = []
    for number, also in enumerate(options.also, 1):
        name, named, path = also.partition("=")
        others.append((name if named else f"also {number}",
                       os.path.abspath(path if named else also)))
    tolv = os.path.abspath(options.tolv)
    for program in [tolv, *(path for _, path in others)]:
        if not os.access(program, os.X_OK):
            sys.exit(f"bench.py: no program at {program}")
    return options, tolv, others


def become(user, scratch):
    """Gives `scratch` to `user` and goes on as that user, for good."""
    try:
        account = pwd.getpwnam(user)
    except KeyError:
        sys.exit(f"bench.py: no user {user}")
    os.chown(scratch, account.pw_uid, account.pw_gid)
    os.setgroups([])
    os.setgid(account.pw_gid)
    os.setuid(account.pw_uid)


def make_boards(scratch):
    nodes = {}
    for name, caller_log in (("2 MB", board_log(LONGEST_LOG)),
                             ("6 KB", board_log(SMALL_LOG)),
                             ("longest scan", silent_log(LONGEST_LOG))):
        nodes[name] = os.path.join(scratch, name.replace(" ", "-"))
        make_node(nodes[name], caller_log)
    nodes.update(large_logs.make_large_boards(scratch, make_node, silent_log,
                                              board_log(SMALL_LOG)))
    return nodes


def print_times(spawner, programs, nodes, runs, large_runs, others):
    """Prints the medians and returns the wall times by run."""
    entries = [(f"{label}, 2 MB", program, nodes["2 MB"])
               for label, program in programs.items()]
    entries.append(("tolv, 6 KB", programs["tolv"], nodes["6 KB"]))
    medians = time_rounds(spawner, entries, runs)
    # A run of tens of milliseconds slows the next few short runs by up to a
    # half on the machines tried, so the longest scan is timed in rounds of
    # its own and held against the ordinary rounds' 2 MB run.
    medians.update(time_rounds(
        spawner,
        [("tolv, longest scan", programs["tolv"], nodes["longest scan"])],
        runs))
    print(f"Medians of {runs} rounds (after {WARMUP_ROUNDS} untimed ones), "
          "without a terminal; the short runs take turns in each round, the "
          "longest scan has rounds of its own:")
    print(times_table(medians))
    large = large_logs.time_large_logs(
        spawner, time_rounds, Command, programs["tolv"], nodes["6 KB"], nodes,
        runs, large_runs, others)
    print()
    print(f"Logs of any length: the 5 GiB sparse log and the 6 KB board take "
          f"turns in {runs} rounds; the 1 GiB longest scan, grep and cat, on "
          f"the same file in the page cache, in {large_runs} rounds of their "
          f"own (after {WARMUP_ROUNDS} untimed ones):")
    print(times_table(large))
    medians.update(large)
    return {label: values[0] for label, values in medians.items()}


def times_table(medians):
    return table([(label, f"{wall * 1000:.3f} ms", f"{cpu * 1000:.3f} ms",
                   f"{faults:.0f}")
                  for label, (wall, cpu, faults) in medians.items()],
                 ("run", "wall", "CPU", "page faults"))


def print_system_calls(programs, nodes):
    """Prints the calls by kind and on each file; returns the total of each
    run by its label, or None without strace."""
    if not shutil.which("strace"):
        print("strace is not installed: no system call counts "
              "(apt-get install strace)")
        return None
    traced = [(f"{label}, 2 MB", program, nodes["2 MB"])
              for label, program in programs.items()]
    traced[3:3] = [("tolv, 6 KB", programs["tolv"], nodes["6 KB"]),
                   ("tolv, longest scan", programs["tolv"],
                    nodes["longest scan"])]
    kinds = {label: calls_by_kind(program, node)
             for label, program, node in traced}
    call_kinds = sorted(
        set().union(*kinds.values()),
        key=lambda call: (-kinds["tolv, 2 MB"].get(call, 0), call))
    rows = [(call, *(kinds[label].get(call, "") for label, _, _ in traced))
            for call in call_kinds]
    totals = {label: sum(kinds[label].values()) for label, _, _ in traced}
    rows.append(("total", *totals.values()))
    print("System calls of one run, by kind (strace -f -c; the display file "
          "exists already, as after a board's first call):")
    print(table(rows, ("call", *totals)))
    for label in ("tolv", "static floor"):
        per_file, bytes_read = calls_by_file(programs[label], nodes["2 MB"])
        print()
        print(f"System calls on each file, {label}, 2 MB board:")
        for name in sorted(per_file):
            listed = ", ".join(f"{call} {count}" for call, count
                               in sorted(per_file[name].items()))
            read = (f" ({bytes_read[name]:,} bytes read)"
                    if name in bytes_read else "")
            print(f"  {name:15} {listed}{read}")
    return totals


def print_memory(spawner, programs, nodes, others):
    memory = {}
    measured = []
    for name, path in others:
        measured += [(f"{name}, 6 KB", path, nodes["6 KB"]),
                     (f"{name}, 1 GiB longest scan", path,
                      nodes["1 GiB longest scan"])]
    for label, program, node in measured + [
            ("tolv, 2 MB", programs["tolv"], nodes["2 MB"]),
            ("tolv, longest scan", programs["tolv"], nodes["longest scan"]),
            ("tolv, 6 KB", programs["tolv"], nodes["6 KB"]),
            ("tolv, 1 GiB longest scan", programs["tolv"],
             nodes["1 GiB longest scan"]),
            ("tolv, 5 GiB sparse log", programs["tolv"],
             nodes["5 GiB sparse"]),
            ("static floor", programs["static floor"], nodes["2 MB"]),
            ("dynamic floor", programs["dynamic floor"], nodes["2 MB"]),
            ("null static", programs["null static"], nodes["2 MB"])]:
        memory[label], meter = peak_memory(spawner, program, node)
    print(f"Peak memory of one run, by {meter}:")
    print(table([(label, f"{kib:,} KiB") for label, kib in memory.items()],
                ("run", "peak RSS")))
    return memory


def print_summary(wall, totals, memory, others):
    def ratio(run, other_run):
        return f"{wall[run] / wall[other_run]:.2f}"

    def beyond_null(run):
        return (f"{(wall[run] - wall['null static, 2 MB']) * 1000:.3f} ms")

    rows = [("wall time, tolv / static floor",
             ratio("tolv, 2 MB", "static floor, 2 MB"), "≤ 1.00")]
    rows += [(f"wall time, {name} / static floor",
              ratio(f"{name}, 2 MB", "static floor, 2 MB"), "≤ 1.00")
             for name, _ in others]
    rows += [("wall time, tolv / the floor linked dynamically",
              ratio("tolv, 2 MB", "dynamic floor, 2 MB"), "—"),
             ("wall time, static floor / null static program",
              ratio("static floor, 2 MB", "null static, 2 MB"), "—")]
    rows += [(f"wall time beyond a null static program, {name}",
              beyond_null(f"{name}, 2 MB"), "—")
             for name in ["tolv", "static floor", *(n for n, _ in others)]]
    if totals:
        floor = totals["static floor, 2 MB"]
        for name in ["tolv", *(n for n, _ in others)]:
            ours = totals[f"{name}, 2 MB"]
            rows.append((f"system calls of one run (strace -c), {name} / "
                         "floor", f"{ours} / {floor} = {ours / floor:.2f}",
                         "≤ 60 calls"))
    rows += [("longest scan (2 MB log, no logon) / ordinary 2 MB run",
              ratio("tolv, longest scan", "tolv, 2 MB"), "≤ 2.0"),
             ("2 MB board / 6 KB board", ratio("tolv, 2 MB", "tolv, 6 KB"),
              "≤ 1.05")]
    rows += large_logs.summary_rows(wall, memory, others)
    print("Against the floor and the others (wall time medians; system calls "
          "on the 2 MB board):")
    print(table(rows, ("", "measured", "goal")))


def main():
    options, tolv, others = parse_arguments()
    source = floor_source(options.floor_source)
    scratch = tempfile.mkdtemp(prefix="tolv-bench-")
    if options.as_user:
        become(options.as_user, scratch)
    spawner = Spawner()
    try:
        programs = {"tolv": tolv, **build_floors(source, scratch),
                    **dict(others)}
        nodes = make_boards(scratch)
        for board in ("2 MB", "6 KB"):
            for program in [tolv, *(path for _, path in others)]:
                check_same_job(spawner, program, programs["static floor"],
                               nodes[board])
        if (display_file(spawner, tolv, nodes["5 GiB sparse"]) !=
                display_file(spawner, tolv, nodes["6 KB"])):
            sys.exit("bench.py: the 5 GiB sparse log, whose end is the 6 KB "
                     "board's log, lists other callers than the 6 KB board")

        print(f"tolv: {tolv}")
        for name, path in others:
            print(f"{name}: {path}")
        print(f"floor: {source}, built by {os.environ.get('CC', 'gcc')} -O2 "
              "(-static)")
        print(f"machine: {' '.join(os.uname()[i] for i in (0, 2, 4))}, "
              f"{os.cpu_count()} CPUs")
        print(f"user: {pwd.getpwuid(os.geteuid()).pw_name}")
        locale = {name: os.environ[name] for name in
                  ("LC_ALL", "LC_CTYPE", "LANG") if os.environ.get(name)}
        print(f"locale of grep: {locale or 'none set (C)'}")
        print(f"boards: 2 MB log of {LONGEST_LOG:,} bytes and 6 KB log of "
              f"{SMALL_LOG:,} bytes, {CALLER_COUNT + 1} callers listed; the "
              "longest scan is a 2 MB log without a logon; logs of any "
              f"length: a {large_logs.LONGEST_SCAN_LOG:,}-byte log without a "
              f"logon and a {large_logs.SPARSE_LOG:,}-byte sparse log that "
              "ends in the 6 KB board's log")
        print("display files: tolv's and the floor's agree on both boards; "
              "the 5 GiB sparse log lists what the 6 KB board lists")
        print()
        wall = print_times(spawner, programs, nodes, options.runs,
                           options.large_runs, others)
        print()
        totals = print_system_calls(programs, nodes)
        print()
        memory = print_memory(spawner, programs, nodes, others)
        print()
        print_summary(wall, totals, memory, others)
    finally:
        os.chdir(REPOSITORY)
        shutil.rmtree(scratch, True)


if __name__ == "__main__":
    main()
