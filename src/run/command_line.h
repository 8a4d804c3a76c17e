// The command line: options first, then the node number.
//
//   tolv [OPTION]... NODE
//
// An argument that begins with "-" before the node number is an option;
// "--" ends them, and everything from the first other argument on makes
// the node number, as it always did.  A lone "-" is no option: it begins
// the node number, as it does for most programs.
#ifndef SRC_RUN_COMMAND_LINE_H_
#define SRC_RUN_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

namespace run {

struct CommandLine {
  enum class Action {
    kRun,      // the run (the usage screen when the node number is empty)
    kHelp,     // --help, -h
    kVersion,  // --version, -V
    kRefused,  // an unknown or incomplete option: `refusal` says which
  };
  Action action = Action::kRun;
  std::vector<std::string> node_arguments;  // what makes the node number
  std::vector<std::string> hidden_names;    // --hide NAME, in order
  bool is_console_drawn = true;             // false with --no-console
  std::optional<std::string> json_file;     // --json FILE; "-" stdout
  std::string refusal;  // the line for standard error, without its end
};

/// Sorts the arguments after the program's name.  The first of --help and
/// --version wins over everything after it.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

/// What --help writes to standard output.
extern const char kHelpText[];

}  // namespace run

#endif  // SRC_RUN_COMMAND_LINE_H_
