#include "platform/host/host_errors.h"

#include <cerrno>

namespace platform {

ErrorNumber ErrorNumberOf(int error, HostCall call) {
  switch (error) {
    case ENOENT:
      return call == HostCall::kCreate || call == HostCall::kPath
                 ? ErrorNumber::kPathNotFound
                 : ErrorNumber::kFileNotFound;
    case ENOTDIR:
      return ErrorNumber::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return ErrorNumber::kTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrorNumber::kAccessRefused;
    case EROFS:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case ENOLCK:
      return ErrorNumber::kSharingConflict;
    case ENOMEM:
      return ErrorNumber::kOutOfMemory;
    case ENXIO:  // also a pipe with no reader, opened without waiting
    case ENODEV:
      return ErrorNumber::kNoSuchDevice;
    case EIO:
      return ErrorNumber::kMediaError;
    case EPIPE:      // the reader of a pipe or socket went away
    case ETIMEDOUT:  // a device gave or took nothing for too long
      return ErrorNumber::kDeviceFailed;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // A full directory when a file is created is refused access, as DOS
      // had it; only a write that can't store its bytes is a full disk.
      return call == HostCall::kWrite ? ErrorNumber::kDiskFull
                                      : ErrorNumber::kAccessRefused;
    case EBADF:
    case EINVAL:
      return ErrorNumber::kBadRequest;
    default:
      return ErrorNumber::kAccessRefused;
  }
}

ErrorNumber ShortWriteRefusal() {
  return errno == 0 ? ErrorNumber::kDiskFull
                    : ErrorNumberOf(errno, HostCall::kWrite);
}

}  // namespace platform
