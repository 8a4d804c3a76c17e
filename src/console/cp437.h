// The glyphs of the PC character set (code page 437), in which every cell
// of the console is shown.
#ifndef SRC_CONSOLE_CP437_H_
#define SRC_CONSOLE_CP437_H_

#include <string_view>

namespace console {

/// The glyph of `byte` as the terminal is sent it: with `is_utf8`, the
/// UTF-8 form of its code page 437 glyph (00h is a blank); otherwise the
/// byte itself for 20h to 7Eh and "?" for every other byte but 00h, which
/// stays a blank.  Never a control code.
std::string_view Glyph(unsigned char byte, bool is_utf8);

}  // namespace console

#endif  // SRC_CONSOLE_CP437_H_
