// One run of the program, from the command line to the closed files.
#ifndef SRC_RUN_DRIVER_H_
#define SRC_RUN_DRIVER_H_

#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "failure/run_error.h"
#include "platform/standard_streams.h"
#include "text/file_table.h"

namespace run {

/// The process's exit status: what a board, systemd or a `set -e` script
/// reads of the run.
enum class ExitStatus {
  kDone = 0,    // a normal run, --help, --version
  kFailed = 1,  // the run ended through the failure path
  kUsage = 2,   // no node number, or an unknown or incomplete option
};

/// Runs the program with the arguments after its name: --help, --version
/// or a refused option on the standard streams; the usage screen when there
/// is no node number; otherwise the configuration, the display file's head,
/// the banner, the scan of the caller log and the trailer.  A failure
/// leaves as RunFailure, for ReportFailure.
ExitStatus Run(const std::vector<std::string>& arguments,
               text::FileTable& files, console::Console& console,
               platform::StandardStreams& streams);

/// The failure path's end: the one-line report on the console, on a fresh
/// row; every file closed; and, where no console shows the report to a
/// person (none is drawn, or standard error is not a terminal), one line
/// on standard error.  Takes no memory from the heap and never fails.
ExitStatus ReportFailure(const RunFailure& failure, text::FileTable& files,
                         console::Console& console,
                         platform::StandardStreams& streams) noexcept;

/// The whole program as main runs it, with `arguments` the command line
/// after the program's name: Run, and any end but a normal one through
/// ReportFailure, so that no failure ends the process without a report:
/// memory running out is error 7, any exception nothing expected error 51,
/// both at position 199.  Returns once the bell's tone has finished.
ExitStatus RunAndReport(std::span<char* const> arguments,
                        text::FileTable& files, console::Console& console,
                        platform::StandardStreams& streams) noexcept;

}  // namespace run

#endif  // SRC_RUN_DRIVER_H_
