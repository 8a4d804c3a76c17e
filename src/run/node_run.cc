#include "run/node_run.h"

#include "callerlog/backward_scan.h"
#include "failure/run_error.h"
#include "run/display_file.h"
#include "run/json_list.h"
#include "run/node_config.h"
#include "run/run_config.h"

namespace run {
namespace {

// --json's file is looked up with the run's files, and refused at once when
// it is one of them: written whole over it, it would take the board's log,
// the node's settings, the header or the list itself.
void LookUpJsonFile(const CommandLine& command_line, text::FileTable& files,
                    NodeFiles* node) {
  if (!command_line.json_file || *command_line.json_file == "-") return;
  text::FileName json;
  json.given = *command_line.json_file;
  json.host = files.file_system().ResolveAsWritten(json.given);
  node->json = json;
  for (const std::optional<text::FileName>* file :
       {&node->caller_log, &node->config, &node->header, &node->display}) {
    if (text::FileTable::NameTheSameFile(json, **file)) {
      RunError(ErrorNumber::kSharingConflict, Position::kJsonIsAFileOfTheRun);
    }
  }
}

}  // namespace

void RunNode(const CommandLine& command_line, std::string_view node_number,
             text::FileTable& files, NodeRunRecord* record) {
  NodeFiles& node = record->files;
  node.config = files.Resolve(ConfigFileName(node_number));
  const RunConfig config = ReadNodeConfig(
      files, *node.config, &node.config_read, &record->config_items);
  node.caller_log = files.Resolve(config.CallerLogPath);
  node.display = files.Resolve(config.DisplayFilePath);
  node.header = files.Resolve(config.HeaderFilePath);
  LookUpJsonFile(command_line, files, &node);

  // In the order a run has always taken them, so that each failure has the
  // error number and the place it always had; but nothing is written yet.
  OpenDisplayFile(files, node);
  const std::vector<std::string> header = ReadHeader(files, *node.header);
  record->is_head_read = true;
  callerlog::BackwardScan(files, *node.caller_log, kCallerLogFileNumber,
                          config.CallerCount, command_line.hidden_names,
                          &record->list);
  WriteDisplayFile(
      files, ComposeDisplayFile(header, record->list, config, record->texts));
}

// After a good run only, so that a web page never shows a list the display
// file doesn't have.
void WriteJsonList(const CommandLine& command_line, std::string_view node,
                   const RunContext& context, const NodeRunRecord& record) {
  if (!command_line.json_file) return;
  const std::string json =
      ComposeJsonList(node, record.list, context.clock.SecondsSinceEpoch());
  if (*command_line.json_file != "-") {
    const ErrorNumber refusal =
        context.files.file_system().ReplaceWhole(record.files.json->host, json);
    if (refusal != ErrorNumber::kNone) RunError(refusal, Position::kJsonWrite);
  } else if (!context.streams.WriteOutput(json)) {
    RunError(ErrorNumber::kDiskFull, Position::kJsonWrite);
  }
}

void ShowRunOnConsole(console::Console& console, const NodeRunRecord& record) {
  if (!record.is_head_read) return;
  console.ShowBanner(record.texts.console_credit, record.texts.console_contact);
  for (const callerlog::ListEntry& entry : record.list.entries) {
    if (!entry.is_dropped_carrier) {
      console.ShowListLine(entry.row, {entry.line});
      continue;
    }
    // The first message goes where the cursor stands, the list line to
    // its row: on a list already under way the two share a row, and the
    // first one's "!" stays visible after the shorter second.
    console.PrintText(entry.dropped_name);
    console.PrintText(" dropped carrier!");
    console.PrintLineEnd();
    console.ShowListLine(entry.row, {entry.dropped_name, " dropped carrier"});
  }
}

}  // namespace run
