// One run of the program, from the command line to the closed files.
#ifndef SRC_RUN_DRIVER_H_
#define SRC_RUN_DRIVER_H_

#include <string>
#include <vector>

#include "run/command_line.h"
#include "run/node_run.h"
#include "run/run_context.h"

namespace run {

/// The process's exit status: what a board, systemd or a `set -e` script
/// reads of the run.
enum class ExitStatus {
  kDone = 0,    // a normal run, --help, --version
  kFailed = 1,  // the run ended through the failure path; --check found that
                // a run would, or a likely mistake
  kUsage = 2,   // no node number, an unknown or incomplete option, a bad text
};

/// The check of a node's set-up (--check), which takes the run's own steps
/// and so lives above the run: main hands it in.
using NodeCheck = ExitStatus (*)(const CommandLine& command_line,
                                 const RunContext& context);

/// What lives above the run and main hands in: the check, which only
/// --check enters.  May be null (a test's run without it).
struct Checks {
  NodeCheck check = nullptr;
};

/// Runs the program with the arguments after its name: --help, --version
/// or a refused option or text on the standard streams; `checks.check` for
/// --check; the usage screen when there is no node number; otherwise the
/// node's run (node_run.h), the JSON after it and the console.  `*progress`
/// is filled in as the run goes, its warnings too (for WriteWarnings).
/// Under --strict a likely mistake ends the run with kFailed and one line
/// on standard error, before anything is created or changed.  A failure
/// leaves as RunFailure, for ReportFailure (failure_path.h).
ExitStatus Run(const std::vector<std::string>& arguments,
               const RunContext& context, const Checks& checks,
               NodeRunProgress* progress);

}  // namespace run

#endif  // SRC_RUN_DRIVER_H_
