#include "run/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_texts.h"
#include "platform/memory_file_system.h"
#include "platform/recording_standard_streams.h"
#include "platform/recording_terminal.h"
#include "run/failure_for_tests.h"

namespace run {
namespace {

class DriverTest : public ::testing::Test {
 protected:
  // Runs as main does: a failure is reported and every file closed.
  ExitStatus RunProgram(const std::vector<std::string>& arguments) {
    ExitStatus status = ExitStatus::kDone;
    if (const auto failure = FailureOf([&] {
          status = run::Run(arguments, files_, console_, streams_);
        })) {
      status = ReportFailure(*failure, files_, console_, streams_);
    }
    return status;
  }

  std::string Row(int row) const {
    std::string text = console_.screen().RowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  void Node(const std::string& config) {
    file_system_.SetFile("TOLV1.CFG", config);
    file_system_.SetFile("HEAD.TXT", "Top\r\n");
  }

  platform::MemoryFileSystem file_system_;
  platform::RecordingTerminal terminal_;
  platform::RecordingStandardStreams streams_;
  text::FileTable files_{file_system_};
  console::Console console_{terminal_};
};

TEST_F(DriverTest, WithoutANodeNumberShowsTheUsageAndTouchesNoFile) {
  file_system_.SetFile("TOLV.CFG", "L,D,H,1,1");
  EXPECT_EQ(ExitStatus::kUsage, RunProgram({"  "}));
  EXPECT_EQ("", Row(1));
  EXPECT_EQ("You MUST Include your NODE Number in the command line!!!", Row(2));
  EXPECT_EQ("", Row(3));
  EXPECT_EQ("I.E.  TOLV0425 1", Row(4));
  EXPECT_EQ(5, console_.screen().row());
  EXPECT_EQ(1, console_.screen().column());
  EXPECT_EQ(1, terminal_.bell_count());
  EXPECT_TRUE(file_system_.reads().empty());
  EXPECT_TRUE(file_system_.changed_names().empty());
  EXPECT_EQ("tolv: the node number is missing (see tolv --help)\n",
            streams_.error());
  EXPECT_EQ("", streams_.output());
}

TEST_F(DriverTest, AWholeRun) {
  Node("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
  std::string logon = "AL on at 01:02:03 from TOWN,  2400 BAUD,N";
  logon.resize(64, ' ');
  file_system_.SetFile("CALLERS.LOG", logon);
  EXPECT_EQ(ExitStatus::kDone, RunProgram({"1"}));

  const std::string line =
      "AL                       01:02:03   TOWN                    2400 BAUD";
  EXPECT_EQ(std::string("{NS\r\nTop\r\n") + line + "\r\n\r\n" +
                build_texts::kFileCreditLine + "\r\n" +
                build_texts::kFileContactLine + "\r\n{PB\r\n",
            file_system_.Contents("OUT.BBS"));
  EXPECT_EQ(build_texts::kConsoleCreditLine, Row(1));
  EXPECT_EQ(build_texts::kConsoleContactLine, Row(2));
  EXPECT_EQ(line, Row(5));
  EXPECT_EQ(0u, file_system_.open_count());
  // Only the display file is written; the log is only read.
  EXPECT_EQ((std::set<std::string, std::less<>>{"OUT.BBS"}),
            file_system_.changed_names());
  EXPECT_EQ("", streams_.output());
  EXPECT_EQ("", streams_.error());
}

TEST_F(DriverTest, HelpVersionAndRefusedOptionsTouchNothing) {
  Node("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
  struct Case {
    std::vector<std::string> arguments;
    ExitStatus status;
    std::string output;  // its start
    std::string error;
  };
  const Case kCases[] = {
      {{"--help"}, ExitStatus::kDone, "Usage: tolv [OPTION]... NODE\n", ""},
      {{"--version", "1"},
       ExitStatus::kDone,
       std::string("tolv ") + build_texts::kVersion + "\n",
       ""},
      {{"--hide", "SYSOP", "--help"}, ExitStatus::kDone, "Usage: tolv", ""},
      {{"--x", "1"},
       ExitStatus::kUsage,
       "",
       "tolv: unknown option '--x' (see tolv --help)\n"},
      {{"--hide"},
       ExitStatus::kUsage,
       "",
       "tolv: option '--hide' needs a name (see tolv --help)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments.front());
    platform::RecordingStandardStreams streams;
    platform::RecordingTerminal terminal;
    console::Console console(terminal);
    text::FileTable files(file_system_);
    EXPECT_EQ(c.status, run::Run(c.arguments, files, console, streams));
    EXPECT_EQ(c.output, streams.output().substr(0, c.output.size()));
    EXPECT_EQ(c.output.empty(), streams.output().empty());
    EXPECT_EQ(c.error, streams.error());
    EXPECT_EQ("", terminal.written());
    EXPECT_TRUE(file_system_.reads().empty());
    EXPECT_TRUE(file_system_.changed_names().empty());
  }
}

TEST_F(DriverTest, AFileNamedAfterAnOptionsEndIsTheNodeNumber) {
  file_system_.SetFile("TOLV--HELP.CFG", "");
  EXPECT_EQ(ExitStatus::kFailed, RunProgram({"--", "--help"}));
  EXPECT_EQ("Error 62 at position: 103", Row(2));
}

TEST_F(DriverTest, ADisplayFileNamedAsAFileTheRunReadsIsLeftAlone) {
  // By the file where it exists (any spelling), by the place where it
  // doesn't yet: a log to be created must not start as display text.
  struct Case {
    std::string display;
    bool has_log;
  };
  const Case kCases[] = {{"callers.log", true},
                         {"TOLV1.CFG", true},
                         {"head.txt", true},
                         {"callers.log", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.display + (c.has_log ? "" : ", no log"));
    platform::MemoryFileSystem disk;
    const std::string config = "CALLERS.LOG," + c.display + ",HEAD.TXT,10,1";
    disk.SetFile("TOLV1.CFG", config);
    disk.SetFile("HEAD.TXT", "Top\r\n");
    if (c.has_log) disk.SetFile("CALLERS.LOG", "the board's log");
    platform::RecordingTerminal terminal;
    platform::RecordingStandardStreams streams;
    console::Console console(terminal);
    text::FileTable files(disk);
    const auto failure =
        FailureOf([&] { run::Run({"1"}, files, console, streams); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(70, failure->error_number);
    EXPECT_EQ(static_cast<int>(Position::kDisplayIsAnInput),
              failure->program_position);
    EXPECT_TRUE(disk.changed_names().empty());
    EXPECT_EQ(c.has_log, disk.Exists("CALLERS.LOG"));
    EXPECT_EQ("Top\r\n", disk.Contents("HEAD.TXT"));
    EXPECT_EQ(config, disk.Contents("TOLV1.CFG"));
  }
}

TEST_F(DriverTest, AFailureIsReportedOnTheRowBelowTheCursor) {
  EXPECT_EQ(ExitStatus::kFailed, RunProgram({"1"}));
  EXPECT_EQ("", Row(1));
  EXPECT_EQ("Error 53 at position: 102", Row(2));
  EXPECT_EQ(2, console_.screen().row());
  EXPECT_EQ(26, console_.screen().column());
  EXPECT_TRUE(file_system_.changed_names().empty());
}

TEST_F(DriverTest, AFailureKeepsTheLinesWrittenAndClosesEveryFile) {
  Node("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
  file_system_.SetFile("HEAD.TXT", "Top\r\n  ");
  EXPECT_EQ(ExitStatus::kFailed, RunProgram({"1"}));
  EXPECT_EQ("{NS\r\nTop\r\n", file_system_.Contents("OUT.BBS"));
  EXPECT_EQ("Error 62 at position: 124", Row(2));
  EXPECT_EQ(0u, file_system_.open_count());
}

TEST_F(DriverTest, StandardErrorTellsAFailureWhereNoConsoleShowsIt) {
  // The console is drawn and standard error is the same person's terminal:
  // the console's report is all.  Otherwise one line tells it too.
  struct Case {
    bool is_drawn;
    bool is_error_a_terminal;
    bool has_line;
  };
  for (const Case& c : {Case{true, true, false}, Case{true, false, true},
                        Case{false, true, true}, Case{false, false, true}}) {
    SCOPED_TRACE(testing::Message() << "drawn " << c.is_drawn << ", terminal "
                                    << c.is_error_a_terminal);
    platform::RecordingTerminal terminal(80, 25, true, c.is_drawn);
    platform::RecordingStandardStreams streams(c.is_error_a_terminal);
    console::Console console(terminal);
    text::FileTable files(file_system_);
    const auto failure =
        FailureOf([&] { run::Run({"9"}, files, console, streams); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(ExitStatus::kFailed,
              ReportFailure(*failure, files, console, streams));
    EXPECT_EQ(c.has_line ? "tolv: error 53 at position 102: file not found: "
                           "configuration \"TOLV9.CFG\" (TOLV9.CFG)\n"
                         : "",
              streams.error());
    EXPECT_EQ("", streams.output());
  }
}

TEST_F(DriverTest, TheErrorLineNamesTheFileAsGivenAndAsFound) {
  struct Case {
    std::string config;
    std::string line;
  };
  const Case kCases[] = {
      {"CALLERS.LOG,OUT.BBS,missing.txt,10,1",
       "tolv: error 53 at position 122: file not found: header "
       "\"missing.txt\" (MISSING.TXT)\n"},
      {"CALLERS.LOG,lpt1:,HEAD.TXT,10,1",
       "tolv: error 54 at position 120: a device name where a file belongs: "
       "display file \"lpt1:\"\n"},
      {"CALLERS.LOG,head.txt,HEAD.TXT,10,1",
       "tolv: error 70 at position 127: the display file is the caller log, "
       "the configuration or the header: display file \"head.txt\" "
       "(HEAD.TXT)\n"},
      // Control and other bytes of a name are shown escaped.
      {"CALLERS.LOG,OUT.BBS,\"\x1b[2J\xe9,\",10,1",
       "tolv: error 53 at position 122: file not found: header "
       "\"\\x1B[2J\\xE9,\" (\\x1B[2J\\xE9,)\n"},
      // A bad logon record: the caller log it came from.
      {"BAD.LOG,OUT.BBS,HEAD.TXT,10,1",
       "tolv: error 5 at position 226: a logon record does not fit the "
       "layout: caller log \"BAD.LOG\" (BAD.LOG)\n"},
      // No file in it.
      {"CALLERS.LOG,OUT.BBS,HEAD.TXT,10,40000",
       "tolv: error 6 at position 130: a number out of range\n"},
  };
  std::string bad_logon =
      "A NAME OF TWENTY-SIX CHARS on at 01:02:03 from X,  300 BAUD";
  bad_logon.resize(64, ' ');
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.config);
    platform::MemoryFileSystem disk;
    disk.SetFile("TOLV1.CFG", c.config);
    disk.SetFile("HEAD.TXT", "Top\r\n");
    disk.SetFile("BAD.LOG", bad_logon);
    platform::RecordingTerminal terminal(80, 25, true, false);
    platform::RecordingStandardStreams streams;
    console::Console console(terminal);
    text::FileTable files(disk);
    const auto failure =
        FailureOf([&] { run::Run({"1"}, files, console, streams); });
    ASSERT_TRUE(failure);
    ReportFailure(*failure, files, console, streams);
    EXPECT_EQ(c.line, streams.error());
  }
}

}  // namespace
}  // namespace run
