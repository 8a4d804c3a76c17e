#include "run/driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "build_texts.h"
#include "failure/failure_for_tests.h"
#include "run/node_for_tests.h"

namespace run {
namespace {

// A node, with a configuration and its header when asked.
struct Node : NodeForTests {
  using NodeForTests::NodeForTests;

  ExitStatus RunProgram(std::vector<std::string> arguments,
                        Checks checks = {}) {
    return Program(std::move(arguments), checks);
  }

  void Configure(const std::string& config) {
    disk.SetFile("TOLV1.CFG", config);
    disk.SetFile("HEAD.TXT", "Top\r\n");
  }
};

TEST(Driver, WithoutANodeNumberShowsTheUsageAndTouchesNoFile) {
  Node node;
  node.disk.SetFile("TOLV.CFG", "L,D,H,1,1");
  EXPECT_EQ(ExitStatus::kUsage, node.RunProgram({"  "}));
  EXPECT_EQ("", node.Row(1));
  EXPECT_EQ("You MUST Include your NODE Number in the command line!!!",
            node.Row(2));
  EXPECT_EQ("", node.Row(3));
  EXPECT_EQ("I.E.  TOLV0425 1", node.Row(4));
  EXPECT_EQ(5, node.console.screen().row());
  EXPECT_EQ(1, node.console.screen().column());
  EXPECT_EQ(1, node.terminal.bell_count());
  EXPECT_TRUE(node.disk.reads().empty());
  EXPECT_TRUE(node.disk.changed_names().empty());
  EXPECT_EQ("tolv: the node number is missing (see tolv --help)\n",
            node.streams.error());
  EXPECT_EQ("", node.streams.output());
}

TEST(Driver, AWholeRun) {
  Node node;
  node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
  std::string logon = "AL on at 01:02:03 from TOWN,  2400 BAUD,N";
  logon.resize(64, ' ');
  node.disk.SetFile("CALLERS.LOG", logon);
  EXPECT_EQ(ExitStatus::kDone, node.RunProgram({"1"}));

  const std::string line =
      "AL                       01:02:03   TOWN                    2400 BAUD";
  EXPECT_EQ(std::string("{NS\r\nTop\r\n") + line + "\r\n\r\n" +
                build_texts::kFileCreditLine + "\r\n" +
                build_texts::kFileContactLine + "\r\n{PB\r\n",
            node.disk.Contents("OUT.BBS"));
  EXPECT_EQ(build_texts::kConsoleCreditLine, node.Row(1));
  EXPECT_EQ(build_texts::kConsoleContactLine, node.Row(2));
  EXPECT_EQ(line, node.Row(5));
  EXPECT_EQ(0u, node.disk.open_count());
  // Only the display file is written; the log is only read.
  EXPECT_EQ((std::set<std::string, std::less<>>{"OUT.BBS"}),
            node.disk.changed_names());
  // The identity of the configuration's owner, taken (by a run as root)
  // while that file alone was open; the display file held once.
  EXPECT_EQ(std::vector<std::string>{"TOLV1.CFG"}, node.disk.owners_taken());
  EXPECT_EQ(std::vector<std::string>{"OUT.BBS"}, node.disk.held_names());
  EXPECT_EQ("", node.streams.output());
  EXPECT_EQ("", node.streams.error());
}

TEST(Driver, TheDisplayFileIsWrittenWholeAfterEveryReadAndBeforeTheConsole) {
  // Nothing is read while the display file is held, and nothing but the
  // first clear reaches the terminal before the display file is written:
  // a header that is a device, a long scan or a stopped terminal keeps no
  // other node waiting for a shared display file.
  for (const bool is_header_a_device : {false, true}) {
    SCOPED_TRACE(is_header_a_device ? "device header" : "disk header");
    Node node;
    node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
    node.disk.SetFile("OUT.BBS", "{NS\r\nyesterday's list\r\n");
    if (is_header_a_device) node.disk.SetDevice("HEAD.TXT", "Top\r\n");
    std::string logon = "AL on at 01:02:03 from TOWN,  2400 BAUD,N";
    logon.resize(64, ' ');
    node.disk.SetFile("CALLERS.LOG", logon);
    int reads_while_held = 0;
    node.disk.SetBeforeRead([&](std::string_view, std::int64_t) {
      if (!node.disk.held_names().empty()) ++reads_while_held;
      // Until the display file is written it is as it was.
      EXPECT_EQ("{NS\r\nyesterday's list\r\n", node.disk.Contents("OUT.BBS"));
    });
    std::string sent_before_written;
    node.disk.SetBeforeWrite([&](std::string_view name) {
      if (name == "OUT.BBS") sent_before_written = node.terminal.written();
    });
    EXPECT_EQ(ExitStatus::kDone, node.RunProgram({"1"}));

    EXPECT_EQ(0, reads_while_held);
    platform::RecordingTerminal cleared;
    console::Console(cleared).ClearScreen();
    EXPECT_EQ(cleared.written(), sent_before_written);
    EXPECT_EQ("{NS\r\nTop\r\n", node.disk.Contents("OUT.BBS").substr(0, 10));
    // Drawn once the file is written: the whole screen as before.
    EXPECT_NE(std::string::npos,
              node.terminal.written().find(build_texts::kConsoleContactLine));
    EXPECT_EQ("AL", node.Row(5).substr(0, 2));
  }
}

TEST(Driver, AListReplacedMeanwhileIsMadeAgainOnlyFromAGrownLog) {
  // Another node's run replaces the shared display file while this one
  // scans: where the board has logged a call since, the log is scanned
  // again under the hold, so the newer call is not lost; where it has not,
  // the list made is already the newest, and the log is read once.
  for (const bool has_grown : {false, true}) {
    SCOPED_TRACE(has_grown);
    Node node;
    node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,0");
    node.disk.SetFile("OUT.BBS", "{NS\r\nyesterday\r\n");
    std::string al = "AL on at 01:02:03 from TOWN,  2400 BAUD,N";
    al.resize(64, ' ');
    std::string bo = "BO on at 01:05:00 from CITY,  9600 BAUD,N";
    bo.resize(64, ' ');
    node.disk.SetFile("CALLERS.LOG", al);
    bool is_replaced = false;
    node.disk.SetAfterRead(
        [&](std::string_view name, std::int64_t, std::size_t) {
          if (name != "CALLERS.LOG" || is_replaced) return;
          is_replaced = true;
          node.disk.SetFile("OUT.BBS", "{NS\r\nthe other node's list\r\n");
          if (has_grown) node.disk.Append("CALLERS.LOG", bo);
        });
    EXPECT_EQ(ExitStatus::kDone, node.RunProgram({"1"}));
    const std::string out = node.disk.Contents("OUT.BBS");
    // The newest call on top: the one logged meanwhile, where there is one.
    EXPECT_EQ(0u, out.find(std::string("{NS\r\nTop\r\n") +
                           (has_grown ? "BO " : "AL ")))
        << out;
    int log_reads_at_0 = 0;
    for (const auto& read : node.disk.reads()) {
      if (read.name == "CALLERS.LOG" && read.offset == 0) ++log_reads_at_0;
    }
    EXPECT_EQ(has_grown ? 2 : 1, log_reads_at_0);
  }
}

TEST(Driver, HelpVersionAndRefusedOptionsTouchNothing) {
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
    Node node;
    node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
    EXPECT_EQ(c.status, node.RunProgram(c.arguments));
    const std::string& output = node.streams.output();
    EXPECT_EQ(c.output, output.substr(0, c.output.size()));
    EXPECT_EQ(c.output.empty(), output.empty());
    EXPECT_EQ(c.error, node.streams.error());
    EXPECT_EQ("", node.terminal.written());
    EXPECT_TRUE(node.disk.reads().empty());
    EXPECT_TRUE(node.disk.changed_names().empty());
  }
}

TEST(Driver, HelpOrVersionThatCantBeWrittenIsAFailure) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    Node node;
    node.streams.FailOutput();
    EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({option}));
    EXPECT_EQ("tolv: standard output can't be written\n", node.streams.error());
  }
}

