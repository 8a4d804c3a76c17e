// What replacing a file whole (the display file, --json's) will do, decided
// once from what was found there, by one function that a run carries out,
// a run's warnings read and --check shows:
//
// - A missing name gets a new file, named so only once it is whole.
// - A disk file that holds a list is replaced by a new file written beside
//   it and renamed over it, so that a reader finds the old list or the new
//   one.  The new file gets the old one's mode, owner, group, ACL and
//   extended attributes.
// - Where a rename would lose something (another name of the same file
//   would keep the old list, an owner or group the run may not give, the
//   directory the run may not write or whose sticky bit keeps it from
//   renaming over another's file, a mount point, attributes the run can't
//   set on a new file), it is written in place, its room reserved first.
// - A pipe or a character device is written as it is.
// - Anything else is refused and kept: a file that holds something else
//   than a list, a read-only file, a directory, any other kind of file.
#ifndef SRC_PLATFORM_REPLACE_PLAN_H_
#define SRC_PLATFORM_REPLACE_PLAN_H_

#include <cstdint>
#include <string_view>

namespace platform {

/// What was found at the name, a link followed to its end.
struct ReplaceFacts {
  enum class Kind { kMissing, kDiskFile, kDevice, kDirectory, kOther };
  enum class Content { kEmpty, kList, kSomethingElse };
  Kind kind = Kind::kMissing;

  // Of a disk file.
  Content content = Content::kEmpty;
  bool has_write_bits = true;  // someone may write it: not read-only
  bool may_be_written = true;  // by the run, in place
  std::uint64_t links = 1;
  bool is_mount_point = false;
  bool keeps_owner = true;     // a new file would get its owner and group
  bool may_give_owner = true;  // the run may give a new file its owner
  bool may_give_group = true;  // ... and its group
  // ACL entries, extended attributes or file attributes that a new file
  // would lose: any (`has_attributes`), and whether the run could set them
  // all on a new file.
  bool has_attributes = false;
  bool may_carry_attributes = true;

  // The directory.
  bool may_make_files = true;    // the run may make and rename files there
  bool sticky_keeps_it = false;  // its sticky bit refuses the rename

  // How the file is used.  The display file keeps the board's rule that a
  // read-only file, or one the run may not write, is refused with its
  // content kept.  --json's file is a web page's, replaced where the
  // directory allows: where it may not be written in place and the run may
  // not give a new file its owner and group either, it is replaced all the
  // same with the run's own (a run warns of the group it loses).
  bool refuses_read_only = true;
  bool may_lose_owner = false;
};

struct ReplacePlan {
  enum class Action {
    kRefuse,   // nothing is done, for `why`
    kMake,     // missing: a new file, named once it is whole
    kRename,   // a new file written beside it and renamed over it
    kInPlace,  // written over, its room reserved first, for `why`
    kDevice,   // a pipe or a character device, written as it is
  };
  enum class Why {
    kNone,
    // Refused.
    kSomethingElse,  // a disk file that holds something else than a list
    kReadOnly,       // no one may write it
    kMayNotWrite,    // the run may neither write it nor replace it
    kDirectory,
    kNotAFile,  // a socket, a block device
    // Written in place.
    kSecondLink,
    kOwnerOrGroup,
    kDirectoryClosed,  // the run may not make files in the directory
    kStickyDirectory,
    kMountPoint,
    kAttributes,
  };
  Action action = Action::kMake;
  Why why = Why::kNone;
  bool sets_owner = false;          // the new file is given the old owner
  bool carries_attributes = false;  // ... and the old ACL and attributes
  bool loses_group = false;  // renamed with the run's own owner and group
};

/// The plan for what was found.
ReplacePlan DecideReplacement(const ReplaceFacts& facts);

/// Why the plan writes in place or refuses, in a few words for a sysop:
/// "it has a second name (a hard link)"; empty for kNone.
std::string_view WhyWords(ReplacePlan::Why why);

}  // namespace platform

#endif  // SRC_PLATFORM_REPLACE_PLAN_H_
