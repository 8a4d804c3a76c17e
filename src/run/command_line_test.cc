#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace run {
namespace {

using Action = CommandLine::Action;
using Strings = std::vector<std::string>;

TEST(ParseCommandLine, OptionsComeBeforeTheNodeNumber) {
  struct Case {
    Strings arguments;
    Action action;
    Strings node_arguments;
    Strings hidden_names;
  };
  const Case kCases[] = {
      {{}, Action::kRun, {}, {}},
      {{"1"}, Action::kRun, {"1"}, {}},
      {{"--hide", "Sysop", "1"}, Action::kRun, {"1"}, {"Sysop"}},
      {{"--hide=SYSOP", "--hide", "co sysop", "2"},
       Action::kRun,
       {"2"},
       {"SYSOP", "co sysop"}},
      {{"--hide="}, Action::kRun, {}, {""}},
      // After the first other argument nothing is an option.
      {{"1", "--help"}, Action::kRun, {"1", "--help"}, {}},
      {{"--", "--help"}, Action::kRun, {"--help"}, {}},
      {{"-"}, Action::kRun, {"-"}, {}},
      {{" -x"}, Action::kRun, {" -x"}, {}},
      {{"--help", "--nonsense"}, Action::kHelp, {}, {}},
      {{"--version"}, Action::kVersion, {}, {}},
      {{"--hide", "A", "--version", "1"}, Action::kVersion, {}, {"A"}},
      {{"-x", "--help"}, Action::kRefused, {}, {}},
      {{"--hid", "1"}, Action::kRefused, {}, {}},
      {{"1", "--hide"}, Action::kRun, {"1", "--hide"}, {}},
      {{"--hide"}, Action::kRefused, {}, {}},
      {{"-h", "1"}, Action::kHelp, {}, {}},
      {{"-V"}, Action::kVersion, {}, {}},
      {{"--no-console", "1"}, Action::kRun, {"1"}, {}},
      {{"-hV"}, Action::kRefused, {}, {}},
  };
  for (const Case& c : kCases) {
    const CommandLine got = ParseCommandLine(c.arguments);
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(c.action, got.action);
    EXPECT_EQ(c.node_arguments, got.node_arguments);
    EXPECT_EQ(c.hidden_names, got.hidden_names);
    EXPECT_EQ(c.action == Action::kRefused, !got.refusal.empty());
  }
}

TEST(ParseCommandLine, NoConsoleIsAskedForOnlyBeforeTheNodeNumber) {
  EXPECT_TRUE(ParseCommandLine({"1"}).is_console_drawn);
  EXPECT_FALSE(ParseCommandLine({"--no-console", "1"}).is_console_drawn);
  EXPECT_TRUE(ParseCommandLine({"1", "--no-console"}).is_console_drawn);
}

TEST(ParseCommandLine, ARefusalNamesTheOptionWithItsOddBytesEscaped) {
  EXPECT_EQ("tolv: unknown option '-x' (see tolv --help)",
            ParseCommandLine({"-x"}).refusal);
  EXPECT_EQ("tolv: unknown option '--\\x1B[2J\\xFF' (see tolv --help)",
            ParseCommandLine({"--\x1b[2J\xff"}).refusal);
  EXPECT_EQ("tolv: option '--hide' needs a name (see tolv --help)",
            ParseCommandLine({"--hide"}).refusal);
}

}  // namespace
}  // namespace run
