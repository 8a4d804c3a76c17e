#include "run/node_run.h"

#include "callerlog/backward_scan.h"
#include "failure/run_error.h"
#include "run/display_file.h"
#include "run/json_list.h"
#include "run/node_config.h"
#include "run/node_files.h"
#include "run/run_config.h"
#include "text/file_numbers.h"

namespace run {
namespace {

// --json's file is looked up with the run's files, and refused at once when
// it is one of them: written whole over it, it would take the board's log,
// the node's settings, the header or the list itself.
void LookUpJsonFile(const CommandLine& command_line, text::FileTable& files,
                    const NodeFiles& node) {
  if (!command_line.json_file || *command_line.json_file == "-") return;
  const text::FileName json =
      files.ResolveAsWritten(*command_line.json_file, text::kJsonFileNumber);
  for (const text::FileName* file :
       {&node.caller_log, &node.config, &node.header, &node.display}) {
    if (text::FileTable::NameTheSameFile(json, *file)) {
      RunError(ErrorNumber::kSharingConflict, Position::kJsonIsAFileOfTheRun);
    }
  }
}

}  // namespace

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
  LookUpJsonFile(command_line, files, node);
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
                   const std::vector<callerlog::ListLine>& listed,
                   text::FileTable& files, platform::StandardStreams& streams) {
  if (!command_line.json_file) return;
  const std::string json = ComposeJsonList(node, listed);
  if (*command_line.json_file != "-") {
    files.ReplaceWhole(text::kJsonFileNumber, json, Position::kJsonWrite);
  } else if (!streams.WriteOutput(json)) {
    RunError(ErrorNumber::kDiskFull, Position::kJsonWrite);
  }
}

}  // namespace run
