#include "platform/host/host_io.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace platform {

std::chrono::milliseconds TimeLeft(
    std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

bool WaitUntilReady(int fd, short events, std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  const bool is_forever = wait == std::chrono::milliseconds::max();
  const Clock::time_point deadline =
      is_forever ? Clock::time_point::max() : Clock::now() + wait;
  for (;;) {
    int timeout = -1;
    if (!is_forever) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      timeout =
          static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
    }
    pollfd ready = {fd, events, 0};
    const int count = poll(&ready, 1, timeout);
    // A hang-up or an error is ready too: the read or write that follows
    // tells what it is.
    if (count > 0) return true;
    if (count < 0 && errno != EINTR) return false;
    if (count == 0 && Clock::now() >= deadline) {
      errno = ETIMEDOUT;
      return false;
    }
  }
}

std::size_t WriteAll(int fd, std::string_view bytes,
                     std::chrono::milliseconds wait) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count =
        write(fd, bytes.data() + written, bytes.size() - written);
    if (count > 0) {
      written += static_cast<std::size_t>(count);
    } else if (count == 0) {
      errno = 0;
      break;
    } else if (errno == EAGAIN) {
      if (!WaitUntilReady(fd, POLLOUT, wait)) break;
    } else if (errno != EINTR) {
      break;
    }
  }
  return written;
}

}  // namespace platform
