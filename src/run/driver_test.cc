#include "run/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_texts.h"
#include "platform/memory_file_system.h"
#include "platform/recording_terminal.h"
#include "run/failure_for_tests.h"

namespace run {
namespace {

class DriverTest : public ::testing::Test {
 protected:
  // Runs as main does: a failure is reported and every file closed.
  void RunProgram(const std::vector<std::string>& arguments) {
    if (const auto failure =
            FailureOf([&] { run::Run(arguments, files_, console_); })) {
      ReportFailure(*failure, files_, console_);
    }
  }

  std::string Row(int row) const {
    std::string text = console_.screen().RowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  platform::MemoryFileSystem file_system_;
  platform::RecordingTerminal terminal_;
  text::FileTable files_{file_system_};
  console::Console console_{terminal_};
};

TEST_F(DriverTest, WithoutANodeNumberShowsTheUsageAndTouchesNoFile) {
  file_system_.SetFile("TOLV.CFG", "L,D,H,1,1");
  RunProgram({"  "});
  EXPECT_EQ("", Row(1));
  EXPECT_EQ("You MUST Include your NODE Number in the command line!!!", Row(2));
  EXPECT_EQ("", Row(3));
  EXPECT_EQ("I.E.  TOLV0425 1", Row(4));
  EXPECT_EQ(5, console_.screen().row());
  EXPECT_EQ(1, console_.screen().column());
  EXPECT_EQ(1, terminal_.bell_count());
  EXPECT_TRUE(file_system_.reads().empty());
  EXPECT_TRUE(file_system_.changed_names().empty());
}

TEST_F(DriverTest, AWholeRun) {
  file_system_.SetFile("TOLV1.CFG", "CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
  file_system_.SetFile("HEAD.TXT", "Top\r\n");
  std::string logon = "AL on at 01:02:03 from TOWN,  2400 BAUD,N";
  logon.resize(64, ' ');
  file_system_.SetFile("CALLERS.LOG", logon);
  RunProgram({"1"});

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
}

TEST_F(DriverTest, ADisplayFileNamedAsTheLogOrTheSettingsIsLeftAlone) {
  for (const std::string display : {"callers.log", "TOLV1.CFG"}) {
    SCOPED_TRACE(display);
    const std::string config = "CALLERS.LOG," + display + ",HEAD.TXT,10,1";
    file_system_.SetFile("TOLV1.CFG", config);
    file_system_.SetFile("HEAD.TXT", "Top\r\n");
    file_system_.SetFile("CALLERS.LOG", "the board's log");
    console_.ClearScreen();
    RunProgram({"1"});
    EXPECT_EQ("Error 70 at position: 127", Row(2));
    EXPECT_EQ("the board's log", file_system_.Contents("CALLERS.LOG"));
    EXPECT_EQ(config, file_system_.Contents("TOLV1.CFG"));
    EXPECT_TRUE(file_system_.changed_names().empty());
  }
}

TEST_F(DriverTest, AFailureIsReportedOnTheRowBelowTheCursor) {
  RunProgram({"1"});
  EXPECT_EQ("", Row(1));
  EXPECT_EQ("Error 53 at position: 102", Row(2));
  EXPECT_EQ(2, console_.screen().row());
  EXPECT_EQ(26, console_.screen().column());
  EXPECT_TRUE(file_system_.changed_names().empty());
}

TEST_F(DriverTest, AFailureKeepsTheLinesWrittenAndClosesEveryFile) {
  file_system_.SetFile("TOLV1.CFG", "CALLERS.LOG,OUT.BBS,HEAD.TXT,10,1");
  file_system_.SetFile("HEAD.TXT", "Top\r\n  ");
  RunProgram({"1"});
  EXPECT_EQ("{NS\r\nTop\r\n", file_system_.Contents("OUT.BBS"));
  EXPECT_EQ("Error 62 at position: 124", Row(2));
  EXPECT_EQ(0u, file_system_.open_count());
}

}  // namespace
}  // namespace run
