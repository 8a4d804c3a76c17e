// Writing a disk file where it is, for the files a rename would lose
// something of: its room reserved first, then the bytes written over it.
#ifndef SRC_PLATFORM_HOST_HOST_WRITE_OVER_H_
#define SRC_PLATFORM_HOST_HOST_WRITE_OVER_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "failure/error_number.h"

namespace platform {

/// Makes room for `new_length` bytes in the disk file open for writing as
/// `fd`, `length` bytes long now: the new length is checked against the
/// file-size limit and its room on the disk reserved, so that a limit or a
/// full disk is refused with the file as it was.  *stops_at, of a refusal:
/// where a write would have stopped, for the report.
ErrorNumber ReserveRoom(int fd, std::int64_t length, std::int64_t new_length,
                        std::size_t* stops_at);

/// Writes `bytes` over the file open as `fd` from its start (its offset,
/// never moved) and cuts it where they end.  A kill in the write can leave
/// the new text's start with the old text's tail.  *bytes_written: how
/// many were stored.
ErrorNumber WriteOver(int fd, std::string_view bytes,
                      std::chrono::milliseconds wait,
                      std::size_t* bytes_written);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_WRITE_OVER_H_
