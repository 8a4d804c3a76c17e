#include "run/failure_path.h"

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "run/emergency_reserve.h"
#include "run/failure_report.h"
#include "run/report_text.h"
#include "text/file_numbers.h"

namespace run {
namespace {

// A new board has no caller log, and the run makes an empty one; said so
// that a log named with a typo shows the first time, in cron's mail or the
// journal.
void NoteACreatedLog(text::FileTable& files,
                     platform::StandardStreams& streams) {
  const text::FileName* log = files.NameOf(text::kCallerLogFileNumber);
  if (!files.WasCreated(text::kCallerLogFileNumber) || log == nullptr) return;
  ReportText note;
  note.Append("tolv: note: created the caller log ");
  AppendFileName(*log, files.WorkingDirectory(), &note);
  note.Append(", which did not exist");
  note.EndLine();
  streams.WriteError(note.view(), platform::Severity::kNote);
}

}  // namespace

ExitStatus ReportFailure(const RunFailure& failure, text::FileTable& files,
                         console::Console& console,
                         platform::StandardStreams& streams) noexcept {
  ReportText report;
  ComposeConsoleReport(failure, &report);
  console.PrintLineEnd();
  // One PrintText, so the report stays on one row.
  console.PrintText(report.view());
  // Told before the files are closed: the hint may look at the one that
  // failed.
  const std::string_view hint = FailureHint(failure, files);
  files.CloseAllQuietly();
  console.ReleaseDrawing();
  // Below the console, where standard error shows on it too.
  console.EndLine();
  ReportText line;
  ComposeErrorLine(failure,
                   files.NameOf(FileNumberOf(FileRoleAt(failure.position()))),
                   files.WorkingDirectory(), hint, &line,
                   files.file_system().TakenIdentity());
  streams.WriteError(line.view());
  return ExitStatus::kFailed;
}

// The only place that catches: RunFailure is thrown only to be caught here,
// and anything else that reaches here is reported as what it is.  (In a
// function of its own rather than in main, so that tests can reach it.)
ExitStatus RunAndReport(std::span<char* const> arguments,
                        text::FileTable& files, console::Console& console,
                        platform::StandardStreams& streams,
                        const platform::Environment& environment) noexcept {
  constexpr RunFailure kOutOfMemory =
      FailureAt(ErrorNumber::kOutOfMemory, Position::kAnywhere);
  ExitStatus status;
  try {
    if (!KeepMemoryReserve()) {
      status = ReportFailure(kOutOfMemory, files, console, streams);
    } else {
      status = Run(std::vector<std::string>(arguments.begin(), arguments.end()),
                   files, console, streams, environment);
      console.EndLine();
      if (status == ExitStatus::kDone) NoteACreatedLog(files, streams);
    }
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
