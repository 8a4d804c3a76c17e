// The file system of the host (Linux), with DOS-style names:
//
// - "\" separates directories as "/" does.  A name that begins with a
//   letter and a colon names a drive, which this system has none of: 68.
// - Each part of the path is looked up exactly and, when absent, without
//   regard to the case of ASCII letters in its directory; of several
//   entries that differ only in case the first in byte order is taken.
//   "." and ".." and empty parts mean what they always do.  A file that is
//   created gets the last part upper-cased.
// - A directory on the path that doesn't exist, or a part of the path that
//   is not a directory: 76.  A directory named as the file: 75, for reading
//   as for writing.
// - Opens take no locks and exclude no other program.  A character device
//   (or a pipe) is of kind kDevice: its length is 0, it is read where it
//   stands and Truncate leaves it alone.
#ifndef SRC_PLATFORM_HOST_FILE_SYSTEM_H_
#define SRC_PLATFORM_HOST_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace platform {

class HostFileSystem final : public FileSystem {
 public:
  /// Also makes the process ignore SIGXFSZ (see the .cc).
  HostFileSystem();
  /// Closes what is still open.
  ~HostFileSystem() override;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  int OpenForReading(std::string_view name, OpenedFile* file) override;
  int OpenForWriting(std::string_view name, OpenedFile* file) override;
  int CreateIfMissing(std::string_view name) override;
  int ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t size,
             std::size_t* bytes_read) override;
  int Write(int handle, std::string_view bytes,
            std::size_t* bytes_written) override;
  int Truncate(int handle, std::int64_t length) override;
  int Length(int handle, std::int64_t* length) override;
  int Close(int handle) override;
  bool IsSameFile(int handle, int other_handle) override;
  bool NamesSameFile(std::string_view name,
                     std::string_view other_name) override;

 private:
  // Opens the resolved path, refuses a directory and notes the kind.
  int Open(std::string_view name, int flags, OpenedFile* file);
  bool IsDevice(int handle) const;

  std::map<int, FileKind> kinds_;  // of the handles open now
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_FILE_SYSTEM_H_
