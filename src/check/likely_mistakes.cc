#include "check/likely_mistakes.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "check/findings.h"
#include "check/item_findings.h"
#include "check/similar_names.h"
#include "console/console.h"
#include "platform/ascii.h"
#include "run/config_items.h"
#include "run/display_file.h"
#include "run/node_config.h"

namespace check {
namespace {

using run::NodeRunProgress;
using text::FileTable;

// A list line fits the console's 80 columns; with its CR LF.
constexpr std::int64_t kMostListLineBytes = 82;
constexpr std::size_t kLongestShown = 40;

void Note(const ReportText& line, NodeRunProgress* progress) {
  progress->warnings.emplace_back(line.view());
}

// The looked-up name of `role`, when a run could open it.
const text::FileName* UsableName(const NodeRunProgress& progress,
                                 FileRole role) {
  const text::FileName* name = progress.files.Of(role);
  if (name == nullptr || name->name_refusal != ErrorNumber::kNone ||
      name->host.refusal != ErrorNumber::kNone) {
    return nullptr;
  }
  return name;
}

void ByteOrderMark(NodeRunProgress* progress, FileTable&,
                   platform::FileProbes&) {
  if (!run::BeginsWithByteOrderMark(progress->config_read.items)) return;
  ReportText line;
  BeginLine(FileRole::kConfiguration, &line);
  line.Append(run::kByteOrderMarkAdvice);
  Note(line, progress);
}

bool LooksLikeAComment(std::string_view item) {
  return item.starts_with(";") || item.starts_with("#") ||
         item.starts_with("//") ||
         (item.size() >= 4 &&
          platform::EqualIgnoringAsciiCase(item.substr(0, 4), "REM "));
}

// A comment line at the top moves every item down a place: the caller
// log's name becomes "; node 1", the display file's the caller log's.
void CommentItems(NodeRunProgress* progress, FileTable&,
                  platform::FileProbes&) {
  const std::vector<std::string>& items = progress->config_read.items;
  for (const run::ConfigItem& item : run::kConfigItems) {
    const auto index = static_cast<std::size_t>(item.number - 1);
    if (index >= items.size() || !LooksLikeAComment(items[index])) continue;
    ReportText line;
    BeginLine(FileRole::kConfiguration, &line);
    line.Append("\"");
    line.AppendEscaped(items[index]);
    line.Append(
        "\" looks like a comment, but the configuration has no comment "
        "lines: a run reads it as item ");
    line.AppendNumber(item.number);
    line.Append(", the ");
    line.Append(item.name);
    line.Append("; remove it, so that the five items are all the file holds");
    Note(line, progress);
  }
}

void AppendSpaces(std::size_t count, ReportText* line) {
  line->AppendNumber(static_cast<std::int64_t>(count));
  line->Append(count == 1 ? " space" : " spaces");
}

// "caller log (item 1): the name ends in 2 spaces, which a run keeps in
// it: remove them": such a name leads to another file than it seems to, or
// makes one with spaces in its name.  (The item reader drops only the
// spaces before an item that is not in quotes.)
void SpacesAroundNames(NodeRunProgress* progress, FileTable&,
                       platform::FileProbes&) {
  const std::vector<std::string>& items = progress->config_read.items;
  for (const run::ConfigItem& item : run::kConfigItems) {
    const auto index = static_cast<std::size_t>(item.number - 1);
    if (!item.is_path || index >= items.size()) continue;
    const std::string_view given = items[index];
    const std::size_t first = given.find_first_not_of(' ');
    if (given.empty() || (first == 0 && given.back() != ' ')) continue;
    const std::size_t leading = first == std::string_view::npos ? 0 : first;
    const std::size_t trailing =
        first == std::string_view::npos
            ? given.size()
            : given.size() - 1 - given.find_last_not_of(' ');
    ReportText line;
    line.Append(FileRoleName(item.role));
    line.Append(" (item ");
    line.AppendNumber(item.number);
    line.Append("): the name ");
    if (first == std::string_view::npos) {
      line.Append("is ");
      AppendSpaces(trailing, &line);
    } else if (leading > 0) {
      line.Append("begins with ");
      AppendSpaces(leading, &line);
      if (trailing > 0) {
        line.Append(" and ends in ");
        line.AppendNumber(static_cast<std::int64_t>(trailing));
      }
    } else {
      line.Append("ends in ");
      AppendSpaces(trailing, &line);
    }
    line.Append(", which a run keeps in it: remove ");
    line.Append(leading + trailing == 1 ? "it" : "them");
    Note(line, progress);
  }
}

// Only once both are stored: a count beyond single precision has ended
// the run instead.
void Counts(NodeRunProgress* progress, FileTable&, platform::FileProbes&) {
  if (progress->config_read.items_end < 0) return;
  for (const run::ConfigItem& item : run::kConfigItems) {
    if (item.is_path) continue;
    ReportText line;
    const auto index = static_cast<std::size_t>(item.number - 1);
    if (!AppendCount(item, progress->config_read.items[index], &line)) {
      Note(line, progress);
    }
  }
}

// Seen as the run read the file; every line feed alone is counted then,
// the last one too, as the file wants all of them made CR LF.
void JoinedLines(FileRole role, int file_number, NodeRunProgress* progress,
                 FileTable& files) {
  const text::FileName* name = UsableName(*progress, role);
  if (name == nullptr || !files.JoinedLines(file_number)) return;
  platform::FileSystem& file_system = files.file_system();
  platform::OpenedFile file;
  if (file_system.OpenForReading(name->host, false, &file) !=
      ErrorNumber::kNone) {
    return;
  }
  text::LineEndScan scan;
  ScanFile(file_system, file.handle, &scan);
  file_system.Close(file.handle);
  if (scan.joining_line_feeds() == 0) return;
  const int bare = scan.bare_line_feeds();
  ReportText line;
  BeginLine(role, &line);
  line.AppendNumber(bare);
  line.Append(bare == 1
                  ? " line feed has no carriage return before it: a run "
                    "ends no line at a line feed alone, so two lines join "
                    "into one item"
                  : " line feeds have no carriage return before them: a "
                    "run ends no line at a line feed alone, so lines join "
                    "into one item");
  line.Append(
      "; convert the file with unix2dos (in the Debian package dos2unix)");
  Note(line, progress);
}

void ConfigLineFeeds(NodeRunProgress* progress, FileTable& files,
                     platform::FileProbes&) {
  JoinedLines(FileRole::kConfiguration, run::kConfigFileNumber, progress,
              files);
}

void HeaderLineFeeds(NodeRunProgress* progress, FileTable& files,
                     platform::FileProbes&) {
  JoinedLines(FileRole::kHeader, run::kHeaderFileNumber, progress, files);
}

// The first text from `offset` in the open file `handle`, to its line's
// end or kLongestShown bytes; empty when blanks alone follow.
std::string TextFrom(platform::FileSystem& files, int handle,
                     std::int64_t offset) {
  std::string text;
  char buffer[512];
  for (;;) {
    std::size_t count = 0;
    if (files.ReadAt(handle, offset, buffer, sizeof buffer, &count) !=
            ErrorNumber::kNone ||
        count == 0) {
      return text;
    }
    for (const char c : std::string_view(buffer, count)) {
      if (c == '\x1a') return text;
      const bool is_line_end = c == '\r' || c == '\n';
      if (text.empty() && (is_line_end || c == ' ' || c == '\t')) continue;
      if (is_line_end) return text;
      text.push_back(c);
      if (text.size() == kLongestShown) return text + "...";
    }
    offset += static_cast<std::int64_t>(count);
  }
}

// Most likely a line that moved every item after it one place down.  The
// file is read again only when it is longer than its five items.
void TextAfterItems(NodeRunProgress* progress, FileTable& files,
                    platform::FileProbes&) {
  const text::FileName* config =
      UsableName(*progress, FileRole::kConfiguration);
  const std::int64_t items_end = progress->config_read.items_end;
  if (config == nullptr || items_end < 0 || !config->host.is_disk_file ||
      config->host.length <= items_end) {
    return;
  }
  platform::FileSystem& file_system = files.file_system();
  platform::OpenedFile file;
  if (file_system.OpenForReading(config->host, false, &file) !=
      ErrorNumber::kNone) {
    return;
  }
  const std::string text = TextFrom(file_system, file.handle, items_end);
  file_system.Close(file.handle);
  if (text.empty()) return;
  ReportText line;
  BeginLine(FileRole::kConfiguration, &line);
  line.Append("has text after its fifth item, which a run ignores: \"");
  line.AppendEscaped(text);
  line.Append("\"");
  Note(line, progress);
}

// A missing log is the usual sign of a typo in its name; an empty one is a
// new board's, unless the records are in a file that its name misses by a
// slip.
void CallerLog(NodeRunProgress* progress, FileTable& files,
               platform::FileProbes& probes) {
  const text::FileName* log = UsableName(*progress, FileRole::kCallerLog);
  if (log == nullptr) return;
  const platform::HostPath& host = log->host;
  platform::FileSystem& file_system = files.file_system();
  ReportText line;
  BeginLine(FileRole::kCallerLog, &line);
  if (!host.exists) {
    std::string why;  // the run's failure tells it
    const ErrorNumber refusal =
        probes.MayWrite(host, platform::WriteKind::kInPlace, &why);
    if (refusal == ErrorNumber::kNone) {
      line.Append(
          "does not exist: a run creates it empty, the usual sign of a typo "
          "in its name");
    } else {
      line.Append("does not exist, and creating it fails with ");
      AppendError(refusal, &line);
    }
    AppendMeantFiles(host, file_system, probes, &line);
    Note(line, progress);
  } else if (host.is_disk_file && host.length == 0) {
    line.Append("empty, no records");
    if (AppendMeantFiles(host, file_system, probes, &line))
      Note(line, progress);
  }
}

// Most likely a slip in the configuration that names another of the
// board's files, which a run would replace.  Its first bytes are read only
// when its length is none that a display file of this board could have:
// one with the same header and trailer and a list of none up to a full
// console's rows (another of the board's files, the header among them, is
// most often shorter than the header and trailer alone).
void WhatTheDisplayFileHolds(NodeRunProgress* progress, FileTable& files,
                             platform::FileProbes&) {
  const text::FileName* display = UsableName(*progress, FileRole::kDisplayFile);
  if (display == nullptr || !display->host.is_disk_file ||
      display->host.length == 0) {
    return;
  }
  const std::int64_t length = display->host.length;
  const std::int64_t without_list =
      progress->display_length - progress->display_list_length;
  if (progress->display_length >= 0 && length >= without_list &&
      length <= without_list + console::kListRows * kMostListLineBytes) {
    return;
  }
  platform::FileSystem& file_system = files.file_system();
  platform::OpenedFile file;
  if (file_system.OpenForReading(display->host, false, &file) !=
      ErrorNumber::kNone) {
    return;
  }
  char start[run::kOpeningMarker.size()] = {};
  std::size_t count = 0;
  const ErrorNumber refusal =
      file_system.ReadAt(file.handle, 0, start, sizeof start, &count);
  file_system.Close(file.handle);
  if (refusal != ErrorNumber::kNone || file.length == 0 ||
      std::string_view(start, count) == run::kOpeningMarker) {
    return;
  }
  ReportText line;
  line.Append("display file: holds ");
  line.AppendNumber(file.length);
  line.Append(file.length == 1 ? " byte" : " bytes");
  line.Append(" that are not a display file (it does not begin with ");
  line.Append(run::kOpeningMarker);
  line.Append("); a run would replace them");
  Note(line, progress);
}

struct Row {
  run::RunStep step;
  void (*find)(NodeRunProgress* progress, FileTable& files,
               platform::FileProbes& probes);
};

// In the order a check tells them.
constexpr Row kRows[] = {
    {run::RunStep::kNamesLookedUp, ByteOrderMark},
    {run::RunStep::kNamesLookedUp, CommentItems},
    {run::RunStep::kNamesLookedUp, ConfigLineFeeds},
    {run::RunStep::kNamesLookedUp, SpacesAroundNames},
    {run::RunStep::kNamesLookedUp, CallerLog},
    {run::RunStep::kNamesLookedUp, Counts},
    {run::RunStep::kNamesLookedUp, TextAfterItems},
    {run::RunStep::kHeaderRead, HeaderLineFeeds},
    {run::RunStep::kListMade, WhatTheDisplayFileHolds},
};

}  // namespace

void FindLikelyMistakes(run::RunStep step, run::NodeRunProgress* progress,
                        text::FileTable& files, platform::FileProbes& probes) {
  for (const Row& row : kRows) {
    if (row.step == step) row.find(progress, files, probes);
  }
}

}  // namespace check
