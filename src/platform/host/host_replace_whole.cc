#include "platform/host/host_replace_whole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_new_file.h"
#include "platform/host/host_write_over.h"
#include "platform/trust/host_accounts.h"
#include "platform/trust/host_trust.h"

namespace platform {
namespace {

// Up to and with the last "/"; empty for a name alone.
std::string_view DirectoryPart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view()
                                         : path.substr(0, slash + 1);
}

void Describe(const struct stat& status, HostPath* host) {
  host->exists = true;
  host->is_disk_file = S_ISREG(status.st_mode);
  host->is_directory = S_ISDIR(status.st_mode);
  host->identity = IdentityOf(status);
}

// Reads the link `name` that fstatat showed as `status`.  A link is never
// changed, only replaced: when the same one is there after the read, what
// was read is what the link of that owner says.
bool ReadLinkAt(int directory, const std::string& name,
                const struct stat& status, std::string* target) {
  char buffer[4096];
  const ssize_t length =
      readlinkat(directory, name.c_str(), buffer, sizeof buffer);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof buffer) {
    return false;
  }
  struct stat again;
  if (fstatat(directory, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
      IdentityOf(again) != IdentityOf(status) ||
      again.st_uid != status.st_uid) {
    return false;
  }
  target->assign(buffer, static_cast<std::size_t>(length));
  return true;
}

}  // namespace

