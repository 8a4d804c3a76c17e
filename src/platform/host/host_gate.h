// The one gate of the host layer: every open, create and replacement of a
// run reaches its file through Reach, with the run's identity (Acting),
// which FileSystem::ActFor decided once, before anything was opened.
//
// - A run that stays root judges each path link by link from / as the
//   system resolves it (platform/trust/host_trust.h), a link that leads
//   nowhere included, before it opens or makes anything there; then opens
//   the path it judged, which has no link on it and which root alone may
//   change, without following a link at its end, and checks that the file
//   opened is the one judged.  A missing file is made only where no one but
//   root may make names.
// - Any other run follows a symbolic link only where root, its own user or,
//   where no one else may write the directory the link stands in, that
//   directory's owner made it (platform/trust/path_trust.h).  A path with
//   no link on it is opened at once by the kernel's own walk, refusing any
//   link (openat2's RESOLVE_NO_SYMLINKS); one with links is walked a
//   component at a time by descriptor, each link judged where it stands.
// - Either way a file of more than one name, in a directory that others
//   may write, is taken only where it is the run's own (and never by a run
//   that stays root).
// - Every open carries O_NOCTTY and O_NONBLOCK, so that no terminal becomes
//   the run's and no pipe or device keeps it waiting; and O_CLOEXEC.
#ifndef SRC_PLATFORM_HOST_HOST_GATE_H_
#define SRC_PLATFORM_HOST_HOST_GATE_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host/host_descriptor.h"
#include "platform/trust/host_path_walk.h"

namespace platform {

/// The run's identity as every open applies it.
struct Acting {
  bool stays_root = false;  // run as root, and only root chose its files
  unsigned user = 0;        // the effective user
  unsigned group = 0;       // the effective group
  // Every group the run has, `group` too; asked of the system only once a
  // file's group is another than `group` (has_groups false until then).
  std::vector<unsigned> groups;
  bool has_groups = false;
  WalkMemo memo;                // of a run that stays root
  bool has_no_openat2 = false;  // found so: every path is walked

  bool is_root() const { return user == 0; }
  bool IsIn(unsigned gid);
};

/// How to open the end of a path.
struct OpenHow {
  int flags = 0;  // O_RDONLY, O_WRONLY or O_RDWR, and nothing else
  // A missing end is made, empty (O_CREAT | O_EXCL, which follows no link:
  // a name taken meanwhile is opened as it is found).
  bool may_create = false;
  // A missing end is judged as one the run will make later (a replaced
  // file), by the rule of where a run that stays root makes files.
  bool is_to_be_made = false;
  // The end's directory is kept open: what is replaced there is replaced
  // in that directory, whatever the path leads to later.
  bool keeps_directory = false;
  // Only reached, not opened: what the end is, for a probe; its directory
  // is kept open, as with `keeps_directory`.
  bool is_only_looked_at = false;
};

/// Where a path led, and what was opened there.
struct Reached {
  Descriptor file;       // the end, open; none where it is missing
  Descriptor directory;  // the end's directory (OpenHow::keeps_directory)
  std::string name;      // the end's name in that directory
  std::string path;      // where it led, for reports: as given, or the
                         // link-free path a walk took
  bool exists = false;
  bool was_created = false;
  struct stat status = {};  // of the end, where it exists
  // What statx tells of it beyond a stat (STATX_ATTR_*): a mount point, the
  // attributes chattr sets.  Of an end that was opened.
  std::uint64_t attributes = 0;
  // Of the directory held, where the gate asked (a run that stays root).
  struct stat directory_status = {};
  bool has_directory_status = false;
};

/// statx of the open `fd`, as a struct stat and the attributes it tells
/// (STATX_ATTR_*, those the file system reports); false with errno set.
bool DescribeOpen(int fd, struct stat* status, std::uint64_t* attributes);

/// Reaches `path` (as the host writes it) for `acting`, as `how` says.
/// A directory at the end: kAccessRefused.  A missing end: kNone with
/// `exists` false, unless it may be made and making it fails (or
/// neither `may_create` nor `is_to_be_made` nor `is_only_looked_at` is
/// set: then kFileNotFound).
Refusal Reach(Acting& acting, const std::string& path, const OpenHow& how,
              Reached* reached);

/// The words of a refusal to use `path` because it no longer leads to the
/// file that was opened (platform/trust/host_trust.h's).
std::string ChangedWords(std::string_view path);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_GATE_H_
