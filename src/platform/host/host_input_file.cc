#include "platform/host/host_input_file.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_io.h"

namespace platform {

HostInputFile::HostInputFile(Descriptor fd, const struct stat& status,
                             bool was_created, std::chrono::milliseconds wait)
    : fd_(std::move(fd)), wait_(wait) {
  facts_.kind = S_ISREG(status.st_mode) ? FileKind::kDisk : FileKind::kDevice;
  facts_.identity = IdentityOf(status);
  facts_.length = facts_.kind == FileKind::kDisk
                      ? static_cast<std::int64_t>(status.st_size)
                      : 0;
  facts_.was_created = was_created;
}

ErrorNumber HostInputFile::ReadAt(std::int64_t offset, char* buffer,
                                  std::size_t size, std::size_t* bytes_read) {
  *bytes_read = 0;
  const bool is_device = facts_.kind == FileKind::kDevice;
  if (is_device && !deadline_) {
    deadline_ = std::chrono::steady_clock::now() + wait_;
  }
  ssize_t count;
  for (;;) {
    // A device that gives bytes without end, however fast, is given up on
    // at its deadline all the same.
    if (is_device && std::chrono::steady_clock::now() >= *deadline_) {
      errno = ETIMEDOUT;
      count = -1;
      break;
    }
    count = is_device
                ? read(fd_.get(), buffer, size)
                : pread(fd_.get(), buffer, size, static_cast<off_t>(offset));
    if (count >= 0 || errno == EINTR) {
      if (count >= 0) break;
      continue;
    }
    if (errno != EAGAIN || !is_device ||
        !WaitUntilReady(fd_.get(), POLLIN, TimeLeft(*deadline_))) {
      break;
    }
  }
  if (count < 0) return ErrorNumberOf(errno, HostCall::kOther);
  *bytes_read = static_cast<std::size_t>(count);
  return ErrorNumber::kNone;
}

ErrorNumber HostInputFile::LengthAfter(std::chrono::milliseconds pause,
                                       std::int64_t* length) {
  *length = 0;
  std::this_thread::sleep_for(pause);
  struct stat status;
  if (fstat(fd_.get(), &status) != 0) {
    return ErrorNumberOf(errno, HostCall::kOther);
  }
  if (facts_.kind == FileKind::kDisk) {
    *length = static_cast<std::int64_t>(status.st_size);
  }
  return ErrorNumber::kNone;
}

ErrorNumber HostInputFile::Close() {
  // Not retried on EINTR: Linux has let go of the descriptor by then.
  const int fd = fd_.Release();
  if (fd < 0 || close(fd) == 0 || errno == EINTR) return ErrorNumber::kNone;
  return ErrorNumberOf(errno, HostCall::kOther);
}

}  // namespace platform
