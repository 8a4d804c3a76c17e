#include "platform/host/host_gate.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_link_walk.h"
#include "platform/trust/host_accounts.h"
#include "platform/trust/host_trust.h"
#include "platform/trust/path_trust.h"

namespace platform {
namespace {

// Every open of the gate: no terminal becomes the run's, no pipe or device
// keeps the open waiting, no descriptor is handed to a program started
// later.
constexpr int kEveryOpen = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

template <typename Call>
int Retrying(Call call) {
  int fd;
  do {
    fd = call();
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The kernel's own walk, refusing every symbolic link on the way (ELOOP);
// ENOSYS where the kernel is older than openat2.
int OpenWithoutLinks(int directory, const char* path, int flags) {
  open_how how = {};
  how.flags = static_cast<unsigned long long>(flags);
  how.mode = (flags & O_CREAT) != 0 ? 0666 : 0;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  return Retrying([&] {
    return static_cast<int>(
        syscall(SYS_openat2, directory, path, &how, sizeof how));
  });
}

int OpenAt(int directory, const char* path, int flags) {
  return Retrying([&] { return openat(directory, path, flags, 0666); });
}

struct Split {
  std::string directory;  // "." for a name alone, "/" for one below /
  std::string name;       // empty where the path ends in "/"
};

Split SplitPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool NamesADirectory(std::string_view name) {
  return name.empty() || name == "." || name == "..";
}

}  // namespace

bool DescribeOpen(int fd, struct stat* status, std::uint64_t* attributes) {
  struct statx found;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &found) != 0) {
    return false;
  }
  *attributes = found.stx_attributes & found.stx_attributes_mask;
  *status = {};
  status->st_dev = makedev(found.stx_dev_major, found.stx_dev_minor);
  status->st_ino = found.stx_ino;
  status->st_mode = found.stx_mode;
  status->st_nlink = found.stx_nlink;
  status->st_uid = found.stx_uid;
  status->st_gid = found.stx_gid;
  status->st_size = static_cast<off_t>(found.stx_size);
  status->st_mtim = {static_cast<time_t>(found.stx_mtime.tv_sec),
                     static_cast<long>(found.stx_mtime.tv_nsec)};
  status->st_ctim = {static_cast<time_t>(found.stx_ctime.tv_sec),
                     static_cast<long>(found.stx_ctime.tv_nsec)};
  return true;
}

namespace {

std::string LinkedFileWords(const std::string& path, const Acting& acting) {
  return path +
         " has more than one name (a hard link) and lies in a directory "
         "that others may write, where anyone may have made that name" +
         (acting.stays_root
              ? ": a run as root takes no such file; give the node a "
                "directory of its own"
              : ", and it is not " + UserName(acting.user) +
                    "'s: give the node a directory of its own");
}

// Opens `name` in `directory` (AT_FDCWD with a whole path) as `how` says,
// without following a link there.
// *met_link, where given, is set when a link stands there (ELOOP).
Refusal OpenEnd(int directory, const std::string& name, const OpenHow& how,
                bool may_exist, Reached* reached, bool* met_link = nullptr) {
  if (how.is_only_looked_at) {
    if (fstatat(directory, name.c_str(), &reached->status,
                AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(reached->status.st_mode) && met_link != nullptr) {
        *met_link = true;
        return {ErrorNumber::kAccessRefused, {}};
      }
      reached->exists = true;
      return {};
    }
    if (errno == ENOENT) return {};
    return {ErrorNumberOf(errno, HostCall::kOpen), {}};
  }
  const int flags = how.flags | kEveryOpen | O_NOFOLLOW;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = may_exist ? OpenAt(directory, name.c_str(), flags) : -1;
    if (fd < 0 && (!may_exist || errno == ENOENT)) {
      if (!how.may_create) {
        if (how.is_to_be_made) return {};
        return {ErrorNumberOf(ENOENT, HostCall::kOpen), {}};
      }
      fd = OpenAt(directory, name.c_str(), flags | O_CREAT | O_EXCL);
      reached->was_created = fd >= 0;
      // A name another run took meanwhile is opened as it is found.
      if (fd < 0 && errno == EEXIST) {
        may_exist = true;
        continue;
      }
    }
    if (fd < 0) {
      if (errno == ELOOP) {
        if (met_link != nullptr) *met_link = true;
        return {ErrorNumber::kAccessRefused, ChangedWords(reached->path)};
      }
      return {ErrorNumberOf(
                  errno, how.may_create ? HostCall::kCreate : HostCall::kOpen),
              {}};
    }
    reached->file.Reset(fd);
    if (!DescribeOpen(fd, &reached->status, &reached->attributes)) {
      return {ErrorNumberOf(errno, HostCall::kOther), {}};
    }
    reached->exists = true;
    return {};
  }
  return {ErrorNumber::kAccessRefused, ChangedWords(reached->path)};
}

Refusal ReachAsRootAlone(Acting& acting, const std::string& path,
                         const OpenHow& how, Reached* reached) {
  const RootsPath walked =
      LookAlongForRoot(path, &acting.memo, how.may_create || how.is_to_be_made);
  if (walked.refusal != ErrorNumber::kNone) {
    return {walked.refusal, walked.words};
  }
  if (NamesADirectory(walked.end_name)) {
    return {ErrorNumber::kAccessRefused, {}};
  }
  if (walked.end_exists &&
      !MayTakeLinkedFile(0, walked.end_links, {0, walked.directory_mode}, 0,
                         true)) {
    return {ErrorNumber::kAccessRefused, LinkedFileWords(path, acting)};
  }
  // The path the walk reached has no link on it, and only root may rename
  // or replace a directory on it (the walk judged them so).
  const std::string directory =
      walked.directory_path.empty() ? "/" : walked.directory_path;
  reached->path = JoinPath(walked.directory_path, walked.end_name);
  reached->name = walked.end_name;
  // A probe asks of the directory too (may a file be made there?), as it
  // does of a user's run.
  if (how.keeps_directory || how.is_only_looked_at) {
    reached->directory.Reset(
        OpenAt(AT_FDCWD, directory.c_str(),
               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat& status = reached->directory_status;
    if (!reached->directory.is_open() ||
        fstat(reached->directory.get(), &status) != 0) {
      return {ErrorNumberOf(errno, HostCall::kPath), {}};
    }
    reached->has_directory_status = true;
    if (IdentityOf(status) != walked.directory) {
      return {ErrorNumber::kAccessRefused, ChangedWords(path)};
    }
  }
  const bool is_held = reached->directory.is_open();
  // What the walk looked at is what a look at the end would find.
  if (how.is_only_looked_at) {
    reached->exists = walked.end_exists;
    reached->status = walked.end_status;
    return {};
  }
  const Refusal refusal = OpenEnd(is_held ? reached->directory.get() : AT_FDCWD,
                                  is_held ? walked.end_name : reached->path,
                                  how, walked.end_exists, reached);
  if (refusal.is_refused()) return refusal;
  // The file opened is the one the walk judged, or one that root alone
  // made meanwhile (no one else may make names there); one that took its
  // place in between (another run replaced it whole) is walked to again.
  if (reached->exists && walked.end_exists &&
      IdentityOf(reached->status) != walked.end) {
    acting.memo.last_end.clear();  // looked at afresh
    const RootsPath again = LookAlongForRoot(path, &acting.memo);
    if (again.refusal != ErrorNumber::kNone || !again.end_exists ||
        again.end != IdentityOf(reached->status)) {
      return {ErrorNumber::kAccessRefused, ChangedWords(path)};
    }
  }
  if (reached->exists &&
      !MayTakeLinkedFile(0, reached->status.st_nlink,
                         {0, walked.directory_mode}, 0, true)) {
    return {ErrorNumber::kAccessRefused, LinkedFileWords(path, acting)};
  }
  return {};
}

Refusal ReachAsUser(Acting& acting, const std::string& path, const OpenHow& how,
                    Reached* reached) {
  const Split split = SplitPath(path);
  reached->path = path;
  reached->name = split.name;
  bool is_walked = acting.has_no_openat2;
  int directory = AT_FDCWD;
  std::string name = path;
  if (!is_walked && (how.keeps_directory || how.is_only_looked_at)) {
    if (NamesADirectory(split.name)) return {ErrorNumber::kAccessRefused, {}};
    reached->directory.Reset(OpenWithoutLinks(
        AT_FDCWD, split.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!reached->directory.is_open()) {
      if (errno == ENOSYS) acting.has_no_openat2 = true;
      if (errno != ELOOP && errno != ENOSYS) {
        return {ErrorNumberOf(errno, HostCall::kPath), {}};
      }
    } else {
      // A link at the end is judged by a walk.
      bool met_link = false;
      const Refusal refusal = OpenEnd(reached->directory.get(), split.name, how,
                                      true, reached, &met_link);
      if (!met_link) return refusal;
      reached->file.Reset();
      reached->directory.Reset();
    }
    is_walked = true;
  } else if (!is_walked) {
    // Opened at once where no link stands on the way.
    int flags = how.flags | kEveryOpen;
    int fd = OpenWithoutLinks(AT_FDCWD, path.c_str(), flags);
    if (fd < 0 && errno == ENOENT && how.may_create) {
      fd = OpenWithoutLinks(AT_FDCWD, path.c_str(), flags | O_CREAT | O_EXCL);
      reached->was_created = fd >= 0;
      if (fd < 0 && errno == EEXIST) {
        fd = OpenWithoutLinks(AT_FDCWD, path.c_str(), flags);
      }
    }
    if (fd >= 0) {
      reached->file.Reset(fd);
      if (!DescribeOpen(fd, &reached->status, &reached->attributes)) {
        return {ErrorNumberOf(errno, HostCall::kOther), {}};
      }
      reached->exists = true;
      return {};
    }
    if (errno == ENOSYS) acting.has_no_openat2 = true;
    if (errno != ELOOP && errno != ENOSYS) {
      if (errno == ENOENT && how.is_to_be_made) return {};
      return {ErrorNumberOf(
                  errno, how.may_create ? HostCall::kCreate : HostCall::kOpen),
              {}};
    }
    is_walked = true;
  }
  if (is_walked) {
    WalkPlace at;
    const Refusal refusal = WalkJudgingLinks(acting, path, &at, &name);
    if (refusal.is_refused()) return refusal;
    if (NamesADirectory(name)) return {ErrorNumber::kAccessRefused, {}};
    reached->name = name;
    reached->path = JoinPath(at.path, name);
    reached->directory.Reset(
        how.keeps_directory || how.is_only_looked_at
            ? OpenAt(at.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
            : at.fd.Release());
    if (!reached->directory.is_open()) {
      return {ErrorNumberOf(errno, HostCall::kPath), {}};
    }
    directory = reached->directory.get();
  }
  return OpenEnd(directory, name, how, true, reached);
}

// Of a file reached: refuses a directory, and another name of a file where
// others could have made it.
Refusal Admit(const Acting& acting, const std::string& path, Reached* reached) {
  if (!reached->exists) return {};
  const struct stat& status = reached->status;
  // Linux opens a directory for reading; a DOS program could not.
  if (S_ISDIR(status.st_mode)) return {ErrorNumber::kAccessRefused, {}};
  if (!S_ISREG(status.st_mode) || status.st_nlink <= 1 || acting.stays_root) {
    return {};
  }
  struct stat directory;
  const int asked =
      reached->directory.is_open()
          ? fstat(reached->directory.get(), &directory)
          : stat(SplitPath(reached->path).directory.c_str(), &directory);
  if (asked != 0) return {ErrorNumberOf(errno, HostCall::kPath), {}};
  if (!MayTakeLinkedFile(static_cast<unsigned>(status.st_uid),
                         static_cast<unsigned long long>(status.st_nlink),
                         {static_cast<unsigned>(directory.st_uid),
                          static_cast<unsigned>(directory.st_mode & 07777)},
                         acting.user, false)) {
    return {ErrorNumber::kAccessRefused, LinkedFileWords(path, acting)};
  }
  return {};
}

}  // namespace

bool Acting::IsIn(unsigned gid) {
  if (gid == group) return true;
  if (!has_groups) {
    groups = RunGroups();
    has_groups = true;
  }
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

std::string ChangedWords(std::string_view path) {
  return ChangedWhileOpened(path);
}

Refusal Reach(Acting& acting, const std::string& path, const OpenHow& how,
              Reached* reached) {
  *reached = Reached();
  Refusal refusal = acting.stays_root
                        ? ReachAsRootAlone(acting, path, how, reached)
                        : ReachAsUser(acting, path, how, reached);
  if (!refusal.is_refused()) refusal = Admit(acting, path, reached);
  if (refusal.is_refused()) reached->file.Reset();
  // A descriptor fewer for a run near its limit.
  if (refusal.is_refused() || !(how.keeps_directory || how.is_only_looked_at)) {
    reached->directory.Reset();
  }
  return refusal;
}

}  // namespace platform
