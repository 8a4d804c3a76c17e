#include "platform/host/host_replace_whole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_io.h"
#include "platform/host/host_process.h"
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

ErrorNumber WriteAndSync(int fd, std::string_view bytes,
                         std::chrono::milliseconds wait) {
  if (WriteAll(fd, bytes, wait) != bytes.size()) {
    return errno == 0 ? ErrorNumber::kDiskFull
                      : ErrorNumberOf(errno, HostCall::kWrite);
  }
  return fdatasync(fd) == 0 ? ErrorNumber::kNone
                            : ErrorNumberOf(errno, HostCall::kWrite);
}

// A pipe or a character device is written where it is: renamed over, it
// would be gone (root may rename over a device node).  Sets *was_written
// when it was one; when the name opened something else by then, *found is
// what that is, for it to be replaced whole.
ErrorNumber WriteInPlace(int directory, const std::string& name,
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
    if (WriteAll(fd, bytes, wait) != bytes.size()) {
      refusal = errno == 0 ? ErrorNumber::kDiskFull
                           : ErrorNumberOf(errno, HostCall::kWrite);
    }
  }
  if (close(fd) != 0 && errno != EINTR && refusal == ErrorNumber::kNone) {
    refusal = ErrorNumberOf(errno, HostCall::kWrite);
  }
  return refusal;
}

std::string TemporaryName(const std::string& name, int attempt) {
  return "." + name + ".tolv-" + std::to_string(getpid()) + "-" +
         std::to_string(attempt);
}

// The old file's mode, and its owner and group where the run's user may
// give them (root may; a user only its own user and a group it is in), so
// that whoever read it still may.  The owner first, as a chown may clear
// mode bits; set-id bits are not taken.
void TakeAttributes(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
      fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // The run's own group, then: it may not give this one.
  }
  if (fchmod(fd, old.st_mode & 0777) != 0) {
    // A new file of its own: the run may always change its mode.
  }
}

// A new name: 0644 less the umask, but never read-only to its owner,
// whatever the umask.
void KeepOwnersWrite(int fd) {
  struct stat status;
  if (fstat(fd, &status) == 0 && (status.st_mode & S_IWUSR) == 0) {
    fchmod(fd, (status.st_mode & 07777) | S_IWUSR);
  }
}

// The new file, written, synced and given the old one's attributes,
// under a temporary name in `directory` (*temporary), with the signals
// held (*held) from the moment that name exists.  Unnamed until then
// where the file system can make such a file: a run killed before leaves
// nothing.  *can_be_unnamed false: it can't, and nothing was made.
ErrorNumber MakeUnnamed(int directory, const std::string& name,
                        std::string_view bytes, const struct stat* old,
                        std::chrono::milliseconds wait,
                        std::optional<TerminatingSignalsHeld>* held,
                        std::string* temporary, bool* can_be_unnamed) {
  const int fd = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    *can_be_unnamed = errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL;
    return *can_be_unnamed ? ErrorNumberOf(errno, HostCall::kCreate)
                           : ErrorNumber::kNone;
  }
  ErrorNumber refusal = WriteAndSync(fd, bytes, wait);
  if (refusal == ErrorNumber::kNone) {
    old != nullptr ? TakeAttributes(fd, *old) : KeepOwnersWrite(fd);
    // Named through its descriptor where the run may (root), otherwise
    // through /proc; where neither can be, it is made again with a name.
    held->emplace();
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100 && temporary->empty(); ++attempt) {
      const std::string name_tried = TemporaryName(name, attempt);
      if (linkat(fd, "", directory, name_tried.c_str(), AT_EMPTY_PATH) == 0 ||
          linkat(AT_FDCWD, proc.c_str(), directory, name_tried.c_str(),
                 AT_SYMLINK_FOLLOW) == 0) {
        *temporary = name_tried;
      } else if (errno != EEXIST) {
        *can_be_unnamed = false;
        break;
      }
    }
    if (temporary->empty()) held->reset();
  }
  close(fd);
  return *can_be_unnamed ? refusal : ErrorNumber::kNone;
}

// The same, named from the start: O_EXCL, so that a name that someone put
// there is never written through.
ErrorNumber MakeNamed(int directory, const std::string& name,
                      std::string_view bytes, const struct stat* old,
                      std::chrono::milliseconds wait,
                      std::optional<TerminatingSignalsHeld>* held,
                      std::string* temporary) {
  held->emplace();
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    *temporary = TemporaryName(name, attempt);
    fd = openat(directory, temporary->c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    temporary->clear();
    return ErrorNumberOf(errno, HostCall::kCreate);
  }
  ErrorNumber refusal = WriteAndSync(fd, bytes, wait);
  if (refusal == ErrorNumber::kNone) {
    old != nullptr ? TakeAttributes(fd, *old) : KeepOwnersWrite(fd);
  }
  if (close(fd) != 0 && errno != EINTR && refusal == ErrorNumber::kNone) {
    refusal = ErrorNumberOf(errno, HostCall::kWrite);
  }
  return refusal;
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
    if (fstat(fd, &status) == 0) target->host.directory = IdentityOf(status);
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

ErrorNumber ReplaceInDirectory(int directory, const std::string& name,
                               std::string_view bytes,
                               std::chrono::milliseconds wait) {
  struct stat old;
  const bool has_old =
      fstatat(directory, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!has_old && errno != ENOENT) return ErrorNumberOf(errno, HostCall::kOpen);
  if (has_old && (S_ISFIFO(old.st_mode) || S_ISCHR(old.st_mode))) {
    bool was_written = false;
    const ErrorNumber refusal =
        WriteInPlace(directory, name, bytes, wait, &was_written, &old);
    if (was_written || refusal != ErrorNumber::kNone) return refusal;
  }
  // A block device, a socket: nothing a list belongs in.
  if (has_old && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
    return ErrorNumber::kAccessRefused;
  }
  const struct stat* attributes =
      has_old && S_ISREG(old.st_mode) ? &old : nullptr;
  std::optional<TerminatingSignalsHeld> held;
  std::string temporary;
  bool can_be_unnamed = true;
  ErrorNumber refusal = MakeUnnamed(directory, name, bytes, attributes, wait,
                                    &held, &temporary, &can_be_unnamed);
  if (!can_be_unnamed) {
    refusal =
        MakeNamed(directory, name, bytes, attributes, wait, &held, &temporary);
  }
  if (refusal == ErrorNumber::kNone &&
      renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
    refusal = ErrorNumberOf(errno, HostCall::kCreate);
  }
  if (refusal != ErrorNumber::kNone && !temporary.empty()) {
    unlinkat(directory, temporary.c_str(), 0);
  }
  held.reset();
  // So that the new name is on the disk with the new file.
  if (refusal == ErrorNumber::kNone && fsync(directory) != 0) {
    refusal = ErrorNumberOf(errno, HostCall::kWrite);
  }
  return refusal;
}

}  // namespace platform
