#include "platform/host_file_system.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/host_errors.h"
#include "platform/host_identity.h"
#include "platform/host_io.h"
#include "platform/host_lock.h"
#include "platform/host_process.h"

namespace platform {

namespace {

int OpenRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// O_NONBLOCK: a pipe with no writer, or a device waiting for a carrier,
// would otherwise hold the open for ever; it does nothing to a disk file.
// A missing file is created with O_EXCL, which refuses a name that
// something took meanwhile, a planted link included, instead of following
// it; such a name is then opened as it is.
int OpenOrCreate(const char* path, int flags, bool may_create,
                 bool* was_created) {
  flags |= O_NONBLOCK | O_CLOEXEC;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = OpenRetrying(path, flags);
    if (fd >= 0 || errno != ENOENT || !may_create) return fd;
    fd = OpenRetrying(path, flags | O_CREAT | O_EXCL);
    *was_created = fd >= 0;
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// What is left of the time until `deadline`; none once it has passed.
std::chrono::milliseconds TimeLeft(
    std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

// What an open file must pass before the run may use it.
ErrorNumber Admit(const struct stat& status, bool is_for_writing) {
  // Linux opens a directory for reading; a DOS program could not.
  if (S_ISDIR(status.st_mode)) return ErrorNumber::kAccessRefused;
  // Root may write any file; a file that nobody may write is the host's
  // read-only attribute all the same, and keeps its content.
  if (is_for_writing && S_ISREG(status.st_mode) &&
      (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return ErrorNumber::kAccessRefused;
  }
  return ErrorNumber::kNone;
}

}  // namespace

HostFileSystem::HostFileSystem(const Environment& environment,
                               std::chrono::milliseconds wait)
    : environment_(environment), wait_(wait) {}

HostFileSystem::~HostFileSystem() {
  bool was_any_held = false;
  for (const auto& [handle, file] : opened_) {
    close(handle);
    was_any_held = was_any_held || file.is_held;
  }
  if (was_any_held) LetEndingSignalsIn();
}

HostName HostFileSystem::Resolve(std::string_view name) {
  return ResolveHostName(name, environment_);
}

HostName HostFileSystem::ResolveAsWritten(std::string_view path) {
  return ResolveWrittenPath(path);
}

ErrorNumber HostFileSystem::ReplaceWhole(const HostName& name,
                                         std::string_view bytes) {
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  struct stat status;
  if (stat(name.path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    // A device or a pipe is written as it is: renamed over, it would be
    // gone (root may rename over /dev/null).
    if (S_ISDIR(status.st_mode)) return ErrorNumber::kAccessRefused;
    OpenedFile device;
    ErrorNumber refusal = Open(name, O_WRONLY, false, &device);
    if (refusal != ErrorNumber::kNone) return refusal;
    std::size_t written = 0;
    refusal = Write(device.handle, bytes, &written);
    const ErrorNumber closed = Close(device.handle);
    return refusal != ErrorNumber::kNone ? refusal : closed;
  }
  // The new file beside the old one, for the rename must not cross file
  // systems; O_EXCL, so that a name someone planted there is never written
  // through.  The mode is the usual one, so that a web server may read it.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    const std::size_t slash = name.path.find_last_of('/');
    temporary = name.path.substr(0, slash + 1) + "." +
                name.path.substr(slash + 1) + ".tolv-" +
                std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = OpenRetrying(temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return ErrorNumberOf(errno, HostCall::kCreate);
  ErrorNumber refusal = ErrorNumber::kNone;
  if (WriteAll(fd, bytes, wait_) != bytes.size()) {
    refusal = errno == 0 ? ErrorNumber::kDiskFull
                         : ErrorNumberOf(errno, HostCall::kWrite);
  } else if (fdatasync(fd) != 0) {
    refusal = ErrorNumberOf(errno, HostCall::kWrite);
  }
  if (close(fd) != 0 && refusal == ErrorNumber::kNone) {
    refusal = ErrorNumberOf(errno, HostCall::kWrite);
  }
  if (refusal == ErrorNumber::kNone &&
      rename(temporary.c_str(), name.path.c_str()) != 0) {
    refusal = ErrorNumberOf(errno, HostCall::kCreate);
  }
  if (refusal != ErrorNumber::kNone) unlink(temporary.c_str());
  return refusal;
}

ErrorNumber HostFileSystem::Open(const HostName& name, int flags,
                                 bool may_create, OpenedFile* file) {
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  bool was_created = false;
  const int fd =
      OpenOrCreate(name.path.c_str(), flags, may_create, &was_created);
  if (fd < 0) {
    return ErrorNumberOf(errno,
                         may_create ? HostCall::kCreate : HostCall::kOpen);
  }
  struct stat status = {};
  const ErrorNumber refusal =
      fstat(fd, &status) == 0 ? Admit(status, (flags & O_ACCMODE) != O_RDONLY)
                              : ErrorNumberOf(errno, HostCall::kOther);
  if (refusal != ErrorNumber::kNone) {
    close(fd);
    return refusal;
  }
  file->handle = fd;
  file->kind = S_ISREG(status.st_mode) ? FileKind::kDisk : FileKind::kDevice;
  file->identity = IdentityOf(status);
  file->was_created = was_created;
  file->length = file->kind == FileKind::kDisk
                     ? static_cast<std::int64_t>(status.st_size)
                     : 0;
  opened_[fd] = {file->kind, static_cast<unsigned>(status.st_uid),
                 static_cast<unsigned>(status.st_gid),
                 std::chrono::steady_clock::now() + wait_};
  return ErrorNumber::kNone;
}

bool HostFileSystem::IsDevice(int handle) const {
  auto it = opened_.find(handle);
  return it != opened_.end() && it->second.kind == FileKind::kDevice;
}

ErrorNumber HostFileSystem::OpenForReading(const HostName& name,
                                           bool create_if_missing,
                                           OpenedFile* file) {
  return Open(name, O_RDONLY, create_if_missing, file);
}

ErrorNumber HostFileSystem::OpenForWriting(const HostName& name,
                                           OpenedFile* file) {
  // No O_TRUNC: emptying is the caller's, once the file is held, and a
  // read-only file must be refused with its content intact.
  return Open(name, O_WRONLY, true, file);
}

ErrorNumber HostFileSystem::MayWrite(const HostName& name, WriteKind kind) {
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  struct stat status;
  if (stat(name.path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return ErrorNumber::kAccessRefused;
    // A disk file replaced whole is a new file renamed into its directory:
    // the old one's permissions don't matter, the directory's do.
    if (kind == WriteKind::kInPlace || !S_ISREG(status.st_mode)) {
      if (const ErrorNumber refusal = Admit(status, true);
          refusal != ErrorNumber::kNone) {
        return refusal;
      }
      return faccessat(AT_FDCWD, name.path.c_str(), W_OK, AT_EACCESS) == 0
                 ? ErrorNumber::kNone
                 : ErrorNumberOf(errno, HostCall::kOpen);
    }
  } else if (errno != ENOENT) {
    return ErrorNumberOf(errno, HostCall::kOpen);
  }
  // Made (or renamed) in its directory.
  const std::size_t slash = name.path.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? "." : name.path.substr(0, slash + 1);
  return faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0
             ? ErrorNumber::kNone
             : ErrorNumberOf(errno, HostCall::kCreate);
}

ErrorNumber HostFileSystem::Hold(int handle) {
  const auto it = opened_.find(handle);
  if (it == opened_.end()) return ErrorNumber::kBadRequest;
  if (it->second.kind == FileKind::kDevice) return ErrorNumber::kNone;
  const ErrorNumber refusal = HoldExclusively(handle, wait_);
  if (refusal != ErrorNumber::kNone) return refusal;
  // A held file is about to be emptied and written: a kill must land
  // before that or after it is whole and closed.
  HoldOffEndingSignals();
  it->second.is_held = true;
  return ErrorNumber::kNone;
}

ErrorNumber HostFileSystem::ActAsOwnerOf(int handle) {
  if (geteuid() != 0) return ErrorNumber::kNone;
  const auto it = opened_.find(handle);
  if (it == opened_.end()) return ErrorNumber::kBadRequest;
  const Opened& file = it->second;
  if (file.owner == 0) return ErrorNumber::kNone;
  // The groups first, while the rights to change them are still there;
  // setuid as root then changes the real, effective and saved user ids,
  // so there is no way back.
  if (setgroups(0, nullptr) != 0 || setgid(file.group) != 0 ||
      setuid(file.owner) != 0) {
    return ErrorNumberOf(errno, HostCall::kOther);
  }
  return ErrorNumber::kNone;
}

ErrorNumber HostFileSystem::ReadAt(int handle, std::int64_t offset,
                                   char* buffer, std::size_t size,
                                   std::size_t* bytes_read) {
  *bytes_read = 0;
  const auto it = opened_.find(handle);
  const bool is_device =
      it != opened_.end() && it->second.kind == FileKind::kDevice;
  ssize_t count;
  do {
    count = is_device ? read(handle, buffer, size)
                      : pread(handle, buffer, size, static_cast<off_t>(offset));
    // A device that has nothing yet is waited for, but not for ever: all
    // the reads of one open share its deadline, so a writer that trickles
    // a byte now and then can't keep the run for long either.
  } while (count < 0 &&
           (errno == EINTR ||
            (errno == EAGAIN && is_device &&
             WaitUntilReady(handle, POLLIN, TimeLeft(it->second.deadline)))));
  if (count < 0) return ErrorNumberOf(errno, HostCall::kOther);
  *bytes_read = static_cast<std::size_t>(count);
  return ErrorNumber::kNone;
}

ErrorNumber HostFileSystem::Write(int handle, std::string_view bytes,
                                  std::size_t* bytes_written) {
  // A short write leaves its bytes in the file; the next one tells why it
  // stopped (ENOSPC, EFBIG), and that is the refusal reported.
  *bytes_written = WriteAll(handle, bytes, wait_);
  if (*bytes_written == bytes.size()) return ErrorNumber::kNone;
  return errno == 0 ? ErrorNumber::kDiskFull
                    : ErrorNumberOf(errno, HostCall::kWrite);
}

ErrorNumber HostFileSystem::Truncate(int handle, std::int64_t length) {
  if (IsDevice(handle)) return ErrorNumber::kNone;
  int result;
  do {
    result = ftruncate(handle, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? ErrorNumber::kNone
                     : ErrorNumberOf(errno, HostCall::kOther);
}

ErrorNumber HostFileSystem::Length(int handle, std::int64_t* length) {
  *length = 0;
  struct stat status;
  if (fstat(handle, &status) != 0) {
    return ErrorNumberOf(errno, HostCall::kOther);
  }
  if (!IsDevice(handle)) *length = static_cast<std::int64_t>(status.st_size);
  return ErrorNumber::kNone;
}

ErrorNumber HostFileSystem::Close(int handle) {
  const auto it = opened_.find(handle);
  const bool was_held = it != opened_.end() && it->second.is_held;
  if (it != opened_.end()) opened_.erase(it);
  // Not retried on EINTR: Linux has released the descriptor by then, and a
  // second close could hit one opened meanwhile.  The close also lets go of
  // the hold on a display file.
  const bool is_closed = close(handle) == 0 || errno == EINTR;
  const int close_error = errno;
  if (was_held) LetEndingSignalsIn();
  return is_closed ? ErrorNumber::kNone
                   : ErrorNumberOf(close_error, HostCall::kOther);
}

std::string_view HostFileSystem::WorkingDirectory() {
  // Asked only for a report, so a run that goes well never pays for it.
  if (getcwd(working_directory_, sizeof working_directory_) == nullptr) {
    working_directory_[0] = '\0';
  }
  return working_directory_;
}

}  // namespace platform
