// tolv --check NODE: a check of a node's set-up that changes nothing.
//
// It takes the steps of a run (run/node_run.h) on files that it only reads
// (DryRunFileSystem), and writes on standard output one finding a line:
// what the configuration gave and where each name comes to on the host,
// how it begins and whether text follows its fifth item, whether each file
// is there and may be read or written (and the display file held by
// another run now), what the line ends of the configuration and the header
// make of their items, what a run makes of each count, any guard a run
// would trip, the file a missing or empty caller log was likely meant to
// be, each likely mistake as a run warns of it, the lines a run would list
// now, the board's texts and hidden callers, and a summary of what a run
// would do.  It creates, changes, holds and empties nothing,
// draws no console and never waits: a pipe or a device among the files is
// named, not opened, and whether another run holds the display file is
// asked without waiting, with a hold of its own let go at once.
#ifndef SRC_CHECK_NODE_CHECK_H_
#define SRC_CHECK_NODE_CHECK_H_

#include "run/command_line.h"
#include "run/driver.h"
#include "run/run_context.h"

namespace check {

/// Checks the node of `command_line` (its --hide and --json apply as in a
/// run) on the file system of `context`.  kDone when a run would succeed
/// and no finding is a likely mistake (the table of them,
/// check/likely_mistakes.h, which a run warns of);
/// kFailed when a run would fail or one is, or when the configuration is a
/// pipe or a device, which the check can't read; kUsage, as a run's, when
/// a run would refuse one of the board's texts (all findings still
/// written), and, with one line on standard error, without a node number.
/// A display file that another run holds now is told, but is none of
/// these: a run waits for it.
run::ExitStatus CheckNode(const run::CommandLine& command_line,
                          const run::RunContext& context);

}  // namespace check

#endif  // SRC_CHECK_NODE_CHECK_H_
