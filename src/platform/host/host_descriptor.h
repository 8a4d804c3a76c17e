// A descriptor that closes itself, for the host layer's own bookkeeping.
#ifndef SRC_PLATFORM_HOST_HOST_DESCRIPTOR_H_
#define SRC_PLATFORM_HOST_HOST_DESCRIPTOR_H_

#include <unistd.h>

#include <utility>

namespace platform {

class Descriptor final {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  /// Gives the descriptor up to the caller, who closes it.
  int Release() { return std::exchange(fd_, -1); }
  /// Closes what it holds (not retried on EINTR: Linux has let go of the
  /// descriptor by then) and takes `fd`.
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_DESCRIPTOR_H_
