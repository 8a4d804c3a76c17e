// The end of every run: a failure's report, the note of a caller log the
// run created, and the one place that catches what a run throws.
#ifndef SRC_RUN_FAILURE_PATH_H_
#define SRC_RUN_FAILURE_PATH_H_

#include <span>

#include "console/console.h"
#include "failure/run_error.h"
#include "platform/environment.h"
#include "platform/standard_streams.h"
#include "run/driver.h"
#include "text/file_table.h"

namespace run {

/// The failure path's end: the one-line report on the console, on a fresh
/// row; every file closed; the console drawn and ended on a fresh line;
/// and one line on standard error, with the likely cause where the run can
/// tell it.  Takes no memory from the heap and never fails.
ExitStatus ReportFailure(const RunFailure& failure, text::FileTable& files,
                         console::Console& console,
                         platform::StandardStreams& streams) noexcept;

/// The whole program as main runs it, with `arguments` the command line
/// after the program's name: Run, and any end but a normal one through
/// ReportFailure, so that no failure ends the process without a report:
/// memory running out is error 7, any exception nothing expected error 51,
/// both at position 199.  A good run that created the missing caller log
/// says so on standard error.  Returns once the bell's tone has finished.
ExitStatus RunAndReport(std::span<char* const> arguments,
                        text::FileTable& files, console::Console& console,
                        platform::StandardStreams& streams,
                        const platform::Environment& environment) noexcept;

}  // namespace run

#endif  // SRC_RUN_FAILURE_PATH_H_
