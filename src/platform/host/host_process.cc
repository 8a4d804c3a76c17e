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

}  // namespace

void IgnoreSignalsOfFailedWrites() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

// The program has one thread, so the process's mask is this thread's.
EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t signals = EndingSignals();
  sigprocmask(SIG_BLOCK, &signals, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace platform
