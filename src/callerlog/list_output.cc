#include "callerlog/list_output.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "text/file_numbers.h"

namespace callerlog {

void ListOutput::WriteCallerLine(std::string_view line, Position where) {
  Write({std::string(line), false, {}}, where);
}

void ListOutput::WriteDropLine(std::string_view line,
                               std::string_view dropped_name, Position where) {
  Write({std::string(line), true, std::string(dropped_name)}, where);
}

void ListOutput::Write(ListLine line, Position where) {
  for (std::string* text : {&line.text, &line.dropped_name}) {
    std::replace(text->begin(), text->end(), '\x1b', '?');
  }
  files_.WriteLine(text::kDisplayFileNumber, line.text, where);
  lines_.push_back(std::move(line));
}

}  // namespace callerlog
