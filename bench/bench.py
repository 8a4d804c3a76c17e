"""Holds a run of tolv against the floor of its job: floor_replace.c, a small
C program kept outside this repository that makes the fewest system calls
that write the same display file to a new name beside it and rename it over
the old one, as tolv replaces it.  One command prints everything:

    bench/run_bench.sh [path to tolv] [runs] [more options, as below]
    python3 bench/bench.py <path to tolv> [--runs N] [--large-runs N]
                           [--floor-source FILE]
                           [--floor-replace-source FILE]
                           [--also [NAME=]PATH ...] [--as-user NAME]

What it does, in a scratch directory that it removes at the end:

1. Builds the floors static (gcc -O2 -static): floor_replace, and floor.c,
   which writes the display file over in place with the fewest calls, to
   show what the replacement costs the floor itself.  Their sources are
   --floor-replace-source and --floor-source, else $TOLV_FLOOR_REPLACE_SOURCE
   and $TOLV_FLOOR_SOURCE, else floor_replace.c and floor.c in
   ../shared/bench/ beside the repository.  $CC names the compiler (default
   gcc).  Builds a null program too, int main(){return 0;} static: what
   starting any static program costs, below them all.
2. Measures in three ways (ways.py says which), started as root: as root
   over root's files, as root over the account's files, and as the account
   (--as-user NAME, default nobody, a user that exists: the bench makes
   none).  Started as any other user, only as that user.
3. Generates the boards of each way, a node for each program so that no
   program replaces another's display file: a 2 MB caller log full of calls
   with 21 to list; in the first way also a 6 KB one, and a 2 MB log
   without a logon, a long scan.  The calls are the floors' kind: logons of
   four-digit speeds ending in ",N", activity and logoffs, but no dropped
   carriers and no declined logons; the configuration has CR LF line ends
   and the header plain lines.  Before timing, every program runs on each
   of its boards, and the display files of tolv and of the floor in place
   must be floor_replace's line for line but for the credit and contact
   texts, so all do the same job.
4. Times whole runs without a terminal (a new session, standard streams on
   /dev/null), spawned with posix_spawn and reaped with wait4: wall time from
   the spawn to the reaping, CPU time (user + system) and minor page faults
   from wait4.  Every round runs each program of each way once in turn
   (A B C A B C ...) so that drift in the machine falls on all alike, in an
   order shuffled afresh each round (from a fixed seed), so that each
   follows each about as often: a run that replaces the display file leaves
   the file system work that slows the next run a little, and a fixed order
   (even one that starts one further on each round) would give each program
   the same predecessor every time.  The figures are medians.  The longest
   scan is timed in rounds of its own: a run that long slows the next few
   short runs.  --also adds more builds of tolv to the rounds, in every way
   and on the 1 GiB longest scan, to compare builds side by side (an older
   one as "before", say); their system calls and peak memory are shown too.
5. Holds logs of any length against the 6 KB board and other programs, in
   the first way (large_logs.py says how): the longest scan of a 1 GiB log
   without a logon against grep -c 'on at' and cat on the same file, in
   --large-runs rounds (default 11; grep runs in the bench's own locale,
   which the header names), and a 5 GiB sparse log with the 6 KB board's
   calls at its end against the 6 KB board.  They need 1 GiB of the scratch
   directory's disk for a while.
6. Counts the system calls of one run by kind (strace -f -c) and on each file
   (strace -e trace=%desc,%file), in each way, when strace is installed.
7. Takes the peak memory of one run with /usr/bin/time -f %M, or, without
   it, wait4's ru_maxrss of a spawned child, an upper bound that may count
   pages of this Python process.
8. Ends with the ratios to floor_replace in each way, and to the others, in
   two tables, with the goals beside them.

Python 3 standard library only; needs gcc (and libc.a for the static
programs); uses strace and /usr/bin/time when they are there; installs
nothing.  It is not a test: it prints figures and judges nothing but that
the display files agree.  Build tolv as a release first (see run_bench.sh).
"""
import argparse
import os
import pwd
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPOSITORY, "tests"))

import boards  # noqa: E402
import large_logs  # noqa: E402
import measure  # noqa: E402
import report  # noqa: E402
import ways  # noqa: E402
from boards import BLANK_LINES, CALLER_COUNT, HEADER  # noqa: E402
from report import FLOOR, IN_PLACE, NULL  # noqa: E402

CRLF = measure.CRLF
WARMUP_ROUNDS = 5


