#include "check/node_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "build_texts.h"
#include "run/node_for_tests.h"

namespace check {
namespace {

// Brings a text to exactly 64 bytes, the record length that the check divides a caller log's size
// by. Shorter text is filled with spaces; resize would silently cut longer text, so keep the names
// and places given to Logon short.
std::string Record(const std::string& text) {
  std::string record = text;
  record.resize(64, ' ');
  return record;
}

// The line is laid out as the log holds it, not as the list shows it: the comma after the place
// and the ",N" after the speed are both gone in kAlLine and kBoLine.
std::string Logon(const std::string& name, const std::string& place) {
  return Record(name + " on at 21:47:09 from " + place + "  2400 BAUD,N");
}

// Two callers, each logon with the record that continues it below.
const std::string kLog =
    Logon("AL", "TOWN,") + Record("") + Logon("BO", "CITY,") + Record("");

// The five items in their fixed order: caller log, display file, header, caller count, blank-line
// count. The CR LF ends matter, because a line feed alone ends no item. Both counts are plain
// digits, so neither is a likely mistake and a check of this text can end in kDone.
const char kGoodConfig[] = "CALLERS.LOG\r\nOUT.BBS\r\nHEAD.TXT\r\n10\r\n2\r\n";

using run::ExitStatus;

// A node on a disk in memory, checked as main runs the program.
struct Node : run::NodeForTests {
  // No OUT.BBS is made here, so a test that doesn't set one checks a node whose display file is
  // not there yet, which is no failure and no likely mistake.
  Node() {
    disk.SetFile("TOLV1.CFG", kGoodConfig);
    disk.SetFile("HEAD.TXT", "Top\r\n");
    disk.SetFile("CALLERS.LOG", kLog);
  }

  ExitStatus Program(std::vector<std::string> arguments) {
    return NodeForTests::Program(std::move(arguments), {CheckNode});
  }
  ExitStatus Check() { return Program({"--check", "1"}); }

