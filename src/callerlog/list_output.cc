/*
 * Sends caller and drop lines through one Write, which masks ESC and writes the line, then keeps
 * the text it returns if lines are wanted, so kept and written text agree.
 */
#include "callerlog/list_output.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "text/file_numbers.h"

namespace callerlog {

void ListOutput::WriteCallerLine(std::string_view line, Position where) {
  std::string written = Write(std::string(line), where);
  if (keeps_lines_) lines_.push_back({std::move(written), false, {}});
}

void ListOutput::WriteDropLine(std::string_view line,
                               std::string_view dropped_name, Position where) {
  std::string written = Write(std::string(line), where);
  if (!keeps_lines_) return;
  // The name comes in separately from the line and still unmasked, so it needs its own
  // replacement.
  std::string name(dropped_name);
  std::replace(name.begin(), name.end(), '\x1b', '?');
  lines_.push_back({std::move(written), true, std::move(name)});
}

std::string ListOutput::Write(std::string text, Position where) {
  std::replace(text.begin(), text.end(), '\x1b', '?');
  files_.WriteLine(text::kDisplayFileNumber, text, where);
  return text;
}

}  // namespace callerlog