def source(argument, variable, name):
    path = (argument or os.environ.get(variable) or
            os.path.join(REPOSITORY, "..", "shared", "bench", name))
    path = os.path.abspath(path)
    if not os.path.isfile(path):
        sys.exit(f"bench.py: no {name} at {path}; name it with "
                 f"--{name[:-2].replace('_', '-')}-source FILE or "
                 f"{variable}=FILE")
    return path


def build_programs(sources, directory):
    """The floors and the null program, built static into `directory`:
    {name: path}."""
    compiler = os.environ.get("CC", "gcc")
    if not shutil.which(compiler):
        sys.exit(f"bench.py: {compiler} is missing: it builds the floors "
                 "(apt-get install gcc, or set CC)")
    os.mkdir(directory, 0o755)
    null_source = os.path.join(directory, "null.c")
    with open(null_source, "w") as f:
        f.write("int main(void) { return 0; }\n")
    programs = {}
    for name, path in [*sources.items(), (NULL, null_source)]:
        programs[name] = os.path.join(directory, name.split()[0] + "-static")
        done = subprocess.run(
            [compiler, "-O2", "-static", "-o", programs[name], path],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            sys.exit(f"bench.py: {compiler} -O2 -static {path} failed (a "
                     f"static program needs libc.a, in libc6-dev):\n"
                     f"{done.stdout}")
    return programs


def check_same_job(way, programs, name, board):
    """`name`'s display file on `board` is floor_replace's, but for the
    credit and contact lines before the last; exits when it isn't."""
    ours = way.call(measure.display_file, programs[name],
                    way.nodes[board, name])
    floor = way.call(measure.display_file, programs[FLOOR],
                     way.nodes[board, FLOOR])
    # {NS, the header, the list, the blank lines, credit, contact, {PB and
    # the empty rest after the last CR LF.
    listed = len(ours) - (1 + HEADER.count(CRLF) + BLANK_LINES + 3 + 1)
    if (len(ours) == len(floor) and ours[:-4] == floor[:-4] and
            ours[-2:] == floor[-2:] and listed == CALLER_COUNT + 1):
        return
    sys.exit(f"bench.py: {name} and {FLOOR} wrote different display files "
             f"on the {board} board ({way.title}), so they are not doing the "
             f"same job:\n{name}: {ours}\n{FLOOR}: {floor}")


def time_rounds(entries, runs):
    """Runs every (label, way, program, node) once per round, for
    WARMUP_ROUNDS + `runs` rounds, in an order shuffled afresh each round, so
    that each follows each about as often.  Returns {label: (median wall,
    median CPU, median minor page faults)} over the timed rounds."""
    samples = {entry[0]: [] for entry in entries}
    order = random.Random(20270101)
    for round_number in range(WARMUP_ROUNDS + runs):
        for label, way, program, node in order.sample(entries, len(entries)):
            measured = way.call(measure.run_once, program, node)
            if round_number >= WARMUP_ROUNDS:
                samples[label].append(measured)
    return {label: tuple(statistics.median(sample[i] for sample in taken)
                         for i in range(3))
            for label, taken in samples.items()}


def time_everything(all_ways, programs, builds, options, others):
    """Prints the medians; returns those of the ways, {(way title, run):
    (wall, CPU, faults)}, and those of the logs of any length, {run:
    ...}."""
    first = all_ways[0]
    entries = [((way.title, name), way, programs[name],
                way.nodes["2 MB", name])
               for way in all_ways
               for name in [*builds, FLOOR, IN_PLACE, NULL]]
    entries.append(((first.title, "tolv, 6 KB"), first, programs["tolv"],
                    first.nodes["6 KB", "tolv"]))
    medians = time_rounds(entries, options.runs)
    # A run of tens of milliseconds slows the next few short runs by up to a
    # half on the machines tried, so the longest scan is timed in rounds of
    # its own and held against the ordinary rounds' 2 MB run.
    medians.update(time_rounds(
        [((first.title, "tolv, longest scan"), first, programs["tolv"],
          first.nodes["longest scan", "tolv"])], options.runs))
    print(f"Medians of {options.runs} rounds (after {WARMUP_ROUNDS} untimed "
          "ones), without a terminal, on the 2 MB board unless named; the "
          "short runs of all ways take turns in each round, the longest scan "
          "has rounds of its own:")
    print(report.times_table(medians))
    large = large_logs.time_large_logs(
        time_rounds, first, measure.Command, programs["tolv"],
        first.nodes["6 KB", "tolv"], first.large, options.runs,
        options.large_runs, others)
    print()
    print(f"Logs of any length, {first.title}: the 5 GiB sparse log and the "
          f"6 KB board take turns in {options.runs} rounds; the 1 GiB longest "
          f"scan, grep and cat, on the same file in the page cache, in "
          f"{options.large_runs} rounds of their own (after {WARMUP_ROUNDS} "
          "untimed ones):")
    print(report.times_table(large))
    return medians, large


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
    parser.add_argument("--floor-replace-source",
                        help="floor_replace.c (default "
                             "$TOLV_FLOOR_REPLACE_SOURCE, else "
                             "../shared/bench/floor_replace.c beside the "
                             "repository)")
    parser.add_argument("--floor-source",
                        help="floor.c, the floor in place (default "
                             "$TOLV_FLOOR_SOURCE, else "
                             "../shared/bench/floor.c beside the repository)")
    parser.add_argument("--also", action="append", default=[],
                        metavar="[NAME=]PATH",
                        help="another build of tolv to time in the same "
                             "rounds, in every way, shown as NAME")
    parser.add_argument("--as-user", metavar="NAME",
                        help="started as root, the account of the second and "
                             "third ways (default nobody; see ways.py)")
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
    if len({"tolv", *(name for name, _ in others)}) != 1 + len(others):
        sys.exit("bench.py: each --also needs a name of its own")
    return options, tolv, others


def print_header(all_ways, tolv, others, sources):
    print(f"tolv: {tolv}")
    for name, path in others:
        print(f"{name}: {path}")
    for name, path in sources.items():
        print(f"{name}: {path}, built by {os.environ.get('CC', 'gcc')} -O2 "
              "-static")
    print(f"machine: {' '.join(os.uname()[i] for i in (0, 2, 4))}, "
          f"{os.cpu_count()} CPUs")
    print(f"started as: {pwd.getpwuid(os.geteuid()).pw_name}; measured "
          f"{', '.join(way.title for way in all_ways)}")
    locale = {name: os.environ[name] for name in
              ("LC_ALL", "LC_CTYPE", "LANG") if os.environ.get(name)}
    print(f"locale of grep: {locale or 'none set (C)'}")
    print(f"boards: 2 MB log of {boards.LONGEST_LOG:,} bytes and 6 KB log "
          f"of {boards.SMALL_LOG:,} bytes, {CALLER_COUNT + 1} callers listed; "
          "the longest scan is a 2 MB log without a logon; logs of any "
          f"length: a {large_logs.LONGEST_SCAN_LOG:,}-byte log without a "
          f"logon and a {large_logs.SPARSE_LOG:,}-byte sparse log that "
          "ends in the 6 KB board's log")
    print(f"display files: tolv's and the floor in place's are {FLOOR}'s in "
          "every way, on each board; the 5 GiB sparse log lists what the "
          "6 KB board lists")
    print()


def main():
    options, tolv, others = parse_arguments()
    sources = {
        FLOOR: source(options.floor_replace_source,
                      "TOLV_FLOOR_REPLACE_SOURCE", "floor_replace.c"),
        IN_PLACE: source(options.floor_source, "TOLV_FLOOR_SOURCE",
                         "floor.c")}
    scratch = tempfile.mkdtemp(prefix="tolv-bench-")
    all_ways = []
    try:
        all_ways = ways.make_ways(scratch, options.as_user)
        programs = {"tolv": tolv, **dict(others),
                    **build_programs(sources, os.path.join(scratch, "bin"))}
        builds = ["tolv", *(name for name, _ in others)]
        for way in all_ways:
            boards.make_boards(way, builds, way is all_ways[0])
            for name in [*builds, IN_PLACE]:
                check_same_job(way, programs, name, "2 MB")
        first = all_ways[0]
        for name in builds:
            check_same_job(first, programs, name, "6 KB")
        if (first.call(measure.display_file, tolv,
                       first.large["5 GiB sparse"]) !=
                first.call(measure.display_file, tolv,
                           first.nodes["6 KB", "tolv"])):
            sys.exit("bench.py: the 5 GiB sparse log, whose end is the 6 KB "
                     "board's log, lists other callers than the 6 KB board")
        print_header(all_ways, tolv, others, sources)
        medians, large = time_everything(all_ways, programs, builds, options,
                                         others)
        print()
        totals = report.print_system_calls(all_ways, programs, builds)
        print()
        memory = report.print_memory(all_ways, programs, builds, others)
        print()
        report.print_summary(all_ways, builds, medians, large, totals, memory,
                             others)
    finally:
        for way in all_ways:
            if way.helper:
                way.helper.close()
        os.chdir(REPOSITORY)
        shutil.rmtree(scratch, True)


if __name__ == "__main__":
    main()