  // Splits at line feeds and drops them. When nothing was written the result is empty, so a caller
  // that takes front() or back() relies on the check having printed at least one line.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream output(streams.output());
    for (std::string line; std::getline(output, line);) lines.push_back(line);
    return lines;
  }
  // Compares whole lines, not parts of them. A finding with an extra clause at its end, such as a
  // "did you mean", therefore doesn't match the shorter text, and a test that expects the short
  // form also proves that the clause is absent.
  bool Says(const std::string& line) const {
    for (const std::string& said : Lines()) {
      if (said == line) return true;
    }
    return false;
  }
};

// What a check says of the board text `variable` left built in as
// `text`, a placeholder or not.
std::string BuiltInText(
    const std::string& variable, const std::string& text, bool is_placeholder,
    const std::string& place,
    const std::string& settings = build_texts::kSettingsFile) {
  std::string line = "board text " + variable + ": \"" + text + "\" (built in)";
  if (is_placeholder) {
    line += ": " + place + " is the built-in placeholder; set " + variable +
            " in " + settings;
  }
  return line;
}

// `lines` with what a check says of the settings, with no settings file,
// and of the four board texts, all built in, before the last one (the
// summary).
std::vector<std::string> WithBuiltInTexts(std::vector<std::string> lines) {
  lines.insert(lines.end() - 1, std::string("settings file: none: ") +
                                    build_texts::kSettingsFile +
                                    " (the install's own) does not exist, so "
                                    "the environment alone gives the settings");
  for (const std::string& line : {
           BuiltInText("TOLV_FILE_CREDIT", build_texts::kFileCreditLine,
                       build_texts::kIsFileCreditPlaceholder,
                       "the display file's credit line"),
           BuiltInText("TOLV_FILE_CONTACT", build_texts::kFileContactLine,
                       build_texts::kIsFileContactPlaceholder,
                       "the display file's contact line"),
           BuiltInText("TOLV_CONSOLE_CREDIT", build_texts::kConsoleCreditLine,
                       build_texts::kIsConsoleCreditPlaceholder,
                       "the console's credit line"),
           BuiltInText("TOLV_CONSOLE_CONTACT", build_texts::kConsoleContactLine,
                       build_texts::kIsConsoleContactPlaceholder,
                       "the console's contact line"),
       }) {
    lines.insert(lines.end() - 1, line);
  }
  return lines;
}

// The list puts the newest caller first: AL comes before BO in kLog, but BO's line is expected
// before AL's.
const std::string kAlLine =
    "AL                       21:47:09   TOWN                    2400 BAUD";
const std::string kBoLine =
    "BO                       21:47:09   CITY                    2400 BAUD";

TEST(NodeCheck, SaysWhatARunWouldReadAndListAndChangesNothing) {
  Node node;
  node.disk.SetFile("OUT.BBS", "{NS\r\nyesterday's list\r\n");
  EXPECT_EQ(ExitStatus::kDone, node.Check());
  const std::vector<std::string> want = WithBuiltInTexts({
      "configuration: \"TOLV1.CFG\" comes to TOLV1.CFG",
      "configuration: exists and can be read",
      "caller log (item 1): \"CALLERS.LOG\" comes to CALLERS.LOG",
      "caller log: exists and can be read: 256 bytes, 4 records",
      "display file (item 2): \"OUT.BBS\" comes to OUT.BBS",
      "display file: exists and can be written",
      "header (item 3): \"HEAD.TXT\" comes to HEAD.TXT",
      "header: exists and can be read",
      "caller count (item 4): 10: a run lists up to 11 lines",
      "blank-line count (item 5): 2",
      "listed: " + kBoLine,
      "listed: " + kAlLine,
      "summary: a run would succeed and list 2 lines",
  });
  EXPECT_EQ(want, node.Lines());
  EXPECT_EQ("", node.streams.error());
  // No console drawn, no bell; nothing written, made, held or left open.
  EXPECT_EQ("", node.terminal.written());
  EXPECT_EQ(0, node.terminal.bell_count());
  EXPECT_TRUE(node.disk.changed_names().empty());
  EXPECT_TRUE(node.disk.writes().empty());
  EXPECT_TRUE(node.disk.held_names().empty());
  EXPECT_EQ(0u, node.disk.open_count());
  EXPECT_EQ("{NS\r\nyesterday's list\r\n", node.disk.Contents("OUT.BBS"));

  // A run then lists what the check said it would.
  Node run;
  run.disk.SetFile("OUT.BBS", "{NS\r\nyesterday's list\r\n");
  ASSERT_EQ(ExitStatus::kDone, run.Program({"1"}));
  EXPECT_EQ(0u, run.disk.Contents("OUT.BBS").find("{NS\r\nTop\r\n" + kBoLine +
                                                  "\r\n" + kAlLine + "\r\n"));
}

// A node with `config`, `header` and `log` as its files, checked: the
// status and, among what it says, each of `lines`.
struct Case {
  const char* what;
  std::string config;
  std::string header;
  std::string log;
  ExitStatus status;
  std::vector<std::string> lines;  // among what it says
};

void ExpectEachChecked(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node node;
    node.disk.SetFile("TOLV1.CFG", c.config);
    node.disk.SetFile("HEAD.TXT", c.header);
    node.disk.SetFile("CALLERS.LOG", c.log);
    EXPECT_EQ(c.status, node.Check()) << node.streams.output();
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(node.Says(line)) << line << "\nnot in\n"
                                   << node.streams.output();
    }
    EXPECT_EQ(0u, node.Lines().back().find("summary: "));
    EXPECT_TRUE(node.disk.changed_names().empty());
    EXPECT_FALSE(node.disk.Exists("CALERS.LOG"));
    EXPECT_EQ("", node.streams.error());
  }
}

TEST(NodeCheck, NamesEachLikelyMistakeOfARunThatSucceeds) {
  ExpectEachChecked({
      {"a typo in the log's name",
       "CALERS.LOG,OUT.BBS,HEAD.TXT,10,2",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"caller log: does not exist: a run creates it empty, the usual sign "
        "of a typo in its name; did you mean CALLERS.LOG (256 bytes)?",
        "summary: a run would succeed and list nothing; but 1 finding above "
        "looks like a mistake"}},
      {"a header with a bare line feed",
       kGoodConfig,
       "Top\nMore\r\n",
       kLog,
       ExitStatus::kFailed,
       {"header: 1 line feed has no carriage return before it: a run ends "
        "no line at a line feed alone, so two lines join into one item; "
        "convert the file with unix2dos (in the Debian package dos2unix)",
        "summary: a run would succeed and list 2 lines; but 1 finding above "
        "looks like a mistake"}},
      {"a count that isn't a number",
       "CALLERS.LOG,OUT.BBS,HEAD.TXT,1O,TWO",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"caller count (item 4): \"1O\" reads as 1: a run lists up to 2 lines",
        "blank-line count (item 5): \"TWO\" is not a number: a run reads it "
        "as 0 and writes no blank lines"}},
      {"a byte order mark before the first item",
       "\xEF\xBB\xBF"
       "CALLERS.LOG,OUT.BBS,HEAD.TXT,10,2",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"configuration: begins with a UTF-8 byte order mark: save it without "
        "one",
        "caller log (item 1): \"\\xEF\\xBB\\xBFCALLERS.LOG\" comes to "
        "\\xEF\\xBB\\xBFCALLERS.LOG",
        "summary: a run would succeed and list nothing; but 2 findings above "
        "look like a mistake"}},
      {"text after the fifth item",
       "CALLERS.LOG,OUT.BBS,HEAD.TXT,10,2 3\r\n",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"configuration: has text after its fifth item, which a run ignores: "
        "\"3\"",
        "summary: a run would succeed and list 2 lines; but 1 finding above "
        "looks like a mistake"}},
  });
}

