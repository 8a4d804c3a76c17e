// Texts and the operations on them.  A text is a byte string (any byte,
// zero included) of 0 to MaxTextLength bytes; positions count from 1.
// Comparisons and searches are byte-exact.  An operation that is refused
// ends the run through RunError at the caller's `where`.
#ifndef SRC_TEXT_TEXT_H_
#define SRC_TEXT_TEXT_H_

#include <string>
#include <string_view>

#include "failure/position.h"

namespace text {

inline constexpr int MaxTextLength = 32750;

/// The number of bytes of s.
int TextLength(std::string_view s);

/// The first n bytes of s (all of s when n is at least its length).
/// n < 0: error 5.
std::string TextLeft(std::string_view s, int n, Position where);

/// The last n bytes of s.  n < 0: error 5.
std::string TextRight(std::string_view s, int n, Position where);

/// Up to n bytes of s from position p; empty when p is beyond the end.
/// n < 0 or p < 1: error 5.
std::string TextMid(std::string_view s, int p, int n, Position where);

/// The position of the first t in s that begins at or after p, or 0.
/// Empty s gives 0; p beyond the end gives 0; empty t gives p.  p < 1: 5.
int TextFind(int p, std::string_view s, std::string_view t, Position where);

/// a followed by b.  A result longer than MaxTextLength: error 15.
std::string TextConcat(std::string_view a, std::string_view b, Position where);

/// Same length and same bytes.
bool TextEquals(std::string_view a, std::string_view b);

/// s without the spaces (code 32 only) at its start.
std::string TextTrimLeft(std::string_view s);

}  // namespace text

#endif  // SRC_TEXT_TEXT_H_
