#include "run/command_line.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "build_texts.h"
#include "run/report_text.h"
#include "text/edit_distance.h"

namespace run {

std::string HelpText() {
  return std::string(
             "Usage: tolv [OPTION]... NODE\n"
             "  or:  tolv --check [OPTION]... NODE\n"
             "Write the recent-callers display file of board node NODE and "
             "show the\n"
             "list on the console.  The node's configuration is read from "
             "TOLV<NODE>.CFG\n"
             "(TOLV1.CFG for node 1) in the current directory, five items, "
             "one a line\n"
             "(CR LF line ends):\n"
             "  1. the caller log\n"
             "  2. the display file to write\n"
             "  3. the header file copied to its top\n"
             "  4. how many callers to list, less one (10 lists eleven, more "
             "where\n"
             "     a dropped carrier is the eleventh)\n"
             "  5. how many blank lines to leave after the list\n"
             "\n"
             "Options may come anywhere before \"--\", so tolv 1 --check "
             "is\n"
             "tolv --check 1; the other arguments, in order, make NODE.\n"
             "\n"
             "Options:\n"
             "  --check        check the node's set-up and say what a run "
             "would do,\n"
             "                 one finding a line on standard output; "
             "changes nothing\n"
             "                 (exit status 1 when a run would fail or a "
             "finding looks\n"
             "                 like a mistake, 2 when a run would refuse a "
             "text)\n"
             "  --hide NAME    leave the caller NAME out of the list (letter "
             "case\n"
             "                 ignored; may be given more than once; also "
             "--hide=NAME)\n"
             "  --json FILE    after a good run, write the list to FILE as "
             "JSON, whole\n"
             "                 or not at all (\"-\": standard output; "
             "also\n"
             "                 --json=FILE)\n"
             "  --no-console   draw nothing on the terminal (for a board "
             "that runs in\n"
             "                 the same terminal); a failure is told on "
             "standard error\n"
             "  --settings FILE\n"
             "                 read the board's settings from FILE, not "
             "from\n"
             "                 ") +
         build_texts::kSettingsFile +
         " (also --settings=FILE)\n"
         "  --strict       end the run with exit status 1 at a likely "
         "mistake that\n"
         "                 a run would otherwise warn of (a misspelt log or "
         "setting,\n"
         "                 a count in words, a comment line), changing "
         "nothing\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and exit\n"
         "  --             end of the options: all that follows makes NODE\n"
         "\n"
         "Environment, and the settings file (NAME=VALUE lines, as systemd's\n"
         "EnvironmentFile= reads them; the environment wins):\n"
         "  TOLV_DRIVE_C=/DIR   the directory that the DOS drive C: stands "
         "for in\n"
         "                      names such as C:\\BBS\\CALLER (one "
         "variable for\n"
         "                      each drive letter A to Z; DIR must be "
         "absolute)\n"
         "  TOLV_FILE_CREDIT, TOLV_FILE_CONTACT\n"
         "                      the display file's two closing lines\n"
         "  TOLV_HIDE=NAME,...  callers left out of the list, as --hide "
         "does\n"
         "                      (--hide adds to them)\n"
         "  TOLV_CONSOLE_CREDIT, TOLV_CONSOLE_CONTACT\n"
         "                      the console's two banner lines (79 "
         "characters at\n"
         "                      most); unset, each is the built-in text\n"
         "  TOLV_SPEED_NAMES=BPS=TEXT,...\n"
         "                      the speed shown for a caller at BPS (14 "
         "characters\n"
         "                      at most), such as 38400=Telnet\n"
         "  TOLV_SETTINGS=FILE  (the environment only) the settings file to "
         "read,\n"
         "                      as --settings does\n"
         "\n"
         "Exit status: 0 done; 1 failed (the error is shown on the console "
         "and on\n"
         "standard error); 2 no node number, a bad option, text or settings "
         "file.\n"
         "\n"
         "See man tolv for the configuration file and every error.\n";
}

namespace {

// Begins with "-" and is more than that "-" alone.
bool IsOption(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-';
}

// The options that take a value: the next argument, or what follows "=".
enum class Valued { kHide, kJson, kSettings };

struct ValuedOption {
  std::string_view name;
  Valued which;
  std::string_view value_name;  // for the refusal of a missing value
};

constexpr ValuedOption kValuedOptions[] = {
    {"--hide", Valued::kHide, "a name"},
    {"--json", Valued::kJson, "a file"},
    {"--settings", Valued::kSettings, "a file"},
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

void Take(CommandLine& command_line, Valued which, std::string_view value) {
  switch (which) {
    case Valued::kHide:
      command_line.hidden_names.emplace_back(value);
      break;
    case Valued::kJson:
      command_line.json_file = value;
      break;
    case Valued::kSettings:
      command_line.settings_file = value;
      break;
  }
}

// Takes the value of the valued option `argument` (from what follows its
// "=" or from the next argument, advancing `next`) and returns true, or
// returns false when `argument` is no valued option.  A value that is
// missing or empty refuses the command line: an empty file name would make
// a run write the display file and only then fail, and an empty name hides
// nobody.  An option in the value's place is taken as the option, not as
// the value: `--json --check 1` is refused, where taking "--check" as a
// file's name would make a run of what was meant as a check.
bool TakeValued(const std::vector<std::string>& arguments, std::size_t& next,
                std::string_view argument, CommandLine& command_line) {
  for (const ValuedOption& option : kValuedOptions) {
    std::string_view value;
    if (argument == option.name) {
      if (next < arguments.size() && !IsOption(arguments[next])) {
        value = arguments[next++];
      }
    } else if (argument.size() > option.name.size() &&
               argument.substr(0, option.name.size()) == option.name &&
               argument[option.name.size()] == '=') {
      value = argument.substr(option.name.size() + 1);
    } else {
      continue;
    }
    if (value.empty()) {
      Refuse(command_line, "option", option.name,
             " needs " + std::string(option.value_name));
    } else {
      Take(command_line, option.which, value);
    }
    return true;
  }
  return false;
}

// ": did you mean --check?" of the option nearest to `argument` (before
// any "="), letter case aside: at most two edits away, a swap of
// neighbours one edit (text/edit_distance.h), and no other option as near;
// empty when there is none.
std::string GuessOf(std::string_view argument) {
  constexpr std::string_view kOptions[] = {
      "--check",      "--help",     "--hide",   "--json",
      "--no-console", "--settings", "--strict", "--version"};
  std::string name(argument.substr(0, argument.find('=')));
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // An option in capitals is a guess too, though no edit away.
  const auto same = std::find(std::begin(kOptions), std::end(kOptions), name);
  const std::string_view guess =
      same != std::end(kOptions) ? *same : text::NearestName(name, kOptions, 2);
  if (guess.empty()) return {};
  return ": did you mean " + std::string(guess) + "?";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command_line;
  bool are_options_ended = false;
  std::size_t next = 0;
  while (next < arguments.size()) {
    const std::string_view argument = arguments[next++];
    if (are_options_ended || !IsOption(argument)) {
      command_line.node_arguments.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      are_options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      command_line.action = CommandLine::Action::kHelp;
    } else if (argument == "--version" || argument == "-V") {
      command_line.action = CommandLine::Action::kVersion;
    } else if (argument == "--no-console") {
      command_line.is_console_drawn = false;
    } else if (argument == "--strict") {
      command_line.is_strict = true;
    } else if (argument == "--check") {
      command_line.action = CommandLine::Action::kCheck;
    } else if (!TakeValued(arguments, next, argument, command_line)) {
      Refuse(command_line, "unknown option", argument, GuessOf(argument));
    }
    // The first of --help, --version and a refusal ends the parse.
    if (command_line.action == CommandLine::Action::kHelp ||
        command_line.action == CommandLine::Action::kVersion ||
        command_line.action == CommandLine::Action::kRefused) {
      return command_line;
    }
  }
  return command_line;
}

}  // namespace run
