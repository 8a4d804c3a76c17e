// TOLV_SPEED_NAMES: the speed a board shows for its callers at a given
// bps, for a board whose callers all come through one port locked at one
// rate (telnet), where every line would say "38400 BAUD":
//
//   TOLV_SPEED_NAMES=38400=Telnet, 115200=Telnet
#ifndef SRC_RUN_SPEED_NAMES_H_
#define SRC_RUN_SPEED_NAMES_H_

#include <optional>
#include <string>
#include <string_view>

#include "callerlog/caller_line.h"

namespace run {

/// The pairs of `setting`, separated by commas, each BPS=TEXT with the
/// spaces around BPS and TEXT dropped; a pair left empty names nothing,
/// and of two pairs for one bps the first counts.  A pair that doesn't
/// read (no "=", no number before it, a text wider than the speed's
/// column) is refused: the result is then the line for standard error,
/// without its end, naming the pair.
std::optional<std::string> ParseSpeedNames(std::string_view setting,
                                           callerlog::SpeedNames* names);

}  // namespace run

#endif  // SRC_RUN_SPEED_NAMES_H_
