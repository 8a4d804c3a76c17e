#include "text/file_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_file_system.h"
#include "text/rights_for_tests.h"
#include "text/text.h"
#include "text/text_value.h"

namespace text {
namespace {

using platform::MemoryFileSystem;

// The position given where a test has no other to tell apart. Where a call takes two positions and
// the test checks which one is reported, the one expected is a different constant, so that mixing
// them up shows.
constexpr Position kHere = Position::kHeaderReadItem;

// Byte 26, the end-of-data mark, is written \032 in the texts below: an
// octal escape stops after three digits, so "\032CD" is 26, 'C', 'D'.

// Shows control bytes, so that a failing case can be told apart.
std::string Shown(const std::string& bytes) {
  // Printable ASCII is copied as it is; each other byte becomes two hex digits in angle brackets,
  // so that byte 26 shows as <1A>: 26 >> 4 is 1, and 26 & 15 is 10, the digit A.
  std::string shown;
  for (char c : bytes) {
    // Where plain char is signed, byte FFh would be negative, and the shift below would then index
    // before the start of the digits.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte >= 127) {
      const char* hex = "0123456789ABCDEF";
      shown += "<";
      shown += hex[byte >> 4];
      shown += hex[byte & 15];
      shown += ">";
    } else {
      shown += c;
    }
  }
  return shown;
}

// The two ways a file is read item by item: as the header file is copied,
// and as the configuration's numbers.
constexpr auto kItems = &FileTable::ReadItem;
constexpr auto kNumberTexts = &FileTable::ReadNumberText;

// Any file is a list here.
constexpr platform::ContentTest kAnyList = {0, nullptr};

// Held, prepared and put in place, as a run writes its display file.
void WriteWhole(FileTable& files, int file_number,
                std::span<const OutputLine> lines, Position hold_at) {
  files.HoldOutput(file_number, hold_at);
  files.PrepareOutput(file_number, lines, hold_at);
  files.CommitOutput(file_number, lines, hold_at);
}

std::vector<long double> Values(const std::vector<std::string>& texts) {
  std::vector<long double> values;
  for (const std::string& text : texts) values.push_back(TextValue(text));
  return values;
}

class FileTableTest : public ::testing::Test {
 protected:
  // Every item of a file, read with `read` (kItems, kNumberTexts) until
  // AtEnd.
  std::vector<std::string> ReadAll(const std::string& contents,
                                   std::string (FileTable::*read)(int,
                                                                  Position)) {
    disk_.SetFile("IN", contents);
    files_.OpenInput(files_.Resolve("in"), 1, kHere, kHere);
    std::vector<std::string> items;
    while (!files_.AtEnd(1, kHere) && items.size() < 100) {
      items.push_back((files_.*read)(1, kHere));
    }
    files_.CloseFile(1, kHere);
    return items;
  }

  void SetUp() override { DecideRights(disk_, files_); }

