// Writing a file where it is, for the files a rename would lose something
// of, and for pipes and devices, which can only be written so.
#ifndef SRC_PLATFORM_HOST_HOST_WRITE_OVER_H_
#define SRC_PLATFORM_HOST_HOST_WRITE_OVER_H_

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "failure/error_number.h"

namespace platform {

/// Writes `bytes` over the disk file open for writing as `fd` (`length`
/// bytes long now) from its start, and cuts it where they end.  First
/// the new length is checked against the file-size limit and its room on
/// the disk reserved, so that a limit or a full disk is refused with the
/// file as it was.  A kill in the write can still leave the new text's
/// start with the old text's tail.  *bytes_written: how many were stored,
/// or past a limit where a write would have stopped.
ErrorNumber WriteOver(int fd, std::int64_t length, std::string_view bytes,
                      std::chrono::milliseconds wait,
                      std::size_t* bytes_written);

/// Writes `bytes` to the pipe or character device at `name` in `directory`,
/// opened without following a link and without waiting, up to `wait` for
/// one that takes nothing.  Sets *was_written when it was one; when the
/// name holds something else by then, *found is what that is, and nothing
/// was written.
ErrorNumber WriteDevice(int directory, const std::string& name,
                        std::string_view bytes, std::chrono::milliseconds wait,
                        bool* was_written, struct stat* found);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_WRITE_OVER_H_
