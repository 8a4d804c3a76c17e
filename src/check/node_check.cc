#include "check/node_check.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/dry_run_file_system.h"
#include "check/file_findings.h"
#include "check/findings.h"
#include "check/item_findings.h"
#include "check/name_findings.h"
#include "check/settings_findings.h"
#include "check/text_findings.h"
#include "platform/file_probes.h"
#include "run/board_settings.h"
#include "run/board_texts.h"
#include "run/config_items.h"
#include "run/failure_report.h"
#include "run/likely_mistakes.h"
#include "run/node_config.h"
#include "run/node_run.h"
#include "text/text.h"

namespace check {
namespace {

using run::ReportText;

// What the run's own steps did on files that are only read, and the files
// they did it on, for the findings after them.
struct DryRun {
  explicit DryRun(platform::FileSystem& host) : dry(host), files(dry) {}
  DryRunFileSystem dry;
  text::FileTable files;
  run::NodeRunProgress progress;
  std::optional<RunFailure> failure;
  ReportText failure_text;  // "error N at position P: ..." and the hint
};

// Takes `step` as a run would, on the check's files: a failure is what the
// check has found, not a failure of the check, told in the summary as a
// run would report it.  Whether it went on.
template <typename Step>
bool TakeDry(DryRun* result, Step step) {
  try {
    step();
    return true;
  } catch (const RunFailure& failure) {
    result->failure = failure;
    // While the file it concerns is still open, for the hint.
    run::ComposeFailureText(
        failure, result->progress, result->files.WorkingDirectory(),
        run::FailureHint(failure, result->files), &result->failure_text);
    // The looks that the failure kept the run from: each row looks only
    // at what was read.
    for (const run::RunStep look :
         {run::RunStep::kNamesLookedUp, run::RunStep::kHeaderRead}) {
      if (!result->progress.has_looked(look)) {
        run::FindLikelyMistakes(look, &result->progress, result->files);
      }
    }
    return false;
  }
}

// "guard: the display file is the caller log: a run refuses it with error
// 70 and leaves it as it is" (the catalogue's meaning of 70, a sharing
// conflict, would say less here)
void DescribeGuard(std::string_view written, std::string_view read,
                   Findings* findings) {
  ReportText line;
  line.Append("guard: the ");
  line.Append(written);
  line.Append(" is the ");
  line.Append(read);
  line.Append(": a run refuses it with error ");
  line.AppendNumber(static_cast<int>(ErrorNumber::kSharingConflict));
  line.Append(" and leaves it as it is");
  findings->Add(line);
}

// The items as read, each name where it leads and its file, and the guards
// of the display file and of --json's.  A name is taken as the dry run
// looked it up; only one the run never got to (its configuration failed
// further on) is looked up here.
void DescribeItems(const run::CommandLine& command_line, const DryRun& dry,
                   const text::FileName& config, text::FileTable& names,
                   const CheckContext& context, Findings* findings) {
  const std::vector<std::string>& items = dry.progress.config_read.items;
  const run::ConfigItem* failed =
      dry.failure ? run::ItemFailedAt(dry.failure->position()) : nullptr;
  const run::NodeFiles& looked_up = dry.progress.files;
  run::NodeFiles files;
  for (const run::ConfigItem& item : run::kConfigItems) {
    const auto index = static_cast<std::size_t>(item.number - 1);
    if (index >= items.size()) {
      if (&item == failed) {
        DescribeMissingItem(item, *dry.failure, findings);
      }
      continue;
    }
    if (!item.is_path) {
      DescribeNumber(item, items[index],
                     &item == failed ? dry.failure : std::nullopt, findings);
      continue;
    }
    const text::FileName* name = looked_up.Of(item.role);
    const text::FileName file = name ? *name : names.Resolve(items[index]);
    DescribeName(item.role, item.number, file, context, findings);
    DescribeFile(item.role, file, context, findings);
    *files.SlotOf(item.role) = file;
  }
  if (!files.caller_log || !files.display || !files.header) return;
  const std::pair<const text::FileName*, std::string_view> read[] = {
      {&*files.caller_log, "caller log"},
      {&config, "configuration"},
      {&*files.header, "header"}};
  for (const auto& [file, role] : read) {
    if (text::FileTable::NameTheSameFile(*files.display, *file)) {
      DescribeGuard("display file", role, findings);
    }
  }
  if (!command_line.json_file || *command_line.json_file == "-") return;
  text::FileName json;
  if (looked_up.json) {
    json = *looked_up.json;
  } else {
    json.given = *command_line.json_file;
    json.host.path = json.given;
    if (context.opener != nullptr) {
      json.host = context.opener->probes().ResolveAsWritten(json.given);
    }
  }
  DescribeJsonFile(json, context, findings);
  for (const auto& [file, role] : read) {
    if (text::FileTable::NameTheSameFile(json, *file)) {
      DescribeGuard("JSON list's file", role, findings);
    }
  }
  if (text::FileTable::NameTheSameFile(json, *files.display)) {
    DescribeGuard("JSON list's file", "display file", findings);
  }
}

void DescribeListed(const DryRun& dry, Findings* findings) {
  if (dry.failure) return;
  for (const callerlog::ListEntry& entry : dry.progress.list.entries) {
    ReportText line;
    line.Append("listed: ");
    line.AppendEscaped(callerlog::DisplayLineOf(entry));
    findings->Add(line);
  }
}

// What a run would do, in one line.
void Summarize(const std::optional<std::string>& text_refusal,
               const DryRun& dry, bool is_config_unread, int likely_mistakes,
               Findings* findings) {
  ReportText line;
  line.Append("summary: ");
  if (text_refusal) {
    line.Append(
        "a run would end at once with exit status 2 (see board texts "
        "above); with that mended, it");
  } else {
    line.Append("a run");
  }
  if (is_config_unread) {
    // What the check read in its place, nothing, tells nothing of the run.
    line.Append(
        " reads its configuration from a pipe or a device, which the check "
        "does not open: it can tell no more");
    findings->Add(line);
    return;
  }
  if (dry.failure) {
    line.Append(" would fail with ");
    line.Append(dry.failure_text.view());
  } else {
    const std::size_t count = dry.progress.list.entries.size();
    line.Append(" would succeed and list ");
    if (count == 0) {
      line.Append("nothing");
    } else {
      line.AppendNumber(static_cast<int>(count));
      line.Append(count == 1 ? " line" : " lines");
    }
    if (likely_mistakes > 0) {
      line.Append("; but ");
      line.AppendNumber(likely_mistakes);
      line.Append(likely_mistakes == 1 ? " finding above looks"
                                       : " findings above look");
      line.Append(" like a mistake");
    }
  }
  if (!dry.dry.passed_over().empty()) {
    line.Append(
        " (as far as the check can tell: it opened no pipe or device "
        "above)");
  }
  findings->Add(line);
}

}  // namespace

run::ExitStatus CheckNode(const run::CommandLine& given,
                          const run::RunContext& context) {
  context.console.DrawNothing();
  platform::StandardStreams& streams = context.streams;
  const std::string node_number = run::NodeNumber(given.node_arguments);
  if (node_number.empty()) {
    streams.WriteError("tolv: --check needs a node number (see tolv --help)\n");
    return run::ExitStatus::kUsage;
  }
  // As a run takes them: the rights first, then the settings file, which
  // a run that refuses it ends with, and the check too.
  run::CommandLine command_line = given;
  DryRun dry(context.files.file_system());
  const bool has_rights = TakeDry(&dry, [&] {
    run::DecideRights(dry.files, node_number, &dry.progress.files);
  });
  if (has_rights) {
    const run::RunContext dry_context{dry.files,       context.console,
                                      context.streams, context.environment,
                                      context.clock,   context.settings_reader};
    if (const auto refusal = run::TakeSettings(dry_context, &command_line)) {
      streams.WriteError(*refusal + "\n");
      return run::ExitStatus::kUsage;
    }
  }
  Findings findings;
  run::BoardTexts texts;
  const std::optional<std::string> text_refusal =
      run::ReadBoardTexts(context.environment, &texts);
  if (text_refusal) {
    ReportText line;
    line.Append("board texts: ");
    line.AppendEscaped(std::string_view(*text_refusal).substr(6));
    findings.Add(line);
  }
  dry.progress.texts = texts;
  if (has_rights) {
    TakeDry(&dry, [&] {
      run::RunNode(command_line, node_number, dry.files, context.clock,
                   &dry.progress);
    });
  }
  text::FileTable& names = dry.files;
  const CheckContext check_context{
      names.has_opener() ? &names.opener(Position::kAnywhere) : nullptr,
      context.environment, std::string(names.WorkingDirectory())};
  bool is_config_unread = false;
  if (const text::FileName* config =
          dry.progress.files.Of(FileRole::kConfiguration)) {
    DescribeName(FileRole::kConfiguration, 0, *config, check_context,
                 &findings);
    DescribeFile(FileRole::kConfiguration, *config, check_context, &findings);
    is_config_unread = IsPipeOrDevice(config->host);
    if (!is_config_unread) {
      DescribeItems(command_line, dry, *config, names, check_context,
                    &findings);
      // What a run warns of, or refuses under --strict.
      for (const std::string& warning : dry.progress.warnings) {
        ReportText line;
        line.Append(warning);
        findings.Add(line, true);
      }
    }
  }
  if (!is_config_unread) DescribeListed(dry, &findings);
  DescribeSettings(context.environment, texts, has_rights, &findings);
  DescribeBoardTexts(context.environment, &findings);
  DescribeHiddenCallers(command_line, &findings);
  const int likely_mistakes = findings.likely_mistakes();
  Summarize(text_refusal, dry, is_config_unread, likely_mistakes, &findings);

  if (!streams.WriteOutput(findings.text())) {
    streams.WriteError("tolv: standard output can't be written\n");
    return run::ExitStatus::kFailed;
  }
  // A text a run refuses ends it at once with kUsage, whatever else a
  // run would meet.
  if (text_refusal) return run::ExitStatus::kUsage;
  return is_config_unread || dry.failure || likely_mistakes > 0
             ? run::ExitStatus::kFailed
             : run::ExitStatus::kDone;
}

}  // namespace check
