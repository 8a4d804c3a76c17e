// Turning a logon into a caller, and a caller into a caller line.
//
// The board logs a logon as text holding the caller's name, "on at", the
// time, "from" and the place, and the speed around "BAUD"; the text may run
// on into the record below the logon record.  A caller line lays the four
// fields out in fixed columns:
//   1-25 name (space-filled)   26-33 time   34-36 spaces
//   37-60 place (space-filled)   61- speed, e.g. "2400 BAUD" or "9600 BAUD MNP"
// so it is at most 74 bytes long, with no line end of its own.
#ifndef SRC_CALLERLOG_CALLER_LINE_H_
#define SRC_CALLERLOG_CALLER_LINE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure/run_error.h"

namespace callerlog {

/// The widest name and place the columns take, and the widest speed the
/// log can give ("19200 BAUD MNP").
inline constexpr int kNameColumns = 25;
inline constexpr int kPlaceColumns = 24;
inline constexpr std::size_t kSpeedColumns = 14;

/// A caller as the logon gives it, each field's bytes as the log has them.
struct CallerFields {
  std::string name;   // all before "on at", its trailing space included
  std::string time;   // 8 bytes
  std::string place;  // 0 to 24 bytes
  std::string speed;  // "2400 BAUD", "9600 BAUD MNP": at most 14 bytes
  // What the speed says, as every view of it takes it (BitsPerSecond).
  std::optional<int> bps;
  bool is_error_corrected = false;  // " MNP": its suffix was not ",N"
};

/// The board's own name for a speed (TOLV_SPEED_NAMES): callers at `bps`
/// are shown at `text`, at most kSpeedColumns bytes.
struct SpeedName {
  int bps = 0;
  std::string text;
};
using SpeedNames = std::vector<SpeedName>;

/// Gives `fields` the speed of the first of `names` for its bps, in the
/// place of the log's (" MNP" and all), so that the list line, the console
/// and the JSON show it; its bps and is_error_corrected stay the log's.
/// Nothing changes where no name is for its bps.
void NameTheSpeed(const SpeedNames& names, CallerFields* fields);

/// The number right before the first "BAUD" of `speed`, a space between
/// them or not ("19200 BAUD MNP", "14400BAUD": 19200, 14400), or nothing
/// when no digit stands there.
std::optional<int> BitsPerSecond(std::string_view speed);

/// The caller of a logon, or nothing when the logon is declined (its name
/// holds "NAME UNAVAILABLE").  `logon` is the 64-byte logon record, which
/// holds "on at"; `below` is the 64-byte record below it.  Only spaces (code
/// 32) are cut from the end of the joined text; the zero bytes of a record
/// read past the log's end stay.  Logon text that breaks the layout ends the
/// run with error 5, each kind at its own place, in this order: a time
/// starting before position 1 (kLineTime), a name over 25 bytes
/// (kLineNameFill), a place scan that stops on its first position
/// (kLinePlace), no "BAUD" or one too near the start (kLineSpeed), a place
/// over 24 bytes (kLinePlaceFill).  A logon without "on at" ends it with
/// error 5 at kLineName.  Each of these failures carries `at` (the logon
/// record's number and the scan's first) with the rule it broke.  A
/// declined logon never fails.
std::optional<CallerFields> ParseCallerFields(std::string_view logon,
                                              std::string_view below,
                                              const BrokenRecord& at = {});

/// The caller line of `fields` in its columns: the one place that knows
/// where each column begins.  A name or a place too wide for its column
/// ends the run with error 5 at kLineNameFill or kLinePlaceFill.
std::string LayOutCallerLine(const CallerFields& fields);

}  // namespace callerlog

#endif  // SRC_CALLERLOG_CALLER_LINE_H_