TEST(NodeCheck, NamesTheFailureARunWouldMeetAndWhy) {
  ExpectEachChecked({
      {"Unix line ends",
       "CALLERS.LOG\nOUT.BBS\nHEAD.TXT\n10\n2\n",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"configuration: 5 line feeds have no carriage return before them: "
        "a run ends no line at a line feed alone, so lines join into one "
        "item; convert the file with unix2dos (in the Debian package "
        "dos2unix)",
        "display file (item 2): missing, as the configuration ends before "
        "it: reading it fails with error 62 (no data left)",
        "summary: a run would fail with error 62 at position 104: no data "
        "left: configuration \"TOLV1.CFG\" (TOLV1.CFG); it has Unix line "
        "ends: each line feed joins two lines; save it with CR LF"}},
      {"a count beyond single precision",
       "CALLERS.LOG,OUT.BBS,HEAD.TXT,1E39,2",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"caller count (item 4): \"1E39\" is beyond about 3.4E38: storing it "
        "fails with error 6 (a number out of range)"}},
      {"the display file named as the log",
       "CALLERS.LOG,callers.log,HEAD.TXT,10,2",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"guard: the display file is the caller log: a run refuses it with "
        "error 70 and leaves it as it is",
        "summary: a run would fail with error 70 at position 127: the "
        "display file is the caller log, the configuration or the header: "
        "display file \"callers.log\" (CALLERS.LOG)"}},
      {"spaces after the header's last line end",
       kGoodConfig,
       "Top\r\n   ",
       kLog,
       ExitStatus::kFailed,
       {"header: spaces follow its last line end: a run copying it fails "
        "with error 62 (no data left); remove them",
        "summary: a run would fail with error 62 at position 124: no data "
        "left: header \"HEAD.TXT\" (HEAD.TXT)"}},
      {"no header",
       "CALLERS.LOG,OUT.BBS,NOHEAD.TXT,10,2",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"header: does not exist: opening it fails with error 53 (file not "
        "found)",
        "summary: a run would fail with error 53 at position 122: file not "
        "found: header \"NOHEAD.TXT\" (NOHEAD.TXT)"}},
      {"four items",
       "CALLERS.LOG,OUT.BBS,HEAD.TXT,10",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"blank-line count (item 5): missing, as the configuration ends "
        "before it: reading it fails with error 62 (no data left)"}},
      // A comment line at the top moves every item down: the display
      // file's item names the board's log, which a run refuses to replace.
      {"a line added at the top of the configuration",
       "; node 1\r\nCALLERS.LOG\r\nOUT.BBS\r\nHEAD.TXT\r\n10\r\n",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"display file: exists, but a run refuses to replace it: it holds 256 "
        "bytes that are not a list of callers (it begins \"AL on at "
        "21:47:09 from T\"): a run replaces only a list",
        "summary: a run would fail with error 75 at position 127: access "
        "refused: display file \"CALLERS.LOG\" (CALLERS.LOG); it holds 256 "
        "bytes that are not a list of callers (it begins \"AL on at "
        "21:47:09 from T\"): a run replaces only a list; check the "
        "configuration's items, or empty the file if it may be replaced"}},
      // Spaces before an item in quotes stay, and after any item.
      {"spaces around names",
       "\"  CALLERS.LOG\",OUT.BBS ,\" HEAD.TXT \",10,2",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"caller log (item 1): the name begins with 2 spaces, which a run "
        "keeps in it: remove them",
        "display file (item 2): the name ends in 1 space, which a run keeps "
        "in it: remove it",
        "header (item 3): the name begins with 1 space and ends in 1, which "
        "a run keeps in it: remove them",
        "summary: a run would fail with error 53 at position 122: file not "
        "found: header \" HEAD.TXT \" ( HEAD.TXT )"}},
      {"an empty path",
       "\r\nOUT.BBS\r\nHEAD.TXT\r\n10\r\n2\r\n",
       "Top\r\n",
       kLog,
       ExitStatus::kFailed,
       {"caller log (item 1): \"\" is no file name (empty, or with *, ? or a "
        "zero byte): opening it fails with error 64 (a bad file name)",
        "summary: a run would fail with error 64 at position 201: a bad file "
        "name: caller log \"\""}},
  });
}

