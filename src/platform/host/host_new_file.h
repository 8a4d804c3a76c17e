// The new file that replaces one whole: written beside it in its
// directory, given its attributes, and then renamed over it.
//
// It is made unnamed (O_TMPFILE) where the file system can, so that a run
// killed while it writes leaves nothing, and it is given a name only to be
// renamed: ".NAME.tolv-N", N from 0.  A run killed in between leaves that
// name; the run that next wants it removes it, once it can take the
// new file's flock, which a live run keeps on it until the rename, so
// that two runs never take each other's.  A display file's runs go one at
// a time under its own lock already, and take no flock of the new file.
//
// Neither the file nor the directory is synced: that cost more than a
// tenth of a whole run.  ext4 (as a Raspberry Pi's SD card has it) writes
// a file renamed over another before the rename itself, so that after a
// power cut the name has the old text or the new; a file system that
// doesn't may leave it empty.
#ifndef SRC_PLATFORM_HOST_HOST_NEW_FILE_H_
#define SRC_PLATFORM_HOST_HOST_NEW_FILE_H_

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "failure/error_number.h"
#include "platform/host/host_process.h"

namespace platform {

class NewFile final {
 public:
  /// In `directory`, for `name` there; the directory must outlive this.
  /// `is_held_alone`: the caller holds the display file's lock, which
  /// every run that replaces that name takes first, so a new file found
  /// under one of its names is a killed run's, and this one needs no
  /// flock of its own.
  NewFile(int directory, const std::string& name, bool is_held_alone)
      : directory_(directory), name_(name), is_held_alone_(is_held_alone) {}
  /// Closes it, and removes it unless it was renamed.
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  /// Writes `bytes` to a new file, with the mode of `old` (of the
  /// file it replaces, or null for a new name: 0644 less the umask), and
  /// its owner and group where `must_keep_owner`; then names it beside the
  /// name, the signals that end a program held from then on.  *may_not:
  /// the run may not make a file in the directory, or (`must_keep_owner`)
  /// may not give it the old owner and group; nothing was made.  A write
  /// that stops short: the refusal, *bytes_written how far it came.
  ErrorNumber Make(std::string_view bytes, const struct stat* old,
                   bool must_keep_owner, std::chrono::milliseconds wait,
                   std::size_t* bytes_written, bool* may_not);

  /// Renames it over the name.  The refusal's errno is kept.
  bool RenameOver();

 private:
  // Opens the new file with a name of its own (where it can't be unnamed).
  int OpenNamed();
  // Gives the unnamed file a name; false with errno set.
  bool Name();

  int directory_;
  std::string name_;
  bool is_held_alone_;
  int fd_ = -1;
  std::string temporary_;  // its name beside the file, while it has one
  std::optional<EndingSignalsHeld> held_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_NEW_FILE_H_
