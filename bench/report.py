"""The tables of bench.py's report: the medians, the system calls and the
peak memory of each way, and the ratios with the goals beside them."""
import shutil

import large_logs
import measure

FLOOR = "floor_replace"
IN_PLACE = "floor (in place)"
NULL = "null"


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


def times_table(medians):
    """The medians by label: (way title, run), or a run alone."""
    rows = [(*(label if isinstance(label, tuple) else (label,)),
             f"{wall * 1000:.3f} ms", f"{cpu * 1000:.3f} ms", f"{faults:.0f}")
            for label, (wall, cpu, faults) in medians.items()]
    named = ("way", "run") if len(rows[0]) == 5 else ("run",)
    return table(rows, (*named, "wall", "CPU", "page faults"))


def print_system_calls(all_ways, programs, builds):
    """Prints the calls by kind and on each file, in each way; returns the
    total of each run by (way title, run), or None without strace."""
    if not shutil.which("strace"):
        print("strace is not installed: no system call counts "
              "(apt-get install strace)")
        return None
    totals = {}
    for way in all_ways:
        traced = [(name, programs[name], way.nodes["2 MB", name])
                  for name in [*builds, FLOOR, IN_PLACE]]
        if way is all_ways[0]:
            traced += [("tolv, 6 KB", programs["tolv"],
                        way.nodes["6 KB", "tolv"]),
                       ("tolv, longest scan", programs["tolv"],
                        way.nodes["longest scan", "tolv"])]
        kinds = {label: way.call(measure.calls_by_kind, program, node)
                 for label, program, node in traced}
        call_kinds = sorted(set().union(*kinds.values()),
                            key=lambda call: (-kinds["tolv"].get(call, 0),
                                              call))
        rows = [(call, *(kinds[label].get(call, "") for label in kinds))
                for call in call_kinds]
        sums = {label: sum(counted.values())
                for label, counted in kinds.items()}
        rows.append(("total", *sums.values()))
        totals.update({(way.title, label): sum_
                       for label, sum_ in sums.items()})
        print(f"System calls of one run, {way.title}, by kind (strace -f -c; "
              "the 2 MB board unless named; the display file exists already, "
              "as after a board's first call):")
        print(table(rows, ("call", *sums)))
        print()
    for way in all_ways:
        for name in ("tolv", FLOOR):
            per_file, bytes_read = way.call(measure.calls_by_file,
                                            programs[name],
                                            way.nodes["2 MB", name])
            print(f"System calls on each file, {name}, {way.title}, 2 MB "
                  "board:")
            for file_name in sorted(per_file):
                listed = ", ".join(f"{call} {count}" for call, count
                                   in sorted(per_file[file_name].items()))
                read = (f" ({bytes_read[file_name]:,} bytes read)"
                        if file_name in bytes_read else "")
                print(f"  {file_name:15} {listed}{read}")
    return totals


def print_memory(all_ways, programs, builds, others):
    """Prints the peak memory of one run of each; returns it in KiB by
    (way title, run) for the 2 MB board, by run for the others."""
    first = all_ways[0]
    measured = [(way, (way.title, name), programs[name],
                 way.nodes["2 MB", name])
                for way in all_ways for name in [*builds, FLOOR, NULL]]
    for name, path in [("tolv", programs["tolv"]), *others]:
        measured += [(first, f"{name}, 6 KB", path, first.nodes["6 KB", name]),
                     (first, f"{name}, 1 GiB longest scan", path,
                      first.large["1 GiB longest scan"])]
    measured += [(first, "tolv, longest scan", programs["tolv"],
                  first.nodes["longest scan", "tolv"]),
                 (first, "tolv, 5 GiB sparse log", programs["tolv"],
                  first.large["5 GiB sparse"])]
    memory = {}
    rows = []
    for way, label, program, node in measured:
        memory[label], meter = way.call(measure.peak_memory, program, node)
        run = label[1] if isinstance(label, tuple) else label
        rows.append((way.title, run, f"{memory[label]:,} KiB"))
    print(f"Peak memory of one run, by {meter} (the 2 MB board unless "
          "named):")
    print(table(rows, ("way", "run", "peak RSS")))
    return memory


def print_summary(all_ways, builds, medians, large, totals, memory, others):
    def wall(way, run):
        return medians[way.title, run][0]

    rows = []
    for way in all_ways:
        floor, null = wall(way, FLOOR), wall(way, NULL)
        for name in builds:
            ours = wall(way, name)
            calls = (f"{totals[way.title, name]} / "
                     f"{totals[way.title, FLOOR]}" if totals else "—")
            rows.append((way.title, name, f"{ours * 1000:.3f} ms",
                         f"{floor * 1000:.3f} ms", f"{null * 1000:.3f} ms",
                         f"{ours / floor:.2f}",
                         f"{(ours - null) / (floor - null):.2f}", calls,
                         "≤ 64" if way.root else "≤ 60"))
    print(f"Against {FLOOR} in each way (wall time medians on the 2 MB board; "
          f"ratio: the run's / {FLOOR}'s; beyond null: (the run's − the "
          f"null program's) / ({FLOOR}'s − the null program's); system "
          "calls of one run, strace -f -c):")
    print(table(rows, ("way", "run", "wall", FLOOR, NULL,
                       "ratio (goal ≤ 1.00)",
                       "beyond null (goal ≤ 1.00, stretch 0.80)",
                       f"system calls, run / {FLOOR}", "goal")))

    first = all_ways[0]
    others_rows = [(f"{run} / {IN_PLACE}, {way.title}",
                    f"{wall(way, run) / wall(way, IN_PLACE):.2f}", "—")
                   for way in all_ways for run in ("tolv", FLOOR)]
    others_rows += [
        (f"longest scan (2 MB log, no logon) / ordinary 2 MB run, "
         f"{first.title}",
         f"{wall(first, 'tolv, longest scan') / wall(first, 'tolv'):.2f}",
         "≤ 2.0"),
        (f"2 MB board / 6 KB board, {first.title}",
         f"{wall(first, 'tolv') / wall(first, 'tolv, 6 KB'):.2f}", "≤ 1.05")]
    others_rows += large_logs.summary_rows(
        {label: values[0] for label, values in large.items()}, memory, others)
    print()
    print("Against the floor in place and other programs (wall time "
          "medians):")
    print(table(others_rows, ("", "measured", "goal")))
