// The file system as the program sees it.  Names are DOS-style names that
// have already passed the name rules of the file table (cut to 255 bytes,
// upper-cased, no wildcards, no device names); how a name finds a file is
// the implementation's business.  A name is looked up once (Resolve) and
// the result is what an open is given, so the checks made on it and the
// open that follows agree on the file.
//
// Every call returns ErrorNumber::kNone when done, and otherwise the
// refusal as the program's error number:
//   kFileNotFound     no such file
//   kPathNotFound     a directory on the path doesn't exist, or a
//                     component of it is not a directory
//   kTooManyFiles     too many open files
//   kAccessRefused    access refused, a directory named as a file, or a
//                     read-only file (no write permission for anyone)
//                     opened for writing
//   kSharingConflict  write-protected, or the file is held by another
//                     program
//   kOutOfMemory      no memory
//   kNoSuchDevice     no such drive or device, or a pipe nothing reads
//   kMediaError       data or media error
//   kDeviceFailed     a device failed (a reader went away)
//   kDiskFull         a write stored fewer bytes than given (disk full,
//                     file too large)
//   kBadRequest       an invalid handle or request
#ifndef SRC_PLATFORM_FILE_SYSTEM_H_
#define SRC_PLATFORM_FILE_SYSTEM_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "failure/error_number.h"

namespace platform {

enum class FileKind { kDisk, kDevice };

/// How long a run waits at most for a file that another run holds (Hold),
/// and for a device that gives or takes nothing.
inline constexpr std::chrono::seconds kLongestWait{10};

/// Which file a name or a handle leads to, however it was named.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// Where a name leads.  A lookup never fails by itself: what went wrong is
/// kept in `refusal` and reported by the open that is given the name.
struct HostPath {
  std::string path;  // the host path; as far as it was found after a refusal
  ErrorNumber refusal = ErrorNumber::kNone;
  // Why, in a few words, where the lookup can tell more than the number:
  // "TOLV_DRIVE_C is not set".
  std::string refusal_detail;
  bool exists = false;  // something is there now (then `identity` is set)
  bool is_disk_file = false;
  bool is_directory = false;  // neither a disk file nor a pipe or device
  // Of a disk file: its length when it was looked up, which costs nothing
  // more, so that a run can tell an odd file before it reads it.
  std::int64_t length = 0;
  FileIdentity identity;
  FileIdentity directory;  // where it would be made, when it doesn't exist
  // A symbolic link at the name's end that leads nowhere: the link's own
  // path, while `path` is where it leads (what a created file would be),
  // so that a run as root can judge the link that would be followed.
  std::string dangling_link;
};

/// Whether two looked-up names are one disk file: the same file where both
/// exist, the same name in the same directory where neither does (a file
/// yet to be created).
inline bool AreTheSameFile(const HostPath& name, const HostPath& other) {
  if (name.refusal != ErrorNumber::kNone ||
      other.refusal != ErrorNumber::kNone) {
    return false;
  }
  if (name.exists != other.exists) return false;
  if (name.exists) {
    return name.is_disk_file && other.is_disk_file &&
           name.identity == other.identity;
  }
  auto last_part = [](std::string_view path) {
    return path.substr(path.find_last_of('/') + 1);
  };
  return name.directory == other.directory &&
         last_part(name.path) == last_part(other.path);
}

/// Where a file is to be replaced whole: its directory, held open, and its
/// name in that directory (OpenDirectoryFor).
struct ReplaceTarget {
  int directory = -1;  // a handle; Close closes it
  std::string name;    // the last part of the path, in that directory
  // What the path came to (after a link followed at its end): `path`, and
  // what was there when the directory was opened.
  HostPath host;
  // Of a refusal of the open: why, where the call can say more than the
  // number (a link of someone else's), and what to do.
  std::string refusal_words;
  // Where the file there has a group that the run's user, with its groups,
  // may not give the new file: which, and what to do; empty otherwise.
  std::string group_warning;
};

struct OpenedFile {
  int handle = -1;
  FileKind kind = FileKind::kDisk;
  FileIdentity identity;     // of the file the handle holds
  bool was_created = false;  // by this open: it was missing
  std::int64_t length = 0;   // in bytes, at the open; 0 for a device
  // Of a refusal: why the path was refused as one that someone else than
  // the run's user (or root) could have chosen, naming the path, and what
  // to do about it; empty otherwise.
  std::string refusal_words;
};

/// What ActAsOwnerOf did.
struct OwnerTaken {
  // Whose identity it took, and why: "bbs, the configuration's owner";
  // empty when it took none.
  std::string identity;
  std::string refusal_words;  // of a refusal: why, and what to do
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Looks `name` up.  A created file will get `path`.
  virtual HostPath Resolve(std::string_view name) = 0;

  /// Looks `path` up as the host writes it (a path from the command line):
  /// no drive letters, no other spellings.
  virtual HostPath ResolveAsWritten(std::string_view path) = 0;

