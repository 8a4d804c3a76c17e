#include "run/likely_mistakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/node_check.h"
#include "run/node_for_tests.h"

namespace check {
namespace {

using run::ExitStatus;

std::string Record(const std::string& text) {
  std::string record = text;
  record.resize(64, ' ');
  return record;
}

const std::string kLog =
    Record("AL on at 21:47:09 from TOWN,  2400 BAUD,N") + Record("") +
    Record("BO on at 21:48:09 from CITY,  2400 BAUD,N") + Record("");

const char kGoodConfig[] = "CALLERS.LOG\r\nOUT.BBS\r\nHEAD.TXT\r\n10\r\n2\r\n";

// A board as a run finds it: its files, on a disk in memory.
struct Board {
  std::string config = kGoodConfig;
  std::string header = "Top\r\n";
  // None: a new board's, not yet written.
  std::optional<std::string> display = "{NS\r\nyesterday's list\r\n";
  std::string log = kLog;
};

struct Node : run::NodeForTests {
  explicit Node(const Board& board) {
    disk.SetFile("TOLV1.CFG", board.config);
    disk.SetFile("HEAD.TXT", board.header);
    disk.SetFile("CALLERS.LOG", board.log);
    if (board.display) disk.SetFile("OUT.BBS", *board.display);
  }
  ExitStatus Program(std::vector<std::string> arguments) {
    return run::NodeForTests::Program(std::move(arguments), {CheckNode});
  }
  // What the run warned of, each line without "tolv: warning: ".
  std::vector<std::string> Warnings() const {
    std::vector<std::string> warnings;
    const std::string& error = streams.error();
    for (std::size_t at = 0; at < error.size();) {
      const std::size_t end = error.find('\n', at);
      const std::string line = error.substr(at, end - at);
      EXPECT_EQ(0u, line.find("tolv: warning: ")) << line;
      warnings.push_back(line.substr(15));
      at = end + 1;
    }
    return warnings;
  }
};

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& said : lines) {
    if (said == line) return true;
  }
  return false;
}

