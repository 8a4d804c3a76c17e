// A host file open for reading (platform::InputFile): a disk file read at
// offsets, or a pipe or character device read where it stands.  The reads
// of a device wait for data, but all of them together no longer than the
// wait given, counted from the first, however fast or slowly the bytes
// come: a trickle can't keep a run for long, nor can a source without end.
#ifndef SRC_PLATFORM_HOST_HOST_INPUT_FILE_H_
#define SRC_PLATFORM_HOST_HOST_INPUT_FILE_H_

#include <sys/stat.h>

#include <chrono>
#include <optional>

#include "platform/file_system.h"
#include "platform/host/host_descriptor.h"

namespace platform {

class HostInputFile final : public InputFile {
 public:
  /// Takes `fd`, which the open described as `status`.
  HostInputFile(Descriptor fd, const struct stat& status, bool was_created,
                std::chrono::milliseconds wait);

  ErrorNumber ReadAt(std::int64_t offset, char* buffer, std::size_t size,
                     std::size_t* bytes_read) override;
  ErrorNumber LengthAfter(std::chrono::milliseconds pause,
                          std::int64_t* length) override;
  ErrorNumber Close() override;

 private:
  Descriptor fd_;
  std::chrono::milliseconds wait_;
  // Of a device: until when its reads may go on, from the first.
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_INPUT_FILE_H_
