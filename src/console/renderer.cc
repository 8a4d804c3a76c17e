#include "console/renderer.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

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

Renderer::Renderer(int width, platform::Terminal& terminal)
    : terminal_(terminal),
      visible_columns_(VisiblePart(width, terminal.columns())),
      visible_rows_(VisiblePart(Screen::kRows, terminal.rows())),
      is_utf8_(terminal.is_utf8()) {}

void Renderer::ForgetShown() { is_shown_known_ = false; }

void Renderer::Draw(const Screen& screen) {
  if (!has_set_attributes_) {
    // The normal attributes; ASCII as the first character set (G0), and G0
    // the one in use (shift in).
    Send("\x1b[0m\x1b(B\x0f");
    has_set_attributes_ = true;
  }
  if (!is_shown_known_) {
    Send("\x1b[H\x1b[2J");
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
      MoveTo(row, column);
      for (; column < end; ++column) {
        const unsigned char byte = screen.cell(row, column).byte;
        Send(Glyph(byte, is_utf8_));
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
         std::min(screen.column(), visible_columns_));
  Flush();
}

void Renderer::MoveTo(int row, int column) {
  if (is_cursor_known_ && row == cursor_row_ && column == cursor_column_) {
    return;
  }
  // ESC [ row ; column H.  Room for any two ints, though a row and a
  // column have two digits; each number is followed by the one byte kept
  // free for it, ';' after the row and 'H' after the column.
  char sequence[32] = "\x1b[";
  char* end = sequence + 2;
  for (const int number : {row, column}) {
    const auto [digits_end, error] =
        std::to_chars(end, std::end(sequence) - 1, number);
    // Never taken, as the buffer holds any two ints: nothing is sent and
    // the cursor stays where it is known to be.
    if (error != std::errc()) return;
    end = digits_end;
    *end++ = ';';
  }
  end[-1] = 'H';
  Send(std::string_view(sequence, end - sequence));
  is_cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void Renderer::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (pending_size_ == pending_.size()) Flush();
    const std::size_t taken =
        std::min(bytes.size(), pending_.size() - pending_size_);
    std::copy_n(bytes.data(), taken, pending_.data() + pending_size_);
    pending_size_ += taken;
    bytes.remove_prefix(taken);
  }
}

void Renderer::Flush() {
  if (pending_size_ == 0) return;
  terminal_.Write(std::string_view(pending_.data(), pending_size_));
  pending_size_ = 0;
}

}  // namespace console
