#include "platform/host_standard_streams.h"

#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Unbuffered, so that nothing waits in memory for an exit that flushes it.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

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