TEST(Driver, AFileNamedAfterAnOptionsEndIsTheNodeNumber) {
  Node node;
  node.disk.SetFile("TOLV--HELP.CFG", "");
  EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"--", "--help"}));
  EXPECT_EQ("Error 62 at position: 103", node.Row(2));
}

TEST(Driver, ADisplayFileNamedAsAFileTheRunReadsIsLeftAlone) {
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
    Node node;
    const std::string config = "CALLERS.LOG," + c.display + ",HEAD.TXT,10,1";
    node.Configure(config);
    if (c.has_log) node.disk.SetFile("CALLERS.LOG", "the board's log");
    EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"1"}));
    EXPECT_EQ("Error 70 at position: 127", node.Row(2));
    EXPECT_TRUE(node.disk.changed_names().empty());
    EXPECT_EQ(c.has_log, node.disk.Exists("CALLERS.LOG"));
    EXPECT_EQ("Top\r\n", node.disk.Contents("HEAD.TXT"));
    EXPECT_EQ(config, node.disk.Contents("TOLV1.CFG"));
  }
}

TEST(Driver, AFailureIsReportedOnTheRowBelowTheCursor) {
  Node node;
  EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"1"}));
  EXPECT_EQ("", node.Row(1));
  EXPECT_EQ("Error 53 at position: 102", node.Row(2));
  EXPECT_EQ(2, node.console.screen().row());
  EXPECT_EQ(26, node.console.screen().column());
  EXPECT_TRUE(node.disk.changed_names().empty());
}