TEST(LikelyMistakes, AreWarnedOfOnEveryRunAndRefusedUnderStrict) {
  struct Case {
    const char* what;
    Board board;
    std::string first;  // the warning of the first run
    std::string later;  // of the run after it; empty: none
  };
  const std::string kHeaderLineFeed =
      "header: 1 line feed has no carriage return before it: a run ends no "
      "line at a line feed alone, so two lines join into one item; convert "
      "the file with unix2dos (in the Debian package dos2unix)";
  const std::string kComment =
      "configuration: \"; node 1\" looks like a comment, but the "
      "configuration has no comment lines: a run reads it as item 1, the "
      "caller log; remove it, so that the five items are all the file holds";
  const std::string kRem =
      "configuration: \"REM the front desk\" looks like a comment, but the "
      "configuration has no comment lines: a run reads it as item 1, the "
      "caller log; remove it, so that the five items are all the file holds";
  const std::string kHash =
      "configuration: \"# node 1\" looks like a comment, but the "
      "configuration has no comment lines: a run reads it as item 1, the "
      "caller log; remove it, so that the five items are all the file holds";
  const Case kCases[] = {
      {"a typo in the log's name",
       {"CALERS.LOG,OUT.BBS,HEAD.TXT,10,2"},
       "caller log: does not exist: a run creates it empty, the usual sign "
       "of a typo in its name; did you mean CALLERS.LOG (256 bytes)?",
       "caller log: empty, no records; did you mean CALLERS.LOG (256 "
       "bytes)?"},
      {"a count written as a word",
       {"CALLERS.LOG,OUT.BBS,HEAD.TXT,ten,2"},
       "caller count (item 4): \"ten\" is not a number: a run reads it as 0 "
       "and lists up to 1 line",
       "caller count (item 4): \"ten\" is not a number: a run reads it as 0 "
       "and lists up to 1 line"},
      {"a count with a sign",
       {"CALLERS.LOG,OUT.BBS,HEAD.TXT,10,+2"},
       "blank-line count (item 5): \"+2\" is read as 2: a run writes 2 blank "
       "lines",
       "blank-line count (item 5): \"+2\" is read as 2: a run writes 2 blank "
       "lines"},
      {"a header with a line feed alone",
       {kGoodConfig, "Top\nMore\r\n"},
       kHeaderLineFeed,
       kHeaderLineFeed},
      // On a new board, where the items it moves down name nothing that a
      // run refuses to replace.
      {"a comment line at the top",
       {"; node 1\r\nNEW.LOG\r\nOUT.BBS\r\nHEAD.TXT\r\n10\r\n2\r\n"},
       kComment,
       kComment},
      {"a # line at the top",
       {"# node 1\r\nNEW.LOG\r\nOUT.BBS\r\nHEAD.TXT\r\n10\r\n2\r\n"},
       kHash,
       kHash},
      {"a REM line at the top",
       {"REM the front desk\r\nNEW.LOG\r\nOUT.BBS\r\nHEAD.TXT\r\n10\r\n"
        "2\r\n"},
       kRem,
       kRem},
      {"a name that ends in a space",
       {"\"CALLERS.LOG \",OUT.BBS,HEAD.TXT,10,2"},
       "caller log (item 1): the name ends in 1 space, which a run keeps in "
       "it: remove it",
       "caller log (item 1): the name ends in 1 space, which a run keeps in "
       "it: remove it"},
      {"a byte order mark",
       {"\xEF\xBB\xBF"
        "CALLERS.LOG,OUT.BBS,HEAD.TXT,10,2"},
       "configuration: begins with a UTF-8 byte order mark: save it without "
       "one",
       "configuration: begins with a UTF-8 byte order mark: save it without "
       "one"},
      {"text after the fifth item",
       {"CALLERS.LOG,OUT.BBS,HEAD.TXT,10,2 3\r\n"},
       "configuration: has text after its fifth item, which a run ignores: "
       "\"3\"",
       "configuration: has text after its fifth item, which a run ignores: "
       "\"3\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Node node(c.board);
    EXPECT_EQ(ExitStatus::kDone, node.Program({"1"})) << node.streams.error();
    EXPECT_TRUE(Has(node.Warnings(), c.first)) << node.streams.error();
    EXPECT_EQ('W', node.streams.severities().front());
    node.streams = {};
    EXPECT_EQ(ExitStatus::kDone, node.Program({"1"}));
    if (c.later.empty()) {
      EXPECT_EQ("", node.streams.error());
    } else {
      EXPECT_TRUE(Has(node.Warnings(), c.later)) << node.streams.error();
    }

    // Under --strict the first warning is the refusal, and the board stays
    // as it was, with its display file or without one yet: nothing made,
    // written or emptied.
    std::vector<Board> strict_boards = {c.board};
    if (c.board.display == Board().display) {
      strict_boards.push_back(c.board);
      strict_boards.back().display.reset();
    }
    for (const Board& board : strict_boards) {
      Node strict(board);
      EXPECT_EQ(ExitStatus::kFailed, strict.Program({"--strict", "1"}));
      const std::string& refusal = strict.streams.error();
      EXPECT_EQ(0u, refusal.find("tolv: ")) << refusal;
      EXPECT_NE(std::string::npos, refusal.find(" (refused under --strict)\n"))
          << refusal;
      EXPECT_EQ(refusal.find('\n') + 1, refusal.size()) << refusal;
      EXPECT_TRUE(strict.disk.changed_names().empty());
      EXPECT_TRUE(strict.disk.writes().empty());
      EXPECT_EQ(board.display.has_value(), strict.disk.Exists("OUT.BBS"));
      if (board.display) {
        EXPECT_EQ(*board.display, strict.disk.Contents("OUT.BBS"));
      }
      EXPECT_EQ(0u, strict.disk.open_count());
    }

    // And a check names it among its likely mistakes.
    Node check(c.board);
    EXPECT_EQ(ExitStatus::kFailed, check.Program({"--check", "1"}));
    EXPECT_NE(std::string::npos, check.streams.output().find(c.first + "\n"))
        << check.streams.output();
  }
}

TEST(LikelyMistakes, ACommentLineOnABoardThatHasRunChangesNothing) {
  // Every item moves down one: the caller log is named as the display
  // file, which holds the board's records, not a list.
  Board board;
  board.config =
      "; Node 1 of The Harbour BBS\r\nCALLERS.LOG\r\nOUT.BBS\r\nHEAD.TXT\r\n"
      "10\r\n2\r\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"1"}, {"--strict", "1"}}) {
    SCOPED_TRACE(arguments.front());
    Node node(board);
    EXPECT_EQ(ExitStatus::kFailed, node.Program(arguments));
    EXPECT_EQ(kLog, node.disk.Contents("CALLERS.LOG"));
    EXPECT_EQ(*board.display, node.disk.Contents("OUT.BBS"));
    EXPECT_TRUE(node.disk.changed_names().empty());
    EXPECT_TRUE(node.disk.writes().empty());
    EXPECT_FALSE(node.disk.Exists("; NODE 1 OF THE HARBOUR BBS"));
    EXPECT_EQ(0u, node.disk.open_count());
  }
  Node node(board);
  EXPECT_EQ(ExitStatus::kFailed, node.Program({"1"}));
  EXPECT_NE(std::string::npos,
            node.streams.error().find(
                "tolv: error 75 at position 127: access refused: display "
                "file \"CALLERS.LOG\" (CALLERS.LOG); it holds 256 bytes that "
                "are not a list of callers"))
      << node.streams.error();
}

TEST(LikelyMistakes, AHealthyBoardIsSilentUnderStrict) {
  const Board kBoards[] = {
      {},
      // A new board: its empty log made first, its display file empty.
      {kGoodConfig, "Top\r\n", "", ""},
  };
  for (const Board& board : kBoards) {
    Node node(board);
    EXPECT_EQ(ExitStatus::kDone, node.Program({"--strict", "1"}));
    EXPECT_EQ("", node.streams.error());
    EXPECT_EQ(0u, node.disk.Contents("OUT.BBS").find("{NS\r\nTop\r\n"));
  }
  // A name that begins as a comment word does is no comment.
  Node remote({"REMOTE.LOG,OUT.BBS,HEAD.TXT,10,2"});
  remote.disk.SetFile("REMOTE.LOG", kLog);
  EXPECT_EQ(ExitStatus::kDone, remote.Program({"--strict", "1"}));
  EXPECT_EQ("", remote.streams.error());
  // A log beside another with records is no slip while it has its own.
  Node beside({});
  beside.disk.SetFile("CALLERS.LOF", kLog);
  EXPECT_EQ(ExitStatus::kDone, beside.Program({"--strict", "1"}));
  EXPECT_EQ("", beside.streams.error());
}

}  // namespace
}  // namespace check
