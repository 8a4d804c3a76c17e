#include "run/node_run.h"

#include "callerlog/backward_scan.h"
#include "callerlog/carrier_drop.h"
#include "run/display_file.h"
#include "run/json_list.h"
#include "run/node_config.h"
#include "run/report_text.h"
#include "run/run_config.h"

namespace run {

bool RunNode(const CommandLine& command_line, std::string_view node_number,
             text::FileTable& files, NodeRunProgress* progress,
             const SlipWatch* watch) {
  // Whether the run may go on after `step`.
  const auto may_go_on = [&](RunStep step) {
    if (watch == nullptr) return true;
    watch->find_slips(step, progress, files, watch->probes);
    if (!command_line.is_strict || progress->warnings.empty()) return true;
    // Nothing open has been written to: closing it loses nothing.
    files.CloseAllQuietly();
    return false;
  };
  NodeFiles& node = progress->files;
  node.config = files.Resolve(ConfigFileName(node_number));
  const RunConfig config =
      ReadNodeConfig(files, *node.config, &progress->config_read);
  node.config_read = progress->config_read.file;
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
  progress->json.Open(files, command_line.json_file, node);
  if (node.json) node.json = progress->json.name();
  // Known once FILE's directory is open, before anything is written: a
  // likely mistake like the others, which --strict refuses.
  if (const std::string_view lost = progress->json.group_warning();
      !lost.empty()) {
    ReportText warning;
    warning.AppendEscaped(lost);
    progress->warnings.emplace_back(warning.view());
  }

  // In the order a run has always taken them, so that each failure has the
  // error number and the place it always had; but nothing is written yet.
  // Under --strict the header comes first: opening the display file makes
  // a missing one, and a refusal of the header's line ends must leave
  // nothing made.
  if (!command_line.is_strict) OpenDisplayFile(files, node);
  const std::vector<std::string> header = ReadHeader(files, *node.header);
  progress->is_head_read = true;
  if (!may_go_on(RunStep::kHeaderRead)) return false;
  if (command_line.is_strict) OpenDisplayFile(files, node);
  callerlog::BackwardScan(files, *node.caller_log, kCallerLogFileNumber,
                          config.CallerCount, command_line.hidden_names,
                          &progress->list, progress->texts.speed_names);
  // As opened: either may have been made by this run.
  for (const int file : {kDisplayFileNumber, kCallerLogFileNumber}) {
    progress->json.AddRunFile(files.IdentityOf(file, Position::kTrailerClose));
  }
  const std::vector<text::OutputLine> lines =
      ComposeDisplayFile(header, progress->list, config, progress->texts);
  progress->display_length = 0;
  progress->display_list_length = 0;
  // The list's lines follow the opening marker and the header.
  const std::size_t list_begin = 1 + header.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto bytes = static_cast<std::int64_t>(lines[i].text.size()) + 2;
    progress->display_length += bytes;
    if (i >= list_begin && i < list_begin + progress->list.entries.size()) {
      progress->display_list_length += bytes;
    }
  }
  if (!may_go_on(RunStep::kListMade)) return false;
  WriteDisplayFile(files, lines);
  return true;
}

// After a good run only, so that a web page never shows a list the display
// file doesn't have.
void WriteJsonList(const CommandLine& command_line, std::string_view node,
                   const RunContext& context, NodeRunProgress& progress) {
  if (!command_line.json_file) return;
  progress.json.Write(ComposeJsonList(node, progress.list, progress.texts,
                                      context.clock.SecondsSinceEpoch()),
                      context.streams);
}

void ShowRunOnConsole(console::Console& console,
                      const NodeRunProgress& progress) {
  if (!progress.is_head_read) return;
  console.ShowBanner(progress.texts.console_credit,
                     progress.texts.console_contact);
  for (const callerlog::ListEntry& entry : progress.list.entries) {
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
