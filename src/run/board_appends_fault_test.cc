// Whole runs while the board writes to the node's files: the caller log
// grows during the scan, the configuration and the header file grow while
// they are read item by item.  Done in-process and in a fixed order, with a
// file system that lets the board append just before one of the run's
// reads, instead of racing a real process.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "build_texts.h"
#include "console/console.h"
#include "platform/file_system.h"
#include "platform/memory_file_system.h"
#include "platform/recording_terminal.h"
#include "run/driver.h"
#include "run/failure_for_tests.h"
#include "text/file_table.h"

namespace run {
namespace {

// A MemoryFileSystem with hooks that run just before and just after every
// read, told which file is read, from which offset and (after) how many
// bytes came, so that a test can let the board append at exactly that
// moment.
class BoardFileSystem final : public platform::FileSystem {
 public:
  using BeforeRead =
      std::function<void(std::string_view name, std::int64_t offset)>;
  using AfterRead = std::function<void(
      std::string_view name, std::int64_t offset, std::size_t bytes_read)>;

  explicit BoardFileSystem(platform::MemoryFileSystem& disk) : disk_(disk) {}
  void SetBeforeRead(BeforeRead before_read) {
    before_read_ = std::move(before_read);
  }
  void SetAfterRead(AfterRead after_read) {
    after_read_ = std::move(after_read);
  }

  int OpenForReading(std::string_view name,
                     platform::OpenedFile* file) override {
    const int refusal = disk_.OpenForReading(name, file);
    if (refusal == 0) names_[file->handle] = std::string(name);
    return refusal;
  }
  int OpenForWriting(std::string_view name,
                     platform::OpenedFile* file) override {
    return disk_.OpenForWriting(name, file);
  }
  int CreateIfMissing(std::string_view name) override {
    return disk_.CreateIfMissing(name);
  }
  int ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t size,
             std::size_t* bytes_read) override {
    const auto name = names_.find(handle);
    if (before_read_ && name != names_.end())
      before_read_(name->second, offset);
    const int refusal = disk_.ReadAt(handle, offset, buffer, size, bytes_read);
    if (after_read_ && name != names_.end()) {
      after_read_(name->second, offset, *bytes_read);
    }
    return refusal;
  }
  int Write(int handle, std::string_view bytes,
            std::size_t* bytes_written) override {
    return disk_.Write(handle, bytes, bytes_written);
  }
  int Truncate(int handle, std::int64_t length) override {
    return disk_.Truncate(handle, length);
  }
  int Length(int handle, std::int64_t* length) override {
    return disk_.Length(handle, length);
  }
  int Close(int handle) override {
    names_.erase(handle);
    return disk_.Close(handle);
  }
  bool IsSameFile(int handle, int other_handle) override {
    return disk_.IsSameFile(handle, other_handle);
  }
  bool NamesSameFile(std::string_view name,
                     std::string_view other_name) override {
    return disk_.NamesSameFile(name, other_name);
  }

 private:
  platform::MemoryFileSystem& disk_;
  std::map<int, std::string> names_;
  BeforeRead before_read_;
  AfterRead after_read_;
};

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
    platform::RecordingTerminal terminal;
    console::Console console(terminal);
    text::FileTable files(board_);
    const auto failure = FailureOf([&] { run::Run({"1"}, files, console); });
    if (failure) ReportFailure(*failure, files, console);
    EXPECT_EQ(0u, disk_.open_count());
    return failure ? failure->error_number : 0;
  }

  platform::MemoryFileSystem disk_;
  BoardFileSystem board_{disk_};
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
  board_.SetBeforeRead([&](std::string_view name, std::int64_t) {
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
  board_.SetAfterRead(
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
  board_.SetAfterRead([&](std::string_view name, std::int64_t, std::size_t) {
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
  board_.SetBeforeRead([&](std::string_view name, std::int64_t offset) {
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
