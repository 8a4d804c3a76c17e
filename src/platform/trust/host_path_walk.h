// What a path shows on the host, walked as the system resolves it: from /
// down (a relative path from the current directory's own path), one lstat
// a component, each symbolic link read and followed where it leads (up to
// the system's 40), ".." back to the directory before.  What it gathers is
// what platform/path_trust.h judges.
#ifndef SRC_PLATFORM_TRUST_HOST_PATH_WALK_H_
#define SRC_PLATFORM_TRUST_HOST_PATH_WALK_H_

#include <sys/stat.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure/error_number.h"
#include "platform/file_system.h"
#include "platform/trust/path_trust.h"

namespace platform {

struct PathWalk {
  // "/" and every directory passed through, every link followed, and the
  // end when it exists (a directory named at the end is a kDirectory).
  std::vector<PathStep> steps;
  bool end_exists = false;
  FileIdentity end;        // where it exists
  FileIdentity directory;  // of the directory the end lies (or would lie) in
  // That directory's path with no link on it ("" for /), and the end's name
  // there, where the walk reached the end: what an open made without
  // following any link names.
  std::string directory_path;
  std::string end_name;
  // That directory's mode (at least its permission and sticky bits).
  unsigned directory_mode = 0;
  // A component that could not be looked at, or a link that changed while
  // it was read; kNone when the walk reached the end (there or not).
  ErrorNumber refusal = ErrorNumber::kNone;
  std::string refused_at;        // the component of the refusal
  bool is_link_changed = false;  // the refusal is of a link that changed
  // Of the end, where it exists: its number of names (hard links), and all
  // lstat told of it.
  unsigned long long end_links = 0;
  struct stat end_status = {};
};

/// What the walks of one run as root may take again rather than look at
/// afresh: the directories that root owns and that were reached through
/// directories of root's that no one else may write (or, sticky, whose
/// entries only their owner may replace).  No one but root can rename,
/// replace or change any of them while the run lasts, and the run itself
/// changes none; so their lstat holds for the whole run, as does the
/// working directory's path when it is one of them.
struct WalkMemo {
  // Set once the run is no longer root's: each lookup is made afresh, with
  // the identity's rights.
  bool is_off = false;
  std::string working_directory;  // empty until a walk needs it
  bool is_working_directory_roots = false;
  std::vector<std::pair<std::string, struct stat>> roots_directories;
  // The end of the last walk, looked at once more by the open that
  // follows it (the configuration's, judged and then opened): taken
  // again rather than looked at afresh, once.
  std::string last_end;
  struct stat last_end_status = {};
};

/// Told the walk so far after each step it adds, before it looks at the
/// next: what may change how the rest is looked at (the identity of a run
/// as root, taken as soon as its steps show whose it is).  Returns false to
/// end the walk there, with the walk's refusal as it set it.
using StepWatch = std::function<bool(PathWalk& walk)>;

/// Puts the parts of `path` that name something ("." and empty parts
/// dropped, ".." kept) before those still to be walked (`pending`): what a
/// walk by name and one by descriptor both do with a path and with a
/// link's target.
void PushPathParts(std::string_view path, std::deque<std::string>* pending);

/// Reads the link `name` in `directory` (AT_FDCWD with a whole path), which
/// a look that did not follow it showed as `status`.  A link is never
/// changed, only replaced: where the same link, of the same owner, is there
/// after the read, what was read is what that link says.  False otherwise.
bool ReadLinkAt(int directory, const std::string& name,
                const struct stat& status, std::string* target);

/// Walks `path`, with `memo` (or none) of the walks before it in this run,
/// and `watch` (or none) told of each step.  Takes memory from the heap;
/// changes nothing.
PathWalk WalkPath(std::string_view path, WalkMemo* memo = nullptr,
                  const StepWatch* watch = nullptr);

}  // namespace platform

#endif  // SRC_PLATFORM_TRUST_HOST_PATH_WALK_H_
