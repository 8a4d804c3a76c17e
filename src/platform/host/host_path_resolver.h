// Where a DOS-style name leads on the host (Linux):
//
// - "\" separates directories as "/" does.
// - A name that begins with a letter and a colon names a drive.  Drive C:
//   is the directory that TOLV_DRIVE_C names (one variable per letter,
//   upper case), used as written; the rest of the name lies below it,
//   with or without a separator after the colon.  A drive whose variable
//   is unset, empty or not an absolute path doesn't exist: kNoSuchDevice.
// - Each part of the path below is looked up exactly and, when absent,
//   without regard to the case of ASCII letters in its directory; of
//   several entries that differ only in case the first in byte order is
//   taken.  "." and empty parts are dropped, ".." means what it always
//   does.  A file that is to be created gets the last part upper-cased.
// - A directory on the path that doesn't exist, or a part of the path that
//   is not a directory: kPathNotFound.
#ifndef SRC_PLATFORM_HOST_HOST_PATH_RESOLVER_H_
#define SRC_PLATFORM_HOST_HOST_PATH_RESOLVER_H_

#include <string_view>

#include "platform/environment.h"
#include "platform/file_system.h"

namespace platform {

/// Looks `name` up, one stat a part of the path and a listing of the
/// directory only where the exact spelling is missing.  Never fails by
/// itself: a refusal is kept in the result for the open to report.
HostPath ResolveHostPath(std::string_view name, const Environment& environment);

/// Looks `path` up as written: one stat, and the directory's where nothing
/// is there yet.
HostPath ResolveWrittenPath(std::string_view path);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_PATH_RESOLVER_H_