TEST(NodeCheck, SaysNoMistakeOfWhatARunReadsAsMeant) {
  ExpectEachChecked({
      {"a log with a partial record",
       kGoodConfig,
       "Top\r\n",
       kLog + "12345678",
       ExitStatus::kDone,
       {"caller log: exists and can be read: 264 bytes, 4 records and 8 "
        "bytes: not a whole number of 64-byte records; the last is a part "
        "record (a record the board is writing, or a log cut short), which "
        "a run passes over once it stops growing",
        "summary: a run would succeed and list 2 lines"}},
      {"a log with a partial record that a run examines",
       kGoodConfig,
       "Top\r\n",
       kLog + std::string(40, ' '),
       ExitStatus::kDone,
       {"caller log: exists and can be read: 296 bytes, 4 records and 40 "
        "bytes: not a whole number of 64-byte records; the last is a part "
        "record (a record the board is writing, or a log cut short), which "
        "a run examines first once it stops growing",
        "summary: a run would succeed and list 2 lines"}},
      // Blanks and what follows a 1Ah byte are no text.
      {"blank lines after the fifth item",
       "CALLERS.LOG,OUT.BBS,HEAD.TXT,10,2\r\n\r\n \t\r\n\x1a; not read",
       "Top\r\n",
       kLog,
       ExitStatus::kDone,
       {"summary: a run would succeed and list 2 lines"}},
  });
}

TEST(NodeCheck, GuessesTheLogThatAMissingOrEmptyOneWasMeantToBe) {
  // Missing: those beside it that hold something, a slip of a key away.
  Node node;
  node.disk.SetFile("TOLV1.CFG", "CALERS.LOG,OUT.BBS,HEAD.TXT,10,2");
  node.disk.SetFile("CALLERS.LOG", std::string(1856, ' '));
  node.disk.SetFile("CAKERS.LOG", "x");
  node.disk.SetFile("CALERS.LO", kLog);
  node.disk.SetFile("CALERS.L", kLog);        // two away
  node.disk.SetFile("CALERS.LOX", "");        // nothing in it
  node.disk.SetFile("DIR/CALERS.LOG", kLog);  // another directory
  node.disk.SetFile("calers.log1", kLog);     // the fourth
  EXPECT_EQ(ExitStatus::kFailed, node.Check());
  EXPECT_TRUE(
      node.Says("caller log: does not exist: a run creates it empty, the "
                "usual sign of a typo in its name; did you mean CAKERS.LOG (1 "
                "byte) or CALERS.LO (256 bytes) or CALLERS.LOG (1,856 "
                "bytes)?"))
      << node.streams.output();

  // Empty: a likely mistake only when there is such a file.
  Node empty;
  empty.disk.SetFile("CALLERS.LOG", "");
  EXPECT_EQ(ExitStatus::kDone, empty.Check());
  EXPECT_TRUE(
      empty.Says("caller log: exists and can be read: empty, no "
                 "records"));
  empty.disk.SetFile("callers.log", kLog + kLog + kLog + kLog);
  EXPECT_EQ(ExitStatus::kFailed, empty.Check());
  EXPECT_TRUE(
      empty.Says("caller log: empty, no records; did you mean callers.log "
                 "(1,024 bytes)?"))
      << empty.streams.output();
  EXPECT_EQ(
      "summary: a run would succeed and list nothing; but 1 finding above "
      "looks like a mistake",
      empty.Lines().back());
  // A log with records is what it is.
  Node full;
  full.disk.SetFile("CALLERS.LO", kLog);
  EXPECT_EQ(ExitStatus::kDone, full.Check());
}

