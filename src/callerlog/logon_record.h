// What marks a logon record, and how its text is cut, for every part that
// reads one: the scan that finds logons, the caller line, the hidden callers
// and the drop report.
//
// The board logs a logon as the caller's name, then "on at" and the time;
// the marker is matched exactly (capitals differ) and only where it lies
// wholly inside one 64-byte record.  The board fills its records with spaces.
#ifndef SRC_CALLERLOG_LOGON_RECORD_H_
#define SRC_CALLERLOG_LOGON_RECORD_H_

#include <string_view>

namespace callerlog {

inline constexpr std::string_view kLogonMarker = "on at";

/// `text` less the spaces (code 32 only) at its end: any other byte, a zero
/// byte of a record read past the log's end say, stays.  A text of spaces
/// only comes out empty.
inline std::string_view CutTrailingSpaces(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace callerlog

#endif  // SRC_CALLERLOG_LOGON_RECORD_H_
