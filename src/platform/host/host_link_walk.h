// A path walked a component at a time by descriptor, for a run that is not
// root's alone: each symbolic link is judged where it stands, by its owner
// and its directory (platform/trust/path_trust.h MayFollowLink), before it
// is followed, so that no link another user could have put in the way is.
#ifndef SRC_PLATFORM_HOST_HOST_LINK_WALK_H_
#define SRC_PLATFORM_HOST_HOST_LINK_WALK_H_

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/host/host_descriptor.h"
#include "platform/host/host_gate.h"

namespace platform {

/// The directory a walk stands in, and its path for reports.
struct WalkPlace {
  Descriptor fd;
  std::string path;  // "" for /, "." for the working directory
};

/// Walks `path` for `acting`; ends in the end's directory (*at, an O_PATH
/// descriptor) and the end's name there ("." where the path names a
/// directory).  A link refused: kAccessRefused, with words that name it.
Refusal WalkJudgingLinks(const Acting& acting, const std::string& path,
                         WalkPlace* at, std::string* name);

/// `name` in `directory`, as a path.
std::string JoinPath(const std::string& directory, std::string_view name);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_LINK_WALK_H_