TEST(Driver, AFailedRunLeavesTheDisplayFileAsItWasAndClosesEveryFile) {
  // One that existed keeps the last good list; one the run made stays
  // empty.
  for (const bool is_there : {true, false}) {
    SCOPED_TRACE(is_there ? "there before" : "made by the run");
    Node node;
    node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
    node.disk.SetFile("HEAD.TXT", "Top\r\n  ");
    if (is_there) node.disk.SetFile("OUT.BBS", "{NS\r\nyesterday's list\r\n");
    EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"1"}));
    EXPECT_EQ(is_there ? "{NS\r\nyesterday's list\r\n" : "",
              node.disk.Contents("OUT.BBS"));
    EXPECT_TRUE(node.disk.Exists("OUT.BBS"));
    EXPECT_TRUE(node.disk.writes().empty());
    EXPECT_TRUE(node.disk.held_names().empty());
    EXPECT_EQ("Error 62 at position: 124", node.Row(2));
    EXPECT_EQ(0u, node.disk.open_count());
  }
}

TEST(Driver, AFailureAfterTheHeaderShowsTheListSoFarThenTheReport) {
  // The newest logon is listed, the one below it can't be: the console
  // shows the banner, that line and the report on the row below it, and
  // the display file is as it was.
  Node node;
  node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
  node.disk.SetFile("OUT.BBS", "{NS\r\nyesterday's list\r\n");
  auto record = [](std::string text) {
    text.resize(64, ' ');
    return text;
  };
  node.disk.SetFile(
      "CALLERS.LOG",
      record("  stats") +
          record("A NAME OF TWENTY-SIX CHARS on at 01:02:03 from X,  300 "
                 "BAUD") +
          record("  stats") +
          record("AL on at 01:02:03 from TOWN,  2400 BAUD,N"));
  EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"1"}));
  EXPECT_EQ(build_texts::kConsoleCreditLine, node.Row(1));
  EXPECT_EQ("AL", node.Row(5).substr(0, 2));
  EXPECT_EQ("", node.Row(6));
  EXPECT_EQ("Error 5 at position: 226", node.Row(7));
  EXPECT_EQ("{NS\r\nyesterday's list\r\n", node.disk.Contents("OUT.BBS"));
}

