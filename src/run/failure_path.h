// The end of every run: a failure's report, the warnings of a good run's
// likely mistakes, and the one place that catches what a run throws.
#ifndef SRC_RUN_FAILURE_PATH_H_
#define SRC_RUN_FAILURE_PATH_H_

#include <span>

#include "failure/run_error.h"
#include "run/driver.h"
#include "run/node_run.h"
#include "run/run_context.h"

namespace run {

/// "tolv: warning: <what>: <what to do>" on standard error, a warning to
/// the journal, for each of the run's likely mistakes met so far.  Takes
/// no memory from the heap (a warning longer than ReportText's capacity is
/// cut short).
void WriteWarnings(const NodeRunProgress& progress,
                   platform::StandardStreams& streams) noexcept;

/// The failure path's end: what the console shows of the run as far as it
/// got, then the one-line report on a fresh row; every file closed; the
/// console ended on a fresh line; the warnings of the likely mistakes met
/// before the failure (WriteWarnings), which often tell its cause; and one
/// line on standard error, naming the file of the failure's place (from
/// `progress`) and the likely cause where the run can tell it.  Takes no
/// memory from the heap and never fails.
ExitStatus ReportFailure(const RunFailure& failure, const RunContext& context,
                         NodeRunProgress& progress) noexcept;

/// The whole program as main runs it, with `arguments` the command line
/// after the program's name: Run, and any end but a normal one through
/// ReportFailure, so that no failure ends the process without a report:
/// memory running out is error 7, any exception nothing expected error 51,
/// both at position 199.  A good run tells its likely mistakes on standard
/// error (WriteWarnings).  Returns once the bell's tone has finished.
ExitStatus RunAndReport(std::span<char* const> arguments,
                        const RunContext& context,
                        const Checks& checks) noexcept;

}  // namespace run

#endif  // SRC_RUN_FAILURE_PATH_H_
