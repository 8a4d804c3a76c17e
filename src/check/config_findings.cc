/*
 * Adds up to two likely mistakes about the configuration as a whole to the findings: a byte order
 * mark at its start, and text left over after its fifth item. The first is judged from items
 * already read; for the second the file is opened again and read on from a given offset. Either
 * adds nothing when there is nothing to tell.
 */
#include "check/config_findings.h"

#include <string>
#include <string_view>

#include "run/node_config.h"

namespace check {
namespace {

constexpr std::size_t kLongestShown = 40;

// The first text that follows `offset` in the open file `handle`, to its
// line's end or kLongestShown bytes; empty when blanks alone follow.
std::string TextFrom(platform::FileSystem& files, int handle,
                     std::int64_t offset) {
  std::string text;
  char buffer[512];
  for (;;) {
    std::size_t count = 0;
    // A failed read ends the search as the file's end does: what was gathered so far is the
    // result.
    if (files.ReadAt(handle, offset, buffer, sizeof buffer, &count) !=
            ErrorNumber::kNone ||
        count == 0) {
      return text;
    }
    for (const char c : std::string_view(buffer, count)) {
      if (c == '\x1a') return text;
      const bool is_line_end = c == '\r' || c == '\n';
      // Blanks are dropped only while the text is empty: from CR LF, two spaces and "2 3" the
      // result is "2 3".
      if (text.empty() && (is_line_end || c == ' ' || c == '\t')) continue;
      if (is_line_end) return text;
      text.push_back(c);
      if (text.size() == kLongestShown) return text + "...";
    }
    offset += static_cast<std::int64_t>(count);
  }
}

}  // namespace

void DescribeByteOrderMark(const std::vector<std::string>& items,
                           Findings* findings) {
  if (!run::BeginsWithByteOrderMark(items)) return;
  ReportText line;
  BeginLine(FileRole::kConfiguration, &line);
  line.Append(run::kByteOrderMarkAdvice);
  findings->Add(line, true);
}

void DescribeTextAfterItems(const text::FileName& config,
                            std::int64_t items_end, const CheckContext& context,
                            Findings* findings) {
  if (items_end < 0) return;
  platform::OpenedFile file;
  if (context.files.OpenForReading(config.host, false, &file) !=
      ErrorNumber::kNone) {
    return;
  }
  const std::string text = TextFrom(context.files, file.handle, items_end);
  context.files.Close(file.handle);
  if (text.empty()) return;
  ReportText line;
  BeginLine(FileRole::kConfiguration, &line);
  line.Append("has text after its fifth item, which a run ignores: \"");
  line.AppendEscaped(text);
  line.Append("\"");
  findings->Add(line, true);
}

}  // namespace check
