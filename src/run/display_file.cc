#include "run/display_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include "failure/run_error.h"
#include "run/report_text.h"
#include "text/number.h"

namespace run {
namespace {

// What SomethingElseWords shows of what a file begins with.
constexpr std::size_t kShownStart = 24;

bool HoldsADisplayList(std::string_view start, std::int64_t) {
  return start.starts_with("{NS\r\n");
}

}  // namespace

const platform::ContentTest kDisplayListTest = {64, HoldsADisplayList};

std::string SomethingElseWords(std::string_view start, std::int64_t length,
                               std::string_view what, std::string_view advice) {
  ReportText words;
  words.Append("it holds ");
  words.AppendGrouped(length);
  words.Append(length == 1 ? " byte that is not " : " bytes that are not ");
  words.Append(what);
  const std::string_view first_line =
      start.substr(0, std::min(start.find_first_of("\r\n"), kShownStart));
  if (!first_line.empty()) {
    words.Append(" (it begins \"");
    words.AppendEscaped(first_line);
    words.Append("\")");
  }
  words.Append(": ");
  words.Append(advice);
  return std::string(words.view());
}

void OpenDisplayFile(text::FileTable& files, const NodeFiles& node) {
  // Named by a slip as one of the files the run reads, the display file
  // would take the board's log, the node's settings or the header with it
  // when it is written; and a log that doesn't exist yet would be written
  // as display text and read back as the board's records.  The names are
  // compared first, so that nothing is created for a slip; the file opened
  // then, so that a name that leads elsewhere by the time it is opened is
  // caught too.
  std::vector<platform::FileIdentity> inputs = {node.config_read};
  for (const std::optional<text::FileName>* input :
       {&node.caller_log, &node.config, &node.header}) {
    if (text::FileTable::NameTheSameFile(*node.display, **input)) {
      RunError(ErrorNumber::kSharingConflict, Position::kDisplayIsAnInput);
    }
    if ((*input)->host.exists) inputs.push_back((*input)->host.identity);
  }
  const platform::ReplacedFile& display = files.OpenOutput(
      *node.display, kDisplayFileNumber, Position::kDisplayOpen,
      kDisplayListTest, inputs, Position::kDisplayIsAnInput);
  // What a run replaces is a list: anything else was named by a slip, and
  // keeps what it holds.
  const platform::ReplacePlan& plan = display.plan();
  if (plan.action != platform::ReplacePlan::Action::kRefuse) return;
  if (plan.why == platform::ReplacePlan::Why::kSomethingElse) {
    files.Fail(ErrorNumber::kAccessRefused, Position::kDisplayIsAnInput,
               SomethingElseWords(
                   display.finding().start, display.found().length,
                   "a list of callers",
                   "a run replaces only a list; check the configuration's "
                   "items, or empty the file if it may be replaced"));
  }
  // A read-only file, one the run may not write or make, a directory: access
  // refused, as the board always had it.
  files.Fail(ErrorNumber::kAccessRefused, Position::kDisplayOpen);
}

void MakeDisplayFile(text::FileTable& files) {
  files.CreateOutput(kDisplayFileNumber, Position::kDisplayOpen);
}

std::vector<std::string> ReadHeader(text::FileTable& files,
                                    const text::FileName& header) {
  constexpr int kHeader = kHeaderFileNumber;
  // Its kind (disk file, pipe, device) is the opened file's, whatever the
  // lookup saw before.
  files.OpenInput(header, kHeader, Position::kHeaderOpen,
                  Position::kHeaderIsTheDisplayFile);
  std::vector<std::string> items;
  while (!files.AtEnd(kHeader, Position::kHeaderAtEnd)) {
    items.push_back(files.ReadItem(kHeader, Position::kHeaderReadItem));
  }
  files.CloseFile(kHeader, Position::kHeaderClose);
  return items;
}

std::optional<int> BlankLinesFor(float blank_line_count) {
  const std::optional<std::int16_t> rounded =
      text::RoundedToInt(blank_line_count);
  if (!rounded) return std::nullopt;
  return *rounded < 0 ? 0 : *rounded;
}

std::vector<text::OutputLine> ComposeDisplayFile(
    const std::vector<std::string>& header, const callerlog::CallerList& list,
    const RunConfig& config, const BoardTexts& texts) {
  std::vector<text::OutputLine> lines;
  lines.push_back(
      {std::string(kOpeningMarker), Position::kDisplayOpeningMarker});
  for (const std::string& item : header) {
    lines.push_back({item, Position::kHeaderWriteLine});
  }
  for (const callerlog::ListEntry& entry : list.entries) {
    lines.push_back({callerlog::DisplayLineOf(entry),
                     entry.is_dropped_carrier
                         ? Position::kDropWriteLine
                         : Position::kScanWriteCallerLine});
  }
  const std::optional<int> blank_lines = BlankLinesFor(config.BlankLineCount);
  if (!blank_lines) {
    RunError(ErrorNumber::kOutOfRange, Position::kTrailerBlankLineCount);
  }
  for (int line = 0; line < *blank_lines; ++line) {
    lines.push_back({"", Position::kTrailerBlankLine});
  }
  lines.push_back({texts.file_credit, Position::kTrailerCreditLine});
  lines.push_back({texts.file_contact, Position::kTrailerContactLine});
  lines.push_back({"{PB", Position::kTrailerClosingMarker});
  return lines;
}

}  // namespace run
