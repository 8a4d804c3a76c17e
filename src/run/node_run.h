// The steps of a node's run, from its configuration to the written display
// file, the list as JSON after a good one, and what the console shows of
// it.  A run takes them on the host's files; a check of the node's set-up
// takes the very same steps on files that it only reads.
#ifndef SRC_RUN_NODE_RUN_H_
#define SRC_RUN_NODE_RUN_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "callerlog/caller_list.h"
#include "console/console.h"
#include "platform/file_probes.h"
#include "run/board_texts.h"
#include "run/command_line.h"
#include "run/json_file.h"
#include "run/node_config.h"
#include "run/node_files.h"
#include "run/run_context.h"
#include "text/file_table.h"

namespace run {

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
  // The length of the display file the run is about to write, once its
  // lines are made, and how much of it the list takes.
  std::int64_t display_length = -1;
  std::int64_t display_list_length = 0;
  // "caller log: does not exist: ...", each likely mistake met so far, as
  // the table of likely mistakes words it.
  std::vector<std::string> warnings;
  bool is_console_shown = false;  // ShowRunOnConsole has begun
};

/// The steps after which a run looks for likely mistakes of its set-up:
/// each comes before the run creates or changes a file it goes on to.
enum class RunStep {
  kNamesLookedUp,  // the configuration read, the names in it looked up
  kHeaderRead,     // the header read; the caller log not yet opened
  kListMade,       // the display file's lines made, none yet written
};

/// The table of likely mistakes (check/likely_mistakes.h), which lives
/// with the check of a node's set-up so that a run and a check never tell
/// them apart: adds to `progress->warnings` what it finds after `step`,
/// looking at the files of `files` and asking `probes` only once something
/// is already odd.
using SlipFinder = void (*)(RunStep step, NodeRunProgress* progress,
                            text::FileTable& files,
                            platform::FileProbes& probes);

/// What a run looks its likely mistakes up with.
struct SlipWatch {
  SlipFinder find_slips;
  platform::FileProbes& probes;
};

/// Reads the configuration of `node_number`, looks up the files it names
/// (and --json's), opens the display file, reads the header, scans the
/// caller log and writes the display file whole.  Nothing is written before
/// the run has every line.  After each RunStep, `watch` (when given)
/// notes the likely mistakes in `progress->warnings`; under --strict the
/// first one ends the run there, every file closed, and RunNode returns
/// false: nothing is created or changed.  A failure leaves as RunFailure.
bool RunNode(const CommandLine& command_line, std::string_view node_number,
             text::FileTable& files, NodeRunProgress* progress,
             const SlipWatch* watch = nullptr);

/// After a good run: --json's list of `progress`, written whole in the place
/// of its file (JsonFile::Write), or to standard output for "-".  Nothing
/// without --json.
void WriteJsonList(const CommandLine& command_line, std::string_view node,
                   const RunContext& context, NodeRunProgress& progress);

/// What the console shows of a run, once the board's files are written or
/// after a failure, as far as the run got: from the header's reading on,
/// the banner, then the list, each drop with its message.  Takes no memory
/// from the heap.
void ShowRunOnConsole(console::Console& console,
                      const NodeRunProgress& progress);

}  // namespace run

#endif  // SRC_RUN_NODE_RUN_H_
