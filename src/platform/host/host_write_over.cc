#include "platform/host/host_write_over.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host/host_errors.h"
#include "platform/host/host_io.h"

namespace platform {
namespace {

// Room for `length` bytes: fallocate where the file system has it (it
// changes neither the length nor a byte); elsewhere the file grown with
// zeros past its old end, and cut back to `old_length` if that fails.
ErrorNumber Reserve(int fd, std::int64_t old_length, std::int64_t length) {
  if (length <= old_length) return ErrorNumber::kNone;
  int result;
  do {
    result = fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(old_length),
                       static_cast<off_t>(length - old_length));
  } while (result != 0 && errno == EINTR);
  if (result == 0) return ErrorNumber::kNone;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return ShortWriteRefusal();
  static constexpr char kZeros[4096] = {};
  for (std::int64_t at = old_length; at < length;) {
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::int64_t>(length - at, 4096));
    const ssize_t count = pwrite(fd, kZeros, size, static_cast<off_t>(at));
    if (count > 0) {
      at += count;
    } else if (count == 0 || errno != EINTR) {
      const ErrorNumber refusal = ShortWriteRefusal();
      if (ftruncate(fd, static_cast<off_t>(old_length)) != 0) {
        // Nothing more to do: the report is of the write.
      }
      return refusal;
    }
  }
  return ErrorNumber::kNone;
}

}  // namespace

ErrorNumber WriteOver(int fd, std::int64_t length, std::string_view bytes,
                      std::chrono::milliseconds wait,
                      std::size_t* bytes_written) {
  *bytes_written = 0;
  const auto new_length = static_cast<std::int64_t>(bytes.size());
  // Past the limit a write stores what fits and then fails (SIGXFSZ is
  // ignored), which would leave a part of the list.
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<std::uint64_t>(new_length) > limit.rlim_cur) {
    // Where a write would have stopped, for the report.
    *bytes_written = static_cast<std::size_t>(limit.rlim_cur);
    return ErrorNumberOf(EFBIG, HostCall::kWrite);
  }
  if (const ErrorNumber refusal = Reserve(fd, length, new_length);
      refusal != ErrorNumber::kNone) {
    return refusal;
  }
  // The file's offset is still 0: opened for this, and never moved.
  *bytes_written = WriteAll(fd, bytes, wait);
  ErrorNumber refusal =
      *bytes_written == bytes.size() ? ErrorNumber::kNone : ShortWriteRefusal();
  // Cut where the writing stopped: what was stored stays, nothing of the
  // old text after it.  Not emptied first: the file system would give up
  // the file's blocks and take new ones for much the same text.
  int result;
  do {
    result = ftruncate(fd, static_cast<off_t>(*bytes_written));
  } while (result != 0 && errno == EINTR);
  if (result != 0 && refusal == ErrorNumber::kNone) {
    refusal = ErrorNumberOf(errno, HostCall::kOther);
  }
  return refusal;
}

ErrorNumber WriteDevice(int directory, const std::string& name,
                        std::string_view bytes, std::chrono::milliseconds wait,
                        bool* was_written, struct stat* found) {
  int fd;
  do {
    fd = openat(directory, name.c_str(),
                O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == ELOOP) {
    found->st_mode = S_IFLNK;  // a link by now: replaced, not followed
    return ErrorNumber::kNone;
  }
  if (fd < 0) return ErrorNumberOf(errno, HostCall::kOpen);
  ErrorNumber refusal = fstat(fd, found) == 0
                            ? ErrorNumber::kNone
                            : ErrorNumberOf(errno, HostCall::kOther);
  // Opened for writing but not emptied, anything else is left as it is.
  if (refusal == ErrorNumber::kNone &&
      (S_ISFIFO(found->st_mode) || S_ISCHR(found->st_mode))) {
    *was_written = true;
    if (WriteAll(fd, bytes, wait) != bytes.size())
      refusal = ShortWriteRefusal();
  }
  if (close(fd) != 0 && errno != EINTR && refusal == ErrorNumber::kNone) {
    refusal = ErrorNumberOf(errno, HostCall::kWrite);
  }
  return refusal;
}

}  // namespace platform
