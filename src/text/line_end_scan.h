// What a text file's line ends tell of how its items will be read, for a
// check of a node's set-up.  Only CR ends a line (CR LF as one line end): a
// line feed without a carriage return before it is dropped from the item,
// so its line joins the next one.  The data ends at the first 1Ah byte.
// Quotes are not followed: a quoted item that holds line ends is rare in a
// board's files.
#ifndef SRC_TEXT_LINE_END_SCAN_H_
#define SRC_TEXT_LINE_END_SCAN_H_

#include <string_view>

namespace text {

class LineEndScan {
 public:
  /// The file's next bytes, in order.
  void Take(std::string_view bytes);

  /// Every line feed without a carriage return before it, up to the end of
  /// the data, those among the blanks at the end included.
  int bare_line_feeds() const { return bare_line_feeds_; }

  /// The bare line feeds that some data follows: each joins two lines into
  /// one item.  Those among the blanks at the end join nothing.
  int joining_line_feeds() const {
    return bare_line_feeds_ - bare_line_feeds_at_end_;
  }

  /// Whether the line ends are Unix's: some line feed without a carriage
  /// return before it, and no carriage return at all.
  bool has_unix_line_ends() const {
    return bare_line_feeds_ > 0 && carriage_returns_ == 0;
  }

  /// Whether the bytes after the last line end or comma (all of them, when
  /// there is none) are one or more spaces and nothing else: reading the
  /// items to the end finds no item there, which fails with error 62.
  bool ends_in_spaces() const { return is_tail_spaces_ && tail_spaces_ > 0; }

 private:
  bool has_ended_ = false;  // a 1Ah was met
  char previous_ = '\0';
  int bare_line_feeds_ = 0;
  int bare_line_feeds_at_end_ = 0;  // since the last byte that is no blank
  int carriage_returns_ = 0;
  bool is_tail_spaces_ = true;  // since the last line end
  int tail_spaces_ = 0;
};

}  // namespace text

#endif  // SRC_TEXT_LINE_END_SCAN_H_
