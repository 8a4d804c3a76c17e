/*
 * Rehearses a node's run for --check and tells on standard output what the run would do. The run's
 * own steps go first, through a DryRunFileSystem, and leave a record and perhaps a failure. The
 * configuration and the files it names are then looked up afresh and described, guided by that
 * record. All lines gather in one Findings, the summary last, and are written together at the end.
 * The exit status is kDone only when nothing stands in the run's way and no finding looks like a
 * mistake.
 */
#include "run/node_check.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/board_texts.h"
#include "run/check_findings.h"
#include "run/check_items.h"
#include "run/dry_run_file_system.h"
#include "run/failure_report.h"
#include "run/node_config.h"
#include "run/node_run.h"
#include "text/file_numbers.h"
#include "text/text.h"

namespace run {
namespace {

// What the run's own steps did on files that are only read.
struct DryRun {
  // Filled through a pointer while the run goes on, so after a failure it still holds what was
  // read up to there.
  NodeRunRecord record;
  // Empty when every step went through.
  std::optional<RunFailure> failure;
  ReportText failure_text;  // "error N at position P: ..." and the hint
  std::vector<std::string> passed_over;  // pipes and devices not opened
};

DryRun RunDry(const CommandLine& command_line, std::string_view node_number,
              const BoardTexts& texts, platform::FileSystem& host,
              console::Console& console, platform::StandardStreams& streams) {
  DryRunFileSystem dry(host);
  text::FileTable files(dry);
  DryRun result;
  // A failure here is what the check has found, not a failure of the
  // check: it is told in the summary, as a run would report it.
  try {
    const std::string pad_spaces = text::TextSpaces(80, Position::kPadSpaces);
    RunNode(command_line, node_number, pad_spaces, texts, files, console,
            &result.record);
    // Reached only when RunNode did not fail. With "-" the list would go to standard output, among
    // the findings, so it is left out.
    if (command_line.json_file && *command_line.json_file != "-") {
      WriteJsonList(command_line, node_number, result.record, streams);
    }
  } catch (const RunFailure& failure) {
    result.failure = failure;
    // While the file it concerns is still open, for the hint.
    ComposeFailureText(
        failure, files.NameOf(FileNumberOf(FileRoleAt(failure.position()))),
        files.WorkingDirectory(), FailureHint(failure, files),
        &result.failure_text, dry.TakenIdentity());
  }
  // Taken on both ways out, since `dry` ends with this function.
  result.passed_over = dry.passed_over();
  return result;
}

// The item whose reading (or storing) failed, 1 to 5; 0 when the failure,
// if any, came elsewhere.
int FailedItem(const std::optional<RunFailure>& failure) {
  if (!failure) return 0;
  switch (failure->position()) {
    case Position::kConfigCallerLogPath:
      return 1;
    case Position::kConfigDisplayFilePath:
      return 2;
    case Position::kConfigHeaderFilePath:
      return 3;
    // A number can fail at two places, when its text is read and when its value is stored; both
    // count as the same item.
    case Position::kConfigCallerCount:
    case Position::kConfigCallerCountStore:
      return 4;
    case Position::kConfigBlankLineCount:
    case Position::kConfigBlankLineCountStore:
      return 5;
    default:
      return 0;
  }
}

// Index i stands for item i + 1 here and in kItemFileNumbers. Both must keep the order in which
// ReadNodeConfig reads the three names.
constexpr FileRole kItemRoles[] = {FileRole::kCallerLog, FileRole::kDisplayFile,
                                   FileRole::kHeader};
constexpr int kItemFileNumbers[] = {text::kCallerLogFileNumber,
                                    text::kDisplayFileNumber,
                                    text::kHeaderFileNumber};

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
// of the display file and of --json's.
void DescribeItems(const CommandLine& command_line, const DryRun& dry,
                   const text::FileName& config, text::FileTable& names,
                   const CheckContext& context, Findings* findings) {
  const std::vector<std::string>& items = dry.record.config_items;
  const int failed_item = FailedItem(dry.failure);
  std::vector<text::FileName> files;
  for (std::size_t i = 0; i < 5; ++i) {
    const int item = static_cast<int>(i) + 1;
    // Items are recorded in order, so a run that stopped early left fewer than five. Only the one
    // it stopped at is told as missing: with two items read and a failure at
    // kConfigHeaderFilePath, item 3 is described and items 4 and 5 are passed over. A match with
    // failed_item also means that `failure` is set, as item is at least 1.
    if (i >= items.size()) {
      if (item == failed_item)
        DescribeMissingItem(item, *dry.failure, findings);
      continue;
    }
    // Items 4 and 5 are numbers. ReadNodeConfig records a number's text before it stores the
    // value, so one too large for single precision is present here and is described together with
    // its failure.
    if (i >= 3) {
      DescribeNumber(item, items[i],
                     item == failed_item ? dry.failure : std::nullopt,
                     findings);
      continue;
    }
    files.push_back(names.Resolve(items[i], kItemFileNumbers[i]));
    DescribeName(kItemRoles[i], item, files.back(), context, findings);
    DescribeFile(kItemRoles[i], files.back(), context, findings);
  }
  // The guards compare all three names, so they wait until each was read.
  if (files.size() < 3) return;
  const text::FileName& display = files[1];
  // Holds pointers into `files`, which must not grow from here on.
  const std::pair<const text::FileName*, std::string_view> read[] = {
      {&files[0], "caller log"},
      {&config, "configuration"},
      {&files[2], "header"}};
  // Does not stop at the first match: a display file that is both the log and the header gets two
  // lines.
  for (const auto& [file, role] : read) {
    if (text::FileTable::NameTheSameFile(display, *file)) {
      DescribeGuard("display file", role, findings);
    }
  }
  if (!command_line.json_file || *command_line.json_file == "-") return;
  const text::FileName json =
      names.ResolveAsWritten(*command_line.json_file, text::kJsonFileNumber);
  DescribeJsonFile(json, context, findings);
  for (const auto& [file, role] : read) {
    if (text::FileTable::NameTheSameFile(json, *file)) {
      DescribeGuard("JSON list's file", role, findings);
    }
  }
  // Compared apart from the loop, because `read` lists only the files that the display file itself
  // is held against.
  if (text::FileTable::NameTheSameFile(json, display)) {
    DescribeGuard("JSON list's file", "display file", findings);
  }
}

void DescribeListed(const DryRun& dry, Findings* findings) {
  // After a failure the summary tells the outcome, so lines the run had already gathered are not
  // shown as listed.
  if (dry.failure) return;
  for (const callerlog::ListLine& listed : dry.record.listed) {
    ReportText line;
    line.Append("listed: ");
    line.AppendEscaped(listed.text);
    findings->Add(line);
  }
}

// What a run would do, in one line.
void Summarize(const std::optional<std::string>& text_refusal,
               const DryRun& dry, bool is_config_unread, int likely_mistakes,
               Findings* findings) {
  ReportText line;
  line.Append("summary: ");
  // The rehearsal went on in spite of the refusal, so the sentence can continue with what a run
  // would do once the texts are mended.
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
    const std::size_t count = dry.record.listed.size();
    line.Append(" would succeed and list ");
    if (count == 0) {
      line.Append("nothing");
    } else {
      line.AppendNumber(static_cast<int>(count));
      line.Append(count == 1 ? " line" : " lines");
    }
    // Told only of a run that would succeed, as in "a run would succeed and list 3 lines; but 1
    // finding above looks like a mistake".
    if (likely_mistakes > 0) {
      line.Append("; but ");
      line.AppendNumber(likely_mistakes);
      line.Append(likely_mistakes == 1 ? " finding above looks"
                                       : " findings above look");
      line.Append(" like a mistake");
    }
  }
  if (!dry.passed_over.empty()) {
    line.Append(
        " (as far as the check can tell: it opened no pipe or device "
        "above)");
  }
  findings->Add(line);
}

}  // namespace

