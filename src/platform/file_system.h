// The file system as the program sees it.  Names are DOS-style names that
// have already passed the name rules of the file table (cut to 255 bytes,
// upper-cased, no wildcards, no device names); how a name finds a file is
// the implementation's business.  A name is looked up once (Resolve) and
// the result is what an open is given, so the checks made on it and the
// open that follows agree on the file.
//
// Nothing can be opened without an Opener, and the only way to one is
// FileSystem::ActFor, which decides once, from the configuration's path and
// before anything is opened, whose rights the run uses: every open, create
// and replacement goes through what it decided.  What is opened comes back
// as a small object of its own (InputFile, ReplacedFile), with the few calls
// its users make.
//
// Every refusal is the program's error number (and, where the host can say
// more, its words):
//   kFileNotFound     no such file
//   kPathNotFound     a directory on the path doesn't exist, or a
//                     component of it is not a directory
//   kTooManyFiles     too many open files
//   kAccessRefused    access refused, a directory named as a file, a
//                     read-only file (no write permission for anyone)
//                     opened for writing, or a path that someone else than
//                     the run's identity could have chosen
//   kSharingConflict  write-protected, or the file is held by another
//                     program
//   kOutOfMemory      no memory
//   kNoSuchDevice     no such drive or device, or a pipe nothing reads
//   kMediaError       data or media error
//   kDeviceFailed     a device failed, gave nothing for too long, or gave
//                     more than a run reads of one
//   kDiskFull         a write stored fewer bytes than given (disk full,
//                     file too large)
//   kBadRequest       an invalid handle or request
#ifndef SRC_PLATFORM_FILE_SYSTEM_H_
#define SRC_PLATFORM_FILE_SYSTEM_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "failure/error_number.h"
#include "platform/replace_plan.h"

namespace platform {

enum class FileKind { kDisk, kDevice };

/// How long a run waits at most for a file that another run holds, and for
/// a device: its reads all together, counted from the first, and each of
/// its writes.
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
  // so that the link is what is judged before anything is made through it.
  std::string dangling_link;

  /// The path an open judges: the link that would be followed, where one
  /// at the end leads nowhere.
  const std::string& judged_path() const {
    return dangling_link.empty() ? path : dangling_link;
  }
};

/// Whether two looked-up names are one disk file: the same file where both
/// exist, the same name in the same directory where neither does (a file
/// yet to be created).
bool AreTheSameFile(const HostPath& name, const HostPath& other);

/// A refusal of the host: the program's error number, and where the host
/// can say more than the number, why and what to do.
struct Refusal {
  ErrorNumber number = ErrorNumber::kNone;
  std::string words;

  bool is_refused() const { return number != ErrorNumber::kNone; }
};

/// What an open found, once, at the open.
struct FileFacts {
  FileKind kind = FileKind::kDisk;
  FileIdentity identity;
  std::int64_t length = 0;   // in bytes, at the open; 0 for a device
  bool was_created = false;  // by this open: it was missing
};

/// A file open for reading: the configuration and the header, read whole
/// from the start, and the caller log, read at offsets.  Its destructor
/// closes it, ignoring refusals.
class InputFile {
 public:
  virtual ~InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const FileFacts& facts() const { return facts_; }

  /// One read of up to `size` bytes at `offset` from the start of a disk
  /// file; a device is read where it stands.  *bytes_read is 0 at the end.
  /// A device that gives nothing for a while, or whose reads take longer
  /// than kLongestWait from the first: kDeviceFailed.
  virtual ErrorNumber ReadAt(std::int64_t offset, char* buffer,
                             std::size_t size, std::size_t* bytes_read) = 0;

  /// The length in bytes after a pause of `pause`, for a file that another
  /// program may be writing; 0 for a device.
  virtual ErrorNumber LengthAfter(std::chrono::milliseconds pause,
                                  std::int64_t* length) = 0;

  virtual ErrorNumber Close() = 0;

 protected:
  InputFile() = default;
  FileFacts facts_;
};

/// What a run looks at to tell whether an existing disk file holds what it
/// may replace (a list it or an earlier run wrote): the first `bytes` of
/// it, at most, and its length.
struct ContentTest {
  std::size_t bytes = 0;
  bool (*holds_a_list)(std::string_view start, std::int64_t length) = nullptr;
};

/// What a file replaced whole is to the board.  The display file keeps the
/// board's rule that a read-only file, or one the run may not write, is
/// refused with its content kept; --json's file is a web page's, replaced
/// where its directory allows (ReplaceFacts).
enum class ReplacedUse { kDisplayFile, kJsonList };

/// What was found where a file is to be replaced whole, and what replacing
/// it will do.
struct ReplaceFinding {
  HostPath found;  // what was at the name, a link followed to its end
  ReplacePlan plan;
  // What a disk file there began with, as far as the ContentTest looked:
  // for the words of a refusal of what it holds.
  std::string start;
  // What a run warns of: the group that a new file of the run's own can't
  // be given (ReplacePlan::loses_group), and what to do.
  std::string warning;
};

