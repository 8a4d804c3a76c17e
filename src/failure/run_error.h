// The single failure path of the program.  A leaf, with failure/error_number.h
// and failure/position.h: standard library only, so that every folder may
// include it.
#ifndef SRC_FAILURE_RUN_ERROR_H_
#define SRC_FAILURE_RUN_ERROR_H_

#include "failure/error_number.h"
#include "failure/position.h"

/// What ended a run: the error number the report shows and the place in the
/// program that gave up, as the report shows them.  The only type the
/// program throws, and only RunError throws it.
struct RunFailure {
  int error_number;      // an ErrorNumber of the catalogue
  int program_position;  // a Position value; stable for a build

  ErrorNumber error() const { return static_cast<ErrorNumber>(error_number); }
  Position position() const { return static_cast<Position>(program_position); }
};

/// The failure of `error_number` at `position`.
constexpr RunFailure FailureAt(ErrorNumber error_number, Position position) {
  return {static_cast<int>(error_number), static_cast<int>(position)};
}

/// Ends the run: throws RunFailure, which only main catches.  Inline, so that
/// every library can fail without linking the run driver's.
[[noreturn]] inline void RunError(ErrorNumber error_number, Position position) {
  throw FailureAt(error_number, position);
}

#endif  // SRC_FAILURE_RUN_ERROR_H_
