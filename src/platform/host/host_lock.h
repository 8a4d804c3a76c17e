// The hold on a display file: an exclusive flock, taken once the file is
// open and kept until it is closed, so that two runs sharing a display file
// take turns.  flock, not a record lock, so that it never meets the locks a
// DOS emulator takes for its share modes.
#ifndef SRC_PLATFORM_HOST_HOST_LOCK_H_
#define SRC_PLATFORM_HOST_HOST_LOCK_H_

#include <chrono>

#include "failure/error_number.h"

namespace platform {

/// Holds the open file `fd` exclusively.  While another holds it, asks again
/// until `wait` has passed on the monotonic clock, then gives
/// kSharingConflict; so the wait ends within `wait` of its start whatever
/// happens meanwhile.  Sets no signal or timer of the process.
ErrorNumber HoldExclusively(int fd, std::chrono::milliseconds wait);

/// Whether another holds the open file `fd` exclusively now: *is_held.
/// Never waits, and holds nothing past its return.
ErrorNumber IsHeldByAnother(int fd, bool* is_held);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_LOCK_H_
