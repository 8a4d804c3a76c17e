#include "callerlog/backward_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "callerlog/caller_log.h"
#include "platform/memory_file_system.h"
#include "platform/recording_terminal.h"
#include "run/failure_for_tests.h"
#include "text/file_numbers.h"

namespace callerlog {
namespace {

const std::string kPad(80, ' ');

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

class ScanTest : public ::testing::Test {
 protected:
  ScanTest() : files_(file_system_), console_(terminal_) {
    files_.OpenOutput("DISPLAY.BBS", text::kDisplayFileNumber,
                      Position::kDisplayOpen);
  }

  float Scan(float caller_count) {
    return BackwardScan(
        files_, console_,
        files_.Resolve("CALLERS.LOG", text::kCallerLogFileNumber), caller_count,
        kPad);
  }

  // The record numbers read from the caller log, in order.
  std::vector<std::int64_t> RecordsRead() const {
    std::vector<std::int64_t> numbers;
    for (const auto& read : file_system_.reads()) {
      if (read.name != "CALLERS.LOG") continue;
      EXPECT_EQ(0, read.offset % kRecordSize);
      EXPECT_EQ(static_cast<std::size_t>(kRecordSize), read.size);
      numbers.push_back(read.offset / kRecordSize + 1);
    }
    return numbers;
  }

  platform::MemoryFileSystem file_system_;
  platform::RecordingTerminal terminal_;
  text::FileTable files_;
  console::Console console_;
};

TEST_F(ScanTest, ReadsOnlyTheRecordsItExamines) {
  // 1,000 event records below 5 logons: the scan reads none of the events
  // that lie below the stopping point.
  file_system_.SetFile("CALLERS.LOG", Log(1000, 5));
  EXPECT_EQ(2, Scan(2));
  // Each caller line: the logon, the record two below (the drop check) and
  // the record below (its continuation).
  const std::vector<std::int64_t> expected = {1010, 1008, 1009, 1008, 1006,
                                              1007, 1006, 1004, 1005};
  EXPECT_EQ(expected, RecordsRead());
}

TEST_F(ScanTest, NeverReadsBeforeTheStartOfTheLog) {
  // Logons at records 2 and 1: no drop check below record 3, and the record
  // below record 1 counts as empty.
  file_system_.SetFile("CALLERS.LOG", Logon(1) + Logon(2));
  EXPECT_EQ(1, Scan(5));
  const std::vector<std::int64_t> expected = {2, 1};
  EXPECT_EQ(expected, RecordsRead());

  file_system_.SetFile("CALLERS.LOG", Logon(1));
  files_.CloseFile(text::kCallerLogFileNumber, Position::kTrailerClose);
  EXPECT_EQ(1, Scan(5));
  EXPECT_EQ("CALLER 1", console_.screen().RowText(5).substr(0, 8));
}

TEST_F(ScanTest, StopsWhenTheConsoleListIsFull) {
  file_system_.SetFile("CALLERS.LOG", Log(0, 30));
  EXPECT_EQ(21, Scan(1000));
  EXPECT_EQ("CALLER 10 ", console_.screen().RowText(25).substr(0, 10));
}

TEST(CallerLog, RefusesRecordNumbersBelowOne) {
  platform::MemoryFileSystem file_system;
  text::FileTable files(file_system);
  CallerLog log(files);
  log.Open(files.Resolve("CALLERS.LOG", text::kCallerLogFileNumber));
  EXPECT_TRUE(file_system.Exists("CALLERS.LOG"));
  EXPECT_EQ(63, ErrorNumberOf([&] {
              log.ReadLogRecord(0, Position::kScanReadExamined);
            }));
  EXPECT_EQ(63, ErrorNumberOf([&] {
              log.ReadLogRecord(-1, Position::kScanReadExamined);
            }));
  EXPECT_EQ(std::string(64, '\0'),
            log.ReadLogRecord(1, Position::kScanReadExamined));
}

}  // namespace
}  // namespace callerlog
