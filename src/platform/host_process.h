// What the process sets for itself once, at the start of main; and the
// signals held back while a few calls must not be cut in two.
#ifndef SRC_PLATFORM_HOST_PROCESS_H_
#define SRC_PLATFORM_HOST_PROCESS_H_

#include <csignal>

namespace platform {

/// Past a file-size limit (ulimit -f) the kernel sends SIGXFSZ, and to a
/// writer whose pipe lost its reader SIGPIPE; both end the process by
/// default without a word.  Ignored, the write comes back short or with
/// EFBIG or EPIPE, and the run reports it like any other failure.
void IgnoreSignalsOfFailedWrites();

/// While one lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT wait (blocked, in
/// this thread) and come when it ends: a run told to stop then stops only
/// once what it holds them for is done, say a file given a name and then
/// renamed into place, so that it leaves no such name behind.  SIGKILL
/// can't be held.
class TerminatingSignalsHeld final {
 public:
  TerminatingSignalsHeld();
  /// The signal mask as it was.
  ~TerminatingSignalsHeld();
  TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
  TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_PROCESS_H_
