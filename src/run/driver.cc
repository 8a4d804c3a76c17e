#include "run/driver.h"

#include <string>
#include <string_view>

#include "build_texts.h"
#include "callerlog/backward_scan.h"
#include "failure/run_error.h"
#include "run/board_texts.h"
#include "run/command_line.h"
#include "run/display_file.h"
#include "run/json_list.h"
#include "run/node_config.h"
#include "run/node_files.h"
#include "run/run_config.h"
#include "text/file_numbers.h"
#include "text/text.h"

namespace run {
namespace {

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

// --json's file is looked up with the run's files, and refused at once when
// it is one of them: written whole over it, it would take the board's log,
// the node's settings, the header or the list itself.
void LookUpJsonFile(const CommandLine& command_line, text::FileTable& files,
                    const NodeFiles& node) {
  if (!command_line.json_file || *command_line.json_file == "-") return;
  const text::FileName json =
      files.ResolveAsWritten(*command_line.json_file, text::kJsonFileNumber);
  for (const text::FileName* file :
       {&node.caller_log, &node.config, &node.header, &node.display}) {
    if (text::FileTable::NameTheSameFile(json, *file)) {
      RunError(ErrorNumber::kSharingConflict, Position::kJsonIsAFileOfTheRun);
    }
  }
}

// After a good run only, so that a web page never shows a list the display
// file doesn't have.
void WriteJsonList(const CommandLine& command_line, std::string_view node,
                   const std::vector<callerlog::ListLine>& listed,
                   text::FileTable& files, platform::StandardStreams& streams) {
  if (!command_line.json_file) return;
  const std::string json = ComposeJsonList(node, listed);
  if (*command_line.json_file != "-") {
    files.ReplaceWhole(text::kJsonFileNumber, json, Position::kJsonWrite);
  } else if (!streams.WriteOutput(json)) {
    RunError(ErrorNumber::kDiskFull, Position::kJsonWrite);
  }
}

// What --help and --version asked for goes to standard output; a text that
// can't be written there (a full disk, a closed pipe) is a failure.
ExitStatus WriteAnswer(std::string_view text,
                       platform::StandardStreams& streams) {
  if (streams.WriteOutput(text)) return ExitStatus::kDone;
  streams.WriteError("tolv: standard output can't be written\n");
  return ExitStatus::kFailed;
}

}  // namespace

ExitStatus Run(const std::vector<std::string>& arguments,
               text::FileTable& files, console::Console& console,
               platform::StandardStreams& streams,
               const platform::Environment& environment) {
  const CommandLine command_line = ParseCommandLine(arguments);
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      return WriteAnswer(kHelpText, streams);
    case CommandLine::Action::kVersion:
      return WriteAnswer(std::string("tolv ") + build_texts::kVersion +
                             "\nCopyright (c) 2026 the tolv authors\n"
                             "License: MIT\n",
                         streams);
    case CommandLine::Action::kRefused:
      streams.WriteError(command_line.refusal + "\n");
      return ExitStatus::kUsage;
    case CommandLine::Action::kRun:
      break;
  }
  BoardTexts texts;
  if (const auto refusal = ReadBoardTexts(environment, &texts)) {
    streams.WriteError(*refusal + "\n");
    return ExitStatus::kUsage;
  }
  if (!command_line.is_console_drawn) console.DrawNothing();

  console.ClearScreen();
  const std::string pad_spaces = text::TextSpaces(80, Position::kPadSpaces);
  const std::string node_number = NodeNumber(command_line.node_arguments);
  if (text::TextEquals(node_number, "")) {
    ShowUsage(console);
    // The screen says it all where standard error shows on it.
    if (!console.is_drawn() || !console.is_on_standard_error()) {
      streams.WriteError(
          "tolv: the node number is missing (see tolv --help)\n");
    }
    return ExitStatus::kUsage;
  }
  NodeFiles node;
  node.config =
      files.Resolve(ConfigFileName(node_number), text::kConfigFileNumber);
  const RunConfig config =
      ReadNodeConfig(files, node.config, &node.config_read);
  node.caller_log =
      files.Resolve(config.CallerLogPath, text::kCallerLogFileNumber);
  node.display =
      files.Resolve(config.DisplayFilePath, text::kDisplayFileNumber);
  node.header = files.Resolve(config.HeaderFilePath, text::kHeaderFileNumber);
  LookUpJsonFile(command_line, files, node);
  // Other nodes may wait for the display file while it is held: nothing
  // outside the program may keep the run waiting meanwhile.
  console.HoldDrawing();
  WriteDisplayHead(files, node);
  console.ShowBanner(texts.console_credit, texts.console_contact);
  std::vector<callerlog::ListLine> listed;
  callerlog::BackwardScan(files, console, node.caller_log, config.CallerCount,
                          pad_spaces, command_line.hidden_names, &listed);
  WriteDisplayTrailer(files, config, texts);
  console.ReleaseDrawing();
  WriteJsonList(command_line, node_number, listed, files, streams);
  return ExitStatus::kDone;
}

}  // namespace run
