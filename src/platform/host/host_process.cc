#include "platform/host/host_process.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace platform {
namespace {

sigset_t EndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    sigaddset(&signals, signal);
  }
  return signals;
}

// The program has one thread, so the process's mask is this thread's, and
// the count of holds is the process's too.  Only the first hold and the
// last let-go change the mask, so a hold inside another costs nothing.
int hold_count = 0;
sigset_t mask_before;

}  // namespace

void IgnoreSignalsOfFailedWrites() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

EndingSignalsHeld::EndingSignalsHeld() {
  if (hold_count++ > 0) return;
  const sigset_t signals = EndingSignals();
  sigprocmask(SIG_BLOCK, &signals, &mask_before);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  if (--hold_count == 0) sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

}  // namespace platform
