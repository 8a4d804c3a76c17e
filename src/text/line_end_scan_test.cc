#include "text/line_end_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_file_system.h"
#include "text/file_table.h"
#include "text/rights_for_tests.h"

namespace text {
namespace {

LineEndScan Scanned(const std::string& bytes, std::size_t piece) {
  LineEndScan scan;
  // A piece must be at least 1, or the loop would not advance; substr cuts the last piece to what
  // is left.
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    scan.Take(std::string_view(bytes).substr(at, piece));
  }
  return scan;
}

// Whether reading the items of `bytes` to the end, as the header is copied,
// fails with error 62.
bool ReadingFailsWith62(const std::string& bytes) {
  platform::MemoryFileSystem disk;
  disk.SetFile("IN", bytes);
  FileTable files(disk);
  DecideRights(disk, files);
  files.OpenInput(files.Resolve("IN"), 3, Position::kHeaderOpen,
                  Position::kHeaderOpen);
  return ErrorNumberOf([&] {
           while (!files.AtEnd(3, Position::kHeaderAtEnd)) {
             files.ReadItem(3, Position::kHeaderReadItem);
           }
         }) == 62;
}

TEST(LineEndScan, CountsEveryBareLineFeedAndThoseThatJoinLines) {
  struct Case {
    std::string bytes;
    int bare;
    int joining;
  };
  // In "A\n\n \n\t\r\n" the last line feed belongs to its CR, so 3 are bare; only blanks follow
  // the A, so all 3 are at the end and 3 - 3 = 0 join.
  const Case kCases[] = {
      {"LOG\r\nDISPLAY\r\nHEADER\r\n10\r\n2\r\n", 0, 0},
      {"LOG\nDISPLAY\nHEADER\n10\n2\n", 5, 4},
      {"LOG\r\nDISPLAY\nHEADER\r\n", 1, 1},
      {"LOG,DISPLAY,HEADER,10,2\n", 1, 0},
      {"A\n\n \n\t\r\n", 3, 0},
      {"A\nB\x1a\nC\nD\n", 1, 1},
      {"\nA", 1, 1},
      {"A\r\n\n", 1, 0},
      {"", 0, 0},
  };
  for (const Case& c : kCases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
      const LineEndScan scan = Scanned(c.bytes, piece);
      EXPECT_EQ(c.bare, scan.bare_line_feeds())
          << ::testing::PrintToString(c.bytes) << " in pieces of " << piece;
      EXPECT_EQ(c.joining, scan.joining_line_feeds())
          << ::testing::PrintToString(c.bytes) << " in pieces of " << piece;
    }
  }
}

TEST(LineEndScan, TellsSpacesAfterTheLastLineEndAsTheItemReaderFindsThem) {
  // In "A\r\n\n " the bare line feed is no space, so it begins an item that then holds the last
  // space: no failure.
  const std::string kCases[] = {
      "Top\r\n",  "Top\r\n   ",  "Top\r\n  \x1a more", "   ",      "",
      "Top   ",   "Top\r  ",     "Top\r\n \n",         "Top\n  ",  "A\r\n\r\n ",
      "A\r\n \t", "A\r\n  \r\n", "A\r\n\n ",           "\x1a  ",   "A,  ",
      "A,\n  ",   "A, B",        "\"A\"\r\n  ",        "\"A\"   ",
  };
  for (const std::string& bytes : kCases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
      EXPECT_EQ(ReadingFailsWith62(bytes),
                Scanned(bytes, piece).ends_in_spaces())
          << ::testing::PrintToString(bytes) << " in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace text