  /// Opens the directory of `path` (a path as the host writes it, as
  /// ResolveAsWritten takes it), following the links on the way, once,
  /// so that what is done there later is done in that directory, whatever
  /// the path leads to by then.  A last part that is a symbolic link is
  /// followed only where the link belongs to the run's user or to root
  /// (as Linux's protected_symlinks has it in sticky directories): the
  /// directory opened is then the one of the file it leads to, which is
  /// the file replaced, so that the link stays a link.  A link of anyone
  /// else: kAccessRefused, with target->refusal_words saying so.  A path that
  /// ends in a directory: kAccessRefused.
  virtual ErrorNumber OpenDirectoryFor(std::string_view path,
                                       ReplaceTarget* target) = 0;

  /// What is at `name` in the directory open as `directory` now, a link
  /// there not followed (it exists, and its identity is the link's own).
  /// The lookup's refusal is kept in the result.
  virtual HostPath LookIn(int directory, std::string_view name) = 0;

  /// Puts `bytes` in the place of `name` in the open `directory`, by the
  /// rules of ReplaceWhole: a new file there, renamed over the name where
  /// that loses nothing, the old file written where it is otherwise.  A new
  /// name gets 0644 less the umask.  A pipe or a character device there is
  /// written in place, where the file opened (without following a link,
  /// without waiting) is one; a regular file never is.  A directory or
  /// anything else there: kAccessRefused.  After a refusal the old file is
  /// as it was and nothing is left behind.
  virtual ErrorNumber ReplaceIn(int directory, std::string_view name,
                                std::string_view bytes) = 0;

  /// Opens a file for reading, excluding no other program; with
  /// `create_if_missing` a missing one is first created empty.  Never
  /// waits: a pipe that nothing writes reads as empty.
  virtual ErrorNumber OpenForReading(const HostPath& name,
                                     bool create_if_missing,
                                     OpenedFile* file) = 0;

  /// Opens a file for writing, creating it (length 0, ordinary permissions)
  /// when it is missing, and opens the directory it is in with it, for
  /// ReplaceWhole.  Neither holds nor changes it: the caller first makes
  /// sure that what was opened is the file it means to write.  A file is
  /// created only where `name` says, never through a symbolic link that
  /// appeared since the lookup.
  virtual ErrorNumber OpenForWriting(const HostPath& name,
                                     OpenedFile* file) = 0;

  /// Holds a disk file open for writing against every other run that holds
  /// it, until it is closed.  While another run has it, waits for it a
  /// while, then gives kSharingConflict.  Another run may have replaced the
  /// file whole meanwhile (ReplaceWhole): then the file its name leads to
  /// now is held in its place, under the same handle, and *held says which
  /// file that is.  A held file is about to be replaced: until its close, a
  /// signal that would end the program waits.
  virtual ErrorNumber Hold(int handle, FileIdentity* held) = 0;

  /// Puts `bytes` in the place of the disk file open as `handle`
  /// (OpenForWriting, then Hold), whole: written to a new file in the
  /// file's own directory (the one opened with it), given the old file's
  /// mode, owner and group, and renamed over it, so that a reader finds the
  /// old file or the new one, never a part, and a failure at any point
  /// leaves the old file as it was.  Where a rename would lose something
  /// (the file has more than one name, the run may not give the new file
  /// its owner or group, or may not write the directory), the file is
  /// written where it is instead, after its new length is reserved, so that
  /// a full disk or a file-size limit is refused before a byte changes.  A
  /// device is written where it stands.  *bytes_written is how far the
  /// writing came, for a report of where it stopped.
  virtual ErrorNumber ReplaceWhole(int handle, std::string_view bytes,
                                   std::size_t* bytes_written) = 0;

  /// Run by root, looks at the open file `handle` (a configuration), the
  /// directories on its path and the links followed to it: where root
  /// alone could have chosen or changed them, the run stays root, and
  /// every later open (and OpenDirectoryFor) is refused with
  /// kAccessRefused unless the same holds for its path; where one other
  /// user could have (and no group, nor everyone), the run takes that
  /// user's identity for good, as login takes the account (the primary
  /// group of its /etc/passwd line and its groups from /etc/group; a user
  /// with no line there is refused), and opens the file again as that
  /// user, in the place of `handle`; otherwise kAccessRefused.  Not run by
  /// root, does nothing.  So a run never has more rights than whoever may
  /// change what it reads.  *taken says whose identity and why, or why not.
  virtual ErrorNumber ActAsOwnerOf(int handle, OwnerTaken* taken) = 0;

  /// One read of up to `size` bytes at `offset` from the start of a disk
  /// file; a device is read where it stands.  *bytes_read is 0 at the end.
  /// A device that gives no data for a while: kDeviceFailed.
  virtual ErrorNumber ReadAt(int handle, std::int64_t offset, char* buffer,
                             std::size_t size, std::size_t* bytes_read) = 0;

  /// The current length in bytes; 0 for a device.
  virtual ErrorNumber Length(int handle, std::int64_t* length) = 0;

  /// The same, told after a pause of `pause`: for a file that another
  /// program may be writing.
  virtual ErrorNumber LengthAfter(int handle, std::chrono::milliseconds pause,
                                  std::int64_t* length) = 0;

  virtual ErrorNumber Close(int handle) = 0;

  /// The directory a relative path starts from, for reports; empty when it
  /// can't be told.  Takes no memory from the heap.
  virtual std::string_view WorkingDirectory() = 0;
};

}  // namespace platform

#endif  // SRC_PLATFORM_FILE_SYSTEM_H_
