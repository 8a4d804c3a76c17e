// Writing a whole buffer to a descriptor, and waiting for one that is not
// ready or for a deadline, in one place.
#ifndef SRC_PLATFORM_HOST_HOST_IO_H_
#define SRC_PLATFORM_HOST_HOST_IO_H_

#include <chrono>
#include <cstddef>
#include <string_view>

namespace platform {

/// Writes all of `bytes` to `fd`, again after each interruption and each
/// partial write.  A descriptor that doesn't wait (O_NONBLOCK) and takes
/// nothing is waited for up to `wait` for each part, then given up with
/// errno ETIMEDOUT.  Returns how many bytes were written: fewer when the
/// system refused (errno then tells why) or took nothing (errno is then 0).
std::size_t WriteAll(
    int fd, std::string_view bytes,
    std::chrono::milliseconds wait = std::chrono::milliseconds::max());

/// Waits until `fd` can be read (`events` POLLIN) or written (POLLOUT),
/// at most `wait`; false, with errno ETIMEDOUT, when it can't by then.
bool WaitUntilReady(int fd, short events, std::chrono::milliseconds wait);

/// What is left of the time until `deadline`; none once it has passed.
std::chrono::milliseconds TimeLeft(
    std::chrono::steady_clock::time_point deadline);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_IO_H_
