#include "callerlog/caller_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_file_system.h"
#include "text/rights_for_tests.h"

namespace callerlog {
namespace {

constexpr int kLogFile = 1;

constexpr std::string_view kLogName = "CALLERS.LOG";
const std::string kZeroRecord(kRecordSize, '\0');

// Record n of a log whose records all differ: "RECORD 00042" and spaces.
std::string Numbered(int n) {
  char text[32];  // "RECORD " and any int, as -Wformat-truncation checks
  std::snprintf(text, sizeof text, "RECORD %05d", n);
  std::string record(text);
  record.resize(kRecordSize, ' ');
  return record;
}

std::string NumberedLog(int records) {
  std::string log;
  for (int n = 1; n <= records; ++n) log += Numbered(n);
  return log;
}

using ReadSpan = std::pair<std::int64_t, std::size_t>;  // offset, size

class CallerLogTest : public ::testing::Test {
 protected:
  void OpenLog(std::string_view bytes) {
    disk_.SetFile(kLogName, bytes);
    log_.Open(files_.Resolve(kLogName));
  }

  std::string Read(std::int64_t n) {
    return std::string(log_.ReadLogRecord(n, Position::kScanReadExamined));
  }

  std::vector<ReadSpan> Reads() const {
    std::vector<ReadSpan> spans;
    for (const auto& read : disk_.reads()) {
      if (read.name == kLogName) spans.emplace_back(read.offset, read.size);
    }
    return spans;
  }

  platform::MemoryFileSystem disk_;
  text::FileTable files_{disk_};
  bool has_rights_ = (text::DecideRights(disk_, files_), true);
  CallerLog log_{files_, kLogFile};
};

TEST_F(CallerLogTest, ReadsRecordsAsTheyAreWithZeroBytesBeyondTheEnd) {
  // Two whole records and a partial third of 40 bytes.
  const std::string partial(40, 'C');
  OpenLog(Numbered(1) + Numbered(2) + partial);
  EXPECT_EQ(168, log_.Length());
  struct Case {
    std::int64_t n;
    std::string want;
  };
  const Case kCases[] = {
      {3, partial + std::string(24, '\0')},
      {1, Numbered(1)},
      {2, Numbered(2)},
      {4, kZeroRecord},
      {1000, kZeroRecord},
      // Offsets past 2 and 4 GiB, and the last record a file can hold.
      {33554433, kZeroRecord},
      {67108865, kZeroRecord},
      {std::numeric_limits<std::int64_t>::max() / kRecordSize, kZeroRecord},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.want, Read(c.n)) << "record " << c.n;
  for (const auto& [offset, size] : Reads()) {
    EXPECT_LE(offset + static_cast<std::int64_t>(size), 168)
        << "read at " << offset << " of " << size;
  }
}

TEST_F(CallerLogTest, RefusesRecordNumbersOutOfRange) {
  log_.Open(files_.Resolve(kLogName));
  EXPECT_TRUE(disk_.Exists(kLogName)) << "a missing log is created";
  EXPECT_EQ(kZeroRecord, Read(1));
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  for (const std::int64_t n : {std::int64_t{0}, std::int64_t{-1}, -kLargest,
                               kLargest / kRecordSize + 1, kLargest}) {
    const auto failure =
        FailureOf([&] { log_.ReadLogRecord(n, Position::kScanReadBelow); });
    ASSERT_TRUE(failure) << "record " << n;
    EXPECT_EQ(63, failure->error_number) << "record " << n;
    EXPECT_EQ(static_cast<int>(Position::kScanReadBelow),
              failure->program_position)
        << "record " << n;
  }
  EXPECT_TRUE(Reads().empty()) << "an empty log needs no read";
}

TEST_F(CallerLogTest, StartsAtTheLengthInRecordsRoundedHalvesToEven) {
  struct Case {
    std::size_t length;
    std::int64_t want;
  };
  const Case kCases[] = {
      {0, 0},
      {31, 0},
      {32, 0},  // a partial record 1 of 32: odd
      {33, 1},
      {64, 1},
      {95, 1},
      {96, 2},  // a partial record 2 of 32 bytes: even, so examined
      {97, 2},
      {160, 2},
      {6432, 100},
      {6496, 102},
      // Past the old 16-bit limit of 2,097,120 bytes, without a change.
      {2097119, 32767},
      {2097120, 32768},
      {2097121, 32768},
      {2097184, 32768},
      {2097185, 32769},
  };
  for (const Case& c : kCases) {
    OpenLog(std::string(c.length, ' '));
    EXPECT_EQ(c.want, log_.LastRecord()) << "length " << c.length;
    files_.CloseFile(kLogFile, Position::kTrailerClose);
  }
}

TEST_F(CallerLogTest, FindsTheNewestLogonRecordAtOrBelowARecord) {
  // 300 records: logons at 3, 150, 236 (just below the first block, which
  // holds 237 to 300) and 299; a marker split over records 260 and 261.
  std::string log = NumberedLog(300);
  const auto put = [&log](std::int64_t n, int at, std::string_view text) {
    log.replace(static_cast<std::size_t>((n - 1) * kRecordSize + at),
                text.size(), text);
  };
  for (const std::int64_t n : {3, 150, 236, 299}) put(n, 20, "on at");
  put(260, 62, "on");
  put(261, 0, " at");
  OpenLog(log);
  struct Case {
    std::int64_t from;
    std::int64_t want;
  };
  const Case kCases[] = {{300, 299}, {299, 299}, {298, 236}, {236, 236},
                         {235, 150}, {149, 3},   {3, 3},     {2, 0},
                         {0, 0},     {-5, 0}};
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, log_.FindLogonRecord(c.from, Position::kScanReadExamined))
        << "from " << c.from;
  }
  // The record found is in memory: reading it reads nothing more.
  EXPECT_EQ(236, log_.FindLogonRecord(298, Position::kScanReadExamined));
  const std::size_t reads = Reads().size();
  EXPECT_EQ(log.substr(235 * kRecordSize, kRecordSize), Read(236));
  EXPECT_EQ(reads, Reads().size());
}

