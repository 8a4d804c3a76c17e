"""Measures tolv on generated boards: the time of a whole run, the system
calls it makes on each of its files, and its peak memory.

    python3 bench/bench.py <path to tolv> [runs]

Called by bench/run_bench.sh, which says what it needs.  Python 3 standard
library only; uses hyperfine for the times when it is installed, strace for
the system calls when it is installed.
"""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))

from records import RECORD_SIZE, log, logon, record  # noqa: E402

LONGEST_LOG = 32767 * RECORD_SIZE  # 2,097,088 bytes: the most a scan takes
CALLER_COUNT = 20  # lists 21 callers, a full console list
CRLF = b"\r\n"

PLACES = ["MAPLEVALE QX", "HILLCREST, ZZ", "LAKEMOOR GA", "OLD HARBOUR",
          "NORTH FORK", "SPRUCE HILL"]
SPEEDS = [("2400", ",N"), ("9600", ",R"), ("14400", ",R"), ("1200", ",N"),
          ("19200", ",R")]
ACTIVITY = ["  Read 4 messages in MAIN", "  Downloaded TOLV10.ZIP",
            "  Posted a message in SYSOP", "  Joined conference 2",
            "  Uploaded NEWFILE.ARJ"]


def calls(count, first=0):
    """`count` calls as the board logs them, oldest first: the logon, some
    activity, and a logoff, or now and then a dropped carrier."""
    records = []
    for number in range(first, first + count):
        speed, ending = SPEEDS[number % len(SPEEDS)]
        time_of_day = (f"{number // 3600 % 24:02d}:{number // 60 % 60:02d}:"
                       f"{number % 60:02d}")
        records.append(logon(f"CALLER {number:05d}", time_of_day,
                             PLACES[number % len(PLACES)], speed, ending))
        for i in range(number % 3):
            records.append(record(ACTIVITY[(number + i) % len(ACTIVITY)]))
        if number % 17 == 5:
            records.append(record(f"*** Carrier dropped at {time_of_day}"))
            records.append(record("*** Node 1 reset"))
        else:
            records.append(record(f"*** Logoff at {time_of_day}"))
    return records


def board_log(size):
    """A caller log of about `size` bytes (whole records), full of calls."""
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


def expected_log_reads(caller_log):
    """The reads of the caller log that the scan promises, counted by
    walking its records as the scan does: one per record examined, one for
    the drop check of each logon (the record two below), one for the
    record below a logon that becomes a caller line, and one for the logon
    record again when it is reported as a dropped carrier."""
    records = [caller_log[i:i + RECORD_SIZE]
               for i in range(0, len(caller_log), RECORD_SIZE)]
    record_count = len(caller_log) / RECORD_SIZE
    n = round(record_count)  # ties to even, as the scan rounds
    counts = {"examined": 0, "drop check": 0, "continuation": 0,
              "drop report": 0}
    shown = 0
    while n >= 1 and shown < 21:
        counts["examined"] += 1
        text = records[n - 1] if n <= len(records) else b""
        if b"on at" not in text:
            n -= 1
            continue
        if n >= 3:
            counts["drop check"] += 1
            if b"Carrier dropped" in records[n - 3]:
                counts["drop report"] += 1
                shown += 1
                n -= 1
                continue
        if n >= 2:
            counts["continuation"] += 1
        n -= 2
        if shown >= CALLER_COUNT:
            break
        shown += 1
    return counts


def make_node(directory, caller_log):
    os.makedirs(directory)
    with open(os.path.join(directory, "TOLV1.CFG"), "wb") as f:
        f.write(CRLF.join([b"CALLERS.LOG", b"RECENT.BBS", b"HEADER.TXT",
                           str(CALLER_COUNT).encode(), b"2"]) + CRLF)
    with open(os.path.join(directory, "HEADER.TXT"), "wb") as f:
        f.write(b'"   Recent callers of Your BBS"\r\n\r\n'
                b"Name                     Time       From"
                b"                    Speed\r\n")
    with open(os.path.join(directory, "CALLERS.LOG"), "wb") as f:
        f.write(caller_log)


def run_once(tolv, node):
    """One run as from a board's event: no terminal.  Returns its wall
    time and its CPU time (user and system), in seconds."""
    start = time.perf_counter()
    process = subprocess.Popen([tolv, "1"], cwd=node,
                               stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL,
                               start_new_session=True)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{tolv} ended with status {status}")
    return elapsed, usage.ru_utime + usage.ru_stime


def median_times(tolv, node, runs):
    """The median wall time of a run, the timer that measured it, and the
    median CPU time, all in seconds."""
    for _ in range(3):
        run_once(tolv, node)
    samples = [run_once(tolv, node) for _ in range(runs)]
    cpu = statistics.median(cpu for _, cpu in samples)
    if not shutil.which("hyperfine"):
        return (statistics.median(wall for wall, _ in samples),
                "a Python loop", cpu)
    with tempfile.NamedTemporaryFile(suffix=".json") as export:
        subprocess.run(["hyperfine", "--shell=none", "--warmup", "3",
                        "--runs", str(runs), "--style", "none",
                        "--export-json", export.name, f"{tolv} 1"],
                       cwd=node, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       check=True, start_new_session=True)
        with open(export.name) as f:
            return json.load(f)["results"][0]["median"], "hyperfine", cpu


