#include "platform/host/host_settings_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "failure/failure_for_tests.h"
#include "platform/host/host_runs_for_tests.h"

namespace platform {
namespace {

class HostSettingsReaderTest : public HostRunTest {
 protected:
  // Read with the rights a run of the node in the directory gets.
  SettingsFileText Read(const std::string& relative) {
    return HostSettingsReader().ReadSettingsFile(*run_, Path(relative));
  }
};

TEST_F(HostSettingsReaderTest, ReadsARegularFileWholeAndTellsOneMissing) {
  const std::string text("A=1\r\n# \0 and all\nB='x'\n", 22);
  Put("tolv", text);
  const SettingsFileText read = Read("tolv");
  EXPECT_EQ(ErrorNumber::kNone, read.refusal) << read.words;
  EXPECT_EQ(text, read.text);

  Put("long", std::string(kLongestSettingsFile, '#'));
  EXPECT_EQ(kLongestSettingsFile, Read("long").text.size());

  EXPECT_EQ(53, Read("missing").refusal);
  EXPECT_EQ(76, Read("no/such/tolv").refusal);
  EXPECT_EQ(76, Read("tolv/under").refusal);
}

TEST_F(HostSettingsReaderTest, RefusesAnythingButARegularFileUnopenedOrUnread) {
  ASSERT_EQ(0, mkdir(Path("folder").c_str(), 0755));
  // A pipe that nothing writes: opened without waiting, never read.
  ASSERT_EQ(0, mkfifo(Path("pipe").c_str(), 0644));
  Put("huge", std::string(kLongestSettingsFile + 1, '#'));
  for (const char* name : {"folder", "pipe"}) {
    SCOPED_TRACE(name);
    const SettingsFileText read = Read(name);
    EXPECT_EQ(75, read.refusal);
    EXPECT_EQ(Path(name) +
                  " is no regular file (a directory, a pipe or a device): "
                  "name the settings file itself",
              read.words);
    EXPECT_EQ("", read.text);
  }
  const SettingsFileText huge = Read("huge");
  EXPECT_EQ(75, huge.refusal);
  EXPECT_EQ(Path("huge") +
                " is 65537 bytes long; a settings file takes 65536 "
                "at most",
            huge.words);
}

TEST_F(HostSettingsReaderTest, RefusesAFileOthersMayWriteNamingTheFix) {
  struct Case {
    const char* what;
    std::string chmod;  // what to make writable, the file or its folder
    mode_t mode;
    std::string words;  // after the path
  };
  const Case kCases[] = {
      {"the file, by everyone", "board/tolv", 0666,
       " may be written by everyone, who could set the board's drives and "
       "texts: remove the write bit: chmod go-w "},
      {"its folder, by its group", "board", 0775,
       " may be written by its group, whose members could set the board's "
       "drives and texts: remove the write bit: chmod g-w "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Put("board/tolv", "A=1\n");
    ASSERT_EQ(0, chmod(Path("board").c_str(), 0755));
    ASSERT_EQ(0, chmod(Path("board/tolv").c_str(), 0644));
    ASSERT_EQ(0, chmod(Path(c.chmod).c_str(), c.mode));
    const SettingsFileText read = Read("board/tolv");
    EXPECT_EQ(75, read.refusal);
    EXPECT_EQ(Path(c.chmod) + c.words + Path(c.chmod), read.words);
    EXPECT_EQ("", read.text);
  }
}

TEST_F(HostSettingsReaderTest, RefusesAFileOfAnotherAccountUnderRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  Put("tolv", "A=1\n");
  ASSERT_EQ(0, chown(Path("tolv").c_str(), 4242, 4242));
  const SettingsFileText read = Read("tolv");
  EXPECT_EQ(75, read.refusal);
  EXPECT_EQ(Path("tolv") +
                " belongs to user 4242, who could set the board's drives "
                "and texts: give it to root: chown root " +
                Path("tolv"),
            read.words);
}

}  // namespace
}  // namespace platform
