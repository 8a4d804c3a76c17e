// What the process sets for itself: once, at the start of main, and around
// the moments a file must be left whole.
#ifndef SRC_PLATFORM_HOST_HOST_PROCESS_H_
#define SRC_PLATFORM_HOST_HOST_PROCESS_H_

#include <signal.h>

namespace platform {

/// Past a file-size limit (ulimit -f) the kernel sends SIGXFSZ, and to a
/// writer whose pipe lost its reader SIGPIPE; both end the process by
/// default without a word.  Ignored, the write comes back short or with
/// EFBIG or EPIPE, and the run reports it like any other failure.
void IgnoreSignalsOfFailedWrites();

/// While one lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT wait (blocked, not
/// ignored), and the mask is as it was when it ends: one sent meanwhile
/// ends the process then, as it would have at once.  So a run told to stop
/// stops only once what it holds them for is done (a file made whole, a
/// name given and then renamed into place) and leaves no part behind.
/// They nest, in any order: the signals wait until the last one ends.
/// SIGKILL can't be held.
class EndingSignalsHeld final {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_PROCESS_H_
