"""Caller logs of any length: sparse files of several GiB, a hole and then
the board's records, so that the scan reads records at offsets past 2 and
4 GiB without the disk holding them."""
import os

import tolv_e2e
from records import RECORD_SIZE, log, record
from tolv_e2e import CRLF, NodeTest, caller, caller_line, config, lines, trailer

GIB = 1 << 30
STATS = record("  Calls: 1  Security: 20")
# A logon in a partial last record of 32 bytes (33 with one more space);
# the speed comes from the record below it.
SHORT = record("AB on at 01:02:03 from CD,  ")[:32]
SHORT_LINE = caller_line("AB ", "01:02:03", "CD", "2400 BAUD")


class LargeLogTest(NodeTest):
    def sparse_log(self, length, tail):
        """CALLERS.LOG of `length` bytes: a hole, then `tail` at its end."""
        path = os.path.join(self.dir, "CALLERS.LOG")
        with open(path, "wb") as f:
            f.truncate(length)
            f.seek(length - len(tail))
            f.write(tail)
        if os.stat(path).st_blocks * 512 > 16 << 20:
            self.skipTest("this file system stores no holes")

    def run_node(self, count):
        self.put("HEADER.TXT", b"")
        self.put("TOLV1.CFG", config(count=count))
        run = self.run_tolv("1")
        self.assertCleanEnd(run)
        return self.read("DISPLAY.BBS")

    def test_five_gib_log_lists_the_callers_at_its_end(self):
        records, shown = [], []
        for number in range(1, 31):
            entry, line = caller(number)
            records += [STATS, entry]
            shown.insert(0, line)
        self.sparse_log(5 * GIB, log(*records))
        self.assertEqual(b"{NS" + CRLF + lines(*shown[:21]) + trailer(0),
                         self.run_node("20"))

    def test_partial_last_record_past_4_gib_rounds_as_any(self):
        # The logon of caller 1 sits in the last whole record, the short
        # logon after it in the partial one.
        first, first_line = caller(1)
        whole = log(STATS, first)
        cases = [
            # Record 67108865, of 32 bytes, has an odd number: never read.
            (2**32 + 32, whole + SHORT, first_line),
            # Record 67108866, of 32 bytes, has an even number: read first.
            (2**32 + 96, whole + SHORT, SHORT_LINE),
            # Record 67108865 of 33 bytes is read first, whatever its number.
            (2**32 + 33, whole + SHORT + b" ", SHORT_LINE),
        ]
        for length, tail, line in cases:
            with self.subTest(length=length):
                self.sparse_log(length, tail)
                self.assertEqual(b"{NS" + CRLF + lines(line) + trailer(0),
                                 self.run_node("0"))

    def test_search_for_a_logon_crosses_the_4_gib_mark(self):
        # The second caller and events past the 4 GiB mark, then 2 MiB
        # without a logon down across it to the first caller's: read in
        # growing blocks.
        first, first_line = caller(1)
        second, second_line = caller(2)
        events = [record(f"*** Node 1 event {i}") for i in range(100)]
        self.sparse_log(2**32 + (1 << 20), log(STATS, second, *events))
        with open(os.path.join(self.dir, "CALLERS.LOG"), "r+b") as f:
            f.seek(2**32 - (1 << 20) - 2 * RECORD_SIZE)
            f.write(STATS + first)
        self.assertEqual(
            b"{NS" + CRLF + lines(second_line, first_line) + trailer(0),
            self.run_node("1"))

if __name__ == "__main__":
    tolv_e2e.main()
