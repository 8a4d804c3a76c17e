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

/// From HoldOffEndingSignals to LetEndingSignalsIn, SIGINT, SIGTERM, SIGHUP
/// and SIGQUIT wait (blocked, not ignored): one sent meanwhile ends the
/// process once they are let in, as it would have at once.  So a file
/// emptied and written in between is left whole, never in part.  Calls
/// don't nest: the first LetEndingSignalsIn lets them in.  SIGKILL can't be
/// held.
void HoldOffEndingSignals();
void LetEndingSignalsIn();

/// The same signals held while one lives, and the mask as it was when it
/// ends: a run told to stop then stops only once what it holds them for is
/// done, say a file given a name and then renamed into place, so that it
/// leaves no such name behind.
class TerminatingSignalsHeld final {
 public:
  TerminatingSignalsHeld();
  ~TerminatingSignalsHeld();
  TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
  TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_PROCESS_H_
