#include "callerlog/caller_line.h"

#include <optional>
#include <string>
#include <string_view>

#include "callerlog/logon_record.h"
#include "failure/position.h"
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

constexpr int kNameColumns = 25;
constexpr int kTimeLength = 8;
constexpr int kGapBase = 30;
constexpr int kPlaceEndColumn = 60;
constexpr int kSpeedLength = 12;

}  // namespace

std::optional<std::string> BuildCallerLine(std::string_view logon,
                                           std::string_view below,
                                           std::string_view pad_spaces) {
  const std::string joined =
      text::TextConcat(logon, below, Position::kLineJoin);
  const int marker =
      text::TextFind(1, joined, kLogonMarker, Position::kLineMarker);
  const std::string logon_text(CutTrailingSpaces(joined));
  const int length = text::TextLength(logon_text);

  const std::string name =
      text::TextMid(logon_text, 1, marker - 1, Position::kLineName);
  // Declining comes before every step that can fail, so a declined logon
  // never ends the run however the rest of its text looks.
  if (text::TextFind(1, name, kDeclinedName, Position::kLineDecline) != 0) {
    return std::nullopt;
  }

  // The search stops 15 short of the end so that "from" has at least twelve
  // characters of place and speed after it.  When it finds nothing, `from`
  // keeps the value the counting loop leaves behind: one past its bound
  // after at least one try, the marker when the bound is already passed.
  int from = marker;
  for (; from <= length - 15; ++from) {
    if (text::TextEquals(
            text::TextMid(logon_text, from, 4, Position::kLineFrom), kFrom)) {
      break;
    }
  }

  // The time ends two before "from": the one character just before it is
  // the separating space.
  const std::string time =
      text::TextMid(logon_text, from - 9, kTimeLength, Position::kLineTime);
  std::string line = text::TextConcat(
      name,
      text::TextLeft(pad_spaces, kNameColumns - text::TextLength(name),
                     Position::kLineNameFill),
      Position::kLineNameFill);
  line = text::TextConcat(line, time, Position::kLineTime);

  // The place runs to ",  " or to the first digit 1 to 9, whichever comes
  // first; a "0" is let through, so a place such as 0AKDALE stays whole.
  int place_end = from + 4;
  for (; place_end <= length; ++place_end) {
    if (text::TextEquals(
            text::TextMid(logon_text, place_end, 3, Position::kLinePlaceEnd),
            kPlaceEnd) ||
        text::TextValue(text::TextMid(logon_text, place_end, 1,
                                      Position::kLinePlaceEnd)) != 0) {
      break;
    }
  }
  // The character just after "from" (normally a space) is skipped; a stop
  // on it gives a length of -1.
  const std::string place = text::TextMid(
      logon_text, from + 5, place_end - from - 5, Position::kLinePlace);
  // The gap is measured from the line, which is always 33 long here, so it
  // is always three spaces and the place begins in column 37.
  line = text::TextConcat(
      line,
      text::TextLeft(pad_spaces, text::TextLength(line) - kGapBase,
                     Position::kLinePlace),
      Position::kLinePlace);
  line = text::TextConcat(line, place, Position::kLinePlace);

  // The first "BAUD" anywhere is used, even one inside the name or place.
  // Six characters before it hold the digits; the two after it a suffix.
  const int baud = text::TextFind(1, logon_text, kBaud, Position::kLineSpeed);
  std::string speed =
      text::TextMid(logon_text, baud - 6, kSpeedLength, Position::kLineSpeed);
  const std::string shortened =
      text::TextLeft(speed, text::TextLength(speed) - 2, Position::kLineSuffix);
  if (text::TextEquals(text::TextRight(speed, 2, Position::kLineSuffix),
                       kNoSuffix)) {
    speed = shortened;
  } else {
    speed = text::TextConcat(shortened, kErrorCorrected, Position::kLineSuffix);
  }
  speed = text::TextTrimLeft(speed);

  // The filling is negative only when the place ran past column 60.
  line = text::TextConcat(
      line,
      text::TextLeft(pad_spaces, kPlaceEndColumn - text::TextLength(line),
                     Position::kLinePlaceFill),
      Position::kLinePlaceFill);
  return text::TextConcat(line, speed, Position::kLineSpeedFill);
}

}  // namespace callerlog
