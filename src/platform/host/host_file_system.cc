#include "platform/host/host_file_system.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_io.h"
#include "platform/host/host_lock.h"
#include "platform/host/host_replace_whole.h"
#include "platform/host/host_write_over.h"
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

}  // namespace

ErrorNumber HostFileSystem::Admit(const struct stat& status,
                                  bool is_for_writing) {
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

HostFileSystem::HostFileSystem(const Environment& environment,
                               std::chrono::milliseconds wait)
    : environment_(environment), wait_(wait) {}

HostFileSystem::~HostFileSystem() {
  for (const auto& [handle, file] : opened_) {
    close(handle);
    if (file.directory >= 0) close(file.directory);
  }
}

HostPath HostFileSystem::Resolve(std::string_view name) {
  return ResolveHostPath(name, environment_);
}

HostPath HostFileSystem::ResolveAsWritten(std::string_view path) {
  return ResolveWrittenPath(path);
}

ErrorNumber HostFileSystem::OpenDirectoryFor(std::string_view path,
                                             ReplaceTarget* target) {
  const ErrorNumber refusal = OpenTargetDirectory(path, target);
  if (refusal == ErrorNumber::kNone) NoteALostGroup(target);
  return refusal;
}

ErrorNumber HostFileSystem::OpenTargetDirectory(std::string_view path,
                                                ReplaceTarget* target) {
  std::string* why = &target->refusal_words;
  why->clear();
  ErrorNumber refusal =
      OpenDirectoryOf(path, static_cast<unsigned>(geteuid()), target, why);
  if (refusal != ErrorNumber::kNone) return refusal;
  opened_[target->directory] = {
      FileKind::kDisk, target->host.directory, std::string(path), true, {}};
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
  std::size_t bytes_written = 0;
  return ReplaceInDirectory(directory, std::string(name), bytes, wait_, nullptr,
                            &bytes_written);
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
  // The file opened is the one the walk found, or one the run made; one
  // that took its place in between (another run replaced it whole) is
  // walked to again.
  const FileIdentity opened = IdentityOf(status);
  if (refusal == ErrorNumber::kNone && stays_root_ && !was_created &&
      (!walked.end_exists || walked.end != opened)) {
    refusal = RefuseUnlessRoots(JudgedPath(name), &opened, &walked, why);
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
  // No O_TRUNC: a read-only file must be refused with its content intact,
  // and a file is replaced only once it is held.
  if (const ErrorNumber refusal = Open(name, O_WRONLY, true, file);
      refusal != ErrorNumber::kNone || file->kind != FileKind::kDisk) {
    return refusal;
  }
  // Its directory, as OpenDirectoryFor opens one, for the new file that
  // will replace it.  Where it can't be opened so, or the name there is
  // not the file opened (a link of another user, a rename in between), the
  // file is written where it is.
  ReplaceTarget target;
  if (OpenTargetDirectory(name.path, &target) == ErrorNumber::kNone) {
    if (target.host.is_disk_file && target.host.identity == file->identity) {
      Opened& opened = opened_.at(file->handle);
      opened.directory = target.directory;
      opened.name = target.name;
      opened_.erase(target.directory);
    } else {
      Close(target.directory);
    }
  }
  return ErrorNumber::kNone;
}

bool HostFileSystem::HoldAgain(Opened& file, int handle) {
  file.has_found = false;
  if (file.directory < 0 || fstatat(file.directory, file.name.c_str(),
                                    &file.found, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  if (!S_ISREG(file.found.st_mode)) return false;
  file.has_found = IdentityOf(file.found) == file.identity;
  if (file.has_found) return false;
  const int fd = openat(file.directory, file.name.c_str(),
                        O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  // The handle keeps its number; the old file's hold goes with it.
  const bool is_taken =
      fstat(fd, &status) == 0 && Admit(status, true) == ErrorNumber::kNone &&
      S_ISREG(status.st_mode) && dup3(fd, handle, O_CLOEXEC) == handle;
  close(fd);
  if (is_taken) file.identity = IdentityOf(status);
  return is_taken;
}

ErrorNumber HostFileSystem::Hold(int handle, FileIdentity* held) {
  const auto it = opened_.find(handle);
  if (it == opened_.end()) return ErrorNumber::kBadRequest;
  *held = it->second.identity;
  if (it->second.kind == FileKind::kDevice) return ErrorNumber::kNone;
  // A run that replaced the file while this one waited for it leaves the
  // name to a new file, which is the one to hold, so that the runs stay
  // in turn.
  const auto deadline = std::chrono::steady_clock::now() + wait_;
  do {
    if (const ErrorNumber refusal = HoldExclusively(handle, TimeLeft(deadline));
        refusal != ErrorNumber::kNone) {
      return refusal;
    }
  } while (HoldAgain(it->second, handle));
  *held = it->second.identity;
  // A held file is about to be replaced: a kill must land before that or
  // after it is whole and closed.
  if (!it->second.is_held && held_count_++ == 0) {
    ending_signals_held_.emplace();
  }
  it->second.is_held = true;
  return ErrorNumber::kNone;
}

ErrorNumber HostFileSystem::ReplaceWhole(int handle, std::string_view bytes,
                                         std::size_t* bytes_written) {
  *bytes_written = 0;
  const auto it = opened_.find(handle);
  if (it == opened_.end() || it->second.is_directory) {
    return ErrorNumber::kBadRequest;
  }
  if (it->second.kind == FileKind::kDevice) {
    // A short write leaves its bytes; the next one tells why it stopped.
    *bytes_written = WriteAll(handle, bytes, wait_);
    if (*bytes_written == bytes.size()) return ErrorNumber::kNone;
    return errno == 0 ? ErrorNumber::kDiskFull
                      : ErrorNumberOf(errno, HostCall::kWrite);
  }
  if (it->second.directory < 0) {
    struct stat status;
    if (fstat(handle, &status) != 0) {
      return ErrorNumberOf(errno, HostCall::kOther);
    }
    return WriteOver(handle, status.st_size, bytes, wait_, bytes_written);
  }
  const HeldFile held{handle, it->second.identity,
                      it->second.has_found ? &it->second.found : nullptr};
  return ReplaceInDirectory(it->second.directory, it->second.name, bytes, wait_,
                            &held, bytes_written);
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

ErrorNumber HostFileSystem::Length(int handle, std::int64_t* length) {
  *length = 0;
  struct stat status;
  if (fstat(handle, &status) != 0) {
    return ErrorNumberOf(errno, HostCall::kOther);
  }
  if (!IsDevice(handle)) *length = static_cast<std::int64_t>(status.st_size);
  return ErrorNumber::kNone;
}

ErrorNumber HostFileSystem::LengthAfter(int handle,
                                        std::chrono::milliseconds pause,
                                        std::int64_t* length) {
  std::this_thread::sleep_for(pause);
  return Length(handle, length);
}

ErrorNumber HostFileSystem::Close(int handle) {
  const auto it = opened_.find(handle);
  const bool was_held = it != opened_.end() && it->second.is_held;
  if (it != opened_.end()) {
    if (it->second.directory >= 0) close(it->second.directory);
    opened_.erase(it);
  }
  // Not retried on EINTR: Linux has released the descriptor by then, and a
  // second close could hit one opened meanwhile.  The close also lets go of
  // the hold on a display file.
  const bool is_closed = close(handle) == 0 || errno == EINTR;
  const int close_error = errno;
  if (was_held && --held_count_ == 0) ending_signals_held_.reset();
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
