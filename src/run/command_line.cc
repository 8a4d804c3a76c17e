#include "run/command_line.h"

#include <string_view>

#include "run/report_text.h"

namespace run {

const char kHelpText[] =
    "Usage: tolv [OPTION]... NODE\n"
    "Write the recent-callers display file of board node NODE as\n"
    "TOLV<NODE>.CFG in the current directory says, and show the list on\n"
    "the console.\n"
    "\n"
    "Options:\n"
    "  --hide NAME   leave the caller NAME out of the list (letter case\n"
    "                ignored; may be given more than once; also --hide=NAME)\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "  --            end of the options: what follows is the node number\n"
    "\n"
    "Environment:\n"
    "  TOLV_DRIVE_C=/DIR   the directory that the DOS drive C: stands for in\n"
    "                      names such as C:\\BBS\\CALLER (one variable for\n"
    "                      each drive letter A to Z; DIR must be absolute)\n"
    "\n"
    "Exit status: 0 done; 1 failed (the error is shown on the console, and\n"
    "on standard error where no console shows it); 2 no node number, or a\n"
    "bad option.\n"
    "\n"
    "See man tolv for the configuration file and every error.\n";

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  constexpr std::string_view kHide = "--hide";
  CommandLine command_line;
  std::size_t next = 0;
  while (next < arguments.size()) {
    const std::string_view argument = arguments[next];
    // A lone "-" is no option: the node number as typed.
    if (argument.size() < 2 || argument[0] != '-') break;
    ++next;
    if (argument == "--") break;
    if (argument == "--help") {
      command_line.action = CommandLine::Action::kHelp;
      return command_line;
    }
    if (argument == "--version") {
      command_line.action = CommandLine::Action::kVersion;
      return command_line;
    }
    if (argument == kHide) {
      if (next == arguments.size()) {
        command_line.action = CommandLine::Action::kRefused;
        command_line.refusal =
            "tolv: option '--hide' needs a name (see tolv --help)";
        return command_line;
      }
      command_line.hidden_names.push_back(arguments[next++]);
      continue;
    }
    if (argument.substr(0, kHide.size() + 1) == "--hide=") {
      command_line.hidden_names.emplace_back(argument.substr(kHide.size() + 1));
      continue;
    }
    ReportText refusal;
    refusal.Append("tolv: unknown option '");
    refusal.AppendEscaped(argument);
    refusal.Append("' (see tolv --help)");
    command_line.action = CommandLine::Action::kRefused;
    command_line.refusal = refusal.view();
    return command_line;
  }
  command_line.node_arguments.assign(arguments.begin() + next, arguments.end());
  return command_line;
}

}  // namespace run