// The order matters: the rehearsal comes before the descriptions, which need its record, and the
// summary comes after all findings, since it counts them. Only a missing node number ends the
// check before the rehearsal.
ExitStatus CheckNode(const CommandLine& command_line,
                     platform::FileSystem& file_system,
                     console::Console& console,
                     platform::StandardStreams& streams,
                     const platform::Environment& environment) {
  // Must come before RunDry, which hands this console to the run's own steps.
  console.DrawNothing();
  const std::string node_number = NodeNumber(command_line.node_arguments);
  // NodeNumber joins the arguments and trims the left, so no arguments and blank ones both end
  // here.
  if (node_number.empty()) {
    streams.WriteError("tolv: --check needs a node number (see tolv --help)\n");
    return ExitStatus::kUsage;
  }
  Findings findings;
  BoardTexts texts;
  const std::optional<std::string> text_refusal =
      ReadBoardTexts(environment, &texts);
  if (text_refusal) {
    ReportText line;
    line.Append("board texts: ");
    // Drops the first six characters of the refusal; substr would throw on a text shorter than
    // that.
    line.AppendEscaped(std::string_view(*text_refusal).substr(6));
    findings.Add(line);
  }
  const DryRun dry =
      RunDry(command_line, node_number, texts, file_system, console, streams);

  // The rehearsal's file table ended with RunDry, so the names are looked up a second time,
  // through a wrapper of their own.
  DryRunFileSystem probe(file_system);
  text::FileTable names(probe);
  const CheckContext context{probe, environment,
                             std::string(probe.WorkingDirectory())};
  // When the rehearsal failed at making the configuration's name, making it again below would fail
  // in the same way, this time outside any try.
  const bool is_name_made =
      !dry.failure || dry.failure->position() != Position::kConfigName;
  bool is_config_unread = false;
  if (is_name_made) {
    const text::FileName config =
        names.Resolve(ConfigFileName(node_number), text::kConfigFileNumber);
    DescribeName(FileRole::kConfiguration, 0, config, context, &findings);
    DescribeFile(FileRole::kConfiguration, config, context, &findings);
    // An unopened configuration gave the rehearsal no items to go by, so the items and the listed
    // lines are left out and the summary says why.
    is_config_unread = IsPipeOrDevice(config.host);
    if (!is_config_unread) {
      DescribeItems(command_line, dry, config, names, context, &findings);
    }
  }
  if (!is_config_unread) DescribeListed(dry, &findings);
  const int likely_mistakes = findings.likely_mistakes();
  Summarize(text_refusal, dry, is_config_unread, likely_mistakes, &findings);

  if (!streams.WriteOutput(findings.text())) {
    streams.WriteError("tolv: standard output can't be written\n");
    return ExitStatus::kFailed;
  }
  // Success alone is not enough: a run that would list its lines but has one likely mistake among
  // the findings still gives kFailed, so a script can rely on the status.
  return text_refusal || is_config_unread || dry.failure || likely_mistakes > 0
             ? ExitStatus::kFailed
             : ExitStatus::kDone;
}

}  // namespace run