def peak_memory(tolv, node):
    """The peak resident memory of a run, in KiB, and how it was taken."""
    if os.access("/usr/bin/time", os.X_OK):
        done = subprocess.run(["/usr/bin/time", "-f", "%M", tolv, "1"],
                              cwd=node, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, check=True,
                              start_new_session=True, text=True)
        return int(done.stderr.split()[-1]), "/usr/bin/time"
    # A child forked from Python counts Python's own pages too, so this is
    # an upper bound only.
    process = subprocess.Popen([tolv, "1"], cwd=node,
                               stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL,
                               start_new_session=True)
    return os.wait4(process.pid, 0)[2].ru_maxrss, "wait4 (upper bound)"


STRACE_LINE = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+|\?)")


def system_calls(tolv, node):
    """The system calls of one run on each file the run opens, by the
    file's name: {name: {call: count}}, plus the reads of the caller log
    as (offset, size) pairs."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as trace:
        subprocess.run(["strace", "-qq", "-s", "0", "-o", trace.name,
                        "-e", "trace=%desc,%file", tolv, "1"],
                       cwd=node, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, start_new_session=True)
        lines = trace.read().splitlines()
    open_files = {}  # fd -> name
    per_file = {}
    log_reads = []
    for line in lines:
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
        if name == "CALLERS.LOG" and call in ("pread64", "read"):
            parts = [p.strip() for p in arguments.split(",")]
            if call == "pread64":
                log_reads.append((int(parts[-1]), int(parts[-2])))
            else:
                log_reads.append((None, int(parts[-1])))
        if call == "close":
            del open_files[int(first)]
    return per_file, log_reads


def main():
    tolv = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    scratch = tempfile.mkdtemp(prefix="tolv-bench-")
    try:
        boards = [
            ("6 KB log, 21 callers listed", board_log(6 * 1024)),
            ("2 MB log, 21 callers listed", board_log(LONGEST_LOG)),
            ("2 MB log, no logon (worst case)", silent_log(LONGEST_LOG)),
        ]
        results = []
        for number, (title, caller_log) in enumerate(boards):
            node = os.path.join(scratch, f"node{number}")
            make_node(node, caller_log)
            wall, timer, cpu = median_times(tolv, node, runs)
            memory, meter = peak_memory(tolv, node)
            results.append((title, caller_log, node, wall, cpu, memory))

        print(f"Medians of {runs} runs without a terminal; wall time by "
              f"{timer}, CPU time (user + system) from wait4, peak memory by "
              f"{meter}.")
        print()
        print(f"{'board':33} {'log bytes':>10} {'wall':>9} {'CPU':>9} "
              f"{'peak RSS':>10}")
        for title, caller_log, _, wall, cpu, memory in results:
            print(f"{title:33} {len(caller_log):>10,} {wall * 1000:>7.2f}ms "
                  f"{cpu * 1000:>7.2f}ms {memory:>6,} KiB")
        true = shutil.which("true")
        if true:
            wall, _, cpu = median_times(true, results[0][2], runs)
            print(f"{'(for scale: ' + true + ')':33} {'':>10} "
                  f"{wall * 1000:>7.2f}ms {cpu * 1000:>7.2f}ms")
        print()
        print(f"2 MB / 6 KB wall time ratio: {results[1][3] / results[0][3]:.2f}"
              "  (promise: about 1)")
        print(f"worst case / 6 KB wall time ratio: "
              f"{results[2][3] / results[0][3]:.2f}")

        if not shutil.which("strace"):
            print("\nstrace is not installed: no system call counts "
                  "(apt-get install strace)")
            return
        for title, caller_log, node, *_ in results:
            per_file, log_reads = system_calls(tolv, node)
            expected = expected_log_reads(caller_log)
            total = sum(expected.values())
            sizes = sorted({size for _, size in log_reads})
            print()
            print(f"System calls, {title}:")
            for name in ("TOLV1.CFG", "HEADER.TXT", "RECENT.BBS",
                         "CALLERS.LOG"):
                calls_made = per_file.get(name, {})
                listed = ", ".join(f"{call} {count}" for call, count
                                   in sorted(calls_made.items()))
                print(f"  {name:12} {listed}")
            print(f"  caller log reads: {len(log_reads)} of {sizes} bytes; "
                  f"promised {total} = " +
                  " + ".join(f"{count} {kind}"
                             for kind, count in expected.items()))
            repeated = len(log_reads) - len(set(log_reads))
            print(f"  of which the same record read again: {repeated}")
    finally:
        shutil.rmtree(scratch, True)


if __name__ == "__main__":
    main()
