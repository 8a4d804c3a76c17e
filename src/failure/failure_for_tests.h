// Test helper: the failure a piece of code ended the run with.
#ifndef SRC_FAILURE_FAILURE_FOR_TESTS_H_
#define SRC_FAILURE_FAILURE_FOR_TESTS_H_

#include <optional>
#include <ostream>
#include <utility>

#include "failure/run_error.h"

/// Runs `code`; returns the RunFailure it threw, or nothing when it ended
/// normally.  Compare `->error_number` (and `->program_position` where the
/// place matters).
template <typename Code>
std::optional<RunFailure> FailureOf(Code&& code) {
  try {
    std::forward<Code>(code)();
  } catch (const RunFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

/// The error number `code` failed with, or 0 when it ended normally.
template <typename Code>
int ErrorNumberOf(Code&& code) {
  std::optional<RunFailure> failure = FailureOf(std::forward<Code>(code));
  return failure ? failure->error_number : 0;
}

/// Lets a test compare a result with the number the guide's table gives
/// (EXPECT_EQ(53, result)), so that a test also holds the numbers fixed.
inline bool operator==(ErrorNumber error_number, int number) {
  return static_cast<int>(error_number) == number;
}

/// How GoogleTest shows an error number: "53 (file not found)".
inline void PrintTo(ErrorNumber error_number, std::ostream* out) {
  *out << static_cast<int>(error_number) << " (" << ErrorMeaning(error_number)
       << ")";
}

#endif  // SRC_FAILURE_FAILURE_FOR_TESTS_H_
