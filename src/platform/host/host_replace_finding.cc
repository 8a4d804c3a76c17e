#include "platform/host/host_replace_finding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/host/host_descriptor.h"
#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"
#include "platform/trust/host_accounts.h"

namespace platform {
namespace {

ReplaceFacts FactsOf(Acting& acting, ReplacedUse use, const FoundThere& there) {
  ReplaceFacts facts;
  facts.refuses_read_only = use == ReplacedUse::kDisplayFile;
  facts.may_lose_owner = use == ReplacedUse::kJsonList;
  facts.may_make_files = there.may_make_files;
  if (there.status == nullptr) return facts;
  const struct stat& status = *there.status;
  const struct stat& directory = *there.directory;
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
  facts.may_be_written = there.may_write;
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
  facts.is_mount_point = (there.statx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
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

}  // namespace

bool IsDevice(const struct stat& status) {
  return S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
}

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

Refusal FindReplacement(Acting& acting, ReplacedUse use,
                        const ContentTest& test, const FoundThere& there,
                        const std::string& path, ReplaceFinding* finding,
                        Attributes* attributes) {
  std::string start;
  *attributes = {};
  if (there.status != nullptr && S_ISREG(there.status->st_mode)) {
    if (!ReadStart(there.file, *there.status, test, &start)) {
      return {ErrorNumberOf(errno, HostCall::kOpen), {}};
    }
    *attributes =
        AttributesOf(there.file, there.statx_attributes, acting.is_root());
  }
  ReplaceFacts facts = FactsOf(acting, use, there);
  if (facts.kind == ReplaceFacts::Kind::kDiskFile) {
    facts.content = ContentOf(*there.status, start, test);
    facts.has_attributes = attributes->any();
    facts.may_carry_attributes = attributes->may_carry;
  }
  DescribeFound(path, there.status, *there.directory, &finding->found);
  finding->plan = DecideReplacement(facts);
  finding->start = std::move(start);
  finding->warning =
      there.status != nullptr ? WarningOf(*finding, *there.status, acting) : "";
  return {};
}

Refusal ReachReplaced(Acting& acting, const HostPath& name, Reached* reached) {
  if (name.refusal != ErrorNumber::kNone) return {name.refusal, {}};
  // Its directory held, nothing opened but looked at.
  OpenHow how;
  how.keeps_directory = true;
  how.is_only_looked_at = true;
  how.is_to_be_made = true;
  return Reach(acting, name.judged_path(), how, reached);
}

Refusal PlanReplacement(Acting& acting, const HostPath& name,
                        const ContentTest& test, ReplacedUse use,
                        ReplaceFinding* finding) {
  Reached reached;
  if (Refusal refusal = ReachReplaced(acting, name, &reached);
      refusal.is_refused()) {
    return refusal;
  }
  struct stat directory;
  if (fstat(reached.directory.get(), &directory) != 0) {
    return {ErrorNumberOf(errno, HostCall::kPath), {}};
  }
  FoundThere there;
  there.directory = &directory;
  there.may_make_files = MayMakeFiles(acting, directory);
  there.status = reached.exists ? &reached.status : nullptr;
  // Only a disk file is opened, for reading: never a pipe or a device.
  Descriptor file;
  if (reached.exists && S_ISREG(reached.status.st_mode)) {
    int fd;
    do {
      fd = openat(reached.directory.get(), reached.name.c_str(),
                  O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    file.Reset(fd);
    if (!file.is_open() ||
        !DescribeOpen(file.get(), &reached.status, &there.statx_attributes)) {
      return {ErrorNumberOf(errno, HostCall::kOpen), {}};
    }
    there.file = file.get();
  }
  there.may_write =
      reached.exists && faccessat(reached.directory.get(), reached.name.c_str(),
                                  W_OK, AT_EACCESS) == 0;
  Attributes attributes;
  return FindReplacement(acting, use, test, there, reached.path, finding,
                         &attributes);
}

}  // namespace platform