/// A file to be replaced whole: the display file, or --json's.  Opened
/// with the directory it is in, which is where its replacement is made,
/// whatever the path leads to later.  What is done with it was decided at
/// the open (plan()); Prepare and Commit carry that out, so that the old
/// file is as it was until Commit, and a reader finds the old file or the
/// new one.  Its destructor removes what Prepare made and was not
/// committed, and closes what is open, ignoring refusals.
class ReplacedFile {
 public:
  virtual ~ReplacedFile() = default;
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  /// What was at the name when it was opened (or, after a Hold, is there
  /// now), as a lookup tells it, for the guards that tell it from the run's
  /// other files; and what replacing it will do, and why.
  const ReplaceFinding& finding() const { return finding_; }
  const HostPath& found() const { return finding_.found; }
  const ReplacePlan& plan() const { return finding_.plan; }

  /// Makes the file, empty, where it was missing: a run that fails leaves
  /// it so, and runs that make it together take turns on it.  Nothing where
  /// it exists or is not a disk file.
  virtual Refusal Create() = 0;

  /// Holds it against every other run that holds it, until it is closed;
  /// while another run has it, waits for it a while, then kSharingConflict.
  /// Another run may have replaced it meanwhile: then the file its name
  /// leads to now is held in its place (and the plan decided again for
  /// it).  *has_changed: whether the file held is another, or its content
  /// another, than what was there at the open.  From the hold to the close
  /// the signals that end a program wait.
  virtual Refusal Hold(bool* has_changed) = 0;

  /// Writes `bytes` where they will replace the file, leaving it as it is:
  /// a new file beside it, whole, or, to be written in place, the room for
  /// them reserved and the file-size limit checked.  A write that stops
  /// short: the refusal, *bytes_written how far it came.
  virtual Refusal Prepare(std::string_view bytes,
                          std::size_t* bytes_written) = 0;

  /// Puts what Prepare wrote in the file's place: the new file renamed over
  /// it, or the bytes written over it and the file cut where they end; a
  /// device is written where it stands.  Where a rename can't be made (the
  /// file is a mount point, another file system), the file is written in
  /// place instead.  *bytes_written, of a write that stops short.
  virtual Refusal Commit(std::size_t* bytes_written) = 0;

  virtual ErrorNumber Close() = 0;

 protected:
  ReplacedFile() = default;
  ReplaceFinding finding_;
};

class FileProbes;

/// The run's rights, decided once (FileSystem::ActFor): the one way to open
/// a file.  A run as root that stays root opens only what root alone could
/// have chosen; any other run follows no link that another user could have
/// put in its way, and in a directory that others may write takes no file
/// of another name than its own (a hard link) unless it is the identity's
/// own.  Every open carries O_NOCTTY, and none waits for a pipe or device.
class Opener {
 public:
  virtual ~Opener() = default;

  /// Whose identity the run took, and why: "bbs, the configuration's
  /// owner"; empty where it kept its own.
  virtual std::string_view identity() const = 0;

  /// Opens a file for reading, excluding no other program; with
  /// `create_if_missing` a missing one is first created empty (it keeps
  /// its owner's write bit whatever the umask).  A directory:
  /// kAccessRefused.
  virtual Refusal OpenInput(const HostPath& name, bool create_if_missing,
                            std::unique_ptr<InputFile>* file) = 0;

  /// Opens the file at `name` to be replaced whole, with its directory, and
  /// decides what replacing it will do (ReplacedFile::plan): a disk file
  /// that fails `test` (it holds something else than a list), a read-only
  /// one, anything that is neither a disk file nor a pipe or character
  /// device get a plan that refuses it, which the caller tells with what
  /// the file holds.  A directory, a link another user could have put
  /// there, a path that can't be followed are refused here.
  virtual Refusal OpenReplaced(const HostPath& name, ReplacedUse use,
                               const ContentTest& test,
                               std::unique_ptr<ReplacedFile>* file) = 0;

  /// What the check, and a run only once something is already odd, asks.
  virtual FileProbes& probes() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Looks `name` up.  A created file will get `path`.
  virtual HostPath Resolve(std::string_view name) = 0;

  /// Decides whose rights the run uses, from the configuration's name
  /// (`normalized`, as the name rules leave it) and before anything is
  /// opened: not run by root, its own.  Run by root, it looks at the path
  /// to the configuration, every directory on it and every link followed:
  /// where root alone could have chosen or changed them, the run stays
  /// root; where one other user could have (and no group, nor everyone),
  /// the run takes that user's identity for good, as login takes the
  /// account, and looks at the rest of the path as that user; otherwise
  /// kAccessRefused.  *config is the name as the caller looked it up
  /// (Resolve), and afterwards as the identity sees it.
  virtual Refusal ActFor(std::string_view normalized, HostPath* config,
                         std::unique_ptr<Opener>* opener) = 0;

  /// The directory a relative path starts from, for reports; empty when it
  /// can't be told.  Takes no memory from the heap.
  virtual std::string_view WorkingDirectory() = 0;
};

}  // namespace platform

#endif  // SRC_PLATFORM_FILE_SYSTEM_H_