  // The order of these two members matters: the table keeps a reference to the disk and closes its
  // files when destroyed. Members are destroyed in reverse order, so the disk outlives the table.
  MemoryFileSystem disk_;
  FileTable files_{disk_};
};

TEST_F(FileTableTest, ReadsItemsByTheItemRules) {
  struct Case {
    std::string contents;
    std::vector<std::string> items;
  };
  const std::string k300(300, 'x');
  const std::string k127(127, 'a');
  const Case kCases[] = {
      {"FIRST, SECOND\r\n", {"FIRST", "SECOND"}},
      {"   A B  \r\nC\r\n", {"A B  ", "C"}},
      {"    \r\nX\r\n", {"", "X"}},
      {"A,,B,", {"A", "", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"\r\n\r\n", {"", ""}},
      {"A\r\n\r\n", {"A", ""}},
      {"A\tB\t\r\n\tC\r\n", {"AB", "C"}},
      {"ONE\nTWO\nTHREE\n", {"ONETWOTHREE"}},
      {"A\nB,C\n", {"AB", "C"}},
      {"A\"B\",C\r\n", {"A\"B\"", "C"}},
      {std::string("\x00\xff\x80\x1b[2J\r\n", 9),
       {std::string("\x00\xff\x80\x1b[2J", 7)}},
      // Quoted items.
      {"\"a, b\r\nc\td\032\"\r\nNEXT\r\n", {"a, b\r\nc\td\032", "NEXT"}},
      {"  \"  Recent callers, newest first\"\r\n",
       {"  Recent callers, newest first"}},
      {"\"\"\r\nX\r\n", {"", "X"}},
      {"\"A\" \t\n,B\r\n", {"A", "B"}},
      {"\"A\"  \r\nB\r\n", {"A", "B"}},
      {"\"A\"B\r\n", {"A", "B"}},
      {"\"A\"\r\r\nB\r\n", {"A", "", "B"}},
      // Only one line feed goes with the CR: a second one starts the next
      // item, so the quote after it is an ordinary byte.
      {"\"A\"\r\n\n", {"A", ""}},
      {"\"A\"\r\n\n\"B\"", {"A", "\"B\""}},
      {"\"ABC, D", {"ABC, D"}},
      // Byte 26 ends the data.
      {"AB\032CD\r\n", {"AB"}},
      {"A\r\n\032", {"A"}},
      {"A,\032,B", {"A"}},
      // Across the 128-byte buffer.
      {k300 + ",Y", {k300, "Y"}},
      {"\"" + k300 + "\",Y", {k300, "Y"}},
      {k127 + "\r\nB\r\n", {k127, "B"}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.items, ReadAll(c.contents, kItems))
        << "contents: " << Shown(c.contents);
  }
}

TEST_F(FileTableTest, ReadsNumbersSeparatedByCommasSpacesOrLineEnds) {
  struct Case {
    std::string contents;
    std::vector<long double> numbers;
  };
  const std::string kZeros(254, '0');
  const Case kCases[] = {
      {"10 20\r\n", {10, 20}},
      {"10,,20\r\n", {10, 0, 20}},
      {"WORD\r\n", {0}},
      {"1O\r\n", {1}},
      {"10 , 20\r\n", {10, 20}},
      {"3 \t\n,4", {3, 4}},
      {"  12  \r\n34", {12, 34}},
      {"1\t2\n3\r\n", {123}},
      {"12\r\r\n34\r\n", {12, 0, 34}},
      {"5\r\n\n", {5, 0}},
      {"-1.5E1,&H10\r\n", {-15, 16}},
      {"\"5\"\r\n", {0}},
      {"7\0328", {7}},
      // 255 bytes make a number; a double quote right after it is dropped.
      {kZeros + "7\" ,9\r\n", {7, 9}},
      {kZeros + "78\r\n", {7, 8}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.numbers, Values(ReadAll(c.contents, kNumberTexts)))
        << "contents: " << Shown(c.contents);
  }
}

TEST_F(FileTableTest, NumberTextIsWhatTheNumberIsReadFrom) {
  // The text keeps what the number's value leaves out: a letter O typed
  // for a 0, the quotes.
  struct Case {
    std::string contents;
    std::vector<std::string> texts;
  };
  const std::string kZeros(254, '0');
  const Case kCases[] = {
      {"1O\r\n", {"1O"}},
      {"10 20\r\n", {"10", "20"}},
      {"10,,20\r\n", {"10", "", "20"}},
      {"1\t2\n3\r\n", {"123"}},
      {"\"5\"\r\n", {"\"5\""}},
      {"7\0328", {"7"}},
      {kZeros + "78\r\n", {kZeros + "7", "8"}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.texts, ReadAll(c.contents, kNumberTexts))
        << "contents: " << Shown(c.contents);
  }
}

// AtEnd looks only at the next byte and skips nothing, so a lone space, tab or line feed counts as
// data still to be read.
TEST_F(FileTableTest, AtEndOnlyWhenNothingOrByte26IsLeft) {
  struct Case {
    std::string contents;
    bool is_at_end;
  };
  const Case kCases[] = {
      {"", true},    {"\032", true}, {"\032X", true}, {" ", false},
      {"\t", false}, {"\n", false},  {"\r\n", false}, {"X", false},
  };
  for (const Case& c : kCases) {
    disk_.SetFile("IN", c.contents);
    files_.OpenInput(files_.Resolve("IN"), 1, kHere, kHere);
    // Asked twice on purpose: had the first call taken the X of "X", the second would find nothing
    // left and answer true.
    EXPECT_EQ(c.is_at_end, files_.AtEnd(1, kHere)) << Shown(c.contents);
    // Nothing was consumed.
    EXPECT_EQ(c.is_at_end, files_.AtEnd(1, kHere)) << Shown(c.contents);
    files_.CloseFile(1, kHere);
  }
}

TEST_F(FileTableTest, NoDataLeftIs62AndByte26StaysUnread) {
  // In the cases with spaces the read skips them before it finds that no data, or a byte 26, is
  // next.
  const std::string kContents[] = {"", "   ", "\032", "  \032A"};
  for (const std::string& contents : kContents) {
    disk_.SetFile("IN", contents);
    files_.OpenInput(files_.Resolve("IN"), 1, kHere, kHere);
    EXPECT_EQ(62, ErrorNumberOf([&] { files_.ReadItem(1, kHere); }))
        << Shown(contents);
    // Runs on the same open file after ReadItem has failed. Had that failure consumed the byte 26
    // in "  \032A", this call would return "A" instead of failing.
    EXPECT_EQ(62, ErrorNumberOf([&] { files_.ReadNumberText(1, kHere); }))
        << Shown(contents);
    files_.CloseFile(1, kHere);
  }

  // Spaces after the last line end: not at the end, yet no item.
  disk_.SetFile("IN", "A\r\n   ");
  files_.OpenInput(files_.Resolve("IN"), 1, kHere, kHere);
  EXPECT_EQ("A", files_.ReadItem(1, kHere));
  // A false answer doesn't promise an item: a loop of the form "until AtEnd, ReadItem" ends in
  // error 62 on a file whose last line holds only spaces.
  EXPECT_FALSE(files_.AtEnd(1, kHere));
  std::optional<RunFailure> failure =
      FailureOf([&] { files_.ReadItem(1, kHere); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(62, failure->error_number);
  EXPECT_EQ(static_cast<int>(kHere), failure->program_position);
  files_.CloseFile(1, kHere);

  // A 26 in the middle of a line ends the data for good.
  disk_.SetFile("IN", "AB\032CD\r\n");
  files_.OpenInput(files_.Resolve("IN"), 1, kHere, kHere);
  EXPECT_EQ("AB", files_.ReadItem(1, kHere));
  EXPECT_TRUE(files_.AtEnd(1, kHere));
  EXPECT_EQ(62, ErrorNumberOf([&] { files_.ReadItem(1, kHere); }));
  // The failed read in between hasn't moved past the byte 26, so CD stays out of reach.
  EXPECT_TRUE(files_.AtEnd(1, kHere));
}

TEST_F(FileTableTest, ItemLongerThanTheLongestTextIs15) {
  const std::string kLongest(MaxTextLength, 'x');
  EXPECT_EQ(std::vector<std::string>{kLongest},
            ReadAll(kLongest + "\r\n", kItems));
  for (const std::string& contents :
       {kLongest + "y\r\n", "\"" + kLongest + "y\"", kLongest + "\t\ty"}) {
    disk_.SetFile("IN", contents);
    files_.OpenInput(files_.Resolve("IN"), 1, kHere, kHere);
    EXPECT_EQ(15, ErrorNumberOf([&] { files_.ReadItem(1, kHere); }))
        << Shown(contents.substr(0, 1)) << "... of " << contents.size();
    files_.CloseFile(1, kHere);
  }
}

TEST_F(FileTableTest, ReadsAgainFromTheFileAtEveryItem) {
  // Data another program adds after the end is seen.
  disk_.SetFile("IN", "A,");
  files_.OpenInput(files_.Resolve("IN"), 1, kHere, kHere);
  EXPECT_EQ("A", files_.ReadItem(1, kHere));
  // True here isn't final: once data has been appended the same open file answers false, because
  // AtEnd looks at the file again.
  EXPECT_TRUE(files_.AtEnd(1, kHere));
  disk_.Append("IN", "B\r\n");
  EXPECT_FALSE(files_.AtEnd(1, kHere));
  EXPECT_EQ("B", files_.ReadItem(1, kHere));
  EXPECT_TRUE(files_.AtEnd(1, kHere));
  files_.CloseFile(1, kHere);

  // So is a change to bytes the buffer already held, read at the position
  // of the next byte.
  disk_.SetFile("IN", "A,B,C");
  files_.OpenInput(files_.Resolve("IN"), 1, kHere, kHere);
  EXPECT_EQ("A", files_.ReadItem(1, kHere));
  // The first read asked for 128 bytes and so already took in the B. Getting X shows that those
  // buffered bytes are given up when the next item is read.
  disk_.SetFile("IN", "A,X,C");
  EXPECT_EQ("X", files_.ReadItem(1, kHere));
  // Guards the calls of back() below, which need at least one recorded read.
  ASSERT_FALSE(disk_.reads().empty());
  // A and its comma were bytes 0 and 1, so the refill starts at 2. It asks for a full buffer even
  // though only three bytes remain.
  EXPECT_EQ(2, disk_.reads().back().offset);
  EXPECT_EQ(128u, disk_.reads().back().size);
}

// The exception to refilling at each item: for a device, bytes already in the buffer are used up
// before more are asked for.
TEST_F(FileTableTest, DeviceIsReadOnlyWhenTheBufferIsUsedUp) {
  // A device hands out each byte once, so a refill before each item would
  // lose the rest of the buffer.
  disk_.SetDevice("PORT", "A,B,C");
  files_.OpenInput(files_.Resolve("PORT"), 1, kHere, kHere);
  std::vector<std::string> items;
  while (!files_.AtEnd(1, kHere) && items.size() < 10) {
    items.push_back(files_.ReadItem(1, kHere));
  }
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), items);
  // LengthAtOpen also answers for a file opened by item, not only for one opened by record.
  EXPECT_EQ(0, files_.LengthAtOpen(1, kHere));
}

TEST_F(FileTableTest, NameRulesInTheirOrder) {
  disk_.SetFile("IN", "x");
  disk_.SetFile("LOCKED", "x");
  disk_.FailOpensOf("LOCKED", ErrorNumber::kSharingConflict);
  files_.OpenInput(files_.Resolve("IN"), 1, kHere, kHere);
  using Open = std::function<void(FileTable&, const FileName&, int)>;
  const Open kInput = [](FileTable& files, const FileName& name, int number) {
    files.OpenInput(name, number, kHere, kHere);
  };
  const Open kOutput = [](FileTable& files, const FileName& name, int number) {
    files.OpenOutput(name, number, kHere, kAnyList, {}, kHere);
  };
  const Open kRecords = [](FileTable& files, const FileName& name, int number) {
    files.OpenRecordInput(name, number, kHere, kHere);
  };
  struct Case {
    const char* what;
    Open open;
    std::string name;
    int file_number;
    int error_number;
  };
  const Case kCases[] = {
      {"empty", kInput, "", 2, 64},
      {"star", kOutput, "A*.BBS", 2, 64},
      {"question mark", kRecords, "LOG?", 2, 64},
      {"64 before 55", kInput, "*", 1, 64},
      {"already open", kInput, "IN", 1, 55},
      {"55 before 54", kOutput, "LPT1:", 1, 55},
      {"device, small letters", kInput, "cons:", 2, 54},
      {"device", kOutput, "LPT1:", 2, 54},
      {"device for records", kRecords, "com1:x", 2, 54},
      {"missing", kInput, "MISSING", 2, 53},
      {"refused", kInput, "locked", 2, 70},
      {"refused", kOutput, "locked", 2, 70},
      {"refused", kRecords, "locked", 2, 70},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.error_number, ErrorNumberOf([&] {
                c.open(files_, files_.Resolve(c.name), c.file_number);
              }))
        << c.what << ": \"" << c.name << "\" as " << c.file_number;
  }
  // None of the refused opens left number 2 behind.
  files_.OpenInput(files_.Resolve("in"), 2, kHere, kHere);
  EXPECT_EQ(2u, disk_.open_count());
  EXPECT_TRUE(disk_.changed_names().empty());
}

TEST_F(FileTableTest, NameIsCutAndUpperCasedBeforeTheFileSystemSeesIt) {
  // The "*" falls beyond the 255 bytes kept.
  const std::string kName = std::string(255, 'n') + "*";
  files_.OpenOutput(files_.Resolve(kName), 2, kHere, kAnyList, {}, kHere);
  files_.CreateOutput(2, kHere);
  files_.CloseFile(2, kHere);
  EXPECT_TRUE(disk_.Exists(std::string(255, 'N')));

  disk_.SetFile("TOLV1.CFG", "A\r\n");
  files_.OpenInput(files_.Resolve("tolv1.cfg"), 1, kHere, kHere);
  EXPECT_EQ("A", files_.ReadItem(1, kHere));
}

TEST_F(FileTableTest, WrongNumberOrDirectionIs52Or54) {
  disk_.SetFile("IN", "1\r\n");
  disk_.SetFile("LOG", "record");
  files_.OpenInput(files_.Resolve("IN"), 1, kHere, kHere);
  files_.OpenOutput(files_.Resolve("OUT"), 2, kHere, kAnyList, {}, kHere);
  files_.OpenRecordInput(files_.Resolve("LOG"), 3, kHere, kHere);
  char buffer[64];
  const OutputLine kLines[] = {{"X", kHere}};
  struct Case {
    const char* what;
    int file_number;
    std::function<void(int)> use;
    int error_number;
  };
  const Case kCases[] = {
      {"item", 9, [&](int n) { files_.ReadItem(n, kHere); }, 52},
      {"number", 9, [&](int n) { files_.ReadNumberText(n, kHere); }, 52},
      {"end", 9, [&](int n) { files_.AtEnd(n, kHere); }, 52},
      {"whole", 9, [&](int n) { WriteWhole(files_, n, kLines, kHere); }, 52},
      {"length", 9, [&](int n) { files_.LengthAtOpen(n, kHere); }, 52},
      {"record", 9, [&](int n) { files_.ReadAt(n, 0, buffer, 64, kHere); }, 52},
      {"item", 2, [&](int n) { files_.ReadItem(n, kHere); }, 54},
      {"number", 2, [&](int n) { files_.ReadNumberText(n, kHere); }, 54},
      {"end", 2, [&](int n) { files_.AtEnd(n, kHere); }, 54},
      {"whole", 1, [&](int n) { WriteWhole(files_, n, kLines, kHere); }, 54},
      {"record", 1, [&](int n) { files_.ReadAt(n, 0, buffer, 64, kHere); }, 54},
      {"item", 3, [&](int n) { files_.ReadItem(n, kHere); }, 54},
      {"whole", 3, [&](int n) { WriteWhole(files_, n, kLines, kHere); }, 54},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.error_number, ErrorNumberOf([&] { c.use(c.file_number); }))
        << c.what << " on file number " << c.file_number;
  }
  // The files are untouched by the refusals.
  EXPECT_EQ("1", files_.ReadNumberText(1, kHere));
  files_.CloseAll(kHere);
  EXPECT_EQ("", disk_.Contents("OUT"));
  EXPECT_EQ("record", disk_.Contents("LOG"));
}

