#include "run/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace run {
namespace {

using Action = CommandLine::Action;
using Strings = std::vector<std::string>;

TEST(ParseCommandLine, OptionsComeAnywhereBeforeTwoDashes) {
  struct Case {
    Strings arguments;
    Action action;
    Strings node_arguments;
    Strings hidden_names = {};
    std::optional<std::string> json_file = std::nullopt;
    bool is_console_drawn = true;
    std::optional<std::string> settings_file = std::nullopt;
  };
  const Case kCases[] = {
      {{}, Action::kRun, {}},
      {{"1"}, Action::kRun, {"1"}},
      {{"--hide", "Sysop", "1"}, Action::kRun, {"1"}, {"Sysop"}},
      {{"--hide=SYSOP", "--hide", "co sysop", "2"},
       Action::kRun,
       {"2"},
       {"SYSOP", "co sysop"}},
      // Before the node number, after it, between its parts: all the same.
      {{"1", "--check"}, Action::kCheck, {"1"}},
      {{"--check", "1"}, Action::kCheck, {"1"}},
      {{"1", "--hide", "sysop", "--no-console"},
       Action::kRun,
       {"1"},
       {"sysop"},
       std::nullopt,
       false},
      {{"--json", "x.json", "1"}, Action::kRun, {"1"}, {}, "x.json"},
      {{"1", "--json=x.json"}, Action::kRun, {"1"}, {}, "x.json"},
      {{"a", "--no-console", "b"}, Action::kRun, {"a", "b"}, {}, {}, false},
      {{"--json", "-", "1"}, Action::kRun, {"1"}, {}, "-"},
      {{"--hide", "A", "--check", "2"}, Action::kCheck, {"2"}, {"A"}},
      {{"--check"}, Action::kCheck, {}},
      // After "--" every argument makes the node number.
      {{"--", "--help"}, Action::kRun, {"--help"}},
      {{"1", "--", "--check", "--"}, Action::kRun, {"1", "--check", "--"}},
      {{"--no-console", "--", "-1"}, Action::kRun, {"-1"}, {}, {}, false},
      // A lone "-", or a "-" after a space, is no option.
      {{"-"}, Action::kRun, {"-"}},
      {{"-", "1", " -x"}, Action::kRun, {"-", "1", " -x"}},
      // The first of --help, --version and a refusal wins.
      {{"--help", "--nonsense"}, Action::kHelp, {}},
      {{"1", "--help"}, Action::kHelp, {"1"}},
      {{"--check", "--help"}, Action::kHelp, {}},
      {{"-h", "1"}, Action::kHelp, {}},
      {{"--version"}, Action::kVersion, {}},
      {{"-V"}, Action::kVersion, {}},
      {{"--hide", "A", "--version", "1"}, Action::kVersion, {}, {"A"}},
      {{"-x", "--help"}, Action::kRefused, {}},
      {{"1", "-x"}, Action::kRefused, {"1"}},
      {{"--hid", "1"}, Action::kRefused, {}},
      {{"-hV"}, Action::kRefused, {}},
      {{"--check=1"}, Action::kRefused, {}},
      // A value missing, empty, or an option in its place.
      {{"--hide"}, Action::kRefused, {}},
      {{"1", "--hide"}, Action::kRefused, {"1"}},
      {{"--hide="}, Action::kRefused, {}},
      {{"--hide", "", "1"}, Action::kRefused, {}},
      {{"--json=", "1"}, Action::kRefused, {}},
      {{"--json", "", "1"}, Action::kRefused, {}},
      {{"--check", "--json=", "1"}, Action::kRefused, {}},
      {{"--json", "--check", "1"}, Action::kRefused, {}},
      {{"--json", "--", "1"}, Action::kRefused, {}},
      // With "=" a value may begin with "-".
      {{"--hide=-X-", "1"}, Action::kRun, {"1"}, {"-X-"}},
      {{"--settings", "b2.env", "1"},
       Action::kRun,
       {"1"},
       {},
       {},
       true,
       "b2.env"},
      {{"--check", "--settings=/srv/b2", "1"},
       Action::kCheck,
       {"1"},
       {},
       {},
       true,
       "/srv/b2"},
      {{"--settings", "--check", "1"}, Action::kRefused, {}},
  };
  for (const Case& c : kCases) {
    const CommandLine got = ParseCommandLine(c.arguments);
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(c.action, got.action);
    EXPECT_EQ(c.node_arguments, got.node_arguments);
    if (c.action == Action::kRefused) {
      EXPECT_FALSE(got.refusal.empty());
      continue;
    }
    EXPECT_EQ("", got.refusal);
    EXPECT_EQ(c.hidden_names, got.hidden_names);
    EXPECT_EQ(c.json_file, got.json_file);
    EXPECT_EQ(c.is_console_drawn, got.is_console_drawn);
    EXPECT_EQ(c.settings_file, got.settings_file);
  }
}

TEST(ParseCommandLine, ARefusalNamesTheOptionWithItsOddBytesEscaped) {
  struct Case {
    Strings arguments;
    std::string refusal;
  };
  const Case kCases[] = {
      {{"-x"}, "tolv: unknown option '-x' (see tolv --help)"},
      {{"1", "--\x1b[2J\xff"},
       "tolv: unknown option '--\\x1B[2J\\xFF' (see tolv --help)"},
      {{"--hide"}, "tolv: option '--hide' needs a name (see tolv --help)"},
      {{"--hide="}, "tolv: option '--hide' needs a name (see tolv --help)"},
      {{"--json", "", "1"},
       "tolv: option '--json' needs a file (see tolv --help)"},
      {{"--json=", "1"},
       "tolv: option '--json' needs a file (see tolv --help)"},
      {{"--json", "--no-console", "1"},
       "tolv: option '--json' needs a file (see tolv --help)"},
      // A near miss gets a guess: two neighbours swapped are one edit.
      {{"--stirct", "1"},
       "tolv: unknown option '--stirct': did you mean --strict? (see tolv "
       "--help)"},
      {{"--jsno=x.json"},
       "tolv: unknown option '--jsno=x.json': did you mean --json? (see "
       "tolv --help)"},
      {{"--versoin"},
       "tolv: unknown option '--versoin': did you mean --version? (see tolv "
       "--help)"},
      {{"--chek"},
       "tolv: unknown option '--chek': did you mean --check? (see tolv "
       "--help)"},
      {{"--stirc"},  // two edits
       "tolv: unknown option '--stirc': did you mean --strict? (see tolv "
       "--help)"},
      // Letter case aside.
      {{"--CHECK"},
       "tolv: unknown option '--CHECK': did you mean --check? (see tolv "
       "--help)"},
      {{"--No-Consoel"},
       "tolv: unknown option '--No-Consoel': did you mean --no-console? (see "
       "tolv --help)"},
      // No guess beyond two edits, nor where two options are as near.
      {{"--sitrc"}, "tolv: unknown option '--sitrc' (see tolv --help)"},
      {{"--he"}, "tolv: unknown option '--he' (see tolv --help)"},
      {{"--hepe"}, "tolv: unknown option '--hepe' (see tolv --help)"},
      {{"-H"}, "tolv: unknown option '-H' (see tolv --help)"},
      {{"--settings=", "1"},
       "tolv: option '--settings' needs a file (see tolv --help)"},
      {{"--setings", "x", "1"},
       "tolv: unknown option '--setings': did you mean --settings? (see tolv "
       "--help)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(c.refusal, ParseCommandLine(c.arguments).refusal);
  }
}

}  // namespace
}  // namespace run
