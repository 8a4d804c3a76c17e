// One run of the program, from the command line to the closed files.
#ifndef SRC_RUN_DRIVER_H_
#define SRC_RUN_DRIVER_H_

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/environment.h"
#include "platform/standard_streams.h"
#include "text/file_table.h"

namespace run {

/// The process's exit status: what a board, systemd or a `set -e` script
/// reads of the run.
enum class ExitStatus {
  kDone = 0,    // a normal run, --help, --version
  kFailed = 1,  // the run ended through the failure path
  kUsage = 2,   // no node number, an unknown or incomplete option, a bad text
};

/// Runs the program with the arguments after its name: --help, --version
/// or a refused option or text on the standard streams; the usage screen
/// when there is no node number; otherwise the configuration, the display
/// file's head, the banner, the scan of the caller log and the trailer.  A
/// failure leaves as RunFailure, for ReportFailure (failure_path.h).
ExitStatus Run(const std::vector<std::string>& arguments,
               text::FileTable& files, console::Console& console,
               platform::StandardStreams& streams,
               const platform::Environment& environment);

}  // namespace run

#endif  // SRC_RUN_DRIVER_H_
