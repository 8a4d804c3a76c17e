// The single failure path of the program.  A leaf: standard library only, so
// that every folder may include it.
#ifndef SRC_RUN_RUN_ERROR_H_
#define SRC_RUN_RUN_ERROR_H_

#include "run/program_position.h"

/// What ended a run: the error number the report shows and the place in the
/// program that gave up.  The only type the program throws.
struct RunFailure {
  int error_number;      // 5 to 76, as the README's table lists them
  int program_position;  // a Position value; stable for a build
};

/// Ends the run: throws RunFailure, which only main catches.  Inline, so that
/// every library can fail without linking the run driver's.
[[noreturn]] inline void RunError(int error_number, Position position) {
  throw RunFailure{error_number, static_cast<int>(position)};
}

#endif  // SRC_RUN_RUN_ERROR_H_
