"""The boards that bench.py measures on, generated: caller logs full of
calls as a board logs them, or without a logon, and a node around each."""
import os

import large_logs
import measure
from records import RECORD_SIZE, log, logon, record
from report import FLOOR, IN_PLACE, NULL

CRLF = measure.CRLF
LONGEST_LOG = 32767 * RECORD_SIZE  # 2,097,088 bytes
SMALL_LOG = 6 * 1024
CALLER_COUNT = 20  # lists 21 callers, a full console list
BLANK_LINES = 2

PLACES = ["MAPLEVALE QX", "HILLCREST ZZ", "LAKEMOOR GA", "OLD HARBOUR",
          "NORTH FORK", "SPRUCE HILL"]
# The floors copy the four digits before " BAUD" and never add " MNP", so
# only four-digit speeds without error correction read the same in all.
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
        f.write(CRLF.join([b"CALLERS.LOG", measure.DISPLAY_FILE.encode(),
                           b"HEADER.TXT", str(CALLER_COUNT).encode(),
                           str(BLANK_LINES).encode()]) + CRLF)
    with open(os.path.join(directory, "HEADER.TXT"), "wb") as f:
        f.write(HEADER)
    with open(os.path.join(directory, "CALLERS.LOG"), "wb") as f:
        f.write(caller_log)


def make_boards(way, builds, first):
    """Makes `way`'s nodes, way.nodes[(board, program name)], and gives
    them to its owner; `first` adds the boards measured in one way only.
    Each program has a node of its own on each board, so that no run
    replaces a display file another program wrote: a floor's run as root
    would leave a display file of root's in the account's node."""
    on_board = {"2 MB": [*builds, FLOOR, IN_PLACE]}
    if first:
        on_board.update({"6 KB": [*builds, FLOOR], "longest scan": ["tolv"]})
    logs = {"2 MB": board_log(LONGEST_LOG), "6 KB": board_log(SMALL_LOG),
            "longest scan": silent_log(LONGEST_LOG)}
    for board, names in on_board.items():
        for number, name in enumerate(names):
            way.nodes[board, name] = os.path.join(
                way.directory, f"{board.replace(' ', '-')}-{number}")
            make_node(way.nodes[board, name], logs[board])
    way.nodes["2 MB", NULL] = way.directory  # it touches no file
    if first:
        way.large = large_logs.make_large_boards(way.directory, make_node,
                                                 silent_log, logs["6 KB"])
    way.give()
