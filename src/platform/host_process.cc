#include "platform/host_process.h"

#include <csignal>

namespace platform {

void IgnoreSignalsOfFailedWrites() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace platform
