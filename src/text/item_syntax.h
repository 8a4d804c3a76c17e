// The item syntax of the node configuration file and the header file.  An
// item ends at a comma as well as at a line end (CR, or CR LF):
//
// - Spaces before an item are skipped; a 1Ah byte ends the data.
// - A text item that begins with a double quote runs to the next double
//   quote, commas, line ends and 1Ah included.  After the closing quote,
//   spaces, tabs and line feeds are skipped, then one comma or one line end;
//   anything else stays and begins the next item, so "A"B is two items.
// - Otherwise tabs and bare line feeds are dropped from the item, and a
//   double quote is an ordinary byte.
// - A numeric item also ends at a space, and is converted as TextValue
//   converts a text.
#ifndef SRC_TEXT_ITEM_SYNTAX_H_
#define SRC_TEXT_ITEM_SYNTAX_H_

#include <string>

#include "failure/position.h"
#include "text/input_buffer.h"

namespace text {

/// The next text item.  No data left, or a 1Ah next: error 62.  Longer
/// than MaxTextLength: 15.
std::string ReadItemFrom(InputBuffer& input, Position where);

/// The text of the next numeric item as it is collected for the
/// conversion (tabs and line feeds dropped, at most 255 bytes), so that a
/// check can tell what the number was read from.  No data left: 62.
std::string ReadNumberTextFrom(InputBuffer& input, Position where);

/// Whether the data is used up: nothing left, or a 1Ah next.  Consumes
/// nothing.
bool IsAtEnd(InputBuffer& input, Position where);

}  // namespace text

#endif  // SRC_TEXT_ITEM_SYNTAX_H_
