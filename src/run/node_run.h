// The steps of a node's run, from its configuration to the closed files,
// and the list as JSON after a good one.  A run takes them on the host's
// files; a check of the node's set-up (node_check.h) takes the very same
// steps on files that it only reads.
#ifndef SRC_RUN_NODE_RUN_H_
#define SRC_RUN_NODE_RUN_H_

#include <string>
#include <string_view>
#include <vector>

#include "callerlog/list_line.h"
#include "console/console.h"
#include "platform/standard_streams.h"
#include "run/board_texts.h"
#include "run/command_line.h"
#include "run/json_file.h"
#include "text/file_table.h"

namespace run {

/// What the steps read and listed, filled in as they go, so that after a
/// failure it tells how far they got.
struct NodeRunRecord {
  // Keep the list lines; a run without --json, which needs none, keeps
  // none.
  bool wants_list = true;
  std::vector<std::string> config_items;    // each item's text as read
  std::vector<callerlog::ListLine> listed;  // once the scan has ended
  JsonFile json;  // --json's, opened before the display file is touched
};

/// Reads the configuration of `node_number`, looks up the files it names
/// (and --json's), then writes the display file's head, shows the banner,
/// scans the caller log and writes the trailer, holding the console's
/// drawing while the display file is held.  A failure leaves as
/// RunFailure.
void RunNode(const CommandLine& command_line, std::string_view node_number,
             std::string_view pad_spaces, const BoardTexts& texts,
             text::FileTable& files, console::Console& console,
             NodeRunRecord* record);

/// After a good run: --json's list of `record`, written whole in the place
/// of its file (JsonFile::Write), or to standard output for "-".  Nothing
/// without --json.
void WriteJsonList(const CommandLine& command_line, std::string_view node,
                   NodeRunRecord& record, platform::StandardStreams& streams);

}  // namespace run

#endif  // SRC_RUN_NODE_RUN_H_