TEST_F(FileTableTest, WritesTheLinesWholeInOneWriteOnceHeld) {
  disk_.SetFile("RECENT.BBS", "yesterday's list, longer than today's\r\n");
  const FileName recent = files_.Resolve("recent.bbs");
  files_.OpenOutput(recent, 2, kHere, kAnyList, {}, kHere);
  // Opening leaves it as it is, neither held nor emptied.
  EXPECT_EQ("yesterday's list, longer than today's\r\n",
            disk_.Contents("RECENT.BBS"));
  EXPECT_TRUE(disk_.held_names().empty());

  const OutputLine lines[] = {
      {"{NS", kHere},
      {"", kHere},
      {std::string("  X,\"Y\"\t\032\x00  ", 12), kHere},
  };
  WriteWhole(files_, 2, lines, kHere);
  const std::string kWhole("{NS\r\n\r\n  X,\"Y\"\t\032\x00  \r\n", 21);
  EXPECT_EQ(kWhole, disk_.Contents("RECENT.BBS"));
  EXPECT_EQ(std::vector<std::string>{"RECENT.BBS"}, disk_.held_names());
  // One write, so that the file is never seen in part; the same file.
  ASSERT_EQ(1u, disk_.writes().size());
  EXPECT_EQ(kWhole, disk_.writes().front().bytes);
  EXPECT_EQ(recent.host.identity, files_.IdentityOf(2, kHere));
  files_.CloseFile(2, kHere);
  EXPECT_EQ(kWhole, disk_.Contents("RECENT.BBS"));
}

