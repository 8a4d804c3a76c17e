// The console as a model of a 25-row text screen: cells of a byte and an
// attribute (always 07h, light grey on black), a cursor, and a scroll window
// of rows 1 to 24.  Row 25 lies outside the window: scrolling never touches
// it.  Pure logic, no I/O.  Rows and columns count from 1.
#ifndef SRC_CONSOLE_SCREEN_H_
#define SRC_CONSOLE_SCREEN_H_

#include <array>
#include <string>
#include <string_view>

#include "failure/position.h"

namespace console {

struct Cell {
  unsigned char byte = ' ';
  unsigned char attribute = 0x07;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kMaxColumns = 80;

  /// `width` is 80, or 40 for a 40-column screen; every limit of 80 is then
  /// that width.
  explicit Screen(int width = kMaxColumns);

  int width() const { return width_; }
  int row() const { return row_; }
  int column() const { return column_; }
  /// The last byte of a text filled the last column of row 24 or 25 and the
  /// scroll for the next row is held back; the cursor stands on row 24, at
  /// the last column, until the next output scrolls.
  bool wrap_pending() const { return wrap_pending_; }
  /// How many bells have sounded so far (byte 7 in a printed text).
  int bell_count() const { return bell_count_; }

  const Cell& cell(int row, int column) const;
  /// The bytes of one row, `width()` of them.
  std::string RowText(int row) const;

  /// All 25 rows blank; cursor to row 1, column 1.
  void ClearScreen();
  /// Row outside 1 to 25 or column outside 1 to width(): error 5, cursor
  /// unmoved.
  void MoveCursor(int row, int column, Position where);
  /// Writes the bytes of one text at the cursor, with the fit rule, the
  /// control codes and the wrap.
  void PrintText(std::string_view text);
  /// Ends the current console line.
  void PrintLineEnd();

 private:
  void Scroll();
  void LineFeed();        // step 2 of a line end
  void EndWrapPending();  // the held-back scroll, when there is one
  void Apply(unsigned char byte, bool is_last);  // one byte of a text
  void Store(unsigned char byte, bool is_last);

  int width_;
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;
  int bell_count_ = 0;
  std::array<std::array<Cell, kMaxColumns>, kRows> cells_{};
};

}  // namespace console

#endif  // SRC_CONSOLE_SCREEN_H_
