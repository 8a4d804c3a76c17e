// The list of a run as JSON, for a web page or a script:
//
//   {"node": "1", "callers": [
//     {"name": "MAX EXAMPLE", "time": "21:47:09", "place": "MAPLEVALE QX",
//      "speed": "2400 BAUD"},
//     {"name": "ODA V. SAMPLE", "dropped": true}]}
//
// newest first, each field the text of its column in the caller line (or
// the drop line's name) less its trailing spaces, its bytes (code page 437)
// as UTF-8 and control bytes escaped as JSON escapes them.
#ifndef SRC_RUN_JSON_LIST_H_
#define SRC_RUN_JSON_LIST_H_

#include <span>
#include <string>
#include <string_view>

#include "callerlog/list_line.h"

namespace run {

/// The JSON text of the list, ended by a line feed.
std::string ComposeJsonList(std::string_view node_number,
                            std::span<const callerlog::ListLine> lines);

}  // namespace run

#endif  // SRC_RUN_JSON_LIST_H_
