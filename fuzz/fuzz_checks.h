// What the fuzz targets accept as the end of a run, and how they give up.
#ifndef FUZZ_FUZZ_CHECKS_H_
#define FUZZ_FUZZ_CHECKS_H_

#include <cstdio>

#include "failure/error_number.h"

namespace fuzz {

/// Whether the program may end with `error_number`: one of the catalogue's
/// numbers, but for a file number used while not open, which the run never
/// does.  A RunFailure with any other number is a fault, whatever the input.
inline bool IsProgramErrorNumber(int error_number) {
  if (error_number == static_cast<int>(ErrorNumber::kNotOpen)) return false;
  for (const ErrorEntry& entry : ErrorCatalogue()) {
    if (static_cast<int>(entry.number) == error_number) return true;
  }
  return false;
}

/// Trapping, not returning: libFuzzer keeps the input that got here as a
/// crash artifact, and the message says which promise it broke.
[[noreturn]] inline void Fail(const char* condition, const char* file,
                              int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
  __builtin_trap();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::fuzz::Fail(#condition, __FILE__, __LINE__))

#endif  // FUZZ_FUZZ_CHECKS_H_
