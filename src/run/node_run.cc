#include "run/node_run.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>

#include "callerlog/backward_scan.h"
#include "callerlog/caller_log.h"
#include "callerlog/carrier_drop.h"
#include "run/display_file.h"
#include "run/json_list.h"
#include "run/likely_mistakes.h"
#include "run/node_config.h"
#include "run/run_config.h"

namespace run {
namespace {

// What the steps share as they go.
struct NodeRun {
  const CommandLine& command_line;
  std::string_view node_number;
  text::FileTable& files;
  const platform::Clock& clock;
  NodeRunProgress& progress;
  RunConfig config;
  std::vector<std::string> header;
  std::vector<text::OutputLine> lines;
  bool is_held = false;  // the display file, from before the scan
};

void ReadConfiguration(NodeRun& run) {
  NodeFiles& node = run.progress.files;
  // Named by DecideRights, which a run takes first: without it the run has
  // no rights to open anything with (error 51).
  if (!node.config) run.files.opener(Position::kConfigOpen);
  run.config =
      ReadNodeConfig(run.files, *node.config, &run.progress.config_read);
  node.config_read = run.progress.config_read.file;
}

void LookUpNames(NodeRun& run) {
  NodeFiles& node = run.progress.files;
  node.caller_log = run.files.Resolve(run.config.CallerLogPath);
  node.display = run.files.Resolve(run.config.DisplayFilePath);
  node.header = run.files.Resolve(run.config.HeaderFilePath);
  const std::optional<std::string>& json = run.command_line.json_file;
  if (json && *json != "-") {
    // Named as given until it is opened, for a report.
    text::FileName named;
    named.given = *json;
    named.host.path = *json;
    node.json = named;
  }
}

void OpenJson(NodeRun& run) {
  NodeFiles& node = run.progress.files;
  run.progress.json.Open(run.files, run.command_line.json_file, node);
  if (node.json) node.json = run.progress.json.name();
}

void OpenDisplay(NodeRun& run) {
  OpenDisplayFile(run.files, run.progress.files);
}

void MakeDisplay(NodeRun& run) { MakeDisplayFile(run.files); }

void ReadTheHeader(NodeRun& run) {
  run.header = ReadHeader(run.files, *run.progress.files.header);
  run.progress.is_head_read = true;
}

// A display file written in place is held from before the scan: a reader
// that takes the shared lock sees the old list or the new, and no run can
// write an older list over a newer one.  One replaced by a rename is held
// only to be written, so that a long scan keeps no other node waiting.
void HoldToWriteInPlace(NodeRun& run) {
  if (run.files.OutputPlan(kDisplayFileNumber, Position::kDisplayOpen).action !=
      platform::ReplacePlan::Action::kInPlace) {
    return;
  }
  run.files.HoldOutput(kDisplayFileNumber, Position::kDisplayOpen);
  run.is_held = true;
}

void ScanTheLog(NodeRun& run) {
  NodeRunProgress& progress = run.progress;
  progress.list = {};
  callerlog::BackwardScan(run.files, *progress.files.caller_log,
                          kCallerLogFileNumber, run.config.CallerCount,
                          run.command_line.hidden_names, &progress.list,
                          progress.texts.speed_names);
}

void Compose(NodeRun& run) {
  run.lines = ComposeDisplayFile(run.header, run.progress.list, run.config,
                                 run.progress.texts);
}

void WriteTheFiles(NodeRun& run) {
  text::FileTable& files = run.files;
  // Another run that replaced the display file since this one opened it
  // may have listed a newer call than this scan found: where the log has
  // grown since, it is scanned again under the hold, so that a list never
  // goes back.  A log as it was scanned gives the same list again, and a
  // long scan is not made twice, the second time keeping other nodes
  // waiting.
  if (!run.is_held &&
      files.HoldOutput(kDisplayFileNumber, Position::kDisplayOpen) &&
      callerlog::LastRecordOf(files.LengthAfter(
          kCallerLogFileNumber, std::chrono::milliseconds(0),
          Position::kLogLength)) != run.progress.list.last_record) {
    files.CloseFile(kCallerLogFileNumber, Position::kTrailerClose);
    ScanTheLog(run);
    Compose(run);
  }
  // Both prepared before either is put in place: a failure in either
  // leaves both as they were.
  files.PrepareOutput(kDisplayFileNumber, run.lines, Position::kDisplayOpen);
  if (run.command_line.json_file && *run.command_line.json_file != "-") {
    // The run's files as they are now: the display file and the log held
    // open, the configuration and the header as the board keeps them.
    const NodeFiles& node = run.progress.files;
    const platform::FileIdentity run_files[] = {
        files.IdentityOf(kDisplayFileNumber, Position::kJsonIsAFileOfTheRun),
        files.IdentityOf(kCallerLogFileNumber, Position::kJsonIsAFileOfTheRun),
        node.config_read,
        node.header->host.exists ? node.header->host.identity
                                 : platform::FileIdentity{}};
    run.progress.json.Prepare(
        ComposeJsonList(run.node_number, run.progress.list, run.progress.texts,
                        run.clock.SecondsSinceEpoch()),
        run_files);
  }
  files.CommitOutput(kDisplayFileNumber, run.lines, Position::kDisplayOpen);
  run.progress.json.Commit();
  files.CloseAll(Position::kTrailerClose);
}

struct Step {
  void (*take)(NodeRun& run);
  // Looked for after the step: the likely mistakes of that point.
  std::optional<RunStep> checkpoint;
  // Makes a file where there is none: under --strict it waits until no
  // checkpoint is left, so that a refused run has made nothing.
  bool makes_a_file = false;
};

// In the order a run has always taken them, so that each failure has the
// error number and the place it always had; but nothing is written before
// the last.
constexpr Step kSteps[] = {
    {ReadConfiguration, std::nullopt, false},
    {LookUpNames, RunStep::kNamesLookedUp, false},
    {OpenJson, std::nullopt, false},
    {OpenDisplay, std::nullopt, false},
    {MakeDisplay, std::nullopt, true},
    {ReadTheHeader, RunStep::kHeaderRead, false},
    {HoldToWriteInPlace, std::nullopt, false},
    {ScanTheLog, std::nullopt, true},
    {Compose, std::nullopt, false},
    {WriteTheFiles, std::nullopt, false},
};

}  // namespace

void DecideRights(text::FileTable& files, std::string_view node_number,
                  NodeFiles* node) {
  node->config = files.Resolve(ConfigFileName(node_number));
  files.DecideRights(&*node->config, Position::kConfigOwner);
}

bool RunNode(const CommandLine& command_line, std::string_view node_number,
             text::FileTable& files, const platform::Clock& clock,
             NodeRunProgress* progress) {
  NodeRun run{command_line, node_number, files, clock, *progress, {}, {}, {}};
  const std::span<const Step> steps(kSteps);
  const auto last_checkpoint = std::find_if(
      steps.rbegin(), steps.rend(),
      [](const Step& step) { return step.checkpoint.has_value(); });
  const std::size_t last =
      static_cast<std::size_t>(steps.rend() - last_checkpoint) - 1;
  std::vector<const Step*> waiting;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (command_line.is_strict && step.makes_a_file && i < last) {
      waiting.push_back(&step);
      continue;
    }
    step.take(run);
    if (step.checkpoint) {
      progress->looked_at[static_cast<std::size_t>(*step.checkpoint)] = true;
      FindLikelyMistakes(*step.checkpoint, progress, files);
      if (command_line.is_strict && !progress->warnings.empty()) {
        // Nothing open has been written to: closing it loses nothing.
        files.CloseAllQuietly();
        return false;
      }
    }
    if (i == last) {
      for (const Step* waited : waiting) waited->take(run);
    }
  }
  return true;
}

void WriteJsonToOutput(const CommandLine& command_line, std::string_view node,
                       const platform::Clock& clock,
                       const NodeRunProgress& progress,
                       platform::StandardStreams& streams) {
  if (!command_line.json_file || *command_line.json_file != "-") return;
  progress.json.WriteToOutput(
      ComposeJsonList(node, progress.list, progress.texts,
                      clock.SecondsSinceEpoch()),
      streams);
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
