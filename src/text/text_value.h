// Reading a number from the front of a text, as numeric items are read.
#ifndef SRC_TEXT_TEXT_VALUE_H_
#define SRC_TEXT_TEXT_VALUE_H_

#include <cstddef>
#include <string_view>

namespace text {

/// The number that s begins with, or 0; never fails, ignores what follows.
/// Leading spaces, tabs and line feeds are skipped.  Decimal form: optional
/// sign, digits with at most one ".", then optionally E, e, D or d with an
/// optional sign and digits (capped at 9999).  The first 18 significant
/// digits are used.  The value is computed in the 80-bit extended format;
/// beyond its range the result is 2^127 with the number's sign, below it 0
/// (never a negative zero).
/// Radix form: "&H" hex, "&O"/"&Q" octal, "&B" binary, "&" + digit octal;
/// above 65535 gives 0, otherwise the 16 bits read as a signed integer.
/// `*length_read`, when given, is how many bytes of s the number took, the
/// blanks before it included; 0 when s begins with no number (no digit),
/// so that a check can tell what of an item was ignored.
long double TextValue(std::string_view s, std::size_t* length_read = nullptr);

}  // namespace text

#endif  // SRC_TEXT_TEXT_VALUE_H_
