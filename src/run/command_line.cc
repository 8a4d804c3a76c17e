#include "run/command_line.h"

#include <string_view>

#include "run/report_text.h"

namespace run {

const char kHelpText[] =
    "Usage: tolv [OPTION]... NODE\n"
    "Write the recent-callers display file of board node NODE and show the\n"
    "list on the console.  The node's settings are read from TOLV<NODE>.CFG\n"
    "in the current directory.\n"
    "\n"
    "Options:\n"
    "  --hide NAME    leave the caller NAME out of the list (letter case\n"
    "                 ignored; may be given more than once; also --hide=NAME)\n"
    "  --json FILE    after a good run, write the list to FILE as JSON, whole\n"
    "                 or not at all (\"-\": standard output; also\n"
    "                 --json=FILE)\n"
    "  --no-console   draw nothing on the terminal (for a board that runs in\n"
    "                 the same terminal); a failure is told on standard error\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --             end of the options: what follows is the node number\n"
    "\n"
    "Environment:\n"
    "  TOLV_DRIVE_C=/DIR   the directory that the DOS drive C: stands for in\n"
    "                      names such as C:\\BBS\\CALLER (one variable for\n"
    "                      each drive letter A to Z; DIR must be absolute)\n"
    "  TOLV_FILE_CREDIT, TOLV_FILE_CONTACT\n"
    "                      the display file's two closing lines\n"
    "  TOLV_CONSOLE_CREDIT, TOLV_CONSOLE_CONTACT\n"
    "                      the console's two banner lines (79 characters at\n"
    "                      most); unset, each is the built-in text\n"
    "\n"
    "Exit status: 0 done; 1 failed (the error is shown on the console and on\n"
    "standard error); 2 no node number, a bad option or a bad text.\n"
    "\n"
    "See man tolv for the configuration file and every error.\n";

namespace {

// The options that take a value: the next argument, or what follows "=".
enum class Valued { kHide, kJson };

struct ValuedOption {
  std::string_view name;
  Valued which;
  std::string_view value_name;  // for the refusal of a missing value
};

constexpr ValuedOption kValuedOptions[] = {
    {"--hide", Valued::kHide, "a name"},
    {"--json", Valued::kJson, "a file"},
};

// "tolv: <before> '<argument>'<after> (see tolv --help)", the argument's
// odd bytes escaped.
void Refuse(CommandLine& command_line, std::string_view before,
            std::string_view argument, std::string_view after) {
  ReportText refusal;
  refusal.Append("tolv: ");
  refusal.Append(before);
  refusal.Append(" '");
  refusal.AppendEscaped(argument);
  refusal.Append("'");
  refusal.Append(after);
  refusal.Append(" (see tolv --help)");
  command_line.action = CommandLine::Action::kRefused;
  command_line.refusal = refusal.view();
}

void Take(CommandLine& command_line, Valued which, std::string value) {
  switch (which) {
    case Valued::kHide:
      command_line.hidden_names.push_back(std::move(value));
      break;
    case Valued::kJson:
      command_line.json_file = std::move(value);
      break;
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command_line;
  std::size_t next = 0;
  while (next < arguments.size()) {
    const std::string_view argument = arguments[next];
    // A lone "-" is no option: the node number as typed.
    if (argument.size() < 2 || argument[0] != '-') break;
    ++next;
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      command_line.action = CommandLine::Action::kHelp;
      return command_line;
    }
    if (argument == "--version" || argument == "-V") {
      command_line.action = CommandLine::Action::kVersion;
      return command_line;
    }
    if (argument == "--no-console") {
      command_line.is_console_drawn = false;
      continue;
    }
    bool is_valued = false;
    for (const ValuedOption& option : kValuedOptions) {
      if (argument == option.name) {
        if (next == arguments.size()) {
          Refuse(command_line, "option", argument,
                 " needs " + std::string(option.value_name));
          return command_line;
        }
        Take(command_line, option.which, arguments[next++]);
        is_valued = true;
        break;
      }
      if (argument.substr(0, option.name.size() + 1) ==
          std::string(option.name) + "=") {
        Take(command_line, option.which,
             std::string(argument.substr(option.name.size() + 1)));
        is_valued = true;
        break;
      }
    }
    if (is_valued) continue;
    Refuse(command_line, "unknown option", argument, "");
    return command_line;
  }
  command_line.node_arguments.assign(arguments.begin() + next, arguments.end());
  return command_line;
}

}  // namespace run
