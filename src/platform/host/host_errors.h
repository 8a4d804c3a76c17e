// The one place where the host's refusals (errno) become the program's error
// numbers.  The same errno means a different thing to the sysop in different
// calls, so the call is named too.
#ifndef SRC_PLATFORM_HOST_HOST_ERRORS_H_
#define SRC_PLATFORM_HOST_HOST_ERRORS_H_

#include "failure/error_number.h"

namespace platform {

/// What the program was doing when the system refused.
enum class HostCall {
  kOpen,    // opening an existing file
  kCreate,  // opening a file that may be created: its directory is missing
  kPath,    // looking up a directory on the path
  kWrite,
  kOther,
};

/// The error number of `error` (an errno value) refused in `call`.
ErrorNumber ErrorNumberOf(int error, HostCall call);

/// Why a write (WriteAll, host_io.h) stored fewer bytes than it was given,
/// from errno: the system's refusal, or a full disk where it took nothing
/// and said no more (errno 0).
ErrorNumber ShortWriteRefusal();

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_ERRORS_H_
