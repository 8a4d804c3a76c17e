// A file replaced whole in a directory held open (the display file and
// --json's file), as platform::FileSystem's OpenDirectoryFor, LookIn,
// ReplaceIn and ReplaceWhole describe:
// everything after the directory's open is relative to its descriptor, so
// that a directory of the path renamed or swapped for a link later changes
// nothing of where the file goes.
#ifndef SRC_PLATFORM_HOST_HOST_REPLACE_WHOLE_H_
#define SRC_PLATFORM_HOST_HOST_REPLACE_WHOLE_H_

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "failure/error_number.h"
#include "platform/file_system.h"

namespace platform {

/// Opens the directory of `path`, following a link at its end only where
/// it belongs to `run_user` or to root.  A link of another user is refused
/// with kAccessRefused and `*why` naming it.  target->host is what was at
/// the name; its `directory` identity is left to the caller, which asks
/// for it only where it needs it.
ErrorNumber OpenDirectoryOf(std::string_view path, unsigned run_user,
                            ReplaceTarget* target, std::string* why);

/// What is at `name` in `directory`, a link not followed.
HostPath LookAt(int directory, std::string_view name);

/// The file open for writing (the display file, held) that is at `name`
/// in the directory: it is written where it is when it can't be replaced.
struct HeldFile {
  int fd = -1;
  FileIdentity identity;
  // What the name led to when it was held, where that was the file held;
  // null where the name is to be looked at again.
  const struct stat* found = nullptr;
};

/// Replaces `name` in `directory` with `bytes`, as FileSystem::ReplaceIn
/// and (with `held`) ReplaceWhole say; a pipe or a character device there
/// is written in place, waiting up to `wait` for one that takes nothing.
/// *bytes_written: how far the writing came.
ErrorNumber ReplaceInDirectory(int directory, const std::string& name,
                               std::string_view bytes,
                               std::chrono::milliseconds wait,
                               const HeldFile* held,
                               std::size_t* bytes_written);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_REPLACE_WHOLE_H_