TEST(NodeCheck, SaysWhatARunMakesOfACountThatIsNotAPlainWholeNumber) {
  struct Case {
    // The same text serves as both counts, so each case yields exactly two likely mistakes, and
    // the difference between the two rules shows side by side.
    const char* count;
    std::string caller_count;      // what the check says of it as item 4
    std::string blank_line_count;  // and as item 5
    const char* listed;            // of the log's two callers
  };
  // A caller count of n allows n + 1 lines, but never more than 21. So 10.6 goes to 11 and allows
  // 12, while 1e3 and 30.5 both stop at 21, and 30.5 needs no "as for" because its rounding no
  // longer matters. A count of -5 allows 1 line, like 0. The last column is the smaller of that
  // limit and the two callers in the log: 1 line for -5 and ten, 2 for the rest.
  const Case kCases[] = {
      {"-5", "\"-5\" is below 0: a run lists up to 1 line, as for 0",
       "\"-5\" is below 0: a run writes no blank lines", "1 line"},
      {"1e3", "\"1e3\" is read as 1000: a run lists up to 21 lines",
       "\"1e3\" is read as 1000: a run writes 1000 blank lines", "2 lines"},
      {"ten",
       "\"ten\" is not a number: a run reads it as 0 and lists up to 1 line",
       "\"ten\" is not a number: a run reads it as 0 and writes no blank "
       "lines",
       "1 line"},
      {"10.6",
       "\"10.6\" is not a whole number: a run lists up to 12 lines, as for "
       "11",
       "\"10.6\" is not a whole number: a run writes 11 blank lines",
       "2 lines"},
      // Rounded a half to even for the blank lines, up for the callers.
      {"2.5",
       "\"2.5\" is not a whole number: a run lists up to 4 lines, as for 3",
       "\"2.5\" is not a whole number: a run writes 2 blank lines", "2 lines"},
      {"30.5", "\"30.5\" is not a whole number: a run lists up to 21 lines",
       "\"30.5\" is not a whole number: a run writes 30 blank lines",
       "2 lines"},
      {"&H3", "\"&H3\" is read as 3: a run lists up to 4 lines",
       "\"&H3\" is read as 3: a run writes 3 blank lines", "2 lines"},
      {"+1", "\"+1\" is read as 1: a run lists up to 2 lines",
       "\"+1\" is read as 1: a run writes 1 blank line", "2 lines"},
      {"1O", "\"1O\" reads as 1: a run lists up to 2 lines",
       "\"1O\" reads as 1: a run writes 1 blank line", "2 lines"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.count);
    Node node;
    node.disk.SetFile(
        "TOLV1.CFG",
        std::string("CALLERS.LOG,OUT.BBS,HEAD.TXT,") + c.count + "," + c.count);
    // A run would succeed with each of these counts; the status is kFailed only because the counts
    // are likely mistakes.
    EXPECT_EQ(ExitStatus::kFailed, node.Check());
    EXPECT_TRUE(node.Says("caller count (item 4): " + c.caller_count))
        << node.streams.output();
    EXPECT_TRUE(node.Says("blank-line count (item 5): " + c.blank_line_count))
        << node.streams.output();
    EXPECT_EQ(std::string("summary: a run would succeed and list ") + c.listed +
                  "; but 2 findings above look like a mistake",
              node.Lines().back());
  }
  // Digits alone say what they are; beyond a 16-bit integer, a run fails
  // as it rounds the blank-line count.
  Node node;
  // 007 is digits alone, so it is shown as written and is no mistake: 7 allows 8 lines. 40000 is
  // plain too, but it is above 32767, so the check tells of the rounding that fails.
  node.disk.SetFile("TOLV1.CFG", "CALLERS.LOG,OUT.BBS,HEAD.TXT,007,40000");
  EXPECT_EQ(ExitStatus::kFailed, node.Check());
  EXPECT_TRUE(
      node.Says("caller count (item 4): 007: a run lists up to 8 lines"));
  EXPECT_TRUE(
      node.Says("blank-line count (item 5): 40000: beyond -32768 to 32767, "
                "rounding it fails with error 6 (a number out of range)"));
  // Compared in full: when a run would fail, the summary gives the error and doesn't count likely
  // mistakes.
  EXPECT_EQ(
      "summary: a run would fail with error 6 at position 130: a number out "
      "of range",
      node.Lines().back());
}

TEST(NodeCheck, ADisplayFileHeldByAnotherRunIsToldButNoMistake) {
  Node node;
  node.disk.SetFile("OUT.BBS", "{NS\r\n");
  // Stands for another run that has the display file open for itself. The dry run must not wait
  // for it, and must still go on to make its list.
  node.disk.HoldByAnother("OUT.BBS");
  EXPECT_EQ(ExitStatus::kDone, node.Check());
  EXPECT_TRUE(node.Says(
      "display file: held by another run now: a run would wait up to 10 s "
      "for it"))
      << node.streams.output();
  // The exact match rules out a "; but 1 finding" at the end, so the hold is told without being
  // counted as a likely mistake.
  EXPECT_EQ("summary: a run would succeed and list 2 lines",
            node.Lines().back());
  // The other run's hold doesn't show in this list. Its being empty means that the hold the check
  // takes to ask the question was let go.
  EXPECT_TRUE(node.disk.held_names().empty());
}