TEST(Driver, StandardErrorTellsAFailureBelowTheConsole) {
  // Wherever standard error goes, one line tells the failure; a console
  // drawn ends on a fresh line first, where that line (or the shell's
  // prompt) then begins.
  struct Case {
    bool is_drawn;
    bool is_error_on_the_terminal;
  };
  for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true},
                        Case{false, false}}) {
    SCOPED_TRACE(testing::Message() << "drawn " << c.is_drawn << ", terminal "
                                    << c.is_error_on_the_terminal);
    Node node(c.is_drawn, c.is_error_on_the_terminal);
    EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"9"}));
    EXPECT_EQ("Error 53 at position: 102", node.Row(2));
    EXPECT_EQ(
        "tolv: error 53 at position 102: file not found: configuration "
        "\"TOLV9.CFG\" (TOLV9.CFG)\n",
        node.streams.error());
    const std::string& sent = node.terminal.written();
    EXPECT_EQ(c.is_drawn, sent.size() >= 2 &&
                              sent.compare(sent.size() - 2, 2, "\r\n") == 0);
    EXPECT_EQ("", node.streams.output());
  }
}

TEST(Driver, TheErrorLineNamesTheFileAsGivenAndAsFound) {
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
       "layout: caller log \"BAD.LOG\" (BAD.LOG); record 1 of 1 (byte 0): "
       "the name, with the space before \"on at\", is 27 characters long "
       "(25 at most)\n"},
      // No file in it.
      {"CALLERS.LOG,OUT.BBS,HEAD.TXT,10,40000",
       "tolv: error 6 at position 130: a number out of range\n"},
  };
  std::string bad_logon =
      "A NAME OF TWENTY-SIX CHARS on at 01:02:03 from X,  300 BAUD";
  bad_logon.resize(64, ' ');
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.config);
    Node node(false);
    node.Configure(c.config);
    node.disk.SetFile("BAD.LOG", bad_logon);
    node.disk.SetFile("CALLERS.LOG", "");  // a new board's: no warning
    EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"1"}));
    EXPECT_EQ(c.line, node.streams.error());
  }
}

TEST(Driver, NoExceptionEndsTheProgramWithoutAReport) {
  // Whatever a part of the program throws that nothing expected is caught
  // and reported like any failure, with every file closed.
  Node node(false);
  node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
  node.disk.SetFile("CALLERS.LOG", "");  // a new board's: no warning
  node.disk.SetBeforeRead([](std::string_view name, std::int64_t) {
    if (name == "HEAD.TXT") throw std::logic_error("nobody expects this");
  });
  EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"1"}));
  EXPECT_EQ("tolv: error 51 at position 199: an internal error\n",
            node.streams.error());
  EXPECT_EQ("Error 51 at position: 199", node.Row(2));
  EXPECT_EQ(0u, node.disk.open_count());
  EXPECT_EQ("", node.disk.Contents("OUT.BBS"));
  EXPECT_EQ(1, node.terminal.wait_count());
}

TEST(Driver, TheBoardsTextsComeFromTheEnvironment) {
  Node node;
  node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,0");
  node.environment.Set("TOLV_FILE_CREDIT", "\x1b[1mThe Harbour BBS\x1b[0m");
  node.environment.Set("TOLV_FILE_CONTACT", "");
  node.environment.Set("TOLV_CONSOLE_CREDIT", "Harbour \xb0 callers");
  node.environment.Set("TOLV_CONSOLE_CONTACT", "555-0188");
  EXPECT_EQ(ExitStatus::kDone, node.RunProgram({"1"}));
  EXPECT_EQ("{NS\r\nTop\r\n\x1b[1mThe Harbour BBS\x1b[0m\r\n\r\n{PB\r\n",
            node.disk.Contents("OUT.BBS"));
  EXPECT_EQ("Harbour \xb0 callers", node.Row(1));
  EXPECT_EQ("555-0188", node.Row(2));
}

TEST(Driver, ABadTextEndsTheRunBeforeAnythingIsTouched) {
  Node node;
  node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,0");
  node.environment.Set("TOLV_CONSOLE_CONTACT", std::string(80, '-'));
  EXPECT_EQ(ExitStatus::kUsage, node.RunProgram({"1"}));
  EXPECT_EQ(
      "tolv: TOLV_CONSOLE_CONTACT is 80 characters long; a console line "
      "takes 79 at most\n",
      node.streams.error());
  EXPECT_EQ("", node.terminal.written());
  EXPECT_TRUE(node.disk.reads().empty());
  EXPECT_TRUE(node.disk.changed_names().empty());
}

