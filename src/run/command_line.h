// The command line: the node number and the options, in any order.
//
//   tolv [OPTION]... NODE [OPTION]...
//
// Every argument before "--" that begins with "-" and is longer than one
// character is an option (with its value, for one that takes a value), so
// `tolv 1 --check` is `tolv --check 1`.  The other arguments, in order, make
// the node number, as they always did: a lone "-" is one of them, as it is
// for most programs, and so is every argument after "--".
#ifndef SRC_RUN_COMMAND_LINE_H_
#define SRC_RUN_COMMAND_LINE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace run {

struct CommandLine {
  enum class Action {
    kRun,      // the run (the usage screen when the node number is empty)
    kCheck,    // --check: a check of the node's set-up that changes nothing
    kHelp,     // --help, -h
    kVersion,  // --version, -V
    kRefused,  // an unknown option, or one without its value (or with an
               // empty one): `refusal` says which
  };
  Action action = Action::kRun;
  std::vector<std::string> node_arguments;  // what makes the node number
  std::vector<std::string> hidden_names;    // --hide NAME, in order
  // How many of hidden_names, at their start, TOLV_HIDE gave
  // (run/hidden_setting.h).
  std::size_t hidden_by_setting = 0;
  bool is_console_drawn = true;  // false with --no-console
  bool is_strict = false;        // --strict: a likely mistake ends the run
  std::optional<std::string> json_file;      // --json FILE; "-" stdout
  std::optional<std::string> settings_file;  // --settings FILE
  std::string refusal;  // the line for standard error, without its end
};

/// Sorts the arguments after the program's name.  The first of --help,
/// --version and a refused option wins over everything after it.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

/// What --help writes to standard output.
std::string HelpText();

}  // namespace run

#endif  // SRC_RUN_COMMAND_LINE_H_
