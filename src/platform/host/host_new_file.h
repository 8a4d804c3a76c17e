// The new file that replaces one whole: made beside it in its directory
// under a name of its own, written whole, and then renamed over it.
//
// Its name is ".NAME.tolv" (NAME cut, with a hash of the whole name, where
// that would not fit a directory entry), so that the next run finds what a
// run killed before its rename left, and removes it: a regular file of the
// run's own user, with one name, that no live run holds.  Anything else
// under that name (another user's file, a directory, a pipe, a link) is
// passed over for a name no one can guess, ".NAME.tolv-" and 16 hex digits
// from getrandom, and the run then also removes the leftovers of its own
// kind under such names: no name planted there makes a run fail.
//
// A run making the new file of a display file holds that file's lock,
// which every run that replaces it takes first, so no live run is making
// one under the same name.  One that holds no such lock (--json's file
// made for the first time) holds the new file's own flock from its making
// until its rename, so that no other run takes it for a leftover.
//
// Neither the file nor the directory is synced: that cost more than a
// tenth of a whole run.  ext4 (as a Raspberry Pi's SD card has it) writes
// a file renamed over another before the rename itself, so that after a
// power cut the name has the old text or the new; a file system that
// doesn't may leave it empty.
#ifndef SRC_PLATFORM_HOST_HOST_NEW_FILE_H_
#define SRC_PLATFORM_HOST_HOST_NEW_FILE_H_

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "failure/error_number.h"
#include "platform/host/host_attributes.h"
#include "platform/host/host_descriptor.h"

namespace platform {

/// ".NAME.tolv", fitted to a directory entry with room for the 17 bytes
/// of a fresh name's "-" and hex digits.
std::string TemporaryName(std::string_view name);

class NewFile final {
 public:
  /// For `name` in `directory` (which must outlive this), made by `user`.
  /// `locks_itself`: no lock of the file it replaces keeps other runs away.
  NewFile(int directory, std::string_view name, unsigned user,
          bool locks_itself)
      : directory_(directory),
        name_(name),
        user_(user),
        locks_itself_(locks_itself) {}
  /// Removes it unless it was renamed.
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  /// Makes it, empty, with `mode` (less the umask).  The errno of a
  /// refusal is kept: EACCES, EPERM or EROFS where the run may not make a
  /// file there, ENOSPC or EDQUOT where there is no room for one.
  bool Make(unsigned mode);

  /// Gives it what the file it replaces has, `old` (null for a new name,
  /// which only keeps its owner's write bit whatever the umask): with
  /// `sets_owner` its owner and group, as far as the run may give them
  /// (root any, a user its own and a group it is in: what it may not give
  /// stays the run's own); its mode; and where `from` is open, the ACL and
  /// attributes of that file.  False where those can't be carried.
  bool Take(const struct stat* old, bool sets_owner, int from,
            const Attributes& attributes);

  int fd() const { return fd_.get(); }
  bool is_made() const { return fd_.is_open(); }

  /// Renames it over the name, or with `is_new_name` only where nothing is
  /// there (EEXIST otherwise).  The errno of a refusal is kept.
  bool RenameOver(bool is_new_name = false);

 private:
  // Makes it under `temporary`; false with errno set.
  bool MakeAs(const std::string& temporary, unsigned mode);
  // Removes `temporary` where it is a leftover of a killed run: true when
  // it is gone.
  bool RemoveIfLeftOver(const std::string& temporary);
  // Removes the leftovers of the run's kind under fresh names.
  void RemoveFreshLeftovers(const std::string& prefix);

  int directory_;
  std::string name_;
  unsigned user_;
  bool locks_itself_;
  Descriptor fd_;
  std::string temporary_;  // its name beside the file, while it has one
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_NEW_FILE_H_
