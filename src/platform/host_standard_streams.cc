#include "platform/host_standard_streams.h"

#include <unistd.h>

#include "platform/host_io.h"

namespace platform {

// Unbuffered, so that nothing waits in memory for an exit that flushes it.

bool HostStandardStreams::is_error_a_terminal() const {
  return isatty(STDERR_FILENO) == 1;
}

bool HostStandardStreams::WriteOutput(std::string_view bytes) {
  return WriteAll(STDOUT_FILENO, bytes) == bytes.size();
}

void HostStandardStreams::WriteError(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes);
}

}  // namespace platform