TEST_F(FileTableTest, OutputThatIsAnInputIsRefusedAndLeftAsItWas) {
  disk_.SetFile("CALLERS.LOG", "the board's records");
  disk_.SetFile("OUT", "yesterday");
  const FileName log = files_.Resolve("CALLERS.LOG");
  const FileName other = files_.Resolve("OUT");
  // The display file's name leads to the log, as a link renamed onto it
  // after the names were compared would make it do.
  FileName display = files_.Resolve("OUT");
  display.host.path = "CALLERS.LOG";
  const platform::FileIdentity inputs[] = {other.host.identity,
                                           log.host.identity};
  constexpr Position kInputs = Position::kDisplayIsAnInput;
  const std::optional<RunFailure> failure = FailureOf(
      [&] { files_.OpenOutput(display, 2, kHere, kAnyList, inputs, kInputs); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(70, failure->error_number);
  EXPECT_EQ(static_cast<int>(kInputs), failure->program_position);
  EXPECT_EQ("the board's records", disk_.Contents("CALLERS.LOG"));
  EXPECT_TRUE(disk_.held_names().empty());
  EXPECT_EQ(0u, disk_.open_count());
  EXPECT_TRUE(disk_.changed_names().empty());
}

TEST_F(FileTableTest, AHeldFileThatIsNowAnInputIsRefusedAndLeftAsItWas) {
  disk_.SetFile("HEAD.TXT", "the header");
  disk_.SetFile("OUT", "{NS\r\nyesterday\r\n");
  const platform::FileIdentity inputs[] = {
      files_.Resolve("HEAD.TXT").host.identity};
  constexpr Position kInputs = Position::kDisplayIsAnInput;
  files_.OpenOutput(files_.Resolve("OUT"), 2, kHere, kAnyList, inputs, kInputs);
  // Another program puts the header under the display file's name between
  // the open and the hold.
  disk_.LinkAs("OUT", "HEAD.TXT");
  const std::optional<RunFailure> failure =
      FailureOf([&] { files_.HoldOutput(2, kHere); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(70, failure->error_number);
  EXPECT_EQ(static_cast<int>(kInputs), failure->program_position);
  files_.CloseAllQuietly();
  EXPECT_EQ("the header", disk_.Contents("HEAD.TXT"));
  EXPECT_TRUE(disk_.changed_names().empty());
}

TEST_F(FileTableTest, ANameIsLookedUpOnce) {
  disk_.SetFile("TOLV1.CFG", "x");
  const FileName config = files_.Resolve("tolv1.cfg");
  EXPECT_EQ("tolv1.cfg", config.given);
  EXPECT_EQ("TOLV1.CFG", config.host.path);
  EXPECT_TRUE(config.host.exists);
  // The open uses what the lookup found, even when the name has moved on.
  disk_.SetFile("ELSEWHERE", "y");
  FileName moved = files_.Resolve("elsewhere");
  // The two files hold different letters, so reading x below shows that the open went by the
  // stored path and didn't look the name up again.
  moved.host.path = "TOLV1.CFG";
  files_.OpenInput(moved, 1, kHere, kHere);
  EXPECT_EQ("x", files_.ReadItem(1, kHere));
  // A name the rules refuse is no file, and is looked up nowhere.
  const FileName bad = files_.Resolve("A*");
  // The refusal is only noted here; an open with this name would raise it.
  EXPECT_EQ(64, bad.name_refusal);
  EXPECT_TRUE(bad.host.path.empty());
  // Even compared with itself, a refused name isn't the same file, as there is no file to be the
  // same.
  EXPECT_FALSE(FileTable::NameTheSameFile(bad, bad));
  EXPECT_TRUE(FileTable::NameTheSameFile(config, files_.Resolve("TOLV1.CFG")));
  EXPECT_FALSE(FileTable::NameTheSameFile(config, files_.Resolve("ELSEWHERE")));
}

TEST_F(FileTableTest, ReadingAFileOpenForWritingIs70) {
  // A header named as the display file would be read as the display file
  // is about to be written.
  disk_.SetFile("OUT", "");
  files_.OpenOutput(files_.Resolve("OUT"), 2, kHere, kAnyList, {}, kHere);
  constexpr Position kWritten = Position::kHeaderIsTheDisplayFile;
  const std::optional<RunFailure> failure = FailureOf(
      [&] { files_.OpenInput(files_.Resolve("out"), 3, kHere, kWritten); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(70, failure->error_number);
  EXPECT_EQ(static_cast<int>(kWritten), failure->program_position);
  EXPECT_EQ(1u, disk_.open_count());
  // Once the writing is done it reads like any file.
  const OutputLine lines[] = {{"{NS", kHere}};
  WriteWhole(files_, 2, lines, kHere);
  files_.CloseFile(2, kHere);
  files_.OpenInput(files_.Resolve("OUT"), 3, kHere, kWritten);
  EXPECT_EQ("{NS", files_.ReadItem(3, kHere));
}

TEST_F(FileTableTest, AShortWriteKeepsTheOldTextAndNamesItsLine) {
  constexpr Position kFirst = Position::kDisplayOpeningMarker;
  constexpr Position kSecond = Position::kScanWriteCallerLine;
  const OutputLine lines[] = {{"AB", kFirst}, {"CDEFG", kSecond}};
  struct Case {
    std::size_t free_space;
    Position where;
  };
  const Case kCases[] = {{0, kFirst}, {3, kFirst}, {4, kSecond}, {10, kSecond}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.free_space);
    MemoryFileSystem disk;
    disk.SetFile("OUT", "yesterday");
    FileTable files(disk);
    DecideRights(disk, files);
    files.OpenOutput(files.Resolve("OUT"), 2, kHere, kAnyList, {}, kHere);
    disk.SetFreeSpace(c.free_space);
    const std::optional<RunFailure> failure =
        FailureOf([&] { WriteWhole(files, 2, lines, kHere); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(61, failure->error_number);
    EXPECT_EQ(static_cast<int>(c.where), failure->program_position);
    files.CloseAllQuietly();
    EXPECT_EQ("yesterday", disk.Contents("OUT"));
    EXPECT_EQ(0u, disk.open_count());
  }
}

TEST_F(FileTableTest, ARefusedHoldLeavesTheFileAsItWas) {
  disk_.SetFile("OUT", "yesterday");
  files_.OpenOutput(files_.Resolve("OUT"), 2, kHere, kAnyList, {}, kHere);
  disk_.FailHoldsOf("OUT", ErrorNumber::kSharingConflict);
  const OutputLine lines[] = {{"{NS", kHere}};
  const std::optional<RunFailure> failure =
      FailureOf([&] { WriteWhole(files_, 2, lines, Position::kDisplayOpen); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(70, failure->error_number);
  EXPECT_EQ(static_cast<int>(Position::kDisplayOpen),
            failure->program_position);
  EXPECT_EQ("yesterday", disk_.Contents("OUT"));
}

TEST_F(FileTableTest, RecordInputCreatesAMissingFileAndReadsWhereAsked) {
  files_.OpenRecordInput(files_.Resolve("logs\\callers.log"), 1, kHere, kHere);
  EXPECT_TRUE(disk_.Exists("LOGS\\CALLERS.LOG"));
  EXPECT_EQ("", disk_.Contents("LOGS\\CALLERS.LOG"));
  EXPECT_EQ(0, files_.LengthAtOpen(1, kHere));
  files_.CloseAll(kHere);

  std::string log;
  for (int i = 0; i < 100; ++i) log.push_back(static_cast<char>('0' + i % 64));
  disk_.SetFile("CALLERS.LOG", log);
  const std::size_t reads_before = disk_.reads().size();
  files_.OpenRecordInput(files_.Resolve("CALLERS.LOG"), 1, kHere, kHere);
  EXPECT_EQ(100, files_.LengthAtOpen(1, kHere));
  char record[64];
  EXPECT_EQ(36u, files_.ReadAt(1, 64, record, 64, kHere));
  EXPECT_EQ(log.substr(64), std::string(record, 36));
  EXPECT_EQ(0u, files_.ReadAt(1, 128, record, 64, kHere));
  // The length is the one taken at the open.
  disk_.Append("CALLERS.LOG", std::string(28, 'z'));
  EXPECT_EQ(100, files_.LengthAtOpen(1, kHere));

  ASSERT_EQ(reads_before + 2, disk_.reads().size());
  EXPECT_EQ(64, disk_.reads()[reads_before].offset);
  EXPECT_EQ(64u, disk_.reads()[reads_before].size);
  // An existing log is opened, never written.
  EXPECT_EQ((std::set<std::string, std::less<>>{"LOGS\\CALLERS.LOG"}),
            disk_.changed_names());
}

TEST_F(FileTableTest, CloseOfANumberNotOpenIsNoFailureAndCloseAllClosesAll) {
  files_.CloseFile(7, kHere);
  disk_.SetFile("IN", "x");
  files_.OpenInput(files_.Resolve("IN"), 1, kHere, kHere);
  files_.OpenOutput(files_.Resolve("OUT"), 2, kHere, kAnyList, {}, kHere);
  files_.OpenRecordInput(files_.Resolve("LOG"), 3, kHere, kHere);
  files_.CloseAll(kHere);
  EXPECT_EQ(0u, disk_.open_count());
  files_.OpenInput(files_.Resolve("IN"), 1, kHere, kHere);  // free again

  {
    FileTable other(disk_);
    DecideRights(disk_, other);
    other.OpenOutput(other.Resolve("OTHER"), 1, kHere, kAnyList, {}, kHere);
  }
  EXPECT_EQ(1u, disk_.open_count());
}

}  // namespace
}  // namespace text
