#include "run/likely_mistakes.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "run/config_items.h"
#include "run/finding_words.h"
#include "run/meant_files.h"
#include "run/node_config.h"

namespace run {
namespace {

using text::FileTable;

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

void ByteOrderMark(NodeRunProgress* progress, FileTable&) {
  if (!BeginsWithByteOrderMark(progress->config_read.items)) return;
  ReportText line;
  BeginLine(FileRole::kConfiguration, &line);
  line.Append(kByteOrderMarkAdvice);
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
void CommentItems(NodeRunProgress* progress, FileTable&) {
  const std::vector<std::string>& items = progress->config_read.items;
  for (const ConfigItem& item : kConfigItems) {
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
void SpacesAroundNames(NodeRunProgress* progress, FileTable&) {
  const std::vector<std::string>& items = progress->config_read.items;
  for (const ConfigItem& item : kConfigItems) {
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
void Counts(NodeRunProgress* progress, FileTable&) {
  if (progress->config_read.items_end < 0) return;
  for (const ConfigItem& item : kConfigItems) {
    if (item.is_path) continue;
    ReportText line;
    const auto index = static_cast<std::size_t>(item.number - 1);
    if (!AppendCount(item, progress->config_read.items[index], &line)) {
      Note(line, progress);
    }
  }
}

// As the run read the file: every line feed alone is counted then, the
// last one too, where one joins two lines, as the file wants all of them
// made CR LF.
void JoinedLines(FileRole role, int file_number, NodeRunProgress* progress,
                 FileTable& files) {
  if (UsableName(*progress, role) == nullptr) return;
  const text::LineEndScan scan = files.LineEndsOf(file_number);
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

void ConfigLineFeeds(NodeRunProgress* progress, FileTable& files) {
  JoinedLines(FileRole::kConfiguration, kConfigFileNumber, progress, files);
}

void HeaderLineFeeds(NodeRunProgress* progress, FileTable& files) {
  JoinedLines(FileRole::kHeader, kHeaderFileNumber, progress, files);
}

// The first text of `rest`, to its line's end or kLongestShown bytes;
// empty when blanks alone follow.
std::string FirstTextOf(std::string_view rest) {
  std::string text;
  for (const char c : rest) {
    if (c == '\x1a') break;
    const bool is_line_end = c == '\r' || c == '\n';
    if (text.empty() && (is_line_end || c == ' ' || c == '\t')) continue;
    if (is_line_end) break;
    text.push_back(c);
    if (text.size() == kLongestShown) return text + "...";
  }
  return text;
}

// Most likely a line that moved every item after it one place down: what
// the run read past its five items, which it ignores.
void TextAfterItems(NodeRunProgress* progress, FileTable&) {
  if (UsableName(*progress, FileRole::kConfiguration) == nullptr ||
      progress->config_read.items_end < 0) {
    return;
  }
  const std::string text = FirstTextOf(progress->config_read.after_items);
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
void CallerLog(NodeRunProgress* progress, FileTable& files) {
  const text::FileName* log = UsableName(*progress, FileRole::kCallerLog);
  if (log == nullptr || !files.has_opener()) return;
  const platform::HostPath& host = log->host;
  platform::FileProbes& probes = files.opener(Position::kAnywhere).probes();
  ReportText line;
  BeginLine(FileRole::kCallerLog, &line);
  if (!host.exists) {
    const platform::Refusal refusal = probes.MayCreate(host);
    if (!refusal.is_refused()) {
      line.Append(
          "does not exist: a run creates it empty, the usual sign of a typo "
          "in its name");
    } else {
      line.Append("does not exist, and creating it fails with ");
      AppendError(refusal.number, &line);
    }
    AppendMeantFiles(host, probes, &line);
    Note(line, progress);
  } else if (host.is_disk_file && host.length == 0) {
    line.Append("empty, no records");
    if (AppendMeantFiles(host, probes, &line)) Note(line, progress);
  }
}

// The group a new --json file can't be given, known once FILE is open:
// a likely mistake like the others, which --strict refuses before either
// list is written.
void JsonGroup(NodeRunProgress* progress, FileTable&) {
  const std::string_view lost = progress->json.group_warning();
  if (lost.empty()) return;
  ReportText line;
  line.AppendEscaped(lost);
  Note(line, progress);
}

struct Row {
  RunStep step;
  void (*find)(NodeRunProgress* progress, FileTable& files);
};

// In the order a check tells them.
constexpr Row kRows[] = {
    {RunStep::kNamesLookedUp, ByteOrderMark},
    {RunStep::kNamesLookedUp, CommentItems},
    {RunStep::kNamesLookedUp, ConfigLineFeeds},
    {RunStep::kNamesLookedUp, SpacesAroundNames},
    {RunStep::kNamesLookedUp, CallerLog},
    {RunStep::kNamesLookedUp, Counts},
    {RunStep::kNamesLookedUp, TextAfterItems},
    {RunStep::kHeaderRead, HeaderLineFeeds},
    {RunStep::kHeaderRead, JsonGroup},
};

}  // namespace

void FindLikelyMistakes(RunStep step, NodeRunProgress* progress,
                        text::FileTable& files) {
  for (const Row& row : kRows) {
    if (row.step == step) row.find(progress, files);
  }
}

}  // namespace run
