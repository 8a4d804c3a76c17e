// The number rules: reals are stored in IEEE single precision, intermediate
// results are long double (the 80-bit extended format on x86-64), integers
// are signed 16-bit unless said otherwise.  Failures end the run through
// RunError at the caller's `where`.
#ifndef SRC_TEXT_NUMBER_H_
#define SRC_TEXT_NUMBER_H_

#include <cstdint>
#include <optional>

#include "failure/position.h"

namespace text {

/// x rounded once to single precision (nearest, ties to even).  A value
/// that rounds to infinity is too large: error 6.
float StoreSingle(long double x, Position where);

/// x rounded to the nearest integer, ties to even (2.5 -> 2, -2.5 -> -2),
/// when that lies within -32768 to 32767; nothing otherwise, nor for a NaN.
std::optional<int16_t> RoundedToInt(long double x);

/// As RoundedToInt; outside -32768 to 32767 after rounding: error 6.
int16_t RoundToInt(long double x, Position where);

}  // namespace text

#endif  // SRC_TEXT_NUMBER_H_