TEST(NodeCheck, RefusalsOfTheHostAreTold) {
  Node node;
  node.disk.SetFile("OUT.BBS", "kept\r\n");
  // The file is there but can't be opened, so the finding has to say "exists, but" and must not
  // take the refusal for a missing file.
  node.disk.FailOpensOf("OUT.BBS", ErrorNumber::kAccessRefused);
  EXPECT_EQ(ExitStatus::kFailed, node.Check());
  EXPECT_TRUE(
      node.Says("display file: exists, but opening it for writing "
                "fails with error 75 (access refused)"));
  EXPECT_TRUE(
      node.Says("summary: a run would fail with error 75 at position "
                "120: access refused: display file \"OUT.BBS\" "
                "(OUT.BBS)"));

  // Node 2 reads TOLV2.CFG, which the constructor doesn't make. Without a configuration there are
  // no items to describe, so the whole output is its two lines, the board texts and the summary.
  Node other;
  EXPECT_EQ(ExitStatus::kFailed, other.Program({"--check", "2"}));
  EXPECT_EQ(WithBuiltInTexts(
                {"configuration: \"TOLV2.CFG\" comes to TOLV2.CFG",
                 "configuration: does not exist: opening it fails with error "
                 "53 (file not found)",
                 "summary: a run would fail with error 53 at position 102: "
                 "file not found: configuration \"TOLV2.CFG\" (TOLV2.CFG)"}),
            other.Lines());
}

TEST(NodeCheck, APipeOrDeviceIsNamedAndNotRead) {
  Node node;
  node.disk.SetDevice("HEAD.TXT", "Top\r\n");
  // The header's content is never seen, yet the status is kDone: a pipe or device that is passed
  // over is no failure and no mistake. The summary carries the doubt instead, in its closing "as
  // far as the check can tell".
  EXPECT_EQ(ExitStatus::kDone, node.Check());
  EXPECT_TRUE(
      node.Says("header: is a pipe or a device: not read by the check"));
  EXPECT_TRUE(
      node.Says("summary: a run would succeed and list 2 lines (as far "
                "as the check can tell: it opened no pipe or device "
                "above)"));
  // The finding says that the header was not read; the disk's list of reads is what proves it.
  // Reading a real pipe would take its bytes from the run that needs them.
  for (const platform::MemoryFileSystem::Read& read : node.disk.reads()) {
    EXPECT_NE("HEAD.TXT", read.name);
  }
  EXPECT_EQ("Top\r\n", node.disk.Contents("HEAD.TXT"));

  // A configuration that the check can't read tells it nothing more.
  Node device;
  device.disk.SetDevice("TOLV1.CFG", kGoodConfig);
  // Here the status is kFailed, unlike for the header: with the configuration unread, nothing
  // after it can be checked.
  EXPECT_EQ(ExitStatus::kFailed, device.Check());
  // The whole output is compared, to show that no items, listed lines or dry-run error appear.
  // Those would come from an empty reading and tell nothing of a run.
  EXPECT_EQ(WithBuiltInTexts(
                {"configuration: \"TOLV1.CFG\" comes to TOLV1.CFG",
                 "configuration: is a pipe or a device: not read by the check",
                 "summary: a run reads its configuration from a pipe or a "
                 "device, which the check does not open: it can tell no "
                 "more"}),
            device.Lines());
  EXPECT_EQ(kGoodConfig, device.disk.Contents("TOLV1.CFG"));
}