TEST_F(CallerLogTest, SearchesTheLogInBlocksEachByteOnce) {
  // No logon in 5,000 records: one search reads the whole log, from its end
  // down, each block right below the one before, and finds nothing.
  OpenLog(NumberedLog(5000));
  EXPECT_EQ(0, log_.FindLogonRecord(5000, Position::kScanReadExamined));
  std::int64_t next_end = 5000 * kRecordSize;
  for (const auto& [offset, size] : Reads()) {
    EXPECT_EQ(next_end, offset + static_cast<std::int64_t>(size));
    EXPECT_LE(size, kLargestBlockSize);
    next_end = offset;
  }
  EXPECT_EQ(0, next_end);
}

TEST_F(CallerLogTest, ReportsAFailedReadOfTheSearchWhereItWasAskedFor) {
  OpenLog(NumberedLog(1000));
  disk_.FailRead(3, ErrorNumber::kMediaError);
  const auto failure = FailureOf(
      [&] { log_.FindLogonRecord(1000, Position::kScanReadExamined); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(72, failure->error_number);
  EXPECT_EQ(static_cast<int>(Position::kScanReadExamined),
            failure->program_position);
}

TEST_F(CallerLogTest, ReadsBlocksThatEndAtTheRecordAskedFor) {
  OpenLog(NumberedLog(1000));
  // Record 900 brings in the 64 records from 837 to 900, and every one of
  // them comes from memory.
  for (int n = 900; n >= 837; --n) EXPECT_EQ(Numbered(n), Read(n));
  EXPECT_EQ((std::vector<ReadSpan>{{836 * 64, 4096}}), Reads());
  // The next block lies right below and is twice as long; the record at
  // the bottom of the last one stays in memory above it.
  EXPECT_EQ(Numbered(836), Read(836));
  EXPECT_EQ(Numbered(837), Read(837));
  EXPECT_EQ(Numbered(709), Read(709));
  EXPECT_EQ((std::vector<ReadSpan>{{836 * 64, 4096}, {708 * 64, 8192}}),
            Reads());
  // A record elsewhere starts again with a first block.
  EXPECT_EQ(Numbered(100), Read(100));
  EXPECT_EQ(Numbered(37), Read(37));
  EXPECT_EQ(ReadSpan(36 * 64, 4096), Reads().back());
  EXPECT_EQ(3u, Reads().size());
}

TEST_F(CallerLogTest, NeverUsesBytesAppendedAfterTheOpen) {
  // The board is writing record 4: 40 of its bytes are in when the log is
  // opened; the rest of it and two more records come while it is read.
  const std::string fourth = Numbered(4);
  OpenLog(NumberedLog(3) + fourth.substr(0, 40));
  disk_.Append(kLogName, fourth.substr(40) + Numbered(5) + Numbered(6));

  EXPECT_EQ(232, log_.Length());
  EXPECT_EQ(kZeroRecord, Read(6));
  EXPECT_EQ(kZeroRecord, Read(5));
  EXPECT_EQ(fourth.substr(0, 40) + std::string(24, '\0'), Read(4));
  EXPECT_EQ(Numbered(3), Read(3));
  for (const auto& [offset, size] : Reads()) {
    EXPECT_LE(offset + static_cast<std::int64_t>(size), 232)
        << "read at " << offset << " of " << size;
  }
}

TEST_F(CallerLogTest, WaitsForARecordTheBoardIsStillWriting) {
  // Record 4 is 40 bytes in at the open; in each pause the board writes
  // `growth` more bytes of the log.
  const std::string board_log = NumberedLog(400);
  struct Case {
    const char* what;
    std::size_t growth;
    std::int64_t length;  // the length the log is scanned at
    std::chrono::milliseconds most_waited;
  };
  const Case kCases[] = {
      {"left as it is", 0, 232, kFirstLookAgain},
      {"written 8 bytes at a time", 8, 256, kFirstLookAgain + 3 * kLookAgain},
      // A whole record in every pause: never a whole number of them.
      {"appended to without a pause", 64, 0,
       kFirstLookAgain + kLongestRecordWait},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::size_t written = 232;
    std::chrono::milliseconds waited{0};
    disk_.SetDuringPause(
        [&](std::string_view, std::chrono::milliseconds pause) {
          waited += pause;
          written = std::min(written + c.growth, board_log.size());
          disk_.SetFile(kLogName, board_log.substr(0, written));
        });
    OpenLog(board_log.substr(0, 232));
    const std::int64_t want =
        c.length != 0 ? c.length : static_cast<std::int64_t>(written);
    EXPECT_EQ(want, log_.Length());
    EXPECT_LE(waited, c.most_waited);
    if (c.growth == 0) {
      EXPECT_EQ(board_log.substr(192, 40) + std::string(24, '\0'), Read(4));
    } else {
      EXPECT_EQ(Numbered(4), Read(4));
    }
    files_.CloseFile(kLogFile, Position::kTrailerClose);
  }
}

TEST_F(CallerLogTest, ZeroFillsWhatAShrunkenLogNoLongerHolds) {
  const std::string log = NumberedLog(200);
  OpenLog(log);
  EXPECT_EQ(Numbered(200), Read(200));
  // Cut to three records and 10 bytes once the first block is in memory:
  // the next blocks read short, or nothing at all.
  disk_.SetFile(kLogName, log.substr(0, 3 * 64 + 10));
  EXPECT_EQ(kZeroRecord, Read(10));
  EXPECT_EQ(kZeroRecord, Read(5));
  EXPECT_EQ(Numbered(4).substr(0, 10) + std::string(54, '\0'), Read(4));
  EXPECT_EQ(Numbered(3), Read(3));
  EXPECT_EQ(
      (std::vector<ReadSpan>{{136 * 64, 4096}, {8 * 64, 8192}, {0, 8 * 64}}),
      Reads());
}

TEST_F(CallerLogTest, ReportsAFailedReadWhereItsRecordWasAskedFor) {
  OpenLog(NumberedLog(1000));
  disk_.FailRead(2, ErrorNumber::kMediaError);
  EXPECT_EQ(Numbered(900), Read(900));
  // From memory: no read to fail.
  EXPECT_EQ(Numbered(837),
            std::string(log_.ReadLogRecord(837, Position::kScanReadBelow)));
  const auto failure =
      FailureOf([&] { log_.ReadLogRecord(835, Position::kDropReadBelow); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(72, failure->error_number);
  EXPECT_EQ(static_cast<int>(Position::kDropReadBelow),
            failure->program_position);
}

}  // namespace
}  // namespace callerlog
