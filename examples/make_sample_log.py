#!/usr/bin/env python3
"""Writes the sample node's caller log, node1/CALLERS.LOG (made-up callers).

Records are in file order, oldest first.  Every call takes three records,
laid out as the scan reads them backwards from the call's logon:

    the call's notice   two below the logon: "Carrier dropped" here marks
                        this call's caller as a dropped carrier
    its continuation    just below the logon: statistics, or the speed
                        when the logon line ran long
    the logon           "on at": name, time, place and speed

So the notice of a dropped call stands before that call's own two records,
and marks the caller named in the logon two records after it.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from records import log, logon, record  # noqa: E402

LOGGED_OFF = record("*** Logged off normally")
DROPPED = record("*** Carrier dropped")


def stats(calls, minutes):
    return record(f"  Calls: {calls:<5} Minutes: {minutes:<4} Security: 20")


def call(continuation, logon_record, notice=LOGGED_OFF):
    return [notice, continuation, logon_record]


RECORDS = [
    record("*** Node 1 up at 06:00:00 12-21-26"),
    *call(stats(12, 30), logon("ANNA BERGQVIST", "06:12:44", "LAKEMOOR GA",
                               "2400")),
    *call(stats(3, 12), logon("TOM VANDERBILT", "07:01:09", "RIVERTON", "1200",
                              ",R")),
    *call(stats(40, 55), logon("JOHN Q. PUBLIC", "07:24:02", "SPRINGFIELD",
                               "9600", ",R"), DROPPED),
    *call(stats(1, 4), logon("NAME UNAVAILABLE", "08:00:00", "UNKNOWN", "300")),
    *call(stats(88, 61), logon("SYSOP", "09:15:00", "LOCAL", "19200")),
    # A long place: the speed runs on into the record below the logon.
    *call(record("  14400 BAUD,R"),
          record("ODA V. SAMPLE on at 10:02:55 from HILLCREST, ZZ,")),
    *call(stats(7, 18), logon("MAX EXAMPLE", "11:47:09", "MAPLEVALE QX",
                              "2400")),
    # A record between two calls is passed over.
    record("*** Node 1 event: mail packed at 12:00:00"),
    *call(stats(15, 22), logon("LINDA NORDSTROM", "12:31:40", "OAKDALE",
                               "4800", ",R")),
    *call(stats(2, 9), logon("PETE OSBORNE", "13:05:12", "NEW HARBOR", "300")),
    *call(stats(61, 40), logon("CAROL DUNMORE", "14:44:58", "EASTFIELD",
                               "2400", ",R")),
    *call(stats(9, 15), logon("RALPH KOWALSKI", "15:20:03", "GLENWOOD",
                              "9600")),
    *call(stats(30, 33), logon("SUE ELLEN FARR", "16:09:27", "BAY CITY",
                               "1200")),
    *call(stats(5, 7), logon("HANK MEYERS", "17:58:36", "PINE BLUFF", "19200",
                             ",R")),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "node1", "CALLERS.LOG"), "wb") as out:
        out.write(log(*RECORDS))


if __name__ == "__main__":
    main()
