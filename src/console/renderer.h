// Turns the screen model into the bytes that make a terminal show it.
#ifndef SRC_CONSOLE_RENDERER_H_
#define SRC_CONSOLE_RENDERER_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "console/screen.h"
#include "platform/terminal.h"

namespace console {

/// Keeps a copy of what the terminal shows, so that each drawing sends only
/// the cells that changed.  The only control sequences it makes are
///
///   ESC [ 0 m  ESC ( B  SI  the normal attributes and the normal character
///                           set, once, before the first clear
///   ESC [ row ; column H    cursor positioning
///   ESC [ H ESC [ 2 J       clearing
///
/// Every cell of the model has the normal attribute and its own glyph; a
/// terminal left bold or coloured by an earlier command would otherwise show
/// the text so and clear the screen to its background, and one left in the
/// line-drawing set would show letters as box characters.  Every cell is sent
/// as its glyph (console/cp437.h), so no byte of the data ever reaches the
/// terminal as a control code.
///
/// Neither building it nor drawing uses the heap: the bytes are gathered in
/// a buffer of its own and written whenever it is full and at the end of
/// each drawing.
class Renderer {
 public:
  /// `terminal` must outlive the renderer; its size (0 when unknown) bounds
  /// what is drawn.  `width` is the model's.
  Renderer(int width, platform::Terminal& terminal);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// The terminal's content is no longer known: the next Draw clears it
  /// first.  So is it before the first Draw.
  void ForgetShown();

  /// Writes the bytes that bring the terminal from what it shows to
  /// `screen`, the cursor included; nothing when nothing changed.
  void Draw(const Screen& screen);

 private:
  void MoveTo(int row, int column);
  void Send(std::string_view bytes);
  void Flush();

  platform::Terminal& terminal_;
  int visible_columns_;
  int visible_rows_;
  bool is_utf8_;
  bool has_set_attributes_ = false;
  bool is_shown_known_ = false;
  std::array<std::array<unsigned char, Screen::kMaxColumns>, Screen::kRows>
      shown_{};
  bool is_cursor_known_ = false;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  // A page holds any drawing of one-byte glyphs (at most 25 rows of 80
  // cells in 16 runs, under 3,800 bytes); a whole screen of three-byte
  // glyphs goes out in two writes.
  std::array<char, 4096> pending_;
  std::size_t pending_size_ = 0;
};

}  // namespace console

#endif  // SRC_CONSOLE_RENDERER_H_
