// Who could have chosen the file that a path leads to, told from what the
// path showed on the way.  A run as root acts on a file only where no one
// but root, or one other user whose identity it then takes, could have put
// that file there or changed it: whoever may write a directory on the way
// may put anything at any name in it, and whoever may change the
// configuration may aim the run at any file.
//
// - A directory counts its owner.  One that a group or everyone may write
//   is refused, unless it is sticky: there only an entry's owner may rename
//   or remove that entry, so the entry's owner counts instead.
// - A symbolic link counts its owner (its own mode means nothing).
// - The end counts its owner and is refused when a group or everyone may
//   write it where its content decides what the run does (the
//   configuration).  Otherwise it counts only its place: its owner where
//   it lies in a sticky directory, as an entry there may be replaced by
//   its owner.
// - Root counts for no one; two other users are refused.
#ifndef SRC_PLATFORM_TRUST_PATH_TRUST_H_
#define SRC_PLATFORM_TRUST_PATH_TRUST_H_

#include <cstddef>
#include <span>
#include <string>

namespace platform {

// The mode bits that matter here, as POSIX numbers them.
inline constexpr unsigned kModeGroupWrite = 0020;
inline constexpr unsigned kModeOtherWrite = 0002;
inline constexpr unsigned kModeSticky = 01000;

/// One thing met along a path, from / down, as lstat showed it.
struct PathStep {
  enum class Kind { kDirectory, kLink, kEnd };
  Kind kind = Kind::kEnd;
  std::string path;    // where it was met, for a refusal's words
  unsigned owner = 0;  // user id
  unsigned mode = 0;   // at least the permission and sticky bits
  bool is_in_sticky_directory = false;
};

/// What the end of a path is to the run.
enum class PathEnd {
  kContentCounts,  // read for what the run does: the configuration
  kPlaceCounts,    // read, written or replaced where it is
};

struct PathTrust {
  enum class Verdict {
    kRoot,            // only root could have chosen any of it
    kOneUser,         // root and `user`
    kGroupMayWrite,   // refused: steps[step] may be written by its group
    kAnyoneMayWrite,  // refused: steps[step] may be written by everyone
    kTwoUsers,  // refused: steps[first_step] is `first_user`'s, steps[step]
                // is `user`'s
  };
  Verdict verdict = Verdict::kRoot;
  unsigned user = 0;
  // kOneUser: the step nearest the end that `user` owns; a refusal: the
  // step that stands in the way.
  std::size_t step = 0;
  unsigned first_user = 0;  // kTwoUsers
  std::size_t first_step = 0;
};

/// Judges the steps of one path, in order from / down.  A refusal names
/// the first step from / that stands in the way.
PathTrust JudgePath(std::span<const PathStep> steps, PathEnd end);

/// A directory as the rules below see it.
struct DirectoryOwner {
  unsigned owner = 0;
  unsigned mode = 0;  // at least the permission and sticky bits
};

/// Whether anyone but its owner may write `directory`: its group or
/// everyone, sticky or not.
bool OthersMayWrite(const DirectoryOwner& directory);

/// Whether a run as `user` follows a symbolic link of `link_owner` that
/// stands in `directory`: a link of root's or of the run's own, or of the
/// directory's owner where no one else may write the directory.  Anyone
/// else's could have been put there to aim the run at a file of the run's:
/// the rule Linux's protected_symlinks makes for sticky directories, held
/// for every directory, whatever the host's setting.
bool MayFollowLink(unsigned link_owner, const DirectoryOwner& directory,
                   unsigned user);

/// Whether a run as `user` (or, `is_root_alone`, a run that stays root)
/// takes a file of `owner` that has `links` names, found in `directory`.
/// In a directory that others may write, another name of a file could
/// have been made there by anyone who may make names of it: only the
/// account's own file is taken so (nodes that share one display file),
/// and none by a run that stays root, as root can't tell the names it
/// made from the names others made of its files.  Protected_hardlinks
/// keeps some of that from happening; this holds whatever the host's
/// setting.
bool MayTakeLinkedFile(unsigned owner, unsigned long long links,
                       const DirectoryOwner& directory, unsigned user,
                       bool is_root_alone);

}  // namespace platform

#endif  // SRC_PLATFORM_TRUST_PATH_TRUST_H_
