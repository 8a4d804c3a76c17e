/*
 * Calls write() on whatever remains until nothing does or no more is taken.
 */
#include "platform/host_write_all.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

std::size_t WriteAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count =
        write(fd, bytes.data() + written, bytes.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count == 0) {
      // A count of 0 is no error and sets no errno, so an old value would mislead the caller.
      errno = 0;
      break;
    } else if (errno != EINTR) {
      break;
    }
  }
  return written;
}

}  // namespace platform
