#include "callerlog/backward_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "callerlog/caller_log.h"
#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_file_system.h"
#include "text/rights_for_tests.h"

namespace callerlog {
namespace {

constexpr int kLogFile = 1;
constexpr int kFirstBlockRecords = kFirstBlockSize / kRecordSize;

std::string Record(std::string text) {
  text.resize(kRecordSize, ' ');
  return text;
}

std::string Logon(int number) {
  return Record("CALLER " + std::to_string(number) +
                " on at 10:00:00 from TOWN,  2400 BAUD,N");
}

// A log of `fillers` event records followed by `callers` logons, each with a
// continuation record below it.
std::string Log(int fillers, int callers) {
  std::string log;
  for (int i = 0; i < fillers; ++i) log += Record("*** event");
  for (int i = 1; i <= callers; ++i) log += Record("  stats") + Logon(i);
  return log;
}

// A log of `records` records, those given by number, event records between.
std::string LogOf(int records, const std::map<int, std::string>& given) {
  std::string log;
  for (int n = 1; n <= records; ++n) {
    const auto it = given.find(n);
    log += it != given.end() ? it->second : Record("*** event");
  }
  return log;
}

using ReadSpan = std::pair<std::int64_t, std::size_t>;  // offset, size

// A node's disk and files, and the scan of its caller log.
struct Node {
  CallerList Scan(float caller_count,
                  const std::vector<std::string>& hidden_names = {}) {
    CallerList list;
    BackwardScan(files, files.Resolve("CALLERS.LOG"), kLogFile, caller_count,
                 hidden_names, &list);
    return list;
  }

  std::vector<ReadSpan> LogReads() const {
    std::vector<ReadSpan> spans;
    for (const auto& read : disk.reads()) {
      if (read.name == "CALLERS.LOG")
        spans.emplace_back(read.offset, read.size);
    }
    return spans;
  }

