#include "platform/host/host_file_system.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_io.h"
#include "platform/host/host_lock.h"
#include "platform/host/host_process.h"
#include "platform/host/host_replace_whole.h"
#include "platform/trust/host_trust.h"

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

HostPath HostFileSystem::Resolve(std::string_view name) {
  return ResolveHostPath(name, environment_);
}

HostPath HostFileSystem::ResolveAsWritten(std::string_view path) {
  return ResolveWrittenPath(path);
}

ErrorNumber HostFileSystem::ReplaceWhole(const HostPath& name,
                                         std::string_view bytes) {
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  ReplaceTarget target;
  ErrorNumber refusal = OpenDirectoryFor(name.path, &target);
  if (refusal != ErrorNumber::kNone) return refusal;
  refusal = ReplaceIn(target.directory, target.name, bytes);
  const ErrorNumber closed = Close(target.directory);
  return refusal != ErrorNumber::kNone ? refusal : closed;
}

ErrorNumber HostFileSystem::OpenDirectoryFor(std::string_view path,
                                             ReplaceTarget* target) {
  std::string* why = &target->refusal_words;
  why->clear();
  ErrorNumber refusal =
      OpenDirectoryOf(path, static_cast<unsigned>(geteuid()), target, why);
  if (refusal != ErrorNumber::kNone) return refusal;
  opened_[target->directory] = {
      FileKind::kDisk, target->host.directory, std::string(path), true, {}};
  NoteALostGroup(target);
  // The walk ends in the directory that the open reached, or the path has
  // changed in between.
  if (stays_root_) {
    RootsPath walked;
    refusal = RefuseUnlessRoots(std::string(path), nullptr, &walked, why);
    if (refusal == ErrorNumber::kNone &&
        walked.directory != target->host.directory) {
      *why = ChangedWhileOpened(path);
      refusal = ErrorNumber::kAccessRefused;
    }
    if (refusal != ErrorNumber::kNone) {
      Close(target->directory);
      target->directory = -1;
    }
  }
  return refusal;
}

HostPath HostFileSystem::LookIn(int directory, std::string_view name) {
  return LookAt(directory, name);
}

ErrorNumber HostFileSystem::ReplaceIn(int directory, std::string_view name,
                                      std::string_view bytes) {
  const auto it = opened_.find(directory);
  if (it == opened_.end() || !it->second.is_directory) {
    return ErrorNumber::kBadRequest;
  }
  return ReplaceInDirectory(directory, std::string(name), bytes, wait_);
}

ErrorNumber HostFileSystem::Open(const HostPath& name, int flags,
                                 bool may_create, OpenedFile* file) {
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  std::string* why = &file->refusal_words;
  why->clear();
  bool was_created = false;
  int fd = -1;
  // Judged before the open, so that nothing is created, and no pipe or
  // device opened, where the path is not root's alone.
  RootsPath walked;
  if (stays_root_) {
    if (const ErrorNumber refusal = OpenJudged(name, flags, may_create, &fd,
                                               &was_created, &walked, why);
        refusal != ErrorNumber::kNone) {
      return refusal;
    }
  } else {
    fd = OpenOrCreate(name.path.c_str(), flags, may_create, &was_created);
    if (fd < 0) {
      return ErrorNumberOf(errno,
                           may_create ? HostCall::kCreate : HostCall::kOpen);
    }
  }
  struct stat status = {};
  ErrorNumber refusal = fstat(fd, &status) == 0
                            ? ErrorNumber::kNone
                            : ErrorNumberOf(errno, HostCall::kOther);
  // Whatever the umask, a file the run made stays writable by its owner:
  // the next run would refuse one that no one may write.
  if (refusal == ErrorNumber::kNone && was_created &&
      (status.st_mode & S_IWUSR) == 0 &&
      fchmod(fd, (status.st_mode & 07777) | S_IWUSR) == 0) {
    status.st_mode |= S_IWUSR;
  }
  if (refusal == ErrorNumber::kNone) {
    refusal = Admit(status, (flags & O_ACCMODE) != O_RDONLY);
  }
  // The file opened is the one the walk found, or one the run made.
  const FileIdentity opened = IdentityOf(status);
  if (refusal == ErrorNumber::kNone && stays_root_ && !was_created &&
      (!walked.end_exists || walked.end != opened)) {
    *why = ChangedWhileOpened(name.path);
    refusal = ErrorNumber::kAccessRefused;
  }
  if (refusal != ErrorNumber::kNone) {
    close(fd);
    return refusal;
  }
  file->handle = fd;
  file->kind = S_ISREG(status.st_mode) ? FileKind::kDisk : FileKind::kDevice;
  file->identity = opened;
  file->was_created = was_created;
  file->length = file->kind == FileKind::kDisk
                     ? static_cast<std::int64_t>(status.st_size)
                     : 0;
  opened_[fd] = {file->kind, opened, name.path, false,
                 std::chrono::steady_clock::now() + wait_};
  return ErrorNumber::kNone;
}

bool HostFileSystem::IsDevice(int handle) const {
  auto it = opened_.find(handle);
  return it != opened_.end() && it->second.kind == FileKind::kDevice;
}

ErrorNumber HostFileSystem::OpenForReading(const HostPath& name,
                                           bool create_if_missing,
                                           OpenedFile* file) {
  return Open(name, O_RDONLY, create_if_missing, file);
}

ErrorNumber HostFileSystem::OpenForWriting(const HostPath& name,
                                           OpenedFile* file) {
  // No O_TRUNC: emptying is the caller's, once the file is held, and a
  // read-only file must be refused with its content intact.
  return Open(name, O_WRONLY, true, file);
}

ErrorNumber HostFileSystem::MayWrite(const HostPath& name, WriteKind kind,
                                     std::string* why) {
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  // Written in place, a missing file is one the run would create.
  if (const ErrorNumber refusal = RefuseUnlessRootsPath(
          JudgedPath(name), kind == WriteKind::kInPlace, why);
      refusal != ErrorNumber::kNone) {
    return refusal;
  }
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
