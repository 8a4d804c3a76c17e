#include "callerlog/backward_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "callerlog/caller_log.h"
#include "failure/failure_for_tests.h"
#include "platform/memory_file_system.h"
#include "platform/recording_terminal.h"
#include "text/file_numbers.h"

namespace callerlog {
namespace {

const std::string kPad(80, ' ');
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

// A node: its files, with the display file open, and its console.
struct Node {
  Node() {
    files.OpenOutput(files.Resolve("DISPLAY.BBS", text::kDisplayFileNumber),
                     text::kDisplayFileNumber, Position::kDisplayOpen, {},
                     Position::kDisplayIsAnInput);
  }

  float Scan(float caller_count,
             const std::vector<std::string>& hidden_names = {}) {
    return BackwardScan(files, console,
                        files.Resolve("CALLERS.LOG", text::kCallerLogFileNumber),
                        caller_count, kPad,
                        hidden_names);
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
  platform::RecordingTerminal terminal;
  text::FileTable files{disk};
  console::Console console{terminal};
};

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
  EXPECT_EQ(20, node.Scan(20));
  EXPECT_EQ("CALLER 10 ", node.console.screen().RowText(25).substr(0, 10));
  EXPECT_EQ((std::vector<ReadSpan>{{(1060 - 64) * 64, 4096}}), node.LogReads());
}

TEST(Scan, TheLongestScanReadsTheLogOnceInGrowingBlocks) {
  // 32,767 records without a logon: the scan reads all of them.
  Node node;
  node.disk.SetFile("CALLERS.LOG", LogOf(32767, {}));
  EXPECT_EQ(0, node.Scan(20));
  const std::vector<ReadSpan> reads = node.LogReads();
  ExpectReadDownOnce(reads, 32767 * kRecordSize);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(kFirstBlockSize, reads.front().second);
  for (const auto& [offset, size] : reads) EXPECT_LE(size, kLargestBlockSize);
  // 4, 8, 16 and 32 KiB, then 64 KiB blocks down to the start.
  EXPECT_EQ(36u, reads.size());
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
      EXPECT_EQ(1, node.Scan(5));
      EXPECT_EQ(is_dropped ? "CALLER 7 DROPPED CARRIER!!\r\n"
                           : "CALLER 7                 10:00:00   TOWN"
                             "                    2400 BAUD\r\n",
                node.disk.Contents("DISPLAY.BBS"));
      ExpectReadDownOnce(node.LogReads(), 200 * kRecordSize);
    }
  }
}

TEST(Scan, NeverReadsBeforeTheStartOfTheLog) {
  // Logons at records 2 and 1: no drop check below record 3, and the record
  // below record 1 counts as empty.
  Node node;
  node.disk.SetFile("CALLERS.LOG", Logon(1) + Logon(2));
  EXPECT_EQ(1, node.Scan(5));
  EXPECT_EQ((std::vector<ReadSpan>{{0, 128}}), node.LogReads());

  Node first_call;
  first_call.disk.SetFile("CALLERS.LOG", Logon(1));
  EXPECT_EQ(1, first_call.Scan(5));
  EXPECT_EQ("CALLER 1", first_call.console.screen().RowText(5).substr(0, 8));
}

