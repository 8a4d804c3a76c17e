#include "platform/host/host_write_over.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/host/host_errors.h"
#include "platform/host/host_io.h"

namespace platform {

// Room for `new_length` bytes: fallocate where the file system has it (it
// changes neither the length nor a byte); elsewhere the file grown with
// zeros past its old end, and cut back to `length` if that fails.
ErrorNumber ReserveRoom(int fd, std::int64_t length, std::int64_t new_length,
                        std::size_t* stops_at) {
  *stops_at = 0;
  // Past the limit a write stores what fits and then fails (SIGXFSZ is
  // ignored), which would leave a part of the list.
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<std::uint64_t>(new_length) > limit.rlim_cur) {
    *stops_at = static_cast<std::size_t>(limit.rlim_cur);
    return ErrorNumberOf(EFBIG, HostCall::kWrite);
  }
  if (new_length <= length) return ErrorNumber::kNone;
  int result;
  do {
    result = fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(length),
                       static_cast<off_t>(new_length - length));
  } while (result != 0 && errno == EINTR);
  if (result == 0) return ErrorNumber::kNone;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return ShortWriteRefusal();
  static constexpr char kZeros[4096] = {};
  for (std::int64_t at = length; at < new_length;) {
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::int64_t>(new_length - at, 4096));
    const ssize_t count = pwrite(fd, kZeros, size, static_cast<off_t>(at));
    if (count > 0) {
      at += count;
    } else if (count == 0 || errno != EINTR) {
      const ErrorNumber refusal = ShortWriteRefusal();
      if (ftruncate(fd, static_cast<off_t>(length)) != 0) {
        // Nothing more to do: the report is of the write.
      }
      return refusal;
    }
  }
  return ErrorNumber::kNone;
}

ErrorNumber WriteOver(int fd, std::string_view bytes,
                      std::chrono::milliseconds wait,
                      std::size_t* bytes_written) {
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

}  // namespace platform