TEST(Driver, TheBoardsSettingsFileGivesWhatTheEnvironmentDoesNot) {
  Node node;
  node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,0");
  std::string log;
  for (const char* name : {"AL", "SYSOP", "JOHN DOE"}) {
    std::string logon =
        std::string(name) + " on at 01:02:03 from TOWN,  2400 BAUD,N";
    logon.resize(128, ' ');
    log += logon;
  }
  node.disk.SetFile("CALLERS.LOG", log);
  node.settings_files.Put(build_texts::kSettingsFile,
                          "# The Harbour's\r\n"
                          "TOLV_FILE_CREDIT=\"The Harbour BBS\"\r\n"
                          "TOLV_FILE_CONTACT='the file'\r\n"
                          "TOLV_HIDE=sysop, John Doe\r\n"
                          "TOLV_FILE_CREDT=misspelt\r\n");
  node.environment.Set("TOLV_FILE_CONTACT", "Call 555-0188");
  EXPECT_EQ(ExitStatus::kDone, node.RunProgram({"1"}));
  EXPECT_EQ(
      "{NS\r\nTop\r\n"
      "AL                       01:02:03   TOWN                    2400 "
      "BAUD\r\n"
      "The Harbour BBS\r\nCall 555-0188\r\n{PB\r\n",
      node.disk.Contents("OUT.BBS"));
  EXPECT_EQ(
      std::string("tolv: warning: TOLV_FILE_CREDT is no setting of tolv; did "
                  "you mean TOLV_FILE_CREDIT? (") +
          build_texts::kSettingsFile + ", line 5)\n",
      node.streams.error());
  EXPECT_EQ(std::vector<std::string>{build_texts::kSettingsFile},
            node.settings_files.read_paths());
}

TEST(Driver, ASettingsFileThatIsRefusedEndsTheRunBeforeAnythingIsTouched) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string file;      // at /srv/b2.env
    const char* variable;  // TOLV_SETTINGS, or null
    std::string refusal;
  };
  const Case kCases[] = {
      {"a line that doesn't read",
       {"--settings", "/srv/b2.env", "1"},
       "TOLV_HIDE=SYSOP\nTOLV_FILE_CREDIT=\"Harbour\n",
       nullptr,
       "tolv: settings file /srv/b2.env (--settings), line 2: the double "
       "quote is not closed on its line\n"},
      {"a named file missing",
       {"--settings=/srv/b3.env", "1"},
       "",
       nullptr,
       "tolv: settings file /srv/b3.env (--settings) does not exist\n"},
      {"TOLV_SETTINGS empty",
       {"1"},
       "",
       "",
       "tolv: TOLV_SETTINGS is empty; it names the settings file to read\n"},
      {"a bad speed name",
       {"1"},
       "TOLV_SPEED_NAMES=38400:Telnet\n",
       "/srv/b2.env",
       "tolv: TOLV_SPEED_NAMES: \"38400:Telnet\" has no \"=\": a pair is "
       "BPS=TEXT, such as 38400=Telnet\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Node node;
    node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,0");
    node.settings_files.Put("/srv/b2.env", c.file);
    if (c.variable != nullptr)
      node.environment.Set("TOLV_SETTINGS", c.variable);
    EXPECT_EQ(ExitStatus::kUsage, node.RunProgram(c.arguments));
    EXPECT_EQ(c.refusal, node.streams.error());
    EXPECT_EQ("", node.terminal.written());
    EXPECT_TRUE(node.disk.reads().empty());
    EXPECT_TRUE(node.disk.changed_names().empty());
  }
}

TEST(Driver, HelpAndVersionReadNoSettings) {
  for (const char* option : {"--help", "--version", "--no-such-option"}) {
    SCOPED_TRACE(option);
    Node node;
    node.settings_files.Put(build_texts::kSettingsFile, "garbled\n");
    node.RunProgram({option, "1"});
    EXPECT_TRUE(node.settings_files.read_paths().empty());
  }
}

