#include "run/node_run.h"

#include "callerlog/backward_scan.h"
#include "run/display_file.h"
#include "run/json_list.h"
#include "run/node_config.h"
#include "run/node_files.h"
#include "run/run_config.h"
#include "text/file_numbers.h"

namespace run {

void RunNode(const CommandLine& command_line, std::string_view node_number,
             std::string_view pad_spaces, const BoardTexts& texts,
             text::FileTable& files, console::Console& console,
             NodeRunRecord* record) {
  NodeFiles node;
  node.config =
      files.Resolve(ConfigFileName(node_number), text::kConfigFileNumber);
  const RunConfig config = ReadNodeConfig(files, node.config, &node.config_read,
                                          &record->config_items);
  node.caller_log =
      files.Resolve(config.CallerLogPath, text::kCallerLogFileNumber);
  node.display =
      files.Resolve(config.DisplayFilePath, text::kDisplayFileNumber);
  node.header = files.Resolve(config.HeaderFilePath, text::kHeaderFileNumber);
  if (command_line.json_file && *command_line.json_file != "-") {
    // For the failure report, which finds the file's name in the table;
    // what is decided is decided on the JSON file's own (json_file.h).
    files.ResolveAsWritten(*command_line.json_file, text::kJsonFileNumber);
  }
  record->json.Open(files.file_system(), command_line.json_file, node);
  // Other nodes may wait for the display file while it is held: nothing
  // outside the program may keep the run waiting meanwhile.
  console.HoldDrawing();
  WriteDisplayHead(files, node);
  console.ShowBanner(texts.console_credit, texts.console_contact);
  callerlog::BackwardScan(files, console, node.caller_log, config.CallerCount,
                          pad_spaces, command_line.hidden_names,
                          record->wants_list ? &record->listed : nullptr);
  WriteDisplayTrailer(files, config, texts);
  console.ReleaseDrawing();
}

// After a good run only, so that a web page never shows a list the display
// file doesn't have.
void WriteJsonList(const CommandLine& command_line, std::string_view node,
                   NodeRunRecord& record, platform::StandardStreams& streams) {
  if (!command_line.json_file) return;
  record.json.Write(ComposeJsonList(node, record.listed), streams);
}

}  // namespace run
