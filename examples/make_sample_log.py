#!/usr/bin/env python3
"""Writes the sample node's caller log, node1/CALLERS.LOG (made-up callers).

Records are in file order, oldest first.  A board writes a caller's
continuation record (statistics, or the speed when the logon line ran long)
just before the logon record, so the scan, reading backwards, finds it just
below the logon.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from records import log, logon, record  # noqa: E402


def stats(calls, minutes):
    return record(f"  Calls: {calls:<5} Minutes: {minutes:<4} Security: 20")


RECORDS = [
    record("*** Node 1 up at 06:00:00 12-21-26"),
    stats(12, 30), logon("ANNA BERGQVIST", "06:12:44", "LAKEMOOR GA", "2400"),
    stats(3, 12), logon("TOM VANDERBILT", "07:01:09", "RIVERTON", "1200", ",R"),
    record("*** Carrier dropped at 07:20:31"),
    stats(40, 55), logon("JOHN Q. PUBLIC", "07:24:02", "SPRINGFIELD", "9600", ",R"),
    stats(1, 4), logon("NAME UNAVAILABLE", "08:00:00", "UNKNOWN", "300"),
    stats(88, 61), logon("SYSOP", "09:15:00", "LOCAL", "19200"),
    # A long place: the speed runs on into the record below the logon.
    record("  14400 BAUD,R"),
    record("ODA V. SAMPLE on at 10:02:55 from HILLCREST, ZZ,"),
    stats(7, 18), logon("MAX EXAMPLE", "11:47:09", "MAPLEVALE QX", "2400"),
    record("*** Node 1 event: mail packed at 12:00:00"),
    stats(15, 22), logon("LINDA NORDSTROM", "12:31:40", "OAKDALE", "4800", ",R"),
    stats(2, 9), logon("PETE OSBORNE", "13:05:12", "NEW HARBOR", "300"),
    stats(61, 40), logon("CAROL DUNMORE", "14:44:58", "EASTFIELD", "2400", ",R"),
    stats(9, 15), logon("RALPH KOWALSKI", "15:20:03", "GLENWOOD", "9600"),
    stats(30, 33), logon("SUE ELLEN FARR", "16:09:27", "BAY CITY", "1200"),
    stats(5, 7), logon("HANK MEYERS", "17:58:36", "PINE BLUFF", "19200", ",R"),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "node1", "CALLERS.LOG"), "wb") as out:
        out.write(log(*RECORDS))


if __name__ == "__main__":
    main()
