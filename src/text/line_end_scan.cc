#include "text/line_end_scan.h"

namespace text {

void LineEndScan::Take(std::string_view bytes) {
  for (const char c : bytes) {
    if (has_ended_ || c == '\x1a') {
      has_ended_ = true;
      return;
    }
    const bool is_line_end_of_a_cr = c == '\n' && previous_ == '\r';
    if (c == '\r') ++carriage_returns_;
    if (c == '\n' && !is_line_end_of_a_cr) {
      ++bare_line_feeds_;
      ++bare_line_feeds_at_end_;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      bare_line_feeds_at_end_ = 0;
    }
    // A comma ends an item as a line end does.
    if (c == '\r' || c == ',') {
      is_tail_spaces_ = true;
      tail_spaces_ = 0;
    } else if (c == ' ') {
      ++tail_spaces_;
    } else if (!is_line_end_of_a_cr) {
      is_tail_spaces_ = false;
    }
    previous_ = c;
  }
}

}  // namespace text
