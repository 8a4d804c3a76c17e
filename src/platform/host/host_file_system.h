// The file system of the host (Linux), with DOS-style names (looked up as
// platform/host/host_path_resolver.h says).  What a run may open is decided
// once, by ActFor, before anything is opened (platform/host/host_opener.h);
// every open then goes through the gate (platform/host/host_gate.h).
//
// - Run as root, ActFor walks the configuration's path from / and judges
//   each step (platform/trust/host_trust.h); where the board's account owns
//   what it meets, the run takes that account's identity for good, as
//   login takes it, before it opens the configuration: so a file the
//   account could not have opened is never opened as root.
// - Opens exclude no other program from reading or writing, and never
//   wait: pipes and devices are opened without waiting for the other end,
//   so one that nothing writes reads as empty and one that nothing reads
//   can't be written (kNoSuchDevice).  A character device (or a pipe) is of
//   kind kDevice: its length is 0, and it is read and written where it
//   stands; its reads wait for it up to `wait` from the first, all
//   together, and each write of one up to `wait`; then kDeviceFailed.
// - A file replaced whole goes to the directory opened with it
//   (platform/host/host_replaced_file.h); one held (ReplacedFile::Hold)
//   takes an exclusive flock (platform/host/host_lock.h), kept until it is
//   closed, and one that another run holds is waited for up to `wait`,
//   then refused with kSharingConflict.
#ifndef SRC_PLATFORM_HOST_HOST_FILE_SYSTEM_H_
#define SRC_PLATFORM_HOST_HOST_FILE_SYSTEM_H_

#include <chrono>
#include <memory>
#include <string_view>

#include "platform/environment.h"
#include "platform/file_system.h"

namespace platform {

class HostFileSystem final : public FileSystem {
 public:
  /// Takes no memory: it is made before the run's failures are caught.
  /// `environment` (the drive letters) must outlive it.
  explicit HostFileSystem(const Environment& environment,
                          std::chrono::milliseconds wait = kLongestWait)
      : environment_(environment), wait_(wait) {}
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  HostPath Resolve(std::string_view name) override;
  Refusal ActFor(std::string_view normalized, HostPath* config,
                 std::unique_ptr<Opener>* opener) override;
  std::string_view WorkingDirectory() override;

 private:
  const Environment& environment_;
  std::chrono::milliseconds wait_;
  char working_directory_[4096] = {};
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_FILE_SYSTEM_H_