ErrorNumber OpenDirectoryOf(std::string_view path, unsigned run_user,
                            ReplaceTarget* target, std::string* why) {
  std::string to_follow(path);  // from `base`
  std::string host_path(path);  // the same, for reports
  int base = AT_FDCWD;
  for (int links = 0;; ++links) {
    const std::size_t slash = to_follow.find_last_of('/');
    const std::string name =
        slash == std::string::npos ? to_follow : to_follow.substr(slash + 1);
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                               : to_follow.substr(0, slash);
    int fd = -1;
    if (!name.empty() && name != "." && name != "..") {
      fd = openat(base, directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
      errno = EISDIR;  // a directory named as the file
    }
    const int open_error = errno;
    if (base != AT_FDCWD) close(base);
    if (fd < 0) return ErrorNumberOf(open_error, HostCall::kCreate);
    struct stat status;
    ErrorNumber refusal = ErrorNumber::kNone;
    target->directory = fd;
    target->name = name;
    target->host = HostPath();
    target->host.path = host_path;
    if (fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return ErrorNumber::kNone;  // made by the run
      refusal = ErrorNumberOf(errno, HostCall::kPath);
    } else if (!S_ISLNK(status.st_mode)) {
      Describe(status, &target->host);
      if (!target->host.is_directory) return ErrorNumber::kNone;
      refusal = ErrorNumber::kAccessRefused;
    } else if (status.st_uid != run_user && status.st_uid != 0) {
      *why = host_path + " is a link of " + UserName(status.st_uid) +
             ": --json follows only a link of the run's own user or of root";
      refusal = ErrorNumber::kAccessRefused;
    } else if (links == 40) {
      refusal = ErrorNumberOf(ELOOP, HostCall::kPath);
    } else if (!ReadLinkAt(fd, name, status, &to_follow)) {
      *why = ChangedWhileOpened(host_path);
      refusal = ErrorNumber::kAccessRefused;
    }
    if (refusal != ErrorNumber::kNone) {
      close(fd);
      target->directory = -1;
      return refusal;
    }
    // The link's target, looked up from the link's own directory.
    host_path = to_follow.front() == '/'
                    ? to_follow
                    : std::string(DirectoryPart(host_path)) + to_follow;
    base = fd;
  }
}

HostPath LookAt(int directory, std::string_view name) {
  HostPath host;
  host.path = name;
  struct stat status;
  if (fstatat(directory, host.path.c_str(), &status, AT_SYMLINK_NOFOLLOW) ==
      0) {
    Describe(status, &host);
  } else if (errno != ENOENT) {
    host.refusal = ErrorNumberOf(errno, HostCall::kPath);
  }
  return host;
}

namespace {

// `name` in `directory` (found as `old`, or missing), written where it is.
// The file held is written where the run has it; another one is opened
// for it, without following a link, and must be the one found.  Where it
// can't be opened for writing, it is replaced by a new file all the same,
// with the run's own owner and group: what a run can keep of it.
ErrorNumber ReplaceInPlace(int directory, const std::string& name,
                           std::string_view bytes,
                           std::chrono::milliseconds wait,
                           const struct stat* old, const HeldFile* held,
                           std::size_t* bytes_written) {
  if (held != nullptr) {
    return WriteOver(held->fd, old->st_size, bytes, wait, bytes_written);
  }
  if (old == nullptr) return ErrorNumberOf(EACCES, HostCall::kCreate);
  int fd;
  do {
    fd = openat(directory, name.c_str(),
                O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && (errno == EACCES || errno == EPERM)) {
    NewFile made(directory, name, false);
    bool may_not = false;
    ErrorNumber refusal =
        made.Make(bytes, old, false, wait, bytes_written, &may_not);
    if (refusal == ErrorNumber::kNone && (may_not || !made.RenameOver())) {
      refusal = ErrorNumberOf(may_not ? EACCES : errno, HostCall::kCreate);
    }
    return refusal;
  }
  if (fd < 0) return ErrorNumberOf(errno, HostCall::kOpen);
  struct stat status;
  ErrorNumber refusal = ErrorNumber::kNone;
  if (fstat(fd, &status) != 0) {
    refusal = ErrorNumberOf(errno, HostCall::kOther);
  } else if (IdentityOf(status) != IdentityOf(*old) ||
             (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    // Changed since it was looked at, or read-only for everyone.
    refusal = ErrorNumber::kAccessRefused;
  } else {
    refusal = WriteOver(fd, status.st_size, bytes, wait, bytes_written);
  }
  if (close(fd) != 0 && errno != EINTR && refusal == ErrorNumber::kNone) {
    refusal = ErrorNumberOf(errno, HostCall::kWrite);
  }
  return refusal;
}

}  // namespace

ErrorNumber ReplaceInDirectory(int directory, const std::string& name,
                               std::string_view bytes,
                               std::chrono::milliseconds wait,
                               const HeldFile* held,
                               std::size_t* bytes_written) {
  *bytes_written = 0;
  // The run holds the file, so what the name led to then is still there.
  struct stat old;
  bool has_old = true;
  if (held != nullptr && held->found != nullptr) {
    old = *held->found;
  } else if (fstatat(directory, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return ErrorNumberOf(errno, HostCall::kOpen);
    has_old = false;
  }
  if (has_old && held == nullptr &&
      (S_ISFIFO(old.st_mode) || S_ISCHR(old.st_mode))) {
    bool was_written = false;
    const ErrorNumber refusal =
        WriteDevice(directory, name, bytes, wait, &was_written, &old);
    if (was_written || refusal != ErrorNumber::kNone) {
      if (was_written) *bytes_written = bytes.size();
      return refusal;
    }
  }
  // A block device, a socket: nothing a list belongs in.
  if (has_old && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
    return ErrorNumber::kAccessRefused;
  }
  const struct stat* file = has_old && S_ISREG(old.st_mode) ? &old : nullptr;
  // The file held is the one the run judged; a name that leads elsewhere
  // by now is not replaced.
  if (held != nullptr &&
      (file == nullptr || IdentityOf(old) != held->identity)) {
    struct stat status;
    if (fstat(held->fd, &status) != 0) {
      return ErrorNumberOf(errno, HostCall::kOther);
    }
    return WriteOver(held->fd, status.st_size, bytes, wait, bytes_written);
  }
  // Another name of the same file would keep the old text.
  if (file == nullptr || file->st_nlink == 1) {
    NewFile made(directory, name, held != nullptr);
    bool may_not = false;
    const ErrorNumber refusal =
        made.Make(bytes, file, true, wait, bytes_written, &may_not);
    if (refusal != ErrorNumber::kNone) return refusal;
    if (!may_not && made.RenameOver()) return ErrorNumber::kNone;
    // The directory's sticky bit may keep the run from renaming over
    // another user's file; anything else is a failure.
    if (!may_not && errno != EACCES && errno != EPERM) {
      return ErrorNumberOf(errno, HostCall::kCreate);
    }
  }
  return ReplaceInPlace(directory, name, bytes, wait, file, held,
                        bytes_written);
}

}  // namespace platform