TEST(NodeCheck, HiddenCallersAndTheBoardsTextsApplyAsInARun) {
  Node node;
  EXPECT_EQ(ExitStatus::kDone, node.Program({"--hide", "bo", "--check", "1"}));
  EXPECT_TRUE(node.Says("listed: " + kAlLine));
  EXPECT_FALSE(node.Says("listed: " + kBoLine));
  EXPECT_TRUE(node.Says("hidden caller: \"bo\" (--hide)"));

  // The setting's names come first, the spaces around each dropped.
  Node set;
  set.environment.Set("TOLV_HIDE", "  Al  , ,SYS OP");
  EXPECT_EQ(ExitStatus::kDone, set.Program({"--check", "--hide", "x", "1"}));
  EXPECT_FALSE(set.Says("listed: " + kAlLine));
  EXPECT_TRUE(set.Says("listed: " + kBoLine));
  const std::vector<std::string> lines = set.Lines();
  const std::vector<std::string> hidden(lines.end() - 4, lines.end() - 1);
  EXPECT_EQ((std::vector<std::string>{"hidden caller: \"Al\" (TOLV_HIDE)",
                                      "hidden caller: \"SYS OP\" (TOLV_HIDE)",
                                      "hidden caller: \"x\" (--hide)"}),
            hidden);

  Node texts;
  texts.environment.Set("TOLV_CONSOLE_CREDIT", std::string(80, 'x'));
  // Set, even empty, is the text; a control byte is shown escaped.
  texts.environment.Set("TOLV_FILE_CONTACT", "");
  texts.environment.Set("TOLV_FILE_CREDIT", "\x1b[1mHarbour");
  EXPECT_EQ(ExitStatus::kUsage, texts.Check());
  EXPECT_EQ(
      "board texts: TOLV_CONSOLE_CREDIT is 80 characters long; a "
      "console line takes 79 at most",
      texts.Lines().front());
  for (const std::string& line : std::vector<std::string>{
           "board text TOLV_FILE_CREDIT: \"\\x1B[1mHarbour\" (from the "
           "environment)",
           "board text TOLV_FILE_CONTACT: \"\" (from the environment)",
           "board text TOLV_CONSOLE_CREDIT: \"" + std::string(80, 'x') +
               "\" (from the environment)",
           BuiltInText("TOLV_CONSOLE_CONTACT", build_texts::kConsoleContactLine,
                       build_texts::kIsConsoleContactPlaceholder,
                       "the console's contact line"),
       }) {
    EXPECT_TRUE(texts.Says(line)) << line << "\nnot in\n"
                                  << texts.streams.output();
  }
  EXPECT_EQ(
      "summary: a run would end at once with exit status 2 (see board "
      "texts above); with that mended, it would succeed and list 2 "
      "lines",
      texts.Lines().back());
}

TEST(NodeCheck, ATextARunRefusesEndsItWithTheRunsStatus) {
  // Exit status 2, as the run's, whatever else a run would meet; the
  // findings are all written.
  struct Case {
    const char* variable;
    std::string value;
    std::string config;
    std::string first;
    std::string then;  // what the summary says a mended run would do
  };
  const std::string kMissingHeader =
      "CALLERS.LOG\r\nOUT.BBS\r\nNONE.TXT\r\n10\r\n2\r\n";
  const Case kCases[] = {
      {"TOLV_CONSOLE_CONTACT", std::string(80, '-'), kGoodConfig,
       "board texts: TOLV_CONSOLE_CONTACT is 80 characters long; a console "
       "line takes 79 at most",
       "succeed and list 2 lines"},
      {"TOLV_FILE_CREDIT", "The Harbour\nBBS", kGoodConfig,
       "board texts: TOLV_FILE_CREDIT holds a line end (CR or LF); it must "
       "be one line",
       "succeed and list 2 lines"},
      {"TOLV_CONSOLE_CREDIT", "Harbour\r", kMissingHeader,
       "board texts: TOLV_CONSOLE_CREDIT holds a line end (CR or LF); it "
       "must be one line",
       "fail with error 53 at position 122"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.variable);
    Node node;
    node.disk.SetFile("TOLV1.CFG", c.config);
    node.environment.Set(c.variable, c.value);
    EXPECT_EQ(ExitStatus::kUsage, node.Check());
    EXPECT_EQ(c.first, node.Lines().front());
    EXPECT_EQ(0u, node.Lines().back().find(
                      "summary: a run would end at once with exit status 2 "
                      "(see board texts above); with that mended, it would " +
                      c.then))
        << node.Lines().back();
    EXPECT_EQ("", node.streams.error());
  }
  // Output that can't be written is the check's own failure.
  Node unwritten;
  unwritten.environment.Set("TOLV_FILE_CREDIT", "\n");
  unwritten.streams.FailOutput();
  EXPECT_EQ(ExitStatus::kFailed, unwritten.Check());
}

