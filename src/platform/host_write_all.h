// The one loop that writes a whole buffer to a descriptor.
#ifndef SRC_PLATFORM_HOST_WRITE_ALL_H_
#define SRC_PLATFORM_HOST_WRITE_ALL_H_

#include <cstddef>
#include <string_view>

namespace platform {

/// Writes all of `bytes` to `fd`, again after each interruption and each
/// partial write.  Returns how many were written: fewer when the system
/// refused (errno then tells why) or took nothing (errno is then 0).
std::size_t WriteAll(int fd, std::string_view bytes);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_WRITE_ALL_H_
