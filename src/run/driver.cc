#include "run/driver.h"

#include <string>

#include "build_texts.h"
#include "callerlog/backward_scan.h"
#include "run/command_line.h"
#include "run/display_file.h"
#include "run/failure_report.h"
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

// Whether standard error must tell what the console tells: nobody sees the
// console, or standard error goes to a log rather than to that person.
bool NeedsErrorLine(const console::Console& console,
                    const platform::StandardStreams& streams) {
  return !console.is_drawn() || !streams.is_error_a_terminal();
}

}  // namespace

ExitStatus Run(const std::vector<std::string>& arguments,
               text::FileTable& files, console::Console& console,
               platform::StandardStreams& streams) {
  const CommandLine command_line = ParseCommandLine(arguments);
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      streams.WriteOutput(kHelpText);
      return ExitStatus::kDone;
    case CommandLine::Action::kVersion:
      streams.WriteOutput(std::string("tolv ") + build_texts::kVersion +
                          "\nCopyright (c) 2026 the tolv authors\n"
                          "License: MIT\n");
      return ExitStatus::kDone;
    case CommandLine::Action::kRefused:
      streams.WriteError(command_line.refusal + "\n");
      return ExitStatus::kUsage;
    case CommandLine::Action::kRun:
      break;
  }

  console.ClearScreen();
  const std::string pad_spaces = text::TextSpaces(80, Position::kPadSpaces);
  const std::string node_number = NodeNumber(command_line.node_arguments);
  if (text::TextEquals(node_number, "")) {
    ShowUsage(console);
    if (NeedsErrorLine(console, streams)) {
      streams.WriteError(
          "tolv: the node number is missing (see tolv --help)\n");
    }
    return ExitStatus::kUsage;
  }
  NodeFiles node;
  node.config =
      files.Resolve(ConfigFileName(node_number), text::kConfigFileNumber);
  const RunConfig config = ReadNodeConfig(files, node.config);
  node.caller_log =
      files.Resolve(config.CallerLogPath, text::kCallerLogFileNumber);
  node.display =
      files.Resolve(config.DisplayFilePath, text::kDisplayFileNumber);
  node.header = files.Resolve(config.HeaderFilePath, text::kHeaderFileNumber);
  WriteDisplayHead(files, node);
  console.ShowBanner();
  callerlog::BackwardScan(files, console, node.caller_log, config.CallerCount,
                          pad_spaces, command_line.hidden_names);
  WriteDisplayTrailer(files, config);
  return ExitStatus::kDone;
}

ExitStatus ReportFailure(const RunFailure& failure, text::FileTable& files,
                         console::Console& console,
                         platform::StandardStreams& streams) noexcept {
  ReportText report;
  ComposeConsoleReport(failure, &report);
  console.PrintLineEnd();
  // One PrintText, so the report stays on one row.
  console.PrintText(report.view());
  files.CloseAllQuietly();
  if (NeedsErrorLine(console, streams)) {
    const FileRole role = FileRoleAt(failure.program_position);
    ReportText line;
    ComposeErrorLine(failure, role, files.NameOf(role.file_number),
                     files.WorkingDirectory(), &line);
    streams.WriteError(line.view());
  }
  return ExitStatus::kFailed;
}

}  // namespace run
