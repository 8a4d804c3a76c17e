#include "run/driver.h"

#include <exception>
#include <new>
#include <string>

#include "build_texts.h"
#include "callerlog/backward_scan.h"
#include "run/command_line.h"
#include "run/display_file.h"
#include "run/emergency_reserve.h"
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
               platform::StandardStreams& streams) {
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
  const RunConfig config =
      ReadNodeConfig(files, node.config, &node.config_read);
  node.caller_log =
      files.Resolve(config.CallerLogPath, text::kCallerLogFileNumber);
  node.display =
      files.Resolve(config.DisplayFilePath, text::kDisplayFileNumber);
  node.header = files.Resolve(config.HeaderFilePath, text::kHeaderFileNumber);
  // Other nodes may wait for the display file while it is held: nothing
  // outside the program may keep the run waiting meanwhile.
  console.HoldDrawing();
  WriteDisplayHead(files, node);
  console.ShowBanner();
  callerlog::BackwardScan(files, console, node.caller_log, config.CallerCount,
                          pad_spaces, command_line.hidden_names);
  WriteDisplayTrailer(files, config);
  console.ReleaseDrawing();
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
  console.ReleaseDrawing();
  if (NeedsErrorLine(console, streams)) {
    ReportText line;
    ComposeErrorLine(failure,
                     files.NameOf(FileNumberOf(FileRoleAt(failure.position()))),
                     files.WorkingDirectory(), &line);
    streams.WriteError(line.view());
  }
  return ExitStatus::kFailed;
}

// The only place that catches: RunFailure is thrown only to be caught here,
// and anything else that reaches here is reported as what it is.  (In a
// function of its own rather than in main, so that tests can reach it.)
ExitStatus RunAndReport(std::span<char* const> arguments,
                        text::FileTable& files, console::Console& console,
                        platform::StandardStreams& streams) noexcept {
  constexpr RunFailure kOutOfMemory =
      FailureAt(ErrorNumber::kOutOfMemory, Position::kAnywhere);
  ExitStatus status;
  try {
    status =
        !KeepMemoryReserve()
            ? ReportFailure(kOutOfMemory, files, console, streams)
            : Run(std::vector<std::string>(arguments.begin(), arguments.end()),
                  files, console, streams);
  } catch (const RunFailure& failure) {
    status = ReportFailure(failure, files, console, streams);
  } catch (const std::bad_alloc&) {
    status = ReportFailure(kOutOfMemory, files, console, streams);
  } catch (...) {
    status =
        ReportFailure(FailureAt(ErrorNumber::kBadRequest, Position::kAnywhere),
                      files, console, streams);
  }
  // Every end waits for the bell's tone, so a batch file that starts the
  // next program at once does not cut it short.
  console.Finish();
  return status;
}

}  // namespace run
