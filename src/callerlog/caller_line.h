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
/// is the run's 80 spaces.  Only spaces (code 32) are cut from the end of the
/// joined text; the zero bytes of a record read past the log's end stay.
/// Logon text that breaks the layout ends the run with error 5, each kind at
/// its own place: a name over 25 bytes (kLineNameFill), a time starting
/// before position 1 (kLineTime), a place scan that stops on its first
/// position (kLinePlace), a place over 24 bytes (kLinePlaceFill), no "BAUD"
/// or one too near the start (kLineSpeed).  A logon without "on at" ends it
/// with error 5 at kLineName.  A declined logon never fails.
std::optional<std::string> BuildCallerLine(std::string_view logon,
                                           std::string_view below,
                                           std::string_view pad_spaces);

}  // namespace callerlog

#endif  // SRC_CALLERLOG_CALLER_LINE_H_
