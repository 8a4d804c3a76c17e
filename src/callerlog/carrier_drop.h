// The carrier-drop check: a logon whose record two below shows
// "Carrier dropped" is listed as a dropped carrier instead of a caller.
#ifndef SRC_CALLERLOG_CARRIER_DROP_H_
#define SRC_CALLERLOG_CARRIER_DROP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "callerlog/caller_log.h"
#include "failure/run_error.h"

namespace callerlog {

/// What each view of the list puts after a dropped caller's name: the
/// display file's line, the console's message where its cursor stands,
/// and the console's list line.
inline constexpr std::string_view kDisplayDropText = " DROPPED CARRIER!!";
inline constexpr std::string_view kConsoleDropMessage = " dropped carrier!";
inline constexpr std::string_view kConsoleDropText = " dropped carrier";

/// Looks at the record two below the logon record `at.record` (which must
/// be 3 or more), whose 64 bytes the scan hands over as `logon`.  When it
/// holds "Carrier dropped": the caller's name, the logon record's text
/// before "on at" less its last byte (normally the space before the
/// marker).  Otherwise nothing.  A logon record that begins with "on at"
/// and follows a dropped carrier ends the run with error 5 at kDropName,
/// carrying `at` and the rule.
std::optional<std::string> DroppedCarrierName(CallerLog& log,
                                              std::string_view logon,
                                              BrokenRecord at);

}  // namespace callerlog

#endif  // SRC_CALLERLOG_CARRIER_DROP_H_
