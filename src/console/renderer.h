// Turns the screen model into the bytes that make a terminal show it.
#ifndef SRC_CONSOLE_RENDERER_H_
#define SRC_CONSOLE_RENDERER_H_

#include <array>
#include <string>

#include "console/screen.h"

namespace console {

/// Keeps a copy of what the terminal shows, so that each drawing sends only
/// the cells that changed.  The only control sequences it makes are cursor
/// positioning (ESC [ row ; column H) and clearing (ESC [ H ESC [ 2 J); every
/// cell is sent as its glyph (console/cp437.h), so no byte of the data ever
/// reaches the terminal as a control code.
class Renderer {
 public:
  /// `width` is the model's; `terminal_columns` and `terminal_rows` are the
  /// terminal's size (0 when unknown), and cells beyond it are not drawn.
  Renderer(int width, int terminal_columns, int terminal_rows, bool is_utf8);

  /// The terminal's content is no longer known: the next Draw clears it
  /// first.  So is it before the first Draw.
  void ForgetShown();

  /// The bytes that bring the terminal from what it shows to `screen`, the
  /// cursor included; empty when nothing changed.
  std::string Draw(const Screen& screen);

 private:
  void MoveTo(int row, int column, std::string& out);

  int visible_columns_;
  int visible_rows_;
  bool is_utf8_;
  bool is_shown_known_ = false;
  std::array<std::array<unsigned char, Screen::kMaxColumns>, Screen::kRows>
      shown_{};
  bool is_cursor_known_ = false;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
};

}  // namespace console

#endif  // SRC_CONSOLE_RENDERER_H_