TEST(Scan, ADeviceAsTheLogIsNotRead) {
  Node node;
  node.disk.SetDevice("CALLERS.LOG", Logon(1));
  EXPECT_EQ(0, node.Scan(5));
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

// The display file's lines, each without its CR LF.
std::vector<std::string> DisplayLines(const Node& node) {
  std::vector<std::string> lines;
  const std::string contents = node.disk.Contents("DISPLAY.BBS");
  for (std::size_t at = 0; at < contents.size();) {
    const std::size_t end = contents.find("\r\n", at);
    lines.push_back(contents.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string CallerLineOf(int number) {
  std::string line = "CALLER " + std::to_string(number);
  line.resize(25, ' ');
  return line + "10:00:00   TOWN                    2400 BAUD";
}

TEST(Scan, PassesOverHiddenCallers) {
  struct Case {
    const char* name;
    std::string log;
    float caller_count;
    std::vector<std::string> hidden_names;
    float want_shown_count;
    std::vector<std::string> want_lines;
  };
  const std::string kStats = Record("  stats");
  const std::string kDrop = Record("*** Carrier dropped");
  const Case kCases[] = {
      {"nobody hidden",
       Log(2, 5),
       2,
       {},
       2,
       {CallerLineOf(5), CallerLineOf(4), CallerLineOf(3)}},
      // Hidden callers use up none of the count: three lines still.
      {"two hidden, any letter case",
       Log(2, 5),
       2,
       {"caller 4", "CALLER 2"},
       2,
       {CallerLineOf(5), CallerLineOf(3), CallerLineOf(1)}},
      {"trailing spaces cut",
       Log(2, 3),
       5,
       {"CALLER 3"},
       2,
       {CallerLineOf(2), CallerLineOf(1)}},
      {"leading spaces count",
       Log(2, 3),
       5,
       {" CALLER 3"},
       3,
       {CallerLineOf(3), CallerLineOf(2), CallerLineOf(1)}},
      // Passed over one record, as any record without a logon: the record
      // below, itself a logon here, is examined next.
      {"one record down",
       Logon(1) + Logon(2),
       5,
       {"CALLER 2"},
       1,
       {CallerLineOf(1)}},
      // A logon after a dropped carrier, hidden: no drop report names it.
      {"dropped, not hidden",
       Log(1, 1) + kDrop + kStats + Logon(9),
       5,
       {},
       2,
       {"CALLER 9 DROPPED CARRIER!!", CallerLineOf(1)}},
      {"dropped, hidden",
       Log(1, 1) + kDrop + kStats + Logon(9),
       5,
       {"Caller 9"},
       1,
       {CallerLineOf(1)}},
      // Passed over before its layout is looked at: a name too long for a
      // caller line ends no run when it is hidden.
      {"too long a name, hidden",
       Log(1, 1) + Record("A NAME MUCH TOO LONG FOR A LINE on at 10:00:00 "
                          "from TOWN,  2400 BAUD"),
       5,
       {"a name much too long for a line"},
       1,
       {CallerLineOf(1)}},
  };
  for (const Case& c : kCases) {
    Node node;
    node.disk.SetFile("CALLERS.LOG", c.log);
    EXPECT_EQ(c.want_shown_count, node.Scan(c.caller_count, c.hidden_names))
        << c.name;
    EXPECT_EQ(c.want_lines, DisplayLines(node)) << c.name;
  }
}

TEST(Scan, WritesACallersEscapeBytesToTheDisplayFileAsQuestionMarks) {
  // ESC [ 2 J in a name clears the screen of whoever reads the display
  // file under ANSI.SYS; ESC in the place too.  The console keeps the byte
  // (it shows its glyph).
  const std::string name = "EVIL \x1b[2J";
  Node node;
  node.disk.SetFile(
      "CALLERS.LOG",
      Record(name + "X on at 10:00:00 from \x1b[0mTOWN,  2400 BAUD,N") +
          Record("*** Carrier dropped") + Record("  stats") +
          Record(name + " on at 11:00:00 from TOWN,  2400 BAUD,N"));
  EXPECT_EQ(2, node.Scan(5));
  EXPECT_EQ((std::vector<std::string>{
                "EVIL ?[2J DROPPED CARRIER!!",
                "EVIL ?[2JX               10:00:00   ?[0mTOWN"
                "                2400 BAUD"}),
            DisplayLines(node));
  const console::Screen& screen = node.console.screen();
  EXPECT_EQ(name + " dropped carrier ", screen.RowText(5).substr(0, 26));
  EXPECT_EQ(name + "X               10:00:00   \x1b[0mTOWN",
            screen.RowText(6).substr(0, 44));
}

TEST(Scan, StopsWhenTheConsoleListIsFull) {
  Node node;
  node.disk.SetFile("CALLERS.LOG", Log(0, 30));
  EXPECT_EQ(21, node.Scan(1000));
  EXPECT_EQ("CALLER 10 ", node.console.screen().RowText(25).substr(0, 10));
}

}  // namespace
}  // namespace callerlog