TEST(NodeCheck, NamesTheSettingsFileAndWhereEachValueCameFrom) {
  Node node;
  node.settings_files.Put("/srv/b2.env",
                          "TOLV_HIDE=AL\n"
                          "TOLV_FILE_CREDIT=\"The Harbour BBS\"\n"
                          "TOLV_FILE_CONTACT=the file's\n"
                          "TOLV_SPEED_NAMES=2400=Modem\n"
                          "TOLV_FILE_CREDT=misspelt\n");
  node.environment.Set("TOLV_SETTINGS", "/srv/b2.env");
  node.environment.Set("TOLV_FILE_CONTACT", "Call 555-0188");
  EXPECT_EQ(ExitStatus::kFailed, node.Check());
  const std::vector<std::string> lines = node.Lines();
  const auto first = std::find(lines.begin(), lines.end(),
                               "settings file: /srv/b2.env (TOLV_SETTINGS)");
  ASSERT_NE(lines.end(), first) << node.streams.output();
  EXPECT_EQ(
      (std::vector<std::string>{
          "settings file: /srv/b2.env (TOLV_SETTINGS)",
          "setting TOLV_HIDE: \"AL\" (/srv/b2.env, line 1)",
          "setting TOLV_SPEED_NAMES: \"2400=Modem\" (/srv/b2.env, line 4)",
          "speed name: 2400 BAUD shows as \"Modem\" in the list",
          "TOLV_FILE_CREDT is no setting of tolv; did you mean "
          "TOLV_FILE_CREDIT? (/srv/b2.env, line 5)",
          "board text TOLV_FILE_CREDIT: \"The Harbour BBS\" (/srv/b2.env, "
          "line 2)",
          "board text TOLV_FILE_CONTACT: \"Call 555-0188\" (from the "
          "environment, over /srv/b2.env, line 3)",
          BuiltInText("TOLV_CONSOLE_CREDIT", build_texts::kConsoleCreditLine,
                      build_texts::kIsConsoleCreditPlaceholder,
                      "the console's credit line", "/srv/b2.env"),
          BuiltInText("TOLV_CONSOLE_CONTACT", build_texts::kConsoleContactLine,
                      build_texts::kIsConsoleContactPlaceholder,
                      "the console's contact line", "/srv/b2.env"),
          "hidden caller: \"AL\" (TOLV_HIDE)",
          "summary: a run would succeed and list 1 line; but 1 finding "
          "above looks like a mistake",
      }),
      std::vector<std::string>(first, lines.end()));
  EXPECT_TRUE(
      node.Says("listed: BO                       21:47:09   CITY  "
                "                  Modem"));
}

TEST(NodeCheck, ARunUnderStrictRefusesAMisspeltSettingAsTheCheckNamesIt) {
  Node node;
  node.environment.Set("TOLV_HDIE", "SYSOP");
  EXPECT_EQ(ExitStatus::kFailed, node.Program({"--strict", "1"}));
  EXPECT_EQ(
      "tolv: TOLV_HDIE is no setting of tolv; did you mean TOLV_HIDE? (in "
      "the environment) (refused under --strict)\n",
      node.streams.error());
  EXPECT_TRUE(node.disk.changed_names().empty());
  EXPECT_FALSE(node.disk.Exists("OUT.BBS"));

  Node checked;
  checked.environment.Set("TOLV_HDIE", "SYSOP");
  EXPECT_EQ(ExitStatus::kFailed, checked.Check());
  EXPECT_TRUE(checked.Says(
      "TOLV_HDIE is no setting of tolv; did you mean TOLV_HIDE? (in the "
      "environment)"));
}

TEST(NodeCheck, ASettingsFileThatARunRefusesEndsTheCheckAlike) {
  Node node;
  node.settings_files.Put(build_texts::kSettingsFile, "TOLV_HIDE\n");
  EXPECT_EQ(ExitStatus::kUsage, node.Check());
  EXPECT_EQ(std::string("tolv: settings file ") + build_texts::kSettingsFile +
                ", line 1: no \"=\" after the name: a setting is NAME=VALUE\n",
            node.streams.error());
  EXPECT_EQ("", node.streams.output());
  EXPECT_TRUE(node.disk.reads().empty());
}

TEST(NodeCheck, WithoutANodeNumberIsAUsageError) {
  Node node;
  // An argument that holds only spaces counts as no node number, the same as leaving it out.
  EXPECT_EQ(ExitStatus::kUsage, node.Program({"--check", "  "}));
  EXPECT_EQ("tolv: --check needs a node number (see tolv --help)\n",
            node.streams.error());
  EXPECT_EQ("", node.streams.output());
  EXPECT_EQ("", node.terminal.written());
  // The check returns before it looks at any file, so a usage error reads nothing from the disk
  // and prints nothing on standard output.
  EXPECT_TRUE(node.disk.reads().empty());
}

}  // namespace
}  // namespace check
