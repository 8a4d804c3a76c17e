// What the fuzz targets accept as the end of a run, and how they give up.
#ifndef FUZZ_FUZZ_CHECKS_H_
#define FUZZ_FUZZ_CHECKS_H_

#include <cstdio>

namespace fuzz {

/// The error numbers the program reports.  A RunFailure with any other
/// number is a fault, whatever the input.
inline bool IsProgramErrorNumber(int error_number) {
  switch (error_number) {
    case 5:
    case 6:
    case 7:
    case 11:
    case 15:
    case 51:
    case 53:
    case 54:
    case 55:
    case 61:
    case 62:
    case 63:
    case 64:
    case 67:
    case 68:
    case 70:
    case 72:
    case 75:
    case 76:
      return true;
    default:
      return false;
  }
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
