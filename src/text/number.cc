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

}  // namespace

float StoreSingle(long double x, Position where) {
  // One conversion rounds once, to nearest with ties to even; an extended
  // value past the largest float plus half a step comes out as infinity.
  const float stored = static_cast<float>(x);
  if (!std::isfinite(stored)) RunError(ErrorNumber::kOutOfRange, where);
  return stored;
}

std::optional<int16_t> RoundedToInt(long double x) {
  // The negated test also refuses a NaN.
  if (!(std::fabs(x) < 0x1p62L)) return std::nullopt;
  const long double rounded = RoundHalfEven(x);
  if (rounded < std::numeric_limits<int16_t>::min() ||
      rounded > std::numeric_limits<int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int16_t>(rounded);
}

int16_t RoundToInt(long double x, Position where) {
  const std::optional<int16_t> rounded = RoundedToInt(x);
  if (!rounded) RunError(ErrorNumber::kOutOfRange, where);
  return *rounded;
}

}  // namespace text
