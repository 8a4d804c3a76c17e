// Whole runs while the board writes to the node's files: the caller log
// grows during the scan, the configuration and the header file grow while
// they are read item by item.  Done in-process and in a fixed order, with
// the in-memory file system letting the board append just before or after
// one of the run's reads, instead of racing a real process.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_texts.h"
#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_file_system.h"
#include "run/driver.h"
#include "run/failure_path.h"
#include "run/node_for_tests.h"

namespace run {
namespace {

std::string Record(std::string text) {
  text.resize(64, ' ');
  return text;
}

std::string Logon(const std::string& name, const std::string& time) {
  return Record(name + " on at " + time + " from TOWN,  2400 BAUD,N");
}

std::string CallerLine(const std::string& name, const std::string& time) {
  std::string line = name;
  line.resize(25, ' ');
  return line + time + "   TOWN                    2400 BAUD";
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  return joined;
}

std::string Trailer() {
  return Lines(
      {build_texts::kFileCreditLine, build_texts::kFileContactLine, "{PB"});
}

const std::string kStats = Record("  Calls: 12  Security: 20");
const std::string kEvent = Record("*** Node 1 event");

class BoardAppendsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_.SetFile("TOLV1.CFG", Lines({"CALLERS.LOG", "DISPLAY.BBS",
                                      "HEADER.TXT", "10", "0"}));
    disk_.SetFile("HEADER.TXT", "TOP\r\n");
  }

  // Runs as main does; returns the error number, 0 after a normal end.
  int RunNode() {
    NodeRunProgress record;
    const auto failure =
        FailureOf([&] { run::Run({"1"}, node_.context(), {}, &record); });
    if (failure) ReportFailure(*failure, node_.context(), record);
    EXPECT_EQ(0u, disk_.open_count());
    return failure ? failure->error_number : 0;
  }

  NodeForTests node_;
  // Its read hooks let the board append at exactly the chosen moment.
  platform::MemoryFileSystem& disk_ = node_.disk;
};

TEST_F(BoardAppendsTest, RecordsAddedDuringTheScanAreNotSeen) {
  // Two logons, then the start of a third that the board is still writing:
  // 20 bytes, a partial record too short to be examined.
  const std::string logon = Logon("CAROL", "07:30:00");
  const std::string log = kEvent + kStats + Logon("ANNA", "06:12:44") + kStats +
                          Logon("BO", "07:00:01") + logon.substr(0, 20);
  disk_.SetFile("CALLERS.LOG", log);
  // Before the scan's first read the board finishes that logon and logs
  // two more callers.  The length was taken before: none of them is
  // listed, and the records from the starting one down are read where
  // they always were.
  const std::string added = logon.substr(20) + kStats +
                            Logon("NEWER", "08:00:00") + kStats +
                            Logon("NEWEST", "08:30:00");
  bool has_appended = false;
  disk_.SetBeforeRead([&](std::string_view name, std::int64_t) {
    if (name == "CALLERS.LOG" && !has_appended) {
      disk_.Append("CALLERS.LOG", added);
      has_appended = true;
    }
  });

  EXPECT_EQ(0, RunNode());
  EXPECT_TRUE(has_appended);
  EXPECT_EQ(Lines({"{NS", "TOP", CallerLine("BO", "07:00:01"),
                   CallerLine("ANNA", "06:12:44")}) +
                Trailer(),
            disk_.Contents("DISPLAY.BBS"));
  EXPECT_EQ(log + added, disk_.Contents("CALLERS.LOG"));
  const std::int64_t start_of_partial = 5 * 64;
  for (const auto& read : disk_.reads()) {
    if (read.name != "CALLERS.LOG") continue;
    EXPECT_LE(read.offset + static_cast<std::int64_t>(read.size),
              start_of_partial)
        << "read at " << read.offset << " of " << read.size;
  }
}

TEST_F(BoardAppendsTest, AConfigurationCompletedBetweenItemsIsRead) {
  // Three items, the last without a line end: reading it runs into the end
  // of the data.  Right then the board adds the two numbers, and the next
  // item reads them, since every item starts by filling the buffer again.
  disk_.SetFile("TOLV1.CFG", "CALLERS.LOG\r\nDISPLAY.BBS\r\nHEADER.TXT");
  disk_.SetFile("CALLERS.LOG", kEvent + kStats + Logon("ANNA", "06:12:44") +
                                   kStats + Logon("BO", "07:00:01"));
  bool has_appended = false;
  disk_.SetAfterRead(
      [&](std::string_view name, std::int64_t, std::size_t bytes_read) {
        if (name == "TOLV1.CFG" && bytes_read == 0 && !has_appended) {
          disk_.Append("TOLV1.CFG", "0,2\r\n");
          has_appended = true;
        }
      });

  EXPECT_EQ(0, RunNode());
  EXPECT_TRUE(has_appended);
  // A caller count of 0 lists one caller; two blank lines follow.
  EXPECT_EQ(
      Lines({"{NS", "TOP", CallerLine("BO", "07:00:01"), "", ""}) + Trailer(),
      disk_.Contents("DISPLAY.BBS"));
}

TEST_F(BoardAppendsTest, HeaderLinesAddedDuringTheCopyAreCopied) {
  disk_.SetFile("CALLERS.LOG", "");
  // After the copy's first look at the header, which found one line.
  bool has_appended = false;
  disk_.SetAfterRead([&](std::string_view name, std::int64_t, std::size_t) {
    if (name == "HEADER.TXT" && !has_appended) {
      disk_.Append("HEADER.TXT", "Recent callers, today\r\n");
      has_appended = true;
    }
  });

  EXPECT_EQ(0, RunNode());
  EXPECT_TRUE(has_appended);
  EXPECT_EQ("TOP\r\nRecent callers, today\r\n", disk_.Contents("HEADER.TXT"));
  // The comma splits the added line, as in any header.
  EXPECT_EQ(Lines({"{NS", "TOP", "Recent callers", "today"}) + Trailer(),
            disk_.Contents("DISPLAY.BBS"));
}

TEST_F(BoardAppendsTest, AnItemThatRunsOutGoesOnWithWhatIsAddedMeanwhile) {
  // Alone, spaces after the last line end fail with 62.  Here the board
  // adds a line just as the reader has used up its buffer on those
  // spaces: the buffer is filled again there, and the line is copied.
  disk_.SetFile("HEADER.TXT", "TOP\r\n   ");
  disk_.SetFile("CALLERS.LOG", "");
  const std::int64_t end = 8;
  bool has_appended = false;
  disk_.SetBeforeRead([&](std::string_view name, std::int64_t offset) {
    if (name == "HEADER.TXT" && offset == end && !has_appended) {
      disk_.Append("HEADER.TXT", "late\r\n");
      has_appended = true;
    }
  });

  EXPECT_EQ(0, RunNode());
  EXPECT_TRUE(has_appended);
  EXPECT_EQ(Lines({"{NS", "TOP", "late"}) + Trailer(),
            disk_.Contents("DISPLAY.BBS"));
}

}  // namespace
}  // namespace run
