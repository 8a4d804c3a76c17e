// A file replaced whole in a directory held open (--json's file), as
// platform::FileSystem's OpenDirectoryFor, LookIn and ReplaceIn describe:
// everything after the directory's open is relative to its descriptor, so
// that a directory of the path renamed or swapped for a link later changes
// nothing of where the file goes.
#ifndef SRC_PLATFORM_HOST_HOST_REPLACE_WHOLE_H_
#define SRC_PLATFORM_HOST_HOST_REPLACE_WHOLE_H_

#include <chrono>
#include <string>
#include <string_view>

#include "failure/error_number.h"
#include "platform/file_system.h"

namespace platform {

/// Opens the directory of `path`, following a link at its end only where
/// it belongs to `run_user` or to root.  A link of another user is refused
/// with kAccessRefused and `*why` naming it.
ErrorNumber OpenDirectoryOf(std::string_view path, unsigned run_user,
                            ReplaceTarget* target, std::string* why);

/// What is at `name` in `directory`, a link not followed.
HostPath LookAt(int directory, std::string_view name);

/// Replaces `name` in `directory` with `bytes`, or writes a pipe or a
/// character device there in place, waiting up to `wait` for one that
/// takes nothing.
ErrorNumber ReplaceInDirectory(int directory, const std::string& name,
                               std::string_view bytes,
                               std::chrono::milliseconds wait);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_REPLACE_WHOLE_H_
