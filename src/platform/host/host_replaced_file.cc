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

bool IsDevice(const struct stat& status) {
  return S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
}

// A file system without a free inode, or a directory without room for a
// name, is a full disk to the sysop, though no write was cut short.
std::string NoRoomWords(const std::string& path) {
  return "there is no room for a new file beside " + path +
         " (its file system has no free inodes, or the directory is full)";
}

// What the plan is decided from.
struct Found {
  int directory = -1;
  int file = -1;  // open for reading, where it is a disk file
  const struct stat* status = nullptr;  // null: missing
  const Attributes* attributes = nullptr;
  bool may_write = false;
  std::string_view start;  // what it begins with
};

ReplaceFacts FactsOf(Acting& acting, ReplacedUse use, const Found& found,
                     const struct stat& directory, bool may_make_files) {
  ReplaceFacts facts;
  facts.refuses_read_only = use == ReplacedUse::kDisplayFile;
  facts.may_lose_owner = use == ReplacedUse::kJsonList;
  facts.may_make_files = may_make_files;
  if (found.status == nullptr) return facts;
  const struct stat& status = *found.status;
  if (S_ISDIR(status.st_mode)) {
    facts.kind = ReplaceFacts::Kind::kDirectory;
    return facts;
  }
  if (IsDevice(status)) {
    facts.kind = ReplaceFacts::Kind::kDevice;
    return facts;
  }
  if (!S_ISREG(status.st_mode)) {
    facts.kind = ReplaceFacts::Kind::kOther;
    return facts;
  }
  facts.kind = ReplaceFacts::Kind::kDiskFile;
  facts.has_write_bits = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  facts.may_be_written = found.may_write;
  facts.links = static_cast<std::uint64_t>(status.st_nlink);
  const auto owner = static_cast<unsigned>(status.st_uid);
  const auto group = static_cast<unsigned>(status.st_gid);
  // A new file gets the run's user, and the directory's group where it is
  // set-group-ID, the run's own otherwise.
  const unsigned new_group = (directory.st_mode & S_ISGID) != 0
                                 ? static_cast<unsigned>(directory.st_gid)
                                 : acting.group;
  facts.keeps_owner = owner == acting.user && group == new_group;
  facts.may_give_owner = acting.is_root() || owner == acting.user;
  facts.may_give_group = acting.is_root() || acting.IsIn(group);
  facts.has_attributes = found.attributes->any();
  facts.may_carry_attributes = found.attributes->may_carry;
  facts.sticky_keeps_it = (directory.st_mode & S_ISVTX) != 0 &&
                          !acting.is_root() && owner != acting.user &&
                          directory.st_uid != acting.user;
  return facts;
}

// Reads what a disk file begins with, as far as `test` looks; false where
// it can't be read.
bool ReadStart(int fd, const struct stat& status, const ContentTest& test,
               std::string* start) {
  start->assign(std::min<std::size_t>(test.bytes,
                                      static_cast<std::size_t>(status.st_size)),
                '\0');
  std::size_t got = 0;
  while (got < start->size()) {
    const ssize_t count = pread(fd, start->data() + got, start->size() - got,
                                static_cast<off_t>(got));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  start->resize(got);
  return true;
}

ReplaceFacts::Content ContentOf(const struct stat& status,
                                std::string_view start,
                                const ContentTest& test) {
  if (status.st_size == 0) return ReplaceFacts::Content::kEmpty;
  return test.holds_a_list(start, static_cast<std::int64_t>(status.st_size))
             ? ReplaceFacts::Content::kList
             : ReplaceFacts::Content::kSomethingElse;
}

void DescribeFound(const std::string& path, const struct stat* status,
                   const struct stat& directory, HostPath* found) {
  *found = HostPath();
  found->path = path;
  found->directory = IdentityOf(directory);
  if (status == nullptr) return;
  found->exists = true;
  found->is_disk_file = S_ISREG(status->st_mode);
  found->is_directory = S_ISDIR(status->st_mode);
  if (found->is_disk_file) found->length = status->st_size;
  found->identity = IdentityOf(*status);
}

// By the directory's permission bits: its owner's, its group's or
// everyone's, as the run is one of them.  A directory whose ACL says
// otherwise is found so when the new file can't be made, and the file is
// then written in place.
bool MayMakeFiles(Acting& acting, const struct stat& directory) {
  if (acting.is_root()) return true;
  const mode_t mode = directory.st_mode;
  if (directory.st_uid == acting.user) {
    return (mode & S_IWUSR) != 0 && (mode & S_IXUSR) != 0;
  }
  if (acting.IsIn(static_cast<unsigned>(directory.st_gid))) {
    return (mode & S_IWGRP) != 0 && (mode & S_IXGRP) != 0;
  }
  return (mode & S_IWOTH) != 0 && (mode & S_IXOTH) != 0;
}

// The group a new file of the run's own can't be given, and what to do.
std::string WarningOf(const ReplaceFinding& finding, const struct stat& old,
                      const Acting& acting) {
  if (!finding.plan.loses_group) return {};
  const std::string user = UserName(acting.user);
  const std::string group = GroupName(static_cast<unsigned>(old.st_gid));
  return finding.found.path + " has group " + group + ", which " + user +
         " is not in, so the list written there has " + user +
         "'s own group: make " + user + " a member of " + group +
         ", or give the file a mode others may read (chmod o+r)";
}

OpenHow HowToReach() {
  OpenHow how;
  how.keeps_directory = true;
  how.is_only_looked_at = true;
  how.is_to_be_made = true;
  return how;
}

}  // namespace

