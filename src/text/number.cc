#include "text/number.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "failure/run_error.h"

namespace text {

namespace {

// Rounds to the nearest whole number, ties to even, without depending on
// the floating-point environment's rounding mode.  Exact for every finite
// long double: x - floor(x) only keeps bits that x already has.
long double RoundHalfEven(long double x) {
  const long double below = std::floor(x);
  const long double fraction = x - below;
  if (fraction < 0.5L) return below;
  if (fraction > 0.5L) return below + 1.0L;
  return std::fmod(below, 2.0L) == 0.0L ? below : below + 1.0L;
}

// The rounded value of x when it lies in [low, high]; otherwise error 6.
long double RoundInto(long double x, long double low, long double high,
                      Position where) {
  // The negated test also refuses a NaN.
  if (!(std::fabs(x) < 0x1p62L)) RunError(ErrorNumber::kOutOfRange, where);
  const long double rounded = RoundHalfEven(x);
  if (rounded < low || rounded > high)
    RunError(ErrorNumber::kOutOfRange, where);
  return rounded;
}

}  // namespace

float StoreSingle(long double x, Position where) {
  // One conversion rounds once, to nearest with ties to even; an extended
  // value past the largest float plus half a step comes out as infinity.
  const float stored = static_cast<float>(x);
  if (!std::isfinite(stored)) RunError(ErrorNumber::kOutOfRange, where);
  return stored;
}

int16_t RoundToInt(long double x, Position where) {
  return static_cast<int16_t>(RoundInto(x, std::numeric_limits<int16_t>::min(),
                                        std::numeric_limits<int16_t>::max(),
                                        where));
}

}  // namespace text
