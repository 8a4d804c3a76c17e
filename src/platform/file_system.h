// The file system as the program sees it.  Names are DOS-style names that
// have already passed the name rules of the file table (cut to 255 bytes,
// upper-cased, no wildcards, no device names); how a name finds a file is
// the implementation's business.  Opens exclude no other program.
//
// Every call returns 0 on success or the error number of the refusal:
//   53 no such file          76 a directory on the path doesn't exist, or
//   67 too many open files      a component of it is not a directory
//   75 access refused, or a directory named as a file
//   70 write-protected, or the file is held by another program
//    7 no memory   68 no such drive or device   72 data or media error
//   61 a write stored fewer bytes than given (disk full, file too large)
//   51 an invalid handle or request
#ifndef SRC_PLATFORM_FILE_SYSTEM_H_
#define SRC_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

enum class FileKind { kDisk, kDevice };

struct OpenedFile {
  int handle = -1;
  FileKind kind = FileKind::kDisk;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Opens an existing file for reading.
  virtual int OpenForReading(std::string_view name, OpenedFile* file) = 0;

  /// Opens a file for writing at offset 0, creating it (length 0, ordinary
  /// permissions) when it is missing.  Does not empty an existing file.
  virtual int OpenForWriting(std::string_view name, OpenedFile* file) = 0;

  /// Creates an empty file when none of that name exists; an existing file
  /// is left as it is and gives 0.
  virtual int CreateIfMissing(std::string_view name) = 0;

  /// One read of up to `size` bytes at `offset` from the start of a disk
  /// file; a device is read where it stands.  *bytes_read is 0 at the end.
  virtual int ReadAt(int handle, std::int64_t offset, char* buffer,
                     std::size_t size, std::size_t* bytes_read) = 0;

  /// Writes all of `bytes` at the file's current position.  When fewer are
  /// stored the result is 61 and *bytes_written says how many were.
  virtual int Write(int handle, std::string_view bytes,
                    std::size_t* bytes_written) = 0;

  /// Cuts a disk file at `length`; does nothing to a device.
  virtual int Truncate(int handle, std::int64_t length) = 0;

  /// The current length in bytes; 0 for a device.
  virtual int Length(int handle, std::int64_t* length) = 0;

  virtual int Close(int handle) = 0;

  /// Whether two open handles are the same file (the same inode), however
  /// they were named.
  virtual bool IsSameFile(int handle, int other_handle) = 0;

  /// Whether two names find one existing disk file; false when either finds
  /// none.
  virtual bool NamesSameFile(std::string_view name,
                             std::string_view other_name) = 0;
};

}  // namespace platform

#endif  // SRC_PLATFORM_FILE_SYSTEM_H_