TEST(Driver, TheBoardsNamesForSpeedsAreWhatEveryViewShows) {
  Node node;
  node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,0");
  std::string log;
  for (const char* logon : {"AL on at 01:02:03 from TOWN,  38400 BAUD",
                            "BO on at 01:02:04 from CITY,  2400 BAUD,N"}) {
    log += logon;
    log.resize(log.size() + 128 - std::string(logon).size(), ' ');
  }
  node.disk.SetFile("CALLERS.LOG", log);
  node.environment.Set("TOLV_SPEED_NAMES", "38400=Telnet, 115200=Telnet");
  EXPECT_EQ(ExitStatus::kDone, node.RunProgram({"--json", "-", "1"}));
  const std::string bo =
      "BO                       01:02:04   CITY                    2400 BAUD";
  const std::string al =
      "AL                       01:02:03   TOWN                    Telnet";
  EXPECT_EQ(0u, node.disk.Contents("OUT.BBS").find("{NS\r\nTop\r\n" + bo +
                                                   "\r\n" + al + "\r\n"));
  EXPECT_EQ(bo, node.Row(5));
  EXPECT_EQ(al, node.Row(6));
  // The JSON's bps is the log's, and so is whether it was error-corrected.
  EXPECT_NE(std::string::npos,
            node.streams.output().find(
                "\"name\": \"AL\", \"time\": \"01:02:03\", \"place\": "
                "\"TOWN\", \"speed\": \"Telnet\", \"bps\": 38400, \"mnp\": "
                "true,"))
      << node.streams.output();
}

TEST(Driver, NoConsoleDrawsNothingAndTellsAFailureOnStandardError) {
  Node node(true, true);
  EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"--no-console", "1"}));
  EXPECT_EQ("", node.terminal.written());
  EXPECT_EQ(0, node.terminal.bell_count());
  EXPECT_EQ(
      "tolv: error 53 at position 102: file not found: configuration "
      "\"TOLV1.CFG\" (TOLV1.CFG)\n",
      node.streams.error());
  // The usage screen too: nothing drawn, the line said.
  Node usage(true, true);
  EXPECT_EQ(ExitStatus::kUsage, usage.RunProgram({"--no-console"}));
  EXPECT_EQ("", usage.terminal.written());
  EXPECT_EQ("tolv: the node number is missing (see tolv --help)\n",
            usage.streams.error());
}

TEST(Driver, TheErrorLineTellsTheLikelyCause) {
  struct Case {
    std::string config;
    std::string line;
  };
  const Case kCases[] = {
      // Line feeds alone join the items: too few of them.
      {"CALLERS.LOG\nOUT.BBS\nHEAD.TXT\n10\n1\n",
       "tolv: error 62 at position 104: no data left: configuration "
       "\"TOLV1.CFG\" (TOLV1.CFG); it has Unix line ends: each line feed "
       "joins two lines; save it with CR LF\n"},
      // Too few items, with DOS line ends: no such hint.
      {"CALLERS.LOG\r\nOUT.BBS\r\n",
       "tolv: error 62 at position 105: no data left: configuration "
       "\"TOLV1.CFG\" (TOLV1.CFG)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.config);
    Node node(false);
    node.Configure(c.config);
    EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"1"}));
    EXPECT_EQ(c.line, node.streams.error());
    EXPECT_EQ("E", node.streams.severities());
  }
}

