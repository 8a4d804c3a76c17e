// The file system of the host (Linux), with DOS-style names (looked up as
// platform/host_path_resolver.h says):
//
// - A directory named as the file: kAccessRefused, for reading as for
//   writing.
// - Opens exclude no other program from reading or writing, and never
//   wait: pipes and devices are opened without waiting for the other end,
//   so one that nothing writes reads as empty and one that nothing reads
//   can't be written (kNoSuchDevice).  A character device (or a pipe) is of
//   kind kDevice: its length is 0, and it is read and written where it
//   stands.  The reads of one that is not ready wait for it up to `wait`
//   from its open, all together; each write of one up to `wait`; then
//   kDeviceFailed.
// - A missing file is created with O_EXCL, which follows no symbolic link:
//   a name taken meanwhile is opened as it is found, not created through.
//   It keeps its owner's write bit whatever the umask.
// - A file replaced whole goes to the directory opened for it
//   (platform/host_replace_whole.h): by OpenDirectoryFor, or for a file
//   opened for writing by OpenForWriting, once the file is open.  Where
//   that directory can't be opened, or the name there is not the file
//   opened, the file is written in place.
// - Run as root, ActAsOwnerOf and the opens after it decide on what the
//   paths show (platform/host_trust.h).
// - Of the check's questions (FileProbes), MayWrite asks the permissions
//   (faccessat, as the effective user) and applies the rules an open for
//   writing does, with no open at all.
// - ListNames reads the directory (platform/host_directory_list.h).
// - Hold takes an exclusive flock (platform/host_lock.h), kept until the
//   file is closed; one that another run holds is waited for up to `wait`,
//   then refused with kSharingConflict.  From the hold of a disk file to
//   its close, the signals that end a program wait (EndingSignalsHeld).
//   IsHeld opens the file for reading and asks the flock without waiting.
#ifndef SRC_PLATFORM_HOST_HOST_FILE_SYSTEM_H_
#define SRC_PLATFORM_HOST_HOST_FILE_SYSTEM_H_

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/file_probes.h"
#include "platform/file_system.h"
#include "platform/host/host_path_resolver.h"
#include "platform/host/host_process.h"
#include "platform/trust/host_trust.h"

namespace platform {

class HostFileSystem final : public FileSystem, public FileProbes {
 public:
  /// Takes no memory: it is made before the run's failures are caught.
  /// `environment` (the drive letters) must outlive it.
  explicit HostFileSystem(const Environment& environment,
                          std::chrono::milliseconds wait = kLongestWait);
  /// Closes what is still open.
  ~HostFileSystem() override;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  HostPath Resolve(std::string_view name) override;
  HostPath ResolveAsWritten(std::string_view path) override;
  ErrorNumber OpenDirectoryFor(std::string_view path,
                               ReplaceTarget* target) override;
  HostPath LookIn(int directory, std::string_view name) override;
  ErrorNumber ReplaceIn(int directory, std::string_view name,
                        std::string_view bytes) override;
  ErrorNumber OpenForReading(const HostPath& name, bool create_if_missing,
                             OpenedFile* file) override;
  ErrorNumber OpenForWriting(const HostPath& name, OpenedFile* file) override;
  ErrorNumber MayWrite(const HostPath& name, WriteKind kind,
                       std::string* why) override;
  ErrorNumber Hold(int handle, FileIdentity* held) override;
  ErrorNumber ReplaceWhole(int handle, std::string_view bytes,
                           std::size_t* bytes_written) override;
  ErrorNumber IsHeld(const HostPath& name, bool* is_held) override;
  ErrorNumber ActAsOwnerOf(int handle, OwnerTaken* taken) override;
  ErrorNumber ReadAt(int handle, std::int64_t offset, char* buffer,
                     std::size_t size, std::size_t* bytes_read) override;
  ErrorNumber Length(int handle, std::int64_t* length) override;
  ErrorNumber LengthAfter(int handle, std::chrono::milliseconds pause,
                          std::int64_t* length) override;
  ErrorNumber Close(int handle) override;
  ErrorNumber ListNames(std::string_view directory,
                        std::vector<std::string>* names) override;
  std::string_view WorkingDirectory() override;

