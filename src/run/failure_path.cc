#include "run/failure_path.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "run/emergency_reserve.h"
#include "run/failure_report.h"
#include "run/report_text.h"

namespace run {

void WriteWarnings(const NodeRunProgress& progress,
                   platform::StandardStreams& streams) noexcept {
  for (const std::string& warning : progress.warnings) {
    ReportText line;
    line.Append("tolv: warning: ");
    line.Append(warning);
    line.EndLine();
    streams.WriteError(line.view(), platform::Severity::kWarning);
  }
}

ExitStatus ReportFailure(const RunFailure& failure, const RunContext& context,
                         NodeRunProgress& progress) noexcept {
  console::Console& console = context.console;
  if (!progress.is_console_shown) {
    progress.is_console_shown = true;
    ShowRunOnConsole(console, progress);
  }
  ReportText report;
  ComposeConsoleReport(failure, &report);
  console.PrintLineEnd();
  // One PrintText, so the report stays on one row.
  console.PrintText(report.view());
  // Told before the files are closed: the hint may look at the one that
  // failed.
  const std::string_view hint = FailureHint(failure, context.files);
  context.files.CloseAllQuietly();
  // Below the console, where standard error shows on it too.
  console.EndLine();
  // A comment line that moved every item down one, say, is told before
  // the missing header that it led to.
  WriteWarnings(progress, context.streams);
  ReportText line;
  ComposeErrorLine(failure, progress, context.files.WorkingDirectory(), hint,
                   &line);
  context.streams.WriteError(line.view());
  return ExitStatus::kFailed;
}

// The only place that catches: RunFailure is thrown only to be caught here,
// and anything else that reaches here is reported as what it is.  (In a
// function of its own rather than in main, so that tests can reach it.)
ExitStatus RunAndReport(std::span<char* const> arguments,
                        const RunContext& context,
                        const Checks& checks) noexcept {
  constexpr RunFailure kOutOfMemory =
      FailureAt(ErrorNumber::kOutOfMemory, Position::kAnywhere);
  // Made before anything can fail, and without memory from the heap, so
  // that the failure path has it whatever happens.
  NodeRunProgress progress;
  ExitStatus status;
  try {
    if (!KeepMemoryReserve()) {
      status = ReportFailure(kOutOfMemory, context, progress);
    } else {
      status = Run(std::vector<std::string>(arguments.begin(), arguments.end()),
                   context, checks, &progress);
      context.console.EndLine();
      // After the console, where standard error shows on it too.
      if (status == ExitStatus::kDone) WriteWarnings(progress, context.streams);
    }
  } catch (const RunFailure& failure) {
    status = ReportFailure(failure, context, progress);
  } catch (const std::bad_alloc&) {
    status = ReportFailure(kOutOfMemory, context, progress);
  } catch (...) {
    status =
        ReportFailure(FailureAt(ErrorNumber::kBadRequest, Position::kAnywhere),
                      context, progress);
  }
  // Every end waits for the bell's tone, so a batch file that starts the
  // next program at once does not cut it short.
  context.console.Finish();
  return status;
}

}  // namespace run
