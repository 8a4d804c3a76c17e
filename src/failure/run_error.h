// The single failure path of the program.  A leaf, with failure/error_number.h
// and failure/position.h: standard library only, so that every folder may
// include it.
#ifndef SRC_FAILURE_RUN_ERROR_H_
#define SRC_FAILURE_RUN_ERROR_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "failure/error_number.h"
#include "failure/position.h"

/// Words a failure carries from where it was raised, kept in place (no
/// memory from the heap, so that a failure for want of memory has them
/// too); what doesn't fit is cut.  Small, as the whole failure must fit
/// the room the C++ runtime keeps for an exception thrown when memory has
/// run out (about a KiB for each).
template <std::size_t kCapacity>
class FailureWords {
 public:
  void Assign(std::string_view text) {
    size_ = std::min(text.size(), kCapacity);
    std::copy_n(text.data(), size_, bytes_);
  }
  std::string_view view() const { return {bytes_, size_}; }
  bool empty() const { return size_ == 0; }

 private:
  char bytes_[kCapacity] = {};
  std::size_t size_ = 0;
};

/// A logon record of the caller log that broke the caller line's layout:
/// which, and the rule, in a few plain words (`rule` alone, or for a field
/// too long for its column the `length` it has and the `most` it may).
struct BrokenRecord {
  std::int64_t record = 0;       // counted from 1; 0 for no record
  std::int64_t last_record = 0;  // the record the scan started at
  std::string_view rule;         // a constant of the program's own
  int length = 0;
  int most = 0;
};

/// What a failure says beyond its number and place, as far as the place
/// that raised it knows it.
struct FailureDetail {
  // A path that someone else than the run's user could have chosen:
  // which, and what to do.
  FailureWords<448> refusal;
  // Whose identity a run as root took, and why: "bbs, the configuration's
  // owner"; given with every refusal of access after it.
  FailureWords<160> identity;
  BrokenRecord record;
};
static_assert(sizeof(FailureDetail) <= 720, "fits the runtime's room");

/// What ended a run: the error number the report shows and the place in the
/// program that gave up, as the report shows them, and what the place knew
/// of why.  The only type the program throws, and only RunError throws it.
struct RunFailure {
  int error_number;      // an ErrorNumber of the catalogue
  int program_position;  // a Position value; stable for a build
  FailureDetail detail = {};

  ErrorNumber error() const { return static_cast<ErrorNumber>(error_number); }
  Position position() const { return static_cast<Position>(program_position); }
};

/// The failure of `error_number` at `position`.
constexpr RunFailure FailureAt(ErrorNumber error_number, Position position) {
  return {static_cast<int>(error_number), static_cast<int>(position), {}};
}

/// Ends the run: throws RunFailure, caught once, by the failure path that
/// reports it (run/failure_path.cc), or by a check's dry run, for which it
/// is what a run would meet (check/node_check.cc).  Inline, so that
/// every library can fail without linking the run driver's.
[[noreturn]] inline void RunError(ErrorNumber error_number, Position position) {
  throw FailureAt(error_number, position);
}

/// The same, with what the place knows of why.
[[noreturn]] inline void RunError(ErrorNumber error_number, Position position,
                                  const FailureDetail& detail) {
  throw RunFailure{static_cast<int>(error_number), static_cast<int>(position),
                   detail};
}

#endif  // SRC_FAILURE_RUN_ERROR_H_