TEST(Driver, ARefusalTellsWhoseRunItWasAndWhatStoodInTheWay) {
  struct Case {
    std::string owner;    // whose identity the run took; "" none
    std::string refused;  // the file refused
    std::string trust;    // why a path was refused as others'; "" not so
    std::string line;
  };
  const Case kCases[] = {
      {"bbs", "OUT.BBS", "",
       "tolv: error 75 at position 120: access refused: display file "
       "\"OUT.BBS\" (OUT.BBS) (run as bbs, the configuration's owner)\n"},
      {"", "OUT.BBS", "",
       "tolv: error 75 at position 120: access refused: display file "
       "\"OUT.BBS\" (OUT.BBS)\n"},
      // The words name a path that someone else chose: escaped.
      {"", "HEAD.TXT", "/srv/w\x1b[2Jeb belongs to www-data: do this",
       "tolv: error 75 at position 122: access refused: header \"HEAD.TXT\" "
       "(HEAD.TXT); /srv/w\\x1B[2Jeb belongs to www-data: do this\n"},
      // Not a refusal of access: the identity is nothing to the cause.
      {"bbs", "", "",
       "tolv: error 53 at position 122: file not found: header \"HEAD.TXT\" "
       "(HEAD.TXT)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    Node node(false);
    node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,0");
    node.disk.SetFile("CALLERS.LOG", "");  // a new board's: no warning
    if (!c.owner.empty()) node.disk.SetOwner("TOLV1.CFG", c.owner);
    if (!c.trust.empty()) {
      node.disk.RefuseAsChosenByOthers(c.refused, c.trust);
    } else if (!c.refused.empty()) {
      node.disk.FailOpensOf(c.refused, ErrorNumber::kAccessRefused);
    } else {
      node.disk.FailOpensOf("HEAD.TXT", ErrorNumber::kFileNotFound);
    }
    EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"1"}));
    EXPECT_EQ(c.line, node.streams.error());
  }
}

TEST(Driver, TheWarningsMetBeforeAFailureAreToldAheadOfItsLine) {
  // Each as a good run tells it, in the order met: the slip that explains
  // the failure comes first.
  const std::string kCount =
      "tolv: warning: caller count (item 4): \"ten\" is not a number: a run "
      "reads it as 0 and lists up to 1 line\n";
  const std::string kHeader =
      "tolv: warning: header: 1 line feed has no carriage return before it: "
      "a run ends no line at a line feed alone, so two lines join into one "
      "item; convert the file with unix2dos (in the Debian package "
      "dos2unix)\n";
  struct Case {
    std::string config;
    std::string error;
    std::string severities;
  };
  const Case kCases[] = {
      {"CALLERS.LOG,OUT.BBS,missing.txt,ten,1",
       kCount + "tolv: error 53 at position 122: file not found: header "
                "\"missing.txt\" (MISSING.TXT)\n",
       "WE"},
      {"BAD.LOG,OUT.BBS,LF.TXT,ten,1",
       kCount + kHeader +
           "tolv: error 5 at position 226: a logon record does not fit the "
           "layout: caller log \"BAD.LOG\" (BAD.LOG); record 1 of 1 (byte 0): "
           "the name, with the space before \"on at\", is 27 characters long "
           "(25 at most)\n",
       "WWE"},
      // Before the first look: nothing to warn of.
      {"CALLERS.LOG\r\nOUT.BBS\r\n",
       "tolv: error 62 at position 105: no data left: configuration "
       "\"TOLV1.CFG\" (TOLV1.CFG)\n",
       "E"},
      // A good run: the same lines, and no error.
      {"CALLERS.LOG,OUT.BBS,LF.TXT,ten,1", kCount + kHeader, "WW"},
  };
  std::string bad_logon =
      "A NAME OF TWENTY-SIX CHARS on at 01:02:03 from X,  300 BAUD";
  bad_logon.resize(64, ' ');
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.config);
    Node node(false);
    node.Configure(c.config);
    node.disk.SetFile("BAD.LOG", bad_logon);
    node.disk.SetFile("LF.TXT", "Top\nMore\r\n");
    node.disk.SetFile("CALLERS.LOG", "");  // a new board's: no warning
    EXPECT_EQ(
        c.severities.back() == 'W' ? ExitStatus::kDone : ExitStatus::kFailed,
        node.RunProgram({"1"}));
    EXPECT_EQ(c.error, node.streams.error());
    EXPECT_EQ(c.severities, node.streams.severities());
  }
}

TEST(Driver, AMissingCallerLogIsCreatedEmpty) {
  Node node;
  node.Configure("NEW.LOG,OUT.BBS,HEAD.TXT,10,0");
  EXPECT_EQ(ExitStatus::kDone, node.RunProgram({"1"}));
  EXPECT_EQ("", node.disk.Contents("NEW.LOG"));
}

