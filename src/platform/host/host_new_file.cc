#include "platform/host/host_new_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host/host_errors.h"
#include "platform/host/host_io.h"

namespace platform {
namespace {

constexpr int kNames = 100;

std::string TemporaryName(const std::string& name, int number) {
  return "." + name + ".tolv-" + std::to_string(number);
}

bool IsRefusedHere(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// A name a killed run left: removed, once its file's flock shows that no
// live run has it.  True when the name may be tried again.
bool RemoveIfLeftOver(int directory, const std::string& temporary) {
  const int fd = openat(directory, temporary.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;  // gone meanwhile
  struct stat status;
  bool is_removed = false;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      flock(fd, LOCK_EX | LOCK_NB) == 0) {
    is_removed = unlinkat(directory, temporary.c_str(), 0) == 0;
  }
  close(fd);
  return is_removed;
}

}  // namespace

NewFile::~NewFile() {
  if (fd_ >= 0) close(fd_);
  if (!temporary_.empty()) unlinkat(directory_, temporary_.c_str(), 0);
}

int NewFile::OpenNamed() {
  held_.emplace();
  for (int number = 0; number < kNames; ++number) {
    const std::string tried = TemporaryName(name_, number);
    const int fd =
        openat(directory_, tried.c_str(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      temporary_ = tried;
      if (!is_held_alone_) flock(fd, LOCK_EX);
      return fd;
    }
    if (errno != EEXIST) return -1;
    if (RemoveIfLeftOver(directory_, tried)) --number;
  }
  errno = EEXIST;
  return -1;
}

bool NewFile::Name() {
  // Held by its flock from before it has a name, so that no other run
  // takes it for a leftover.
  if (!is_held_alone_ && flock(fd_, LOCK_EX) != 0) return false;
  held_.emplace();
  const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
  for (int number = 0; number < kNames; ++number) {
    const std::string tried = TemporaryName(name_, number);
    // Through its descriptor where the run may (root), through /proc
    // otherwise.
    if (linkat(fd_, "", directory_, tried.c_str(), AT_EMPTY_PATH) == 0 ||
        (errno != EEXIST && linkat(AT_FDCWD, proc.c_str(), directory_,
                                   tried.c_str(), AT_SYMLINK_FOLLOW) == 0)) {
      temporary_ = tried;
      return true;
    }
    if (errno != EEXIST) return false;
    if (RemoveIfLeftOver(directory_, tried)) --number;
  }
  errno = EEXIST;
  return false;
}

ErrorNumber NewFile::Make(std::string_view bytes, const struct stat* old,
                          bool must_keep_owner, std::chrono::milliseconds wait,
                          std::size_t* bytes_written, bool* may_not) {
  *bytes_written = 0;
  *may_not = false;
  fd_ = openat(directory_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  const bool is_unnamed = fd_ >= 0;
  if (!is_unnamed &&
      (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    fd_ = OpenNamed();
  }
  if (fd_ < 0) {
    *may_not = IsRefusedHere(errno);
    return *may_not ? ErrorNumber::kNone
                    : ErrorNumberOf(errno, HostCall::kCreate);
  }
  // The owner first, as a chown may clear mode bits; set-id bits are not
  // taken.  Root may give any owner, a user only its own and a group it
  // is in.
  if (old != nullptr) {
    if (fchown(fd_, old->st_uid, old->st_gid) != 0) {
      if (must_keep_owner) {
        *may_not = true;
        return ErrorNumber::kNone;
      }
      // The group alone, where the run's user is in it.
      if (fchown(fd_, static_cast<uid_t>(-1), old->st_gid) != 0) {
        // The run's own group, then, which the run warns of
        // (ReplaceTarget::group_warning).
      }
    }
    if (fchmod(fd_, old->st_mode & 0777) != 0) {
      // A new file of its own: the run may always change its mode.
    }
  } else if (struct stat made;
             fstat(fd_, &made) == 0 && (made.st_mode & S_IWUSR) == 0) {
    // A new name, never read-only to its owner whatever the umask: the
    // next run would refuse it.
    fchmod(fd_, (made.st_mode & 07777) | S_IWUSR);
  }
  *bytes_written = WriteAll(fd_, bytes, wait);
  if (*bytes_written != bytes.size()) {
    return ShortWriteRefusal();
  }
  if (is_unnamed && !Name()) return ErrorNumberOf(errno, HostCall::kCreate);
  return ErrorNumber::kNone;
}

bool NewFile::RenameOver() {
  if (renameat(directory_, temporary_.c_str(), directory_, name_.c_str()) !=
      0) {
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace platform
