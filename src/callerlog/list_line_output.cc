/*
 * Copies a list line, masks its ESC bytes and writes the copy to the display file.
 */
#include "callerlog/list_line_output.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "text/file_numbers.h"

namespace callerlog {

void WriteListLine(text::FileTable& files, std::string_view line,
                   Position where) {
  std::string written(line);
  // One byte replaces one, so the line keeps its length.
  std::replace(written.begin(), written.end(), '\x1b', '?');
  files.WriteLine(text::kDisplayFileNumber, written, where);
}

}  // namespace callerlog