TEST(Driver, AFailureTellsOfAByteOrderMarkAfterItsHint) {
  // A failure says it after its hint, whatever failed.
  Node failed(false);
  failed.Configure(
      "\xEF\xBB\xBF"
      "CALLERS.LOG\nOUT.BBS\nHEAD.TXT\n10\n0\n");
  EXPECT_EQ(ExitStatus::kFailed, failed.RunProgram({"1"}));
  EXPECT_EQ(
      "tolv: error 62 at position 104: no data left: configuration "
      "\"TOLV1.CFG\" (TOLV1.CFG); it has Unix line ends: each line feed joins "
      "two lines; save it with CR LF; the configuration begins with a UTF-8 "
      "byte order mark: save it without one\n",
      failed.streams.error());
  // Without the mark, neither says it.
  Node plain(false);
  plain.Configure("CALLERS.LOG\nOUT.BBS\nHEAD.TXT\n10\n0\n");
  EXPECT_EQ(ExitStatus::kFailed, plain.RunProgram({"1"}));
  EXPECT_EQ(std::string::npos, plain.streams.error().find("byte order mark"));
}

TEST(Driver, JsonListIsWrittenWholeAfterAGoodRunOnly) {
  Node node;
  node.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,0");
  std::string logon = "AL on at 01:02:03 from TOWN,  2400 BAUD,N";
  logon.resize(64, ' ');
  node.disk.SetFile("CALLERS.LOG", logon);
  node.disk.SetFile("LIST.JSON",
                    "{\"version\": 1, \"callers\": [yesterday's]}");
  EXPECT_EQ(ExitStatus::kDone, node.RunProgram({"--json", "LIST.JSON", "1"}));
  const std::string want =
      std::string(
          "{\"version\": 1, \"node\": \"1\", \"generated\": "
          "\"2026-12-24T20:17:37Z\", \"board\": {\"credit\": \"") +
      build_texts::kFileCreditLine + "\", \"contact\": \"" +
      build_texts::kFileContactLine +
      "\"}, \"callers\": [{\"name\": \"AL\", "
      "\"time\": \"01:02:03\", \"place\": \"TOWN\", \"speed\": \"2400 "
      "BAUD\", \"bps\": 2400, \"mnp\": false, \"dropped\": false}]}\n";
  EXPECT_EQ(want, node.disk.Contents("LIST.JSON"));
  // A failed run leaves the list of the last good one.
  node.disk.SetFile("HEAD.TXT", "Top\r\n  ");
  EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"--json=LIST.JSON", "1"}));
  EXPECT_EQ(want, node.disk.Contents("LIST.JSON"));
  // "-" is standard output.
  Node to_output;
  to_output.Configure("CALLERS.LOG,OUT.BBS,HEAD.TXT,10,0");
  to_output.disk.SetFile("CALLERS.LOG", logon);
  EXPECT_EQ(ExitStatus::kDone, to_output.RunProgram({"--json", "-", "1"}));
  EXPECT_EQ(want, to_output.streams.output());
}

TEST(Driver, JsonListNamedAsAFileOfTheRunIsRefusedBeforeAnythingIsTouched) {
  for (const std::string json :
       {"CALLERS.LOG", "OUT.BBS", "HEAD.TXT", "TOLV1.CFG", "NEW.BBS"}) {
    SCOPED_TRACE(json);
    Node node(false);
    const std::string display = json == "NEW.BBS" ? "NEW.BBS" : "OUT.BBS";
    node.Configure("CALLERS.LOG," + display + ",HEAD.TXT,10,0");
    node.disk.SetFile("CALLERS.LOG", "the board's log");
    EXPECT_EQ(ExitStatus::kFailed, node.RunProgram({"--json", json, "1"}));
    EXPECT_EQ(0u, node.streams.error().find(
                      "tolv: error 70 at position 140: the JSON list's file "
                      "is the caller log, the configuration, the header or "
                      "the display file: JSON list \"" +
                      json + "\""))
        << node.streams.error();
    EXPECT_TRUE(node.disk.changed_names().empty());
  }
}

}  // namespace
}  // namespace run