  platform::MemoryFileSystem disk;
  text::FileTable files{disk};
  bool has_rights = (text::DecideRights(disk, files), true);
};

// The list's lines as the display file gets them.
std::vector<std::string> Lines(const CallerList& list) {
  std::vector<std::string> lines;
  for (const ListEntry& entry : list.entries) {
    lines.push_back(DisplayLineOf(entry));
  }
  return lines;
}

std::string CallerLineOf(int number) {
  std::string line = "CALLER " + std::to_string(number);
  line.resize(25, ' ');
  return line + "10:00:00   TOWN                    2400 BAUD";
}

// Every read ends where the one before it began, the first at the log's
// end and the last at its start: each byte read once.
void ExpectReadDownOnce(const std::vector<ReadSpan>& reads,
                        std::int64_t length) {
  std::int64_t next_end = length;
  for (const auto& [offset, size] : reads) {
    EXPECT_EQ(next_end, offset + static_cast<std::int64_t>(size))
        << "read at " << offset << " of " << size;
    next_end = offset;
  }
  EXPECT_EQ(0, next_end);
}

TEST(Scan, AnOrdinaryScanIsOneBlockRead) {
  // 1,000 event records below 30 logons: 21 callers lie within the last 64
  // records, and none of the events is read.
  Node node;
  node.disk.SetFile("CALLERS.LOG", Log(1000, 30));
  const CallerList list = node.Scan(20);
  ASSERT_EQ(21u, list.entries.size());
  EXPECT_EQ("CALLER 10 ", list.entries.back().line.substr(0, 10));
  EXPECT_EQ(1060, list.last_record);
  EXPECT_EQ((std::vector<ReadSpan>{{(1060 - 64) * 64, 4096}}), node.LogReads());
}

TEST(Scan, TheLongestScanReadsTheLogOnceInGrowingBlocks) {
  // 32,767 records without a logon: the scan reads all of them.
  Node node;
  node.disk.SetFile("CALLERS.LOG", LogOf(32767, {}));
  EXPECT_TRUE(node.Scan(20).entries.empty());
  const std::vector<ReadSpan> reads = node.LogReads();
  ExpectReadDownOnce(reads, 32767 * kRecordSize);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(kFirstBlockSize, reads.front().second);
  for (const auto& [offset, size] : reads) EXPECT_LE(size, kLargestBlockSize);
  // 4, 8, 16, 32, 64 and 128 KiB, then 256 KiB blocks down to the start.
  EXPECT_EQ(14u, reads.size());
}

TEST(Scan, ALogonAtTheEdgeOfABlockIsReadOnce) {
  // The first block holds records 137 to 200.  A logon at or just above its
  // bottom needs the next block for its drop check or its continuation, and
  // after a drop report the record below the logon is examined next.
  const int bottom = 200 - kFirstBlockRecords + 1;
  for (const int logon_record : {bottom - 1, bottom, bottom + 1, bottom + 2}) {
    for (const bool is_dropped : {false, true}) {
      SCOPED_TRACE(testing::Message() << "logon at " << logon_record
                                      << (is_dropped ? ", dropped" : ""));
      Node node;
      node.disk.SetFile(
          "CALLERS.LOG",
          LogOf(200, {{logon_record, Logon(7)},
                      {logon_record - 1, Record("  stats")},
                      {logon_record - 2, Record(is_dropped ? "Carrier dropped"
                                                           : "*** Logoff")}}));
      EXPECT_EQ(
          std::vector<std::string>{is_dropped ? "CALLER 7 DROPPED CARRIER!!"
                                              : "CALLER 7                 "
                                                "10:00:00   TOWN            "
                                                "        2400 BAUD"},
          Lines(node.Scan(5)));
      ExpectReadDownOnce(node.LogReads(), 200 * kRecordSize);
    }
  }
}

TEST(Scan, NeverReadsBeforeTheStartOfTheLog) {
  // Logons at records 2 and 1: no drop check below record 3, and the record
  // below record 1 counts as empty.
  Node node;
  node.disk.SetFile("CALLERS.LOG", Logon(1) + Logon(2));
  EXPECT_EQ(std::vector<std::string>{CallerLineOf(2)}, Lines(node.Scan(5)));
  EXPECT_EQ((std::vector<ReadSpan>{{0, 128}}), node.LogReads());

  Node first_call;
  first_call.disk.SetFile("CALLERS.LOG", Logon(1));
  EXPECT_EQ(std::vector<std::string>{CallerLineOf(1)},
            Lines(first_call.Scan(5)));
}

TEST(Scan, ADeviceAsTheLogIsNotRead) {
  Node node;
  node.disk.SetDevice("CALLERS.LOG", Logon(1));
  EXPECT_TRUE(node.Scan(5).entries.empty());
  EXPECT_TRUE(node.LogReads().empty());
}

TEST(Scan, AFailedReadIsReportedWhereTheScanNeededIt) {
  const int top = kFirstBlockRecords + 1;  // the first block holds 2 to 65
  struct Case {
    const char* name;
    std::string log;
    int failing_read;
    Position want;
  };
  const Case kCases[] = {
      {"the record examined", Log(3, 3), 1, Position::kScanReadExamined},
      // Logon record 2, at the first block's bottom: no drop check, and its
      // continuation is record 1.
      {"the record below", LogOf(top, {{2, Logon(1)}}), 2,
       Position::kScanReadBelow},
      // Logon record 4: the drop check reads record 2, in the next block.
      {"the drop check", LogOf(top + 2, {{4, Logon(1)}}), 2,
       Position::kDropReadBelow},
  };
  for (const Case& c : kCases) {
    Node node;
    node.disk.SetFile("CALLERS.LOG", c.log);
    node.disk.FailRead(c.failing_read, ErrorNumber::kMediaError);
    const auto failure = FailureOf([&] { node.Scan(5); });
    ASSERT_TRUE(failure) << c.name;
    EXPECT_EQ(72, failure->error_number) << c.name;
    EXPECT_EQ(static_cast<int>(c.want), failure->program_position) << c.name;
  }
}

TEST(Scan, PassesOverHiddenCallers) {
  struct Case {
    const char* name;
    std::string log;
    float caller_count;
    std::vector<std::string> hidden_names;
    std::vector<std::string> want_lines;
  };
  const std::string kStats = Record("  stats");
  const std::string kDrop = Record("*** Carrier dropped");
  const Case kCases[] = {
      {"nobody hidden",
       Log(2, 5),
       2,
       {},
       {CallerLineOf(5), CallerLineOf(4), CallerLineOf(3)}},
      // Hidden callers use up none of the count: three lines still.
      {"two hidden, any letter case",
       Log(2, 5),
       2,
       {"caller 4", "CALLER 2"},
       {CallerLineOf(5), CallerLineOf(3), CallerLineOf(1)}},
      {"trailing spaces cut",
       Log(2, 3),
       5,
       {"CALLER 3"},
       {CallerLineOf(2), CallerLineOf(1)}},
      {"leading spaces count",
       Log(2, 3),
       5,
       {" CALLER 3"},
       {CallerLineOf(3), CallerLineOf(2), CallerLineOf(1)}},
      // Passed over one record, as any record without a logon: the record
      // below, itself a logon here, is examined next.
      {"one record down",
       Logon(1) + Logon(2),
       5,
       {"CALLER 2"},
       {CallerLineOf(1)}},
      // A logon after a dropped carrier, hidden: no drop report names it.
      {"dropped, not hidden",
       Log(1, 1) + kDrop + kStats + Logon(9),
       5,
       {},
       {"CALLER 9 DROPPED CARRIER!!", CallerLineOf(1)}},
      {"dropped, hidden",
       Log(1, 1) + kDrop + kStats + Logon(9),
       5,
       {"Caller 9"},
       {CallerLineOf(1)}},
      // Passed over before its layout is looked at: a name too long for a
      // caller line ends no run when it is hidden.
      {"too long a name, hidden",
       Log(1, 1) + Record("A NAME MUCH TOO LONG FOR A LINE on at 10:00:00 "
                          "from TOWN,  2400 BAUD"),
       5,
       {"a name much too long for a line"},
       {CallerLineOf(1)}},
  };
  for (const Case& c : kCases) {
    Node node;
    node.disk.SetFile("CALLERS.LOG", c.log);
    EXPECT_EQ(c.want_lines, Lines(node.Scan(c.caller_count, c.hidden_names)))
        << c.name;
  }
}

TEST(Scan, AfterADropReportTheRecordJustBelowTheLogonIsExaminedNext) {
  // A drop report uses up the logon alone: a logon standing just below it
  // is listed too, whether it marks a drop of its own or not.
  struct Case {
    const char* name;
    std::string log;
    std::vector<std::string> want_lines;
  };
  const std::string kDrop = Record("*** Carrier dropped");
  const Case kCases[] = {
      {"a caller below",
       Log(0, 1) + kDrop + Logon(8) + Logon(9),
       {"CALLER 9 DROPPED CARRIER!!", CallerLineOf(8), CallerLineOf(1)}},
      {"a drop below",
       Log(0, 1) + kDrop + kDrop + Logon(8) + Logon(9),
       {"CALLER 9 DROPPED CARRIER!!", "CALLER 8 DROPPED CARRIER!!",
        CallerLineOf(1)}},
  };
  for (const Case& c : kCases) {
    Node node;
    node.disk.SetFile("CALLERS.LOG", c.log);
    EXPECT_EQ(c.want_lines, Lines(node.Scan(5))) << c.name;
  }
}

TEST(Scan, KeepsACallersBytesForTheConsoleAndMasksThemForTheBoard) {
  // ESC [ 2 J in a name clears the screen of whoever reads the display
  // file under ANSI.SYS; CR LF would split its line.  The list keeps the
  // bytes, which the console shows as the board's screen does.
  const std::string name = "EVIL \x1b[2J\r\n";
  Node node;
  node.disk.SetFile(
      "CALLERS.LOG",
      Record(name + "X on at 10:00:00 from \x1b[0mTOWN,  2400 BAUD,N") +
          Record("*** Carrier dropped") + Record("  stats") +
          Record(name + " on at 11:00:00 from TOWN,  2400 BAUD,N"));
  const CallerList list = node.Scan(5);
  ASSERT_EQ(2u, list.entries.size());
  EXPECT_TRUE(list.entries[0].is_dropped_carrier);
  EXPECT_EQ(name, list.entries[0].dropped_name);
  EXPECT_EQ(name + "X", list.entries[1].caller.name.substr(0, 12));
  EXPECT_EQ("\x1b[0mTOWN", list.entries[1].caller.place);
  EXPECT_EQ(
      (std::vector<std::string>{"EVIL ?[2J?? DROPPED CARRIER!!",
                                "EVIL ?[2J??X             10:00:00   ?[0mTOWN"
                                "                2400 BAUD"}),
      Lines(list));
}

TEST(Scan, GivesEachLineItsConsoleRowAndStopsWhenTheListIsFull) {
  Node node;
  node.disk.SetFile("CALLERS.LOG", Log(0, 30) + Record("*** Carrier dropped") +
                                       Record("  stats") + Logon(31) +
                                       Record("  stats") + Logon(32));
  const CallerList list = node.Scan(1000);
  ASSERT_EQ(21u, list.entries.size());
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    EXPECT_EQ(5 + static_cast<int>(i), list.entries[i].row) << i;
  }
  EXPECT_FALSE(list.entries[0].is_dropped_carrier);
  EXPECT_TRUE(list.entries[1].is_dropped_carrier);
  EXPECT_EQ("CALLER 12 ", list.entries.back().line.substr(0, 10));
}

TEST(Scan, TheStopRuleGivesTheLinesACountLists) {
  struct Case {
    float caller_count;
    int lines;
  };
  const Case kCases[] = {{0, 1},  {10, 11},  {20, 21},  {25, 21},
                         {-3, 1}, {0.5f, 2}, {2.5f, 4}, {1e30f, 21}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.caller_count);
    EXPECT_EQ(c.lines, MostLinesListed(c.caller_count));
    Node node;
    node.disk.SetFile("CALLERS.LOG", Log(0, 30));
    EXPECT_EQ(static_cast<std::size_t>(c.lines),
              node.Scan(c.caller_count).entries.size());
  }
}

TEST(Scan, AfterAFailureTheListHoldsWhatWasFoundAndTheFailureTheLogon) {
  // The newest logon is listed; the one below it has a name too long for
  // its column.
  const std::string long_name = Record(
      "A NAME OF TWENTY-SIX CHARS on at 10:00:00 from TOWN,  2400 BAUD,N");
  Node node;
  node.disk.SetFile("CALLERS.LOG", Record("  stats") + long_name +
                                       Record("  stats") + Logon(1));
  CallerList list;
  const auto failure = FailureOf([&] {
    BackwardScan(node.files, node.files.Resolve("CALLERS.LOG"), kLogFile, 5, {},
                 &list);
  });
  ASSERT_TRUE(failure);
  EXPECT_EQ(5, failure->error_number);
  EXPECT_EQ(static_cast<int>(Position::kLineNameFill),
            failure->program_position);
  EXPECT_EQ(std::vector<std::string>{CallerLineOf(1)}, Lines(list));
  EXPECT_EQ(4, list.last_record);
  EXPECT_EQ(2, failure->detail.record.record);
  EXPECT_EQ(4, failure->detail.record.last_record);
  EXPECT_EQ(27, failure->detail.record.length);  // with the space
}

}  // namespace
}  // namespace callerlog
