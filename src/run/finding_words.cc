#include "run/finding_words.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "callerlog/backward_scan.h"
#include "console/console.h"
#include "run/display_file.h"
#include "text/text_value.h"

namespace run {

void AppendError(ErrorNumber error, ReportText* line) {
  line->Append("error ");
  line->AppendNumber(static_cast<int>(error));
  line->Append(" (");
  line->Append(ErrorMeaning(error));
  line->Append(")");
}

void BeginLine(FileRole role, ReportText* line) {
  line->Append(FileRoleName(role));
  line->Append(": ");
}

namespace {

// How a count's text reads, as the run converts it (TextValue).
enum class CountText {
  kPlain,      // digits and nothing else: what it says
  kNoNumber,   // begins with no number: reads as 0
  kCut,        // a number with more after it, which is ignored
  kBelowZero,  // a number below 0
  kFraction,   // a number with a fraction
  kOtherwise,  // a whole number written otherwise: a sign, an exponent,
               // a radix, a point
};

CountText ReadingOf(std::string_view text, float value) {
  if (!text.empty() &&
      text.find_first_not_of("0123456789") == std::string_view::npos) {
    return CountText::kPlain;
  }
  std::size_t length = 0;
  text::TextValue(text, &length);
  if (length == 0) return CountText::kNoNumber;
  if (length < text.size()) return CountText::kCut;
  if (value < 0) return CountText::kBelowZero;
  if (value != std::trunc(value)) return CountText::kFraction;
  return CountText::kOtherwise;
}

void AppendValue(float value, ReportText* line) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  line->Append(
      std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void AppendLines(int lines, std::string_view what, ReportText* line) {
  if (lines == 0) {
    line->Append("no ");
    line->Append(what);
    line->Append("s");
    return;
  }
  line->AppendNumber(lines);
  line->Append(" ");
  line->Append(what);
  if (lines != 1) line->Append("s");
}

// How the text reads, after the text itself.
void AppendReading(CountText reading, float value, ReportText* line) {
  switch (reading) {
    case CountText::kPlain:
      return;
    case CountText::kNoNumber:
      line->Append(" is not a number: a run reads it as 0");
      return;
    case CountText::kCut:
      line->Append(" reads as ");
      AppendValue(value, line);
      return;
    case CountText::kBelowZero:
      line->Append(" is below 0");
      return;
    case CountText::kFraction:
      line->Append(" is not a whole number");
      return;
    case CountText::kOtherwise:
      line->Append(" is read as ");
      AppendValue(value, line);
      return;
  }
}

// What the caller count lets a run list, by the scan's own stop rule; for
// a count that is not whole or is below 0, the whole count that lists as
// many, unless the console's rows are what ends the list.
void AppendCallersListed(float value, CountText reading, ReportText* line) {
  const int lines = callerlog::MostLinesListed(value);
  line->Append(reading == CountText::kNoNumber ? " and lists up to "
                                               : ": a run lists up to ");
  AppendLines(lines, "line", line);
  if ((reading != CountText::kFraction && reading != CountText::kBelowZero) ||
      lines >= console::kListRows) {
    return;
  }
  for (int count = 0; count < console::kListRows; ++count) {
    if (callerlog::MostLinesListed(static_cast<float>(count)) == lines) {
      line->Append(", as for ");
      line->AppendNumber(count);
      return;
    }
  }
}

// The blank lines a run writes for the blank-line count, as the display
// file gets them; nothing more for a plain count that a run can round.
void AppendBlankLines(float value, CountText reading, ReportText* line) {
  const std::optional<int> blank_lines = BlankLinesFor(value);
  if (!blank_lines) {
    line->Append(": beyond -32768 to 32767, rounding it fails with ");
    AppendError(ErrorNumber::kOutOfRange, line);
    return;
  }
  if (reading == CountText::kPlain) return;
  line->Append(reading == CountText::kNoNumber ? " and writes "
                                               : ": a run writes ");
  AppendLines(*blank_lines, "blank line", line);
}

}  // namespace

void BeginItem(const ConfigItem& item, ReportText* line) {
  line->Append(item.name);
  line->Append(" (item ");
  line->AppendNumber(item.number);
  line->Append("): ");
}

bool AppendCount(const ConfigItem& item, const std::string& text,
                 ReportText* line) {
  BeginItem(item, line);
  // Stored in single precision as a run stores it; beyond that range the
  // run has failed instead.
  const auto value = static_cast<float>(text::TextValue(text));
  const CountText reading = ReadingOf(text, value);
  if (reading == CountText::kPlain) {
    line->Append(text);
  } else {
    line->Append("\"");
    line->AppendEscaped(text);
    line->Append("\"");
  }
  AppendReading(reading, value, line);
  if (item.stored_at == Position::kConfigCallerCountStore) {
    AppendCallersListed(value, reading, line);
  } else {
    AppendBlankLines(value, reading, line);
  }
  return reading == CountText::kPlain;
}

}  // namespace run
