// One run of the program, from the cleared screen to the closed files.
#ifndef SRC_RUN_DRIVER_H_
#define SRC_RUN_DRIVER_H_

#include <string>
#include <vector>

#include "console/console.h"
#include "run/run_error.h"
#include "text/file_table.h"

namespace run {

/// Runs the program with the arguments after its name: the usage screen
/// when there is no node number, otherwise the configuration, the display
/// file's head, the banner, the scan of the caller log and the trailer.
/// A failure leaves as RunFailure, for the caller to report.
void Run(const std::vector<std::string>& arguments, text::FileTable& files,
         console::Console& console);

/// The failure path's end: the one-line report on the console, on a fresh
/// row, then every file closed.  Never fails itself.
void ReportFailure(const RunFailure& failure, text::FileTable& files,
                   console::Console& console);

}  // namespace run

#endif  // SRC_RUN_DRIVER_H_
