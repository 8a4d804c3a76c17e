// The host file system's part in a run as root: whose identity the run
// takes once it has opened its configuration, and whether a run that
// stays root may open a file (platform/host_trust.h decides both).
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/host/host_errors.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_identity.h"
#include "platform/trust/host_accounts.h"
#include "platform/trust/host_trust.h"

namespace platform {

ErrorNumber HostFileSystem::ActAsOwnerOf(int handle, OwnerTaken* taken) {
  *taken = {};
  if (geteuid() != 0) return ErrorNumber::kNone;
  const auto it = opened_.find(handle);
  if (it == opened_.end()) return ErrorNumber::kBadRequest;
  const RunIdentity identity = IdentityForConfiguration(
      it->second.path, it->second.identity, &walk_memo_);
  switch (identity.kind) {
    case RunIdentity::Kind::kRoot:
      stays_root_ = true;
      return ErrorNumber::kNone;
    case RunIdentity::Kind::kRefused:
      taken->refusal_words = identity.words;
      return identity.refusal;
    case RunIdentity::Kind::kUser:
      break;
  }
  // As login, cron and a unit's User= take the account: the primary group
  // of its /etc/passwd line and its groups from /etc/group, never the
  // file's group, which is root's after a chown -R of the board's tree.
  const Account& account = identity.account;
  if (!account.exists) {
    taken->refusal_words =
        identity.words +
        ": no line of /etc/passwd names it, so tolv can't tell its groups "
        "and does not run as it: chown the configuration and the node's "
        "directory to the board's user";
    return ErrorNumber::kAccessRefused;
  }
  std::vector<gid_t> groups(account.groups.begin(), account.groups.end());
  // The groups first, while the rights to change them are still there;
  // setuid as root then changes the real, effective and saved user ids,
  // so there is no way back.
  if (setgroups(groups.size(), groups.data()) != 0 ||
      setgid(account.group) != 0 || setuid(identity.user) != 0) {
    return ErrorNumberOf(errno, HostCall::kOther);
  }
  taken->identity = identity.words;
  return ReopenAsTaken(handle, it->second, account.name, &taken->refusal_words);
}

// The configuration was opened as root; what is read of it comes from a
// descriptor the identity opened itself, of the same file, in its place.
ErrorNumber HostFileSystem::ReopenAsTaken(int handle, const Opened& opened,
                                          const std::string& user,
                                          std::string* why) {
  int fd;
  do {
    fd = open(opened.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int open_error = errno;
    *why = opened.path + " may not be read by " + user +
           ": let the board's user read it (chmod u+r)";
    return ErrorNumberOf(open_error, HostCall::kOpen);
  }
  struct stat status;
  ErrorNumber refusal = ErrorNumber::kNone;
  if (fstat(fd, &status) != 0 || IdentityOf(status) != opened.identity) {
    *why = ChangedWhileOpened(opened.path);
    refusal = ErrorNumber::kAccessRefused;
  } else if (dup2(fd, handle) < 0) {
    refusal = ErrorNumberOf(errno, HostCall::kOther);
  }
  close(fd);
  return refusal;
}

void HostFileSystem::NoteALostGroup(ReplaceTarget* target) {
  struct stat status;
  if (!target->host.is_disk_file || geteuid() == 0 ||
      fstatat(target->directory, target->name.c_str(), &status,
              AT_SYMLINK_NOFOLLOW) != 0 ||
      status.st_gid == getegid()) {
    return;
  }
  gid_t groups[256];
  const int count = getgroups(256, groups);
  for (int i = 0; i < count; ++i) {
    if (groups[i] == status.st_gid) return;
  }
  // A file the run may write is written in place, and keeps its group.
  if (faccessat(target->directory, target->name.c_str(), W_OK, AT_EACCESS) ==
      0) {
    return;
  }
  const std::string user = UserName(static_cast<unsigned>(geteuid()));
  const std::string group = GroupName(static_cast<unsigned>(status.st_gid));
  target->group_warning =
      target->host.path + " has group " + group + ", which " + user +
      " is not in, so the list written there has " + user +
      "'s own group: make " + user + " a member of " + group +
      ", or give the file a mode others may read (chmod o+r)";
}

ErrorNumber HostFileSystem::RefuseUnlessRoots(const std::string& path,
                                              const FileIdentity* opened,
                                              RootsPath* walked,
                                              std::string* why) {
  *walked = LookAlongForRoot(path, &walk_memo_);
  if (walked->refusal != ErrorNumber::kNone) {
    *why = walked->words;
    return walked->refusal;
  }
  if (opened != nullptr && (!walked->end_exists || walked->end != *opened)) {
    *why = ChangedWhileOpened(path);
    return ErrorNumber::kAccessRefused;
  }
  return ErrorNumber::kNone;
}

ErrorNumber HostFileSystem::OpenJudged(const HostPath& name, int flags,
                                       bool may_create, int* fd,
                                       bool* was_created, RootsPath* walked,
                                       std::string* why) {
  *walked = LookAlongForRoot(JudgedPath(name), &walk_memo_, may_create);
  if (walked->refusal != ErrorNumber::kNone) {
    *why = walked->words;
    return walked->refusal;
  }
  if (walked->end_name.empty()) {
    // A directory, which the open refuses once it has looked.
    *fd = open(name.path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    return *fd >= 0 ? ErrorNumber::kNone
                    : ErrorNumberOf(errno, HostCall::kOpen);
  }
  // Opened by the path the walk reached, which has no link on it: only
  // root may rename or replace any directory on it (the walk judged them
  // so), and O_NOFOLLOW refuses a name swapped for a link since.  A
  // descriptor of the directory would do the same, at the cost of one
  // descriptor more, which a run near its limit may not have.
  const std::string judged = walked->directory_path + "/" + walked->end_name;
  flags |= O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  *was_created = !walked->end_exists && may_create;
  if (*was_created) flags |= O_CREAT | O_EXCL;
  int open_error;
  do {
    *fd = open(judged.c_str(), flags, 0666);
    open_error = errno;
  } while (*fd < 0 && open_error == EINTR);
  if (*fd >= 0) return ErrorNumber::kNone;
  *was_created = false;
  // A name that became a link, or appeared, since the walk.
  if (open_error == ELOOP || open_error == EEXIST) {
    *why = ChangedWhileOpened(name.path);
    return ErrorNumber::kAccessRefused;
  }
  return ErrorNumberOf(open_error,
                       may_create ? HostCall::kCreate : HostCall::kOpen);
}

ErrorNumber HostFileSystem::RefuseUnlessRootsPath(const std::string& path,
                                                  bool is_to_be_created,
                                                  std::string* why) {
  if (!stays_root_) return ErrorNumber::kNone;
  const RootsPath walked =
      LookAlongForRoot(path, &walk_memo_, is_to_be_created);
  if (why != nullptr) *why = walked.words;
  return walked.refusal;
}

}  // namespace platform