Refusal HostReplacedFile::Open(Acting& acting, const HostPath& name,
                               const ContentTest& test, ReplacedUse use,
                               std::chrono::milliseconds wait,
                               std::unique_ptr<ReplacedFile>* file) {
  if (name.refusal != ErrorNumber::kNone) return {name.refusal, {}};
  Reached reached;
  if (Refusal refusal =
          Reach(acting, name.judged_path(), HowToReach(), &reached);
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
  const struct stat& directory = directory_status_;
  const bool exists = status_.st_mode != 0;
  Found found;
  found.directory = directory_.get();
  found.file = file_.get();
  found.status = exists ? &status_ : nullptr;
  found.may_write = may_write_;
  std::string start;
  attributes_ = {};
  if (exists && S_ISREG(status_.st_mode)) {
    if (!ReadStart(file_.get(), status_, test_, &start)) {
      return {ErrorNumberOf(errno, HostCall::kOpen), {}};
    }
    attributes_ =
        AttributesOf(file_.get(), statx_attributes_, acting_.is_root());
  }
  found.attributes = &attributes_;
  ReplaceFacts facts =
      FactsOf(acting_, use_, found, directory,
              directory_.is_open() && MayMakeFiles(acting_, directory));
  facts.is_mount_point = (statx_attributes_ & STATX_ATTR_MOUNT_ROOT) != 0;
  if (facts.kind == ReplaceFacts::Kind::kDiskFile) {
    facts.content = ContentOf(status_, start, test_);
  }
  const std::string path = finding_.found.path;
  DescribeFound(path, found.status, directory, &finding_.found);
  finding_.plan = DecideReplacement(facts);
  finding_.start = std::move(start);
  finding_.warning = WarningOf(finding_, status_, acting_);
  return {};
}

Refusal HostReplacedFile::Plan(Acting& acting, const HostPath& name,
                               const ContentTest& test, ReplacedUse use,
                               ReplaceFinding* finding) {
  if (name.refusal != ErrorNumber::kNone) return {name.refusal, {}};
  Reached reached;
  if (Refusal refusal =
          Reach(acting, name.judged_path(), HowToReach(), &reached);
      refusal.is_refused()) {
    return refusal;
  }
  struct stat directory;
  if (fstat(reached.directory.get(), &directory) != 0) {
    return {ErrorNumberOf(errno, HostCall::kPath), {}};
  }
  Found found_there;
  found_there.directory = reached.directory.get();
  found_there.status = reached.exists ? &reached.status : nullptr;
  Attributes attributes;
  found_there.attributes = &attributes;
  std::string start;
  Descriptor file;
  if (reached.exists && S_ISREG(reached.status.st_mode)) {
    file.Reset(OpenThereAs(reached.directory.get(), reached.name, O_RDONLY));
    if (!file.is_open() ||
        !ReadStart(file.get(), reached.status, test, &start)) {
      return {ErrorNumberOf(errno, HostCall::kOpen), {}};
    }
    attributes = AttributesOf(file.get(), 0, acting.is_root());
  }
  found_there.may_write =
      reached.exists && faccessat(reached.directory.get(), reached.name.c_str(),
                                  W_OK, AT_EACCESS) == 0;
  ReplaceFacts facts = FactsOf(acting, use, found_there, directory,
                               MayMakeFiles(acting, directory));
  if (facts.kind == ReplaceFacts::Kind::kDiskFile) {
    facts.content = ContentOf(reached.status, start, test);
    struct statx described;
    facts.is_mount_point =
        statx(file.get(), "", AT_EMPTY_PATH, 0, &described) == 0 &&
        (described.stx_attributes & described.stx_attributes_mask &
         STATX_ATTR_MOUNT_ROOT) != 0;
  }
  DescribeFound(reached.path, found_there.status, directory, &finding->found);
  finding->plan = DecideReplacement(facts);
  finding->start = std::move(start);
  finding->warning = WarningOf(*finding, reached.status, acting);
  return {};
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
      return {ErrorNumber::kAccessRefused,
              std::string(WhyWords(finding_.plan.why))};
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
  if (is_rename) {
    // The owner first, as a chown may clear mode bits; set-id bits are not
    // taken.  Root may give any owner, a user only its own and a group it
    // is in; what it may not give stays its own (warned of).
    if (finding_.plan.sets_owner &&
        fchown(made, status_.st_uid, status_.st_gid) != 0 &&
        fchown(made, static_cast<uid_t>(-1), status_.st_gid) != 0) {
      // The run's own group, then (ReplacePlan::loses_group).
    }
    // The umask may have taken bits of the mode asked for.
    if (fchmod(made, status_.st_mode & 0777) != 0) {
      // A new file of its own: the run may always change its mode.
    }
    if (finding_.plan.carries_attributes &&
        !CarryAttributes(file_.get(), made, attributes_)) {
      return InPlaceInstead(
          ReplacePlan::Why::kAttributes,
          {ErrorNumber::kAccessRefused,
           std::string(WhyWords(ReplacePlan::Why::kAttributes))},
          bytes_written);
    }
  } else if (struct stat status;
             fstat(made, &status) == 0 && (status.st_mode & S_IWUSR) == 0) {
    // A new name, never read-only to its owner whatever the umask: the
    // next run would refuse it.
    fchmod(made, (status.st_mode & 07777) | S_IWUSR);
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
      return {ErrorNumber::kAccessRefused,
              std::string(WhyWords(finding_.plan.why))};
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
