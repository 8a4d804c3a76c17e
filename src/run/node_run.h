// The steps of a node's run, from its configuration to the written display
// file and the list as JSON, and what the console shows of it.  A run takes
// them on the host's files; a check of the node's set-up takes the very
// same steps on files that it only reads.  They are one table (node_run.cc),
// so that a plain run, a run under --strict and a check read one order.
#ifndef SRC_RUN_NODE_RUN_H_
#define SRC_RUN_NODE_RUN_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "callerlog/caller_list.h"
#include "console/console.h"
#include "platform/clock.h"
#include "run/board_texts.h"
#include "run/command_line.h"
#include "run/json_file.h"
#include "run/node_config.h"
#include "run/node_files.h"
#include "text/file_table.h"

namespace run {

/// The steps after which a run looks for likely mistakes of its set-up
/// (run/likely_mistakes.h): each comes before the run creates or changes a
/// file it goes on to.
enum class RunStep {
  kNamesLookedUp,  // the configuration read, the names in it looked up
  kHeaderRead,     // --json's file and the display file opened, the header
                   // read; nothing made or changed yet
};

/// What the steps read and found, filled in as they go, so that after a
/// failure it tells how far they got: what the console shows, which file a
/// report names.
struct NodeRunProgress {
  BoardTexts texts;        // the banner's and the trailer's
  ConfigRead config_read;  // the configuration, as far as it was read
  NodeFiles files;         // the names looked up so far
  JsonFile json;  // --json's, opened before the display file is touched
  bool is_head_read = false;   // the header has been read
  callerlog::CallerList list;  // the scan's list so far
  // "caller log: does not exist: ...", each likely mistake met so far, as
  // the table of likely mistakes words it, and the RunSteps looked at.
  std::vector<std::string> warnings;
  std::array<bool, 2> looked_at = {};
  bool is_console_shown = false;  // ShowRunOnConsole has begun

  bool has_looked(RunStep step) const {
    return looked_at[static_cast<std::size_t>(step)];
  }
};

/// Decides the run's rights from the name of the configuration of
/// `node_number` (FileTable::DecideRights), which node->config gets: before
/// anything is opened, the settings file included.  A refusal leaves as
/// RunFailure.
void DecideRights(text::FileTable& files, std::string_view node_number,
                  NodeFiles* node);

/// Takes the steps of a node's run, its rights decided (DecideRights): reads
/// the configuration of `node_number`, looks up the files it names (and
/// --json's), opens
/// --json's file and the display file, reads the header, scans the caller
/// log and writes the display file and --json's file whole, each prepared
/// before either is put in place.  Nothing is written before the run has
/// every line.  After each RunStep, the likely mistakes go into
/// `progress->warnings`; under --strict the first one ends the run there,
/// every file closed, and RunNode returns false, nothing created or
/// changed (a step that makes a file waits, under --strict, until no such
/// look is left).  A failure leaves as RunFailure.
bool RunNode(const CommandLine& command_line, std::string_view node_number,
             text::FileTable& files, const platform::Clock& clock,
             NodeRunProgress* progress);

/// After a good run with --json -: the list as JSON on `streams`' output.
void WriteJsonToOutput(const CommandLine& command_line, std::string_view node,
                       const platform::Clock& clock,
                       const NodeRunProgress& progress,
                       platform::StandardStreams& streams);

/// What the console shows of a run, once the board's files are written or
/// after a failure, as far as the run got: from the header's reading on,
/// the banner, then the list, each drop with its message.  Takes no memory
/// from the heap.
void ShowRunOnConsole(console::Console& console,
                      const NodeRunProgress& progress);

}  // namespace run

#endif  // SRC_RUN_NODE_RUN_H_