 private:
  // Opens the looked-up path without waiting (O_RDONLY or O_WRONLY in
  // `flags`), creating it when `may_create`; refuses a directory and notes
  // the kind and the identity.
  ErrorNumber Open(const HostPath& name, int flags, bool may_create,
                   OpenedFile* file);
  bool IsDevice(int handle) const;
  // What an open file must pass before the run may use it (MayWrite asks
  // the same of one it doesn't open).
  static ErrorNumber Admit(const struct stat& status, bool is_for_writing);
  // Run as root, after the configuration showed that the run stays so: a
  // refusal of `path` unless root alone could have chosen where it leads
  // (and, when `opened` is given, it leads to that file); *walked is what
  // the walk found, *why the refusal's words.
  ErrorNumber RefuseUnlessRoots(const std::string& path,
                                const FileIdentity* opened, RootsPath* walked,
                                std::string* why);
  // The same for a path the call only looks at, and for any run: kNone
  // unless the run stays root.
  // With `is_to_be_created`, a missing end is judged as one to create
  // (LookAlongForRoot).
  // *why, where given, gets a refusal's words.
  ErrorNumber RefuseUnlessRootsPath(const std::string& path,
                                    bool is_to_be_created = false,
                                    std::string* why = nullptr);
  // The path a run that stays root judges for `name`: a link that leads
  // nowhere where there is one, as it is what would be followed.
  static const std::string& JudgedPath(const HostPath& name) {
    return name.dangling_link.empty() ? name.path : name.dangling_link;
  }
  // Run as root, after the configuration showed that the run stays so:
  // judges `name` link by link (a link at its end that leads nowhere
  // included), then opens (or creates) it in the directory the walk
  // reached, held open while it is checked to be the one judged, with
  // O_NOFOLLOW: a name swapped for a link after the judgement is refused,
  // never followed.  *fd is the file opened, *walked what the walk found,
  // *why a refusal's words.
  ErrorNumber OpenJudged(const HostPath& name, int flags, bool may_create,
                         int* fd, bool* was_created, RootsPath* walked,
                         std::string* why);

  // OpenDirectoryFor but for its note of a lost group: the display file's
  // directory, opened with it.  `may_be_made`: the file may not exist yet
  // (--json's), and is told by its directory.
  ErrorNumber OpenTargetDirectory(std::string_view path, bool may_be_made,
                                  ReplaceTarget* target);
  // Sets target->group_warning where the file there has a group the run
  // may not give the file that replaces it.
  void NoteALostGroup(ReplaceTarget* target);
  struct Opened;
  // After ActAsOwnerOf took an identity: `handle` (`opened`) opened again
  // as that identity (`user`), in the same place.
  ErrorNumber ReopenAsTaken(int handle, const Opened& opened,
                            const std::string& user, std::string* why);

  const Environment& environment_;
  std::chrono::milliseconds wait_;
  // What the open's fstat told of each handle open now, so that no call
  // asks again.
  struct Opened {
    FileKind kind;
    FileIdentity identity;
    std::string path;           // as it was opened
    bool is_directory = false;  // opened for ReplaceIn
    // Until when a device's reads may wait for data, all of them together.
    std::chrono::steady_clock::time_point deadline;
    bool is_held = false;  // by Hold: ending signals wait until its close
    // Of a disk file open for writing: the directory it is in, open, and
    // its name there, where it may be replaced whole; -1 otherwise.
    int directory = -1;
    std::string name = {};
    // What the name led to when the file was held, where that is the file
    // held: for the replacement, which need not ask again.
    struct stat found = {};
    bool has_found = false;
  };
  // A hold taken again on the file that the name leads to now, where
  // another run replaced the one opened; false where the one held stays.
  bool HoldAgain(Opened& file, int handle);
  // The run's effective user, asked once: only ActAsOwnerOf changes it.
  unsigned RunUser();

  std::map<int, Opened> opened_;
  // From the first hold to the close of the last file held.
  std::optional<EndingSignalsHeld> ending_signals_held_;
  int held_count_ = 0;
  bool stays_root_ = false;  // run as root, and ActAsOwnerOf kept it so
  std::optional<unsigned> run_user_;
  WalkMemo walk_memo_;  // of the walks of a run that stays root

  char working_directory_[4096] = {};
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_FILE_SYSTEM_H_
