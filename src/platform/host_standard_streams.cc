#include "platform/host_standard_streams.h"

#include <unistd.h>

#include "platform/host_write_all.h"

namespace platform {

// Unbuffered, so that nothing waits in memory for an exit that flushes it.

bool HostStandardStreams::is_error_a_terminal() const {
  return isatty(STDERR_FILENO) == 1;
}

void HostStandardStreams::WriteOutput(std::string_view bytes) {
  WriteAll(STDOUT_FILENO, bytes);
}

void HostStandardStreams::WriteError(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes);
}

}  // namespace platform
