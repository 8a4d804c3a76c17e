#include "run/node_run.h"

#include "callerlog/backward_scan.h"
#include "callerlog/carrier_drop.h"
#include "run/display_file.h"
#include "run/json_list.h"
#include "run/node_config.h"
#include "run/run_config.h"

namespace run {

bool RunNode(const CommandLine& command_line, std::string_view node_number,
             text::FileTable& files, NodeRunRecord* record,
             const SlipWatch* watch) {
  // Whether the run may go on after `step`.
  const auto may_go_on = [&](RunStep step) {
    if (watch == nullptr) return true;
    watch->find_slips(step, record, files, watch->probes);
    if (!command_line.is_strict || record->warnings.empty()) return true;
    // Nothing open has been written to: closing it loses nothing.
    files.CloseAllQuietly();
    return false;
  };
  NodeFiles& node = record->files;
  node.config = files.Resolve(ConfigFileName(node_number));
  const RunConfig config =
      ReadNodeConfig(files, *node.config, &node.config_read,
                     &record->config_items, &record->config_items_end);
  node.caller_log = files.Resolve(config.CallerLogPath);
  node.display = files.Resolve(config.DisplayFilePath);
  node.header = files.Resolve(config.HeaderFilePath);
  if (command_line.json_file && *command_line.json_file != "-") {
    // Named as given until its directory is opened, for a report.
    text::FileName json;
    json.given = *command_line.json_file;
    json.host.path = *command_line.json_file;
    node.json = json;
  }
  if (!may_go_on(RunStep::kNamesLookedUp)) return false;
  record->json.Open(files.file_system(), command_line.json_file, node);
  if (node.json) node.json = record->json.name();

  // In the order a run has always taken them, so that each failure has the
  // error number and the place it always had; but nothing is written yet.
  // Under --strict the header comes first: opening the display file makes
  // a missing one, and a refusal of the header's line ends must leave
  // nothing made.
  if (!command_line.is_strict) OpenDisplayFile(files, node);
  const std::vector<std::string> header = ReadHeader(files, *node.header);
  record->is_head_read = true;
  if (!may_go_on(RunStep::kHeaderRead)) return false;
  if (command_line.is_strict) OpenDisplayFile(files, node);
  callerlog::BackwardScan(files, *node.caller_log, kCallerLogFileNumber,
                          config.CallerCount, command_line.hidden_names,
                          &record->list);
  // As opened: either may have been made by this run.
  for (const int file : {kDisplayFileNumber, kCallerLogFileNumber}) {
    record->json.AddRunFile(files.IdentityOf(file, Position::kTrailerClose));
  }
  const std::vector<text::OutputLine> lines =
      ComposeDisplayFile(header, record->list, config, record->texts);
  record->display_length = 0;
  for (const text::OutputLine& line : lines) {
    record->display_length += static_cast<std::int64_t>(line.text.size()) + 2;
  }
  if (!may_go_on(RunStep::kListMade)) return false;
  WriteDisplayFile(files, lines);
  return true;
}

// After a good run only, so that a web page never shows a list the display
// file doesn't have.
void WriteJsonList(const CommandLine& command_line, std::string_view node,
                   const RunContext& context, NodeRunRecord& record) {
  if (!command_line.json_file) return;
  record.json.Write(ComposeJsonList(node, record.list, record.texts,
                                    context.clock.SecondsSinceEpoch()),
                    context.streams);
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
    console.PrintText(callerlog::kConsoleDropMessage);
    console.PrintLineEnd();
    console.ShowListLine(entry.row,
                         {entry.dropped_name, callerlog::kConsoleDropText});
  }
}

}  // namespace run
