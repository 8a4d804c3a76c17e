// The list of a run as JSON, for a web page or a script:
//
//   {"version": 1, "node": "1", "generated": "2026-12-24T20:17:37Z",
//    "board": {"credit": "Recent callers by ...", "contact": "Call ..."},
//    "callers": [
//     {"name": "MAX EXAMPLE", "time": "21:47:09", "place": "MAPLEVALE QX",
//      "speed": "2400 BAUD", "bps": 2400, "mnp": false, "dropped": false},
//     {"name": "ODA V. SAMPLE", "time": null, "place": null, "speed": null,
//      "bps": null, "mnp": null, "dropped": true}]}
//
// newest first, every entry with the same keys; each text field is the
// field as the display file shows it (control bytes as "?") less its
// trailing spaces, its bytes (code page 437) as UTF-8.  The node is the
// node number as the run used it, and the board's two texts the display
// file's closing lines, each byte for byte (control bytes escaped).
// doc/callers.schema.json says the same for a validator.
#ifndef SRC_RUN_JSON_LIST_H_
#define SRC_RUN_JSON_LIST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "callerlog/caller_list.h"
#include "run/board_texts.h"

namespace run {

/// The version of the JSON's layout: raised when a key changes meaning or
/// goes; a new key leaves it as it is.
inline constexpr int kJsonVersion = 1;

/// The JSON text of the list of a board with `texts`, made at `generated`
/// (seconds since the epoch), ended by a line feed.
std::string ComposeJsonList(std::string_view node_number,
                            const callerlog::CallerList& list,
                            const BoardTexts& texts, std::int64_t generated);

/// `seconds` since the epoch as ISO 8601 in UTC: "2026-12-24T20:17:37Z".
std::string Iso8601Utc(std::int64_t seconds);

}  // namespace run

#endif  // SRC_RUN_JSON_LIST_H_
