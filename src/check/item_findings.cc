#include "check/item_findings.h"

#include <charconv>
#include <string_view>

#include "callerlog/backward_scan.h"
#include "text/text_value.h"

namespace check {
namespace {

using run::ReportText;

// Whether `text` is a number and nothing else: a sign, digits with at most
// one point, and an exponent.  Anything else reads as the number it begins
// with, or 0.
bool IsPlainNumber(std::string_view text) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - start;
  };
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t mantissa = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (at < text.size() &&
      std::string_view("EeDd").find(text[at]) != std::string_view::npos) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == text.size();
}

void BeginItem(const run::ConfigItem& item, ReportText* line) {
  line->Append(item.name);
  line->Append(" (item ");
  line->AppendNumber(item.number);
  line->Append("): ");
}

}  // namespace

void DescribeNumber(const run::ConfigItem& item, const std::string& text,
                    const std::optional<RunFailure>& failure,
                    Findings* findings) {
  ReportText line;
  BeginItem(item, &line);
  const bool is_plain = IsPlainNumber(text);
  if (!is_plain || failure) {
    line.Append("\"");
    line.AppendEscaped(text);
    line.Append("\"");
  }
  if (failure) {
    line.Append(" is beyond about 3.4E38: storing it fails with ");
    AppendError(failure->error(), &line);
    findings->Add(line);
    return;
  }
  // Stored in single precision as a run stores it; beyond that range the
  // run has failed instead (above).
  const auto value = static_cast<float>(text::TextValue(text));
  if (!is_plain) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.Append(" reads as ");
    line.Append(
        std::string_view(digits, static_cast<std::size_t>(end - digits)));
  } else {
    line.AppendEscaped(text);
  }
  if (item.stored_at == Position::kConfigCallerCountStore) {
    const int lines = callerlog::MostLinesListed(value);
    line.Append(": a run lists up to ");
    line.AppendNumber(lines);
    line.Append(lines == 1 ? " line" : " lines");
  }
  findings->Add(line, !is_plain);
}

void DescribeMissingItem(const run::ConfigItem& item, const RunFailure& failure,
                         Findings* findings) {
  ReportText line;
  BeginItem(item, &line);
  line.Append(failure.error() == ErrorNumber::kNoDataLeft
                  ? "missing, as the configuration ends before it: reading "
                    "it fails with "
                  : "reading it fails with ");
  AppendError(failure.error(), &line);
  findings->Add(line);
}

}  // namespace check
