#include "callerlog/caller_line.h"

#include <optional>
#include <string>
#include <string_view>

#include "callerlog/logon_record.h"
#include "failure/run_error.h"
#include "text/text.h"
#include "text/text_value.h"

namespace callerlog {
namespace {

constexpr std::string_view kDeclinedName = "NAME UNAVAILABLE";
constexpr std::string_view kFrom = "from";
constexpr std::string_view kPlaceEnd = ",  ";
constexpr std::string_view kBaud = "BAUD";
constexpr std::string_view kNoSuffix = ",N";
constexpr std::string_view kErrorCorrected = " MNP";

constexpr int kTimeLength = 8;
constexpr int kSpeedLength = 12;

// Up to `count` bytes of `text` from 1-based `position`, which is at least
// 1, as TextMid gives them, but in place: the searches below look at every
// position of the text, and a copy of each would cost an allocation.
std::string_view Mid(std::string_view text, int position, int count) {
  const auto start = static_cast<std::size_t>(position - 1);
  if (start >= text.size()) return {};
  return text.substr(start, static_cast<std::size_t>(count));
}

// The search stops 15 short of the end so that "from" has at least twelve
// characters of place and speed after it.  When it finds nothing, the
// result is the value the counting loop leaves behind: one past its bound
// after at least one try, the marker when the bound is already passed.
int FindFrom(std::string_view logon_text, int marker) {
  const int length = text::TextLength(logon_text);
  int from = marker;
  for (; from <= length - 15; ++from) {
    if (text::TextEquals(Mid(logon_text, from, 4), kFrom)) {
      break;
    }
  }
  return from;
}

// The place runs to ",  " or to the first digit 1 to 9, whichever comes
// first; a "0" is let through, so a place such as 0AKDALE stays whole.
// Returns where it stops (one past the end when nothing stops it).
int FindPlaceEnd(std::string_view logon_text, int from) {
  const int length = text::TextLength(logon_text);
  int place_end = from + 4;
  for (; place_end <= length; ++place_end) {
    if (text::TextEquals(Mid(logon_text, place_end, 3), kPlaceEnd) ||
        text::TextValue(Mid(logon_text, place_end, 1)) != 0) {
      break;
    }
  }
  return place_end;
}

// The logon text: both records joined, less the spaces at the end.
std::string LogonText(std::string_view logon, std::string_view below,
                      int* marker) {
  const std::string joined =
      text::TextConcat(logon, below, Position::kLineJoin);
  *marker = text::TextFind(1, joined, kLogonMarker, Position::kLineMarker);
  return std::string(CutTrailingSpaces(joined));
}

// Ends the run with error 5 at `where`, naming `logon` (its record number
// and the scan's) and the rule it broke.
[[noreturn]] void Broke(BrokenRecord logon, Position where,
                        std::string_view rule, int length = 0, int most = 0) {
  FailureDetail detail;
  logon.rule = rule;
  logon.length = length;
  logon.most = most;
  detail.record = logon;
  RunError(ErrorNumber::kBadArgument, where, detail);
}

// Pads `line` with spaces up to the column before `column`; a line that is
// already past it does not fit, and ends the run at `where`.
void PadTo(std::string* line, int column, Position where) {
  const int filling = column - 1 - text::TextLength(*line);
  if (filling < 0) RunError(ErrorNumber::kBadArgument, where);
  line->append(static_cast<std::size_t>(filling), ' ');
}

}  // namespace

std::optional<int> BitsPerSecond(std::string_view speed) {
  const std::size_t baud = speed.find(kBaud);
  if (baud == std::string_view::npos) return std::nullopt;
  const std::size_t digits_end =
      baud > 0 && speed[baud - 1] == ' ' ? baud - 1 : baud;
  std::size_t start = digits_end;
  while (start > 0 && speed[start - 1] >= '0' && speed[start - 1] <= '9') {
    --start;
  }
  if (start == digits_end) return std::nullopt;
  // Six characters at most stand before "BAUD" in a speed: no overflow.
  int bps = 0;
  for (std::size_t i = start; i < digits_end; ++i) {
    bps = 10 * bps + (speed[i] - '0');
  }
  return bps;
}

void NameTheSpeed(const SpeedNames& names, CallerFields* fields) {
  if (!fields->bps) return;
  for (const SpeedName& name : names) {
    if (name.bps == *fields->bps) {
      fields->speed = name.text;
      return;
    }
  }
}

std::optional<CallerFields> ParseCallerFields(std::string_view logon,
                                              std::string_view below,
                                              const BrokenRecord& at) {
  int marker = 0;
  const std::string logon_text = LogonText(logon, below, &marker);
  CallerFields fields;
  // Each rule is told where it breaks, before the text operation that
  // would refuse the same text with no words.
  if (marker == 0) {
    Broke(at, Position::kLineName, "no \"on at\" in the logon record");
  }
  fields.name = text::TextMid(logon_text, 1, marker - 1, Position::kLineName);
  // Declining comes before every step that can fail, so a declined logon
  // never ends the run however the rest of its text looks.
  if (text::TextFind(1, fields.name, kDeclinedName, Position::kLineDecline) !=
      0) {
    return std::nullopt;
  }

  const int from = FindFrom(logon_text, marker);
  // The time ends two before "from": the one character just before it is
  // the separating space.
  if (from - 9 < 1) {
    Broke(at, Position::kLineTime, "\"from\" comes too near the start");
  }
  fields.time =
      text::TextMid(logon_text, from - 9, kTimeLength, Position::kLineTime);
  // Checked here, where the line's filling after the name is made.
  if (text::TextLength(fields.name) > kNameColumns) {
    // Counted as the columns count it, with the space before "on at".
    Broke(at, Position::kLineNameFill,
          "the name, with the space before \"on at\", is",
          text::TextLength(fields.name), kNameColumns);
  }

  // The character just after "from" (normally a space) is skipped; a stop
  // on it gives a length of -1.
  const int place_end = FindPlaceEnd(logon_text, from);
  if (place_end - from - 5 < 0) {
    Broke(at, Position::kLinePlace,
          Mid(logon_text, place_end, 3) == kPlaceEnd
              ? "a comma and two spaces directly follow \"from\""
              : "a digit directly follows \"from\"");
  }
  fields.place = text::TextMid(logon_text, from + 5, place_end - from - 5,
                               Position::kLinePlace);

  // The first "BAUD" anywhere is used, even one inside the name or place.
  // Six characters before it hold the digits; the two after it a suffix.
  const int baud = text::TextFind(1, logon_text, kBaud, Position::kLineSpeed);
  if (baud - 6 < 1) {
    Broke(at, Position::kLineSpeed, "no \"BAUD\" after the sixth character");
  }
  std::string speed =
      text::TextMid(logon_text, baud - 6, kSpeedLength, Position::kLineSpeed);
  const std::string shortened =
      text::TextLeft(speed, text::TextLength(speed) - 2, Position::kLineSuffix);
  fields.is_error_corrected = !text::TextEquals(
      text::TextRight(speed, 2, Position::kLineSuffix), kNoSuffix);
  speed =
      fields.is_error_corrected
          ? text::TextConcat(shortened, kErrorCorrected, Position::kLineSuffix)
          : shortened;
  fields.speed = text::TextTrimLeft(speed);
  fields.bps = BitsPerSecond(fields.speed);

  // Checked here, where the line's filling after the place is made.
  if (text::TextLength(fields.place) > kPlaceColumns) {
    Broke(at, Position::kLinePlaceFill, "the place is",
          text::TextLength(fields.place), kPlaceColumns);
  }
  return fields;
}

std::string LayOutCallerLine(const CallerFields& fields) {
  constexpr int kTimeColumn = kNameColumns + 1;
  constexpr int kPlaceColumn = kTimeColumn + kTimeLength + 3;
  constexpr int kSpeedColumn = kPlaceColumn + kPlaceColumns;
  std::string line = fields.name;
  PadTo(&line, kTimeColumn, Position::kLineNameFill);
  line += fields.time;
  PadTo(&line, kPlaceColumn, Position::kLinePlace);
  line += fields.place;
  PadTo(&line, kSpeedColumn, Position::kLinePlaceFill);
  return text::TextConcat(line, fields.speed, Position::kLineSpeedFill);
}

}  // namespace callerlog
