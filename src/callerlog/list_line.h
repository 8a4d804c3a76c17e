// One line of the list, as the scan wrote it to the display file.
#ifndef SRC_CALLERLOG_LIST_LINE_H_
#define SRC_CALLERLOG_LIST_LINE_H_

#include <string>

namespace callerlog {

struct ListLine {
  std::string text;                 // the line's bytes, without its line end
  bool is_dropped_carrier = false;  // a drop line rather than a caller line
  std::string dropped_name;         // of a drop line: the caller's name
};

}  // namespace callerlog

#endif  // SRC_CALLERLOG_LIST_LINE_H_
