// Turning a logon into a caller line.
//
// The board logs a logon as text holding the caller's name, "on at", the
// time, "from" and the place, and the speed around "BAUD"; the text may run
// on into the record below the logon record.  A caller line lays the fields
// out in fixed columns:
//   1-25 name (space-filled)   26-33 time   34-36 spaces
//   37-60 place (space-filled)   61- speed, e.g. "2400 BAUD" or "9600 BAUD MNP"
// so it is at most 74 bytes long, with no line end of its own.
#ifndef SRC_CALLERLOG_CALLER_LINE_H_
#define SRC_CALLERLOG_CALLER_LINE_H_

#include <optional>
#include <string>
#include <string_view>

namespace callerlog {

/// The caller line of a logon, or nothing when the logon is declined (its
/// name holds "NAME UNAVAILABLE").  `logon` is the 64-byte logon record,
/// which holds "on at"; `below` is the 64-byte record below it; `pad_spaces`
/// is the run's 80 spaces.  Logon text that breaks the layout (a name over
/// 25 bytes, a time starting before position 1, an empty or over-long place
/// scan, no usable "BAUD") ends the run with error 5.
std::optional<std::string> BuildCallerLine(std::string_view logon,
                                           std::string_view below,
                                           std::string_view pad_spaces);

}  // namespace callerlog

#endif  // SRC_CALLERLOG_CALLER_LINE_H_
