// Test helper: the failure a piece of code ended the run with.
#ifndef SRC_RUN_FAILURE_FOR_TESTS_H_
#define SRC_RUN_FAILURE_FOR_TESTS_H_

#include <optional>
#include <utility>

#include "run/run_error.h"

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

#endif  // SRC_RUN_FAILURE_FOR_TESTS_H_
