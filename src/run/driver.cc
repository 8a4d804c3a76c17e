#include "run/driver.h"

#include <string>
#include <string_view>

#include "build_texts.h"
#include "run/board_settings.h"
#include "run/board_texts.h"
#include "run/node_config.h"
#include "run/setting_names.h"
#include "text/text.h"

namespace run {
namespace {

// The line ends put the text on rows 2 and 4 and leave the cursor on row 5. The exit status is
// left to Run.
void ShowUsage(console::Console& console) {
  console.ClearScreen();
  // The bell alone on row 1: it sounds and leaves the row empty.
  console.PrintText("\a");
  console.PrintLineEnd();
  console.PrintText("You MUST Include your NODE Number in the command line!!!");
  console.PrintLineEnd();
  console.PrintLineEnd();
  console.PrintText("I.E.  TOLV0425 1 ");
  console.PrintLineEnd();
}

// What --help and --version asked for goes to standard output; a text that
// can't be written there (a full disk, a closed pipe) is a failure.
ExitStatus WriteAnswer(std::string_view text,
                       platform::StandardStreams& streams) {
  if (streams.WriteOutput(text)) return ExitStatus::kDone;
  streams.WriteError("tolv: standard output can't be written\n");
  return ExitStatus::kFailed;
}

// The first likely mistake, refused: the run stopped before it created or
// changed anything.
ExitStatus RefuseUnderStrict(const NodeRunProgress& progress,
                             platform::StandardStreams& streams) {
  streams.WriteError("tolv: " + progress.warnings.front() +
                     " (refused under --strict)\n");
  return ExitStatus::kFailed;
}

}  // namespace

ExitStatus Run(const std::vector<std::string>& arguments,
               const RunContext& context, const Checks& checks,
               NodeRunProgress* progress) {
  platform::StandardStreams& streams = context.streams;
  console::Console& console = context.console;
  CommandLine command_line = ParseCommandLine(arguments);
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      return WriteAnswer(HelpText(), streams);
    case CommandLine::Action::kVersion:
      return WriteAnswer(std::string("tolv ") + build_texts::kVersion +
                             "\nCopyright (c) 2026 the tolv authors\n"
                             "License: MIT\n",
                         streams);
    case CommandLine::Action::kRefused:
      streams.WriteError(command_line.refusal + "\n");
      return ExitStatus::kUsage;
    case CommandLine::Action::kCheck:
      if (checks.check == nullptr) return ExitStatus::kUsage;
      return checks.check(command_line, context);
    case CommandLine::Action::kRun:
      break;
  }
  if (!command_line.is_console_drawn) console.DrawNothing();
  const std::string node_number = NodeNumber(command_line.node_arguments);
  if (text::TextEquals(node_number, "")) {
    console.ClearScreen();
    ShowUsage(console);
    // The screen says it all where standard error shows on it.
    if (!console.is_drawn() || !console.is_on_standard_error()) {
      streams.WriteError(
          "tolv: the node number is missing (see tolv --help)\n");
    }
    return ExitStatus::kUsage;
  }
  // The rights first, from the configuration's name: the settings file is
  // read with them.  The settings then give the texts, the hidden callers
  // and the drives that the configuration's names go through.
  DecideRights(context.files, node_number, &progress->files);
  std::optional<std::string> refusal = TakeSettings(context, &command_line);
  if (!refusal) refusal = ReadBoardTexts(context.environment, &progress->texts);
  if (refusal) {
    streams.WriteError(*refusal + "\n");
    return ExitStatus::kUsage;
  }
  // Told on every run, and refused under --strict at the first of the
  // run's steps, as the likely mistakes of its set-up are.
  progress->warnings = SettingWarnings(context.environment);
  console.ClearScreen();
  if (!RunNode(command_line, node_number, context.files, context.clock,
               progress)) {
    return RefuseUnderStrict(*progress, streams);
  }
  WriteJsonToOutput(command_line, node_number, context.clock, *progress,
                    streams);
  // Last, so that a terminal that is slow or stopped delays only its own
  // screen, never the board's files.
  progress->is_console_shown = true;
  ShowRunOnConsole(console, *progress);
  return ExitStatus::kDone;
}

}  // namespace run
