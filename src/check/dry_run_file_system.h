// The file system of a run that changes nothing, for a check of a node's
// set-up: the run's steps read the host's files through it, and what they
// would write stays in memory.
//
// - Disk files are read from the host, where they are.
// - An open for writing opens nothing on the host: once the host says the
//   file may be written (FileProbes::MayWrite), the run writes a file in
//   memory that stands for it, with the host file's identity when there is
//   one, so that the run's guards compare files as they would.  Holding
//   and replacing it touch only that file; ReplaceIn keeps nothing: it
//   tells what the host says of writing the file whole.
// - A directory for ReplaceIn is opened on the host (that changes
//   nothing), so that the link rule and a run as root's rule apply there
//   as in a run.
// - A missing file opened with create_if_missing (the caller log) is not
//   made: the run reads an empty file in memory, created as far as it can
//   tell.
// - A pipe or a device is never opened, so that nothing waits and no other
//   program sees an end of its pipe: it reads as empty and takes whatever
//   is written, and its path is noted (passed_over).
#ifndef SRC_CHECK_DRY_RUN_FILE_SYSTEM_H_
#define SRC_CHECK_DRY_RUN_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_probes.h"
#include "platform/file_system.h"

namespace check {

class DryRunFileSystem final : public platform::FileSystem {
 public:
  /// `host` and `probes` (the host's) must outlive this.
  DryRunFileSystem(platform::FileSystem& host, platform::FileProbes& probes)
      : host_(host), probes_(probes) {}
  /// Closes what the host still has open.
  ~DryRunFileSystem() override;
  DryRunFileSystem(const DryRunFileSystem&) = delete;
  DryRunFileSystem& operator=(const DryRunFileSystem&) = delete;

  /// The host paths of the pipes and devices that a run would have read or
  /// written, each once, in the order met.
  const std::vector<std::string>& passed_over() const { return passed_over_; }

  platform::HostPath Resolve(std::string_view name) override {
    return host_.Resolve(name);
  }
  platform::HostPath ResolveAsWritten(std::string_view path) override {
    return host_.ResolveAsWritten(path);
  }
  ErrorNumber OpenDirectoryFor(std::string_view path,
                               platform::ReplaceTarget* target) override;
  platform::HostPath LookIn(int directory, std::string_view name) override;
  ErrorNumber ReplaceIn(int directory, std::string_view name,
                        std::string_view bytes) override;
  ErrorNumber OpenForReading(const platform::HostPath& name,
                             bool create_if_missing,
                             platform::OpenedFile* file) override;
  ErrorNumber OpenForWriting(const platform::HostPath& name,
                             platform::OpenedFile* file) override;
  ErrorNumber Hold(int handle, platform::FileIdentity* held) override;
  ErrorNumber ReplaceWhole(int handle, std::string_view bytes,
                           std::size_t* bytes_written) override;
  /// Of a host file: as the host does it (a run as root goes on with the
  /// rights of the configuration's owner, so that the check finds what
  /// the run would); of a file in memory, nothing.
  ErrorNumber ActAsOwnerOf(int handle, platform::OwnerTaken* taken) override;
  ErrorNumber ReadAt(int handle, std::int64_t offset, char* buffer,
                     std::size_t size, std::size_t* bytes_read) override;
  ErrorNumber Length(int handle, std::int64_t* length) override;
  /// Of a host file: as the host tells it; of a file in memory, at once.
  ErrorNumber LengthAfter(int handle, std::chrono::milliseconds pause,
                          std::int64_t* length) override;
  ErrorNumber Close(int handle) override;
  std::string_view WorkingDirectory() override {
    return host_.WorkingDirectory();
  }

 private:
  struct Handle {
    // A host file open for reading, or a host directory for ReplaceIn; -1:
    // a file in memory.
    int host_handle = -1;
    platform::FileKind kind = platform::FileKind::kDisk;
    std::string bytes;                // of a file in memory
    platform::FileIdentity identity;  // of a file in memory
    // Of a directory: what the file to be replaced in it was when opened.
    std::optional<platform::HostPath> replaced;
  };

  // Opens a file in memory for `name`: a pipe or a device as itself, a file
  // that exists with its identity, a missing one as a new file.
  ErrorNumber OpenInMemory(const platform::HostPath& name,
                           platform::OpenedFile* file);
  int Add(Handle handle);
  Handle* Find(int handle);
  // Whether `name` is a pipe or a device, noted as passed over if so.
  bool PassesOver(const platform::HostPath& name);

  platform::FileSystem& host_;
  platform::FileProbes& probes_;
  std::map<int, Handle> handles_;
  int next_handle_ = 1;
  std::uint64_t next_inode_ = 1;
  std::vector<std::string> passed_over_;
};

}  // namespace check

#endif  // SRC_CHECK_DRY_RUN_FILE_SYSTEM_H_
