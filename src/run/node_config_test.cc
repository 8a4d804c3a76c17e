#include "run/node_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_file_system.h"

namespace run {
namespace {

TEST(NodeNumber, IsTheTailLessItsLeadingSpaces) {
  struct Case {
    std::vector<std::string> arguments;
    std::string want;
  };
  // Joining comes before trimming: {"", "1"} becomes " 1" and then "1". Only spaces at the start
  // go, so "1 " and the tab stay.
  const Case kCases[] = {
      {{}, ""},     {{"   "}, ""},    {{" 1"}, "1"},       {{"1 "}, "1 "},
      {{"a"}, "a"}, {{"", "1"}, "1"}, {{"1", "2"}, "1 2"}, {{"\t1"}, "\t1"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, NodeNumber(c.arguments))
        << "arguments: " << ::testing::PrintToString(c.arguments);
  }
}

class NodeConfigTest : public ::testing::Test {
 protected:
  RunConfig Read(const std::string& node, const std::string& contents) {
    file_system_.SetFile("TOLV" + node + ".CFG", contents);
    return ReadConfig(ConfigFileName(node));
  }
  RunConfig ReadConfig(const std::string& config_file_name) {
    ConfigRead read;
    text::FileName config = files_.Resolve(config_file_name);
    files_.DecideRights(&config, Position::kConfigOwner);
    return ReadNodeConfig(files_, config, &read);
  }

  // Declared before the table, which refers to it and closes files through it when destroyed.
  platform::MemoryFileSystem file_system_;
  text::FileTable files_{file_system_};
};

TEST_F(NodeConfigTest, ReadsTheFiveItemsInAnyLayout) {
  struct Case {
    const char* contents;
    RunConfig want;
  };
  // Line ends and commas both part items, quotes keep a comma inside one, and a space is enough
  // between the numbers 5 and 7. A word read as a number gives 0; a path loses its leading spaces
  // but keeps its trailing ones.
  const Case kCases[] = {
      {"LOG\r\nDISPLAY\r\nHEADER\r\n10\r\n2\r\n",
       {"LOG", "DISPLAY", "HEADER", 10, 2}},
      {"LOG,DISPLAY,HEADER,10,2", {"LOG", "DISPLAY", "HEADER", 10, 2}},
      {"\"A,B\\LOG\",DISPLAY,HEADER,1,0",
       {"A,B\\LOG", "DISPLAY", "HEADER", 1, 0}},
      {"L\r\nD\r\nH\r\n5 7\r\nnever read\r\n", {"L", "D", "H", 5, 7}},
      {"\r\nD\r\nH\r\nword\r\n2.5\r\nmore\r\n", {"", "D", "H", 0, 2.5f}},
      {"  L  \r\nD\r\nH\r\n0.1\r\n-3\r\n", {"L  ", "D", "H", 0.1f, -3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.contents);
    const RunConfig config = Read("1", c.contents);
    EXPECT_EQ(c.want.CallerLogPath, config.CallerLogPath);
    EXPECT_EQ(c.want.DisplayFilePath, config.DisplayFilePath);
    EXPECT_EQ(c.want.HeaderFilePath, config.HeaderFilePath);
    EXPECT_EQ(c.want.CallerCount, config.CallerCount);
    EXPECT_EQ(c.want.BlankLineCount, config.BlankLineCount);
    EXPECT_EQ(0u, file_system_.open_count());
  }
}

TEST_F(NodeConfigTest, NamesTheFileAfterTheNodeInCapitals) {
  file_system_.SetFile("TOLVA.CFG", "L,D,H,1,1");
  // The node keeps its small letter here; Resolve makes the capitals, so TOLVA.CFG is found.
  EXPECT_EQ("TOLVa.CFG", ConfigFileName("a"));
  EXPECT_EQ("L", ReadConfig(ConfigFileName("a")).CallerLogPath);
  file_system_.SetFile("TOLV1 .CFG", "T,D,H,1,1");
  EXPECT_EQ("T", ReadConfig(ConfigFileName("1 ")).CallerLogPath);
}

TEST_F(NodeConfigTest, FailsWhereTheFileFallsShort) {
  struct Case {
    const char* contents;
    int error_number;
    Position position;
  };
  const Case kCases[] = {
      {"L\r\nD\r\nH\r\n10\r\n", 62, Position::kConfigBlankLineCount},
      {"L\r\nD\r\n", 62, Position::kConfigHeaderFilePath},
      {"L,D,H,1E39,2", 6, Position::kConfigCallerCountStore},
      {"L,D,H,1,-1E39", 6, Position::kConfigBlankLineCountStore},
      // Held by the extended format, not by single precision.
      {"L,D,H,1E4000,2", 6, Position::kConfigCallerCountStore},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.contents);
    const auto failure = FailureOf([&] { Read("1", c.contents); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(c.error_number, failure->error_number);
    EXPECT_EQ(static_cast<int>(c.position), failure->program_position);
    // A read that threw can leave number 1 in the table, and the next case would then fail as
    // already open.
    files_.CloseAllQuietly();
  }
  EXPECT_EQ(53, ErrorNumberOf([&] { ReadConfig("TOLV2.CFG"); }));
}

TEST_F(NodeConfigTest, KeepsTheTextOfEachItemAsReadUpToAFailure) {
  struct Case {
    const char* contents;
    std::vector<std::string> items;
  };
  const Case kCases[] = {
      {"L,D,H,1O, TWO\r\n", {"L", "D", "H", "1O", "TWO"}},
      {"L\nD\nH\n10\n2\n", {"LDH102"}},
      {"L,D,H,1E39,2", {"L", "D", "H", "1E39"}},
      {"L\r\nD\r\n", {"L", "D"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.contents);
    file_system_.SetFile("TOLV1.CFG", c.contents);
    ConfigRead read;
    text::FileName config = files_.Resolve("TOLV1.CFG");
    FailureOf([&] {
      files_.DecideRights(&config, Position::kConfigOwner);
      ReadNodeConfig(files_, config, &read);
    });
    files_.CloseAllQuietly();
    EXPECT_EQ(c.items, read.items);
  }
}

TEST_F(NodeConfigTest, StoresTheLargestNumbersThatFit) {
  EXPECT_EQ(3.4028234663852886e38f,
            Read("1", "L,D,H,3.4028235E38,1E9999").CallerCount);
  // 1E9999 is too large even for the extended format and comes out as 2 to the power 127 without a
  // failure, while 1E4000, which that format holds, ends in error 6.
  EXPECT_EQ(0x1p127f, Read("1", "L,D,H,1,1E9999").BlankLineCount);
}

}  // namespace
}  // namespace run
