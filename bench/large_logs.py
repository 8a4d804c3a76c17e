"""Caller logs of any length, for bench.py: the longest scan of a 1 GiB log
without a logon, held against `grep -c 'on at'` and `cat` on the same file,
and a 5 GiB sparse log with the 6 KB board's calls at its end, held against
the 6 KB board.

The 1 GiB log is written once (it takes 1 GiB of the scratch directory's
disk) and read once by cat before timing, so that every run finds it in the
page cache.  Its runs take tens of milliseconds, grep's seconds (the log has
no line ends, so grep holds it whole as one line), so they are timed in
rounds of their own, fewer than the short runs: A B C A B C ..., in an order
shuffled afresh each round.  The 5 GiB log is a hole and then the
board's records; it takes no disk.
"""
import os
import shutil
import sys

from measure import run_once

GIB = 1 << 30
LONGEST_SCAN_LOG = 1 * GIB
SPARSE_LOG = 5 * GIB
LOG_NAME = "CALLERS.LOG"


def write_silent_log(path, size, silent_log):
    """A log of `size` bytes without a logon, written a block at a time."""
    block = silent_log(1 << 20)
    with open(path, "wb") as f:
        for _ in range(size // len(block)):
            f.write(block)


def write_sparse_log(path, size, tail):
    """A log of `size` bytes: a hole, then `tail` at its end."""
    with open(path, "wb") as f:
        f.truncate(size)
        f.seek(size - len(tail))
        f.write(tail)


def make_large_boards(scratch, make_node, silent_log, small_log):
    """{name: node directory} of the two large boards; `make_node` makes a
    node around a log, `silent_log(size)` gives a log without a logon and
    `small_log` is the 6 KB board's log."""
    nodes = {}
    for name in ("1 GiB longest scan", "5 GiB sparse"):
        nodes[name] = os.path.join(scratch, name.replace(" ", "-"))
        make_node(nodes[name], b"")
    write_silent_log(os.path.join(nodes["1 GiB longest scan"], LOG_NAME),
                     LONGEST_SCAN_LOG, silent_log)
    write_sparse_log(os.path.join(nodes["5 GiB sparse"], LOG_NAME),
                     SPARSE_LOG, small_log)
    return nodes


def commands_on_the_log(command_class):
    """grep -c and cat, each on the board's log, as Commands."""
    found = {}
    for name in ("grep", "cat"):
        path = shutil.which(name)
        if not path:
            sys.exit(f"bench.py: {name} is missing")
        found[name] = path
    return [("grep -c 'on at' LOG",
             command_class([found["grep"], "-c", "on at", LOG_NAME], (0, 1))),
            ("cat LOG > /dev/null", command_class([found["cat"], LOG_NAME]))]


def time_large_logs(time_rounds, way, command_class, tolv, small_node,
                    nodes, short_runs, large_runs, others=()):
    """Medians {label: (wall, CPU, minor page faults)}, run in `way`: the
    sparse board against the 6 KB one in `short_runs` rounds, then the
    longest scan against grep and cat in `large_runs` rounds, with the other
    builds of tolv, (name, path) pairs, in them."""
    longest = nodes["1 GiB longest scan"]
    # Brought into the page cache, as the sparse log's records are by the
    # first untimed round.
    way.call(run_once, command_class([shutil.which("cat"), LOG_NAME]),
             longest)
    medians = time_rounds(
        [("tolv, 5 GiB sparse log", way, tolv, nodes["5 GiB sparse"]),
         ("tolv, 6 KB, beside it", way, tolv, small_node)], short_runs)
    entries = [("tolv, 1 GiB longest scan", way, tolv, longest)]
    entries += [(f"{name}, 1 GiB longest scan", way, path, longest)
                for name, path in others]
    entries += [(label, way, command, longest)
                for label, command in commands_on_the_log(command_class)]
    medians.update(time_rounds(entries, large_runs))
    return medians


def summary_rows(wall, memory, others=()):
    """The ratios of the large logs, for the table against the floor, for
    tolv and the other builds, (name, path) pairs."""
    def ratio(run, other_run):
        return f"{wall[run] / wall[other_run]:.2f}"

    rows = []
    names = ["tolv", *(name for name, _ in others)]
    for name in names:
        rows += [
            (f"longest scan of a 1 GiB log (no logon), {name} / grep -c "
             "'on at' LOG", ratio(f"{name}, 1 GiB longest scan",
                                  "grep -c 'on at' LOG"), "≤ 1.0"),
            (f"longest scan of a 1 GiB log, {name} / cat LOG > /dev/null",
             ratio(f"{name}, 1 GiB longest scan", "cat LOG > /dev/null"),
             "≤ 1.2")]
    rows.append(("5 GiB sparse log / 6 KB board",
                 ratio("tolv, 5 GiB sparse log", "tolv, 6 KB, beside it"),
                 "≤ 1.05"))
    for name in names:
        grown = (memory[f"{name}, 1 GiB longest scan"] -
                 memory[f"{name}, 6 KB"])
        rows.append((f"peak memory, 1 GiB longest scan − 6 KB board, {name}",
                     f"{grown:,} KiB", "≤ 1,024 KiB"))
    return rows
