// The file system of the host (Linux), with DOS-style names:
//
// - "\" separates directories as "/" does.
// - A name that begins with a letter and a colon names a drive.  Drive C:
//   is the directory that TOLV_DRIVE_C names (one variable per letter,
//   upper case), used as written; the rest of the name lies below it,
//   with or without a separator after the colon.  A drive whose variable
//   is unset, empty or not an absolute path doesn't exist: 68.
// - Each part of the path below is looked up exactly and, when absent,
//   without regard to the case of ASCII letters in its directory; of
//   several entries that differ only in case the first in byte order is
//   taken.  "." and empty parts are dropped, ".." means what it always
//   does.  A file that is created gets the last part upper-cased.
// - A directory on the path that doesn't exist, or a part of the path that
//   is not a directory: 76.  A directory named as the file: 75, for reading
//   as for writing.
// - Opens exclude no other program from reading or writing, and never
//   wait: pipes and devices are opened without waiting for the other end,
//   so one that nothing writes reads as empty and one that nothing reads
//   can't be written (68).  A character device (or a pipe) is of kind
//   kDevice: its length is 0, it is read where it stands and Truncate
//   leaves it alone.
// - A disk file opened for writing is held with an exclusive flock until it
//   is closed, so that two runs sharing a display file take turns; one that
//   finds it held waits up to `lock_wait`, then gives 70.  flock, not a
//   record lock, so that it never meets the locks a DOS emulator takes for
//   its share modes.
#ifndef SRC_PLATFORM_HOST_FILE_SYSTEM_H_
#define SRC_PLATFORM_HOST_FILE_SYSTEM_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

#include "platform/file_system.h"

namespace platform {

/// Finds an environment variable by name, as std::getenv does; null when
/// it is unset.
using EnvironmentLookup = char* (*)(const char*);

class HostFileSystem final : public FileSystem {
 public:
  /// Makes the process ignore SIGXFSZ and SIGPIPE (see the .cc).  Takes no
  /// memory: it is made before the run's failures are caught.
  explicit HostFileSystem(
      EnvironmentLookup environment = std::getenv,
      std::chrono::milliseconds lock_wait = std::chrono::seconds(10));
  /// Closes what is still open.
  ~HostFileSystem() override;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  HostName Resolve(std::string_view name) override;
  int OpenForReading(const HostName& name, bool create_if_missing,
                     OpenedFile* file) override;
  int OpenForWriting(const HostName& name, OpenedFile* file) override;
  int ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t size,
             std::size_t* bytes_read) override;
  int Write(int handle, std::string_view bytes,
            std::size_t* bytes_written) override;
  int Truncate(int handle, std::int64_t length) override;
  int Length(int handle, std::int64_t* length) override;
  int Close(int handle) override;
  std::string_view WorkingDirectory() override;

 private:
  // Opens the looked-up path without waiting, refuses a directory and
  // notes the kind and the identity.
  int Open(const HostName& name, int flags, OpenedFile* file);
  // The directory that drive `letter` stands for, or null.
  const char* DriveRoot(char letter) const;
  bool IsDevice(int handle) const;

  EnvironmentLookup environment_;
  std::chrono::milliseconds lock_wait_;
  std::map<int, FileKind> kinds_;  // of the handles open now
  char working_directory_[4096] = {};
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_FILE_SYSTEM_H_
