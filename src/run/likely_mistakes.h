// The table of likely mistakes in a node's set-up: what a run goes on with
// but what is most likely a slip.  A run warns of each on standard error,
// every run while it lasts; under --strict it ends the run before anything
// is created or changed; a check of the set-up (--check) names each and
// ends with exit status 1.  All three take them from here, so they never
// tell them apart.
//
// A row looks at what the run has read already, never reading a file
// again.  Only once something is odd (a log that is missing or empty) does
// it ask anything more of the file system, so that a healthy run costs no
// system call more.
#ifndef SRC_RUN_LIKELY_MISTAKES_H_
#define SRC_RUN_LIKELY_MISTAKES_H_

#include "run/node_run.h"
#include "text/file_table.h"

namespace run {

/// Adds to `progress->warnings` the likely mistakes of the rows that belong
/// to `step`, each one line without its end, "<what>: <what to do>":
///
///   kNamesLookedUp: a byte order mark before the first item; an item that
///     looks like a comment (";", "#", "//" or "REM " first); line feeds
///     alone that join the configuration's lines; spaces that a name keeps
///     at its start or end; a caller log that does not exist (a run
///     creates it), or that is empty while a file beside it, its name a
///     slip of the key away, holds records; a count that is not a plain
///     whole number, with what a run makes of it; text after the fifth
///     item.
///   kHeaderRead: line feeds alone that join the header's lines; the group
///     that --json's file loses.
///
/// A row finds nothing where the run's progress lacks what it looks at (a
/// run that failed before it), so that a check may ask every step after a
/// failure.
void FindLikelyMistakes(RunStep step, NodeRunProgress* progress,
                        text::FileTable& files);

}  // namespace run

#endif  // SRC_RUN_LIKELY_MISTAKES_H_
