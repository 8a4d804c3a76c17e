// TextValue on arbitrary texts, and the single-precision store of what it
// gives, as a numeric item of the configuration is read and stored.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "failure/run_error.h"
#include "fuzz/fuzz_checks.h"
#include "text/number.h"
#include "text/text_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view s(reinterpret_cast<const char*>(data), size);
  const long double value = text::TextValue(s);

  // Beyond the extended range the value is 2^127, never infinity or NaN,
  // and a value that rounds to nothing is 0, never -0.
  FUZZ_CHECK(std::isfinite(value));
  FUZZ_CHECK(!(value == 0 && std::signbit(value)));
  // Spaces, tabs and line feeds in front are skipped.
  FUZZ_CHECK(text::TextValue(" \t\n" + std::string(s)) == value);
  // The radix form is a 16-bit integer.
  const std::size_t first = s.find_first_not_of(" \t\n");
  if (first != std::string_view::npos && s[first] == '&') {
    FUZZ_CHECK(value == std::trunc(value));
    FUZZ_CHECK(value >= -32768 && value <= 32767);
  }

  float stored = 0;
  try {
    stored = text::StoreSingle(value, Position::kConfigCallerCountStore);
  } catch (const RunFailure& failure) {
    FUZZ_CHECK(failure.error_number == 6);
    // Only a value past the largest float (and half a step) is refused.
    FUZZ_CHECK(std::fabs(value) > FLT_MAX);
    return 0;
  }
  FUZZ_CHECK(std::isfinite(stored));
  FUZZ_CHECK(std::fabs(value) < 2.0L * FLT_MAX);
  // Rounded once, to nearest: off by at most half a unit in the last place
  // (of a normal float, or of the smallest subnormal).
  const long double error = std::fabs(static_cast<long double>(stored) - value);
  FUZZ_CHECK(error <= std::fabs(value) * 0x1p-24L || error <= 0x1p-150L);
  return 0;
}
