#include "platform/host/host_replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_io.h"
#include "platform/host/host_lock.h"
#include "platform/host/host_replace_finding.h"
#include "platform/host/host_write_over.h"
#include "platform/trust/host_accounts.h"

namespace platform {
namespace {

constexpr int kEveryOpen = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

int OpenThereAs(int directory, const std::string& name, int flags) {
  int fd;
  do {
    fd = openat(directory, name.c_str(), flags | kEveryOpen, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool IsRefusedHere(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

bool HasNoRoom(int error) { return error == ENOSPC || error == EDQUOT; }

// The refusal of a plan that refuses for `why`: the content is kept.
Refusal Refused(ReplacePlan::Why why) {
  return {ErrorNumber::kAccessRefused, std::string(WhyWords(why))};
}

// A file system without a free inode, or a directory without room for a
// name, is a full disk to the sysop, though no write was cut short.
std::string NoRoomWords(const std::string& path) {
  return "there is no room for a new file beside " + path +
         " (its file system has no free inodes, or the directory is full)";
}

}  // namespace

Refusal HostReplacedFile::Open(Acting& acting, const HostPath& name,
                               const ContentTest& test, ReplacedUse use,
                               std::chrono::milliseconds wait,
                               std::unique_ptr<ReplacedFile>* file) {
  Reached reached;
  if (Refusal refusal = ReachReplaced(acting, name, &reached);
      refusal.is_refused()) {
    return refusal;
  }
  std::unique_ptr<HostReplacedFile> opened(
      new HostReplacedFile(acting, test, use, wait));
  opened->directory_ = std::move(reached.directory);
  opened->name_ = reached.name;
  opened->path_ = reached.path;
  opened->finding_.found.path = reached.path;
  if (reached.has_directory_status) {
    opened->directory_status_ = reached.directory_status;
  } else if (fstat(opened->directory_.get(), &opened->directory_status_) != 0) {
    return {ErrorNumberOf(errno, HostCall::kPath), {}};
  }
  // What the gate found there is what is opened now.
  if (Refusal refusal = opened->OpenThere(
          reached.exists ? &reached.status : nullptr, !reached.exists);
      refusal.is_refused()) {
    return refusal;
  }
  opened->status_at_open_ = opened->status_;
  *file = std::move(opened);
  return {};
}

Refusal HostReplacedFile::OpenThere(const struct stat* found, bool is_missing) {
  file_.Reset();
  may_write_ = false;
  struct stat status;
  if (found != nullptr) {
    status = *found;
  } else if (!is_missing && fstatat(At(), There().c_str(), &status,
                                    AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return {ErrorNumberOf(errno, HostCall::kOpen), {}};
    is_missing = true;
  }
  if (!is_missing) {
    int fd = -1;
    const int flags = S_ISREG(status.st_mode) ? O_RDWR
                      : IsDevice(status)      ? O_WRONLY
                                              : -1;
    if (flags >= 0) {
      fd = OpenThereAs(At(), There(), flags);
      // The last descriptor goes to the file, not to its directory: it is
      // then written in place.
      if (fd < 0 && (errno == EMFILE || errno == ENFILE) &&
          directory_.is_open()) {
        directory_.Reset();
        fd = OpenThereAs(At(), There(), flags);
      }
      may_write_ = fd >= 0;
      // Opened without waiting: a pipe that nothing reads is refused now.
      if (fd < 0 && flags == O_RDWR && IsRefusedHere(errno)) {
        fd = OpenThereAs(At(), There(), O_RDONLY);
      }
    }
    if (fd < 0 && (S_ISREG(status.st_mode) || IsDevice(status))) {
      if (errno == ELOOP) {
        return {ErrorNumber::kAccessRefused, ChangedWords(finding_.found.path)};
      }
      return {ErrorNumberOf(errno, HostCall::kOpen), {}};
    }
    file_.Reset(fd);
    // What the plan looks at is what was opened, and what statx tells of
    // it beyond a stat: a bind mount, the attributes chattr sets.
    statx_attributes_ = 0;
    if (file_.is_open()) {
      const mode_t was = status.st_mode & S_IFMT;
      if (!DescribeOpen(fd, &status, &statx_attributes_)) {
        return {ErrorNumberOf(errno, HostCall::kOther), {}};
      }
      if ((status.st_mode & S_IFMT) != was) {
        return {ErrorNumber::kAccessRefused, ChangedWords(finding_.found.path)};
      }
    }
    status_ = status;
  } else {
    status_ = {};
    status_.st_mode = 0;
  }
  return Decide();
}

Refusal HostReplacedFile::Decide() {
  FoundThere there;
  there.directory = &directory_status_;
  there.may_make_files =
      directory_.is_open() && MayMakeFiles(acting_, directory_status_);
  there.status = status_.st_mode != 0 ? &status_ : nullptr;
  there.file = file_.get();
  there.statx_attributes = statx_attributes_;
  there.may_write = may_write_;
  const std::string path = finding_.found.path;
  return FindReplacement(acting_, use_, test_, there, path, &finding_,
                         &attributes_);
}

Refusal HostReplacedFile::Create() {
  if (finding_.plan.action != ReplacePlan::Action::kMake) return {};
  int fd = OpenThereAs(At(), There(), O_RDWR | O_CREAT | O_EXCL);
  if (fd < 0 && errno == EEXIST) {
    // Another run made it meanwhile: taken as it is found, for turns.
    return OpenThere(nullptr, false);
  }
  if (fd < 0) {
    return HasNoRoom(errno)
               ? Refusal{ErrorNumber::kDiskFull,
                         NoRoomWords(finding_.found.path)}
               : Refusal{ErrorNumberOf(errno, HostCall::kCreate), {}};
  }
  file_.Reset(fd);
  may_write_ = true;
  struct stat status;
  if (fstat(fd, &status) != 0) {
    return {ErrorNumberOf(errno, HostCall::kOther), {}};
  }
  // Whatever the umask, a file the run made stays writable by its owner:
  // the next run would refuse one that no one may write.
  if ((status.st_mode & S_IWUSR) == 0 &&
      fchmod(fd, (status.st_mode & 07777) | S_IWUSR) == 0) {
    status.st_mode |= S_IWUSR;
  }
  status_ = status;
  statx_attributes_ = 0;
  const Refusal refusal = Decide();
  status_at_open_ = status_;
  return refusal;
}

Refusal HostReplacedFile::Hold(bool* has_changed) {
  *has_changed = false;
  if (!file_.is_open() || !S_ISREG(status_.st_mode)) {
    if (!signals_held_) signals_held_.emplace();
    return {};
  }
  // A run that replaced the file while this one waited for it leaves the
  // name to a new file, which is the one to hold, so that the runs stay in
  // turn.
  const auto deadline = std::chrono::steady_clock::now() + wait_;
  for (;;) {
    if (const ErrorNumber refusal =
            HoldExclusively(file_.get(), TimeLeft(deadline));
        refusal != ErrorNumber::kNone) {
      return {refusal, {}};
    }
    struct stat now;
    if (fstatat(At(), There().c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
        IdentityOf(now) == IdentityOf(status_)) {
      break;
    }
    if (!S_ISREG(now.st_mode)) {
      return {ErrorNumber::kAccessRefused, ChangedWords(finding_.found.path)};
    }
    if (Refusal refusal = OpenThere(&now, false); refusal.is_refused()) {
      return refusal;
    }
  }
  const struct stat& then = status_at_open_;
  *has_changed = IdentityOf(status_) != IdentityOf(then) ||
                 status_.st_size != then.st_size ||
                 status_.st_mtim.tv_sec != then.st_mtim.tv_sec ||
                 status_.st_mtim.tv_nsec != then.st_mtim.tv_nsec ||
                 status_.st_ctim.tv_sec != then.st_ctim.tv_sec ||
                 status_.st_ctim.tv_nsec != then.st_ctim.tv_nsec;
  if (!signals_held_) signals_held_.emplace();
  return {};
}

Refusal HostReplacedFile::PrepareInPlace(std::size_t* bytes_written) {
  return {ReserveRoom(file_.get(), static_cast<std::int64_t>(status_.st_size),
                      static_cast<std::int64_t>(bytes_.size()), bytes_written),
          {}};
}

Refusal HostReplacedFile::InPlaceInstead(ReplacePlan::Why why,
                                         const Refusal& refusal,
                                         std::size_t* bytes_written) {
  if (!may_write_ || !S_ISREG(status_.st_mode)) return refusal;
  new_file_.reset();
  finding_.plan.action = ReplacePlan::Action::kInPlace;
  finding_.plan.why = why;
  return PrepareInPlace(bytes_written);
}

Refusal HostReplacedFile::Prepare(std::string_view bytes,
                                  std::size_t* bytes_written) {
  *bytes_written = 0;
  // From here until the close a kill lands before the old file is touched
  // or after the new one is whole.
  if (!signals_held_) signals_held_.emplace();
  bytes_.assign(bytes);
  using Action = ReplacePlan::Action;
  switch (finding_.plan.action) {
    case Action::kRefuse:
      return Refused(finding_.plan.why);
    case Action::kDevice:
      return {};
    case Action::kInPlace:
      return PrepareInPlace(bytes_written);
    case Action::kMake:
    case Action::kRename:
      break;
  }
  const bool is_rename = finding_.plan.action == Action::kRename;
  new_file_.emplace(directory_.get(), name_, acting_.user,
                    use_ == ReplacedUse::kJsonList);
  const unsigned mode =
      is_rename ? static_cast<unsigned>(status_.st_mode & 0777) : 0666;
  if (!new_file_->Make(mode)) {
    const int error = errno;
    if (HasNoRoom(error)) {
      return InPlaceInstead(
          ReplacePlan::Why::kDirectoryClosed,
          {ErrorNumber::kDiskFull, NoRoomWords(finding_.found.path)},
          bytes_written);
    }
    const Refusal refusal{ErrorNumberOf(error, HostCall::kCreate), {}};
    return IsRefusedHere(error)
               ? InPlaceInstead(ReplacePlan::Why::kDirectoryClosed, refusal,
                                bytes_written)
               : refusal;
  }
  const int made = new_file_->fd();
  if (!new_file_->Take(is_rename ? &status_ : nullptr, finding_.plan.sets_owner,
                       finding_.plan.carries_attributes ? file_.get() : -1,
                       attributes_)) {
    return InPlaceInstead(ReplacePlan::Why::kAttributes,
                          Refused(ReplacePlan::Why::kAttributes),
                          bytes_written);
  }
  *bytes_written = WriteAll(made, bytes, wait_);
  if (*bytes_written != bytes.size()) return {ShortWriteRefusal(), {}};
  return {};
}

Refusal HostReplacedFile::Commit(std::size_t* bytes_written) {
  *bytes_written = 0;
  using Action = ReplacePlan::Action;
  switch (finding_.plan.action) {
    case Action::kRefuse:
      return Refused(finding_.plan.why);
    case Action::kDevice:
      // A short write leaves its bytes; errno tells why it stopped.
      *bytes_written = WriteAll(file_.get(), bytes_, wait_);
      if (*bytes_written == bytes_.size()) return {};
      return {ShortWriteRefusal(), {}};
    case Action::kInPlace:
      return {WriteOver(file_.get(), bytes_, wait_, bytes_written), {}};
    case Action::kMake:
    case Action::kRename:
      break;
  }
  *bytes_written = bytes_.size();
  if (!new_file_ || !new_file_->is_made()) {
    return {ErrorNumber::kBadRequest, {}};
  }
  const bool is_new_name = finding_.plan.action == Action::kMake;
  if (new_file_->RenameOver(is_new_name)) return {};
  int error = errno;
  // A name made meanwhile (by another run: no file is held to wait for) is
  // replaced where it holds a list, as a file found there at the open is.
  if (is_new_name && (error == EEXIST || error == EINVAL)) {
    if (Refusal refusal = OpenThere(nullptr, false); refusal.is_refused()) {
      return refusal;
    }
    if (finding_.plan.action == Action::kRename && new_file_->RenameOver())
      return {};
    if (finding_.plan.action != Action::kRename) {
      return {ErrorNumber::kAccessRefused, ChangedWords(finding_.found.path)};
    }
    error = errno;
  }
  // A mount point, another file system, or a sticky directory's refusal:
  // the file is written where it is, where it may be.
  if (error == EBUSY || error == EXDEV || IsRefusedHere(error)) {
    const Refusal refusal = InPlaceInstead(
        error == EBUSY || error == EXDEV ? ReplacePlan::Why::kMountPoint
                                         : ReplacePlan::Why::kStickyDirectory,
        {ErrorNumberOf(error, HostCall::kCreate), {}}, bytes_written);
    if (refusal.is_refused() || finding_.plan.action != Action::kInPlace) {
      return refusal;
    }
    return {WriteOver(file_.get(), bytes_, wait_, bytes_written), {}};
  }
  *bytes_written = 0;
  return {ErrorNumberOf(error, HostCall::kCreate), {}};
}

ErrorNumber HostReplacedFile::Close() {
  new_file_.reset();
  directory_.Reset();
  // Not retried on EINTR: Linux has let go of the descriptor by then.  The
  // close also lets go of the hold.
  const int fd = file_.Release();
  const bool is_closed = fd < 0 || close(fd) == 0 || errno == EINTR;
  const int close_error = errno;
  signals_held_.reset();
  return is_closed ? ErrorNumber::kNone
                   : ErrorNumberOf(close_error, HostCall::kOther);
}

}  // namespace platform
