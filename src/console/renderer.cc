#include "console/renderer.h"

#include <algorithm>
#include <string>

#include "console/cp437.h"

namespace console {
namespace {

// A few unchanged cells between changed ones are sent again rather than
// skipped with a cursor positioning, which is longer, so that a line of
// words goes out in one piece.
constexpr int kLongestResent = 3;

int VisiblePart(int model_size, int terminal_size) {
  return terminal_size > 0 ? std::min(model_size, terminal_size) : model_size;
}

}  // namespace

Renderer::Renderer(int width, int terminal_columns, int terminal_rows,
                   bool is_utf8)
    : visible_columns_(VisiblePart(width, terminal_columns)),
      visible_rows_(VisiblePart(Screen::kRows, terminal_rows)),
      is_utf8_(is_utf8) {}

void Renderer::ForgetShown() { is_shown_known_ = false; }

std::string Renderer::Draw(const Screen& screen) {
  std::string out;
  if (!is_shown_known_) {
    out += "\x1b[H\x1b[2J";
    for (auto& row : shown_) row.fill(' ');
    is_shown_known_ = true;
    is_cursor_known_ = true;
    cursor_row_ = 1;
    cursor_column_ = 1;
  }
  for (int row = 1; row <= visible_rows_; ++row) {
    auto& shown_row = shown_[row - 1];
    int column = 1;
    while (column <= visible_columns_) {
      if (screen.cell(row, column).byte == shown_row[column - 1]) {
        ++column;
        continue;
      }
      int end = column + 1;  // past the last changed cell of this run
      for (int probe = end;
           probe <= visible_columns_ && probe - end <= kLongestResent;
           ++probe) {
        if (screen.cell(row, probe).byte != shown_row[probe - 1]) {
          end = probe + 1;
        }
      }
      MoveTo(row, column, out);
      for (; column < end; ++column) {
        const unsigned char byte = screen.cell(row, column).byte;
        out += Glyph(byte, is_utf8_);
        shown_row[column - 1] = byte;
      }
      cursor_column_ = column;
      // A glyph in the terminal's last column leaves its cursor in the
      // deferred-wrap state: it wraps, and on the bottom row scrolls, only
      // when the next glyph comes.  Only a cursor positioning comes next
      // from here (the next run of cells or the cursor below), and that
      // ends the state, so even the last cell of row 25 scrolls nothing.
      if (column > visible_columns_) is_cursor_known_ = false;
    }
  }
  MoveTo(std::min(screen.row(), visible_rows_),
         std::min(screen.column(), visible_columns_), out);
  return out;
}

void Renderer::MoveTo(int row, int column, std::string& out) {
  if (is_cursor_known_ && row == cursor_row_ && column == cursor_column_) {
    return;
  }
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  is_cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

}  // namespace console
