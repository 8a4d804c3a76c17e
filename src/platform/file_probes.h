// What a check of a node's set-up asks of the file system, which a run
// never does: whether a file may be written, whether another run holds it,
// and what a directory holds.  Each asks without opening, creating,
// holding or changing anything past the call, and answers with the error
// numbers of platform/file_system.h.
#ifndef SRC_PLATFORM_FILE_PROBES_H_
#define SRC_PLATFORM_FILE_PROBES_H_

#include <string>
#include <string_view>
#include <vector>

#include "failure/error_number.h"
#include "platform/file_system.h"

namespace platform {

/// How a file is to be written: in place (OpenForWriting, or the creation
/// of a missing caller log by OpenForReading), or whole (ReplaceIn).
enum class WriteKind { kInPlace, kWhole };

class FileProbes {
 public:
  virtual ~FileProbes() = default;

  /// What writing `name` as `kind` would meet: kNone when the file may be
  /// written (or, missing, created in its directory; replaced whole, a
  /// disk file is a new one in its directory), otherwise the refusal the
  /// open would give as far as the file's kind and permissions tell it.
  /// Whether a pipe has a reader is not told: only its permissions are
  /// asked.  *why gets a refusal's words where the open's would have some
  /// (OpenedFile::refusal_words).
  virtual ErrorNumber MayWrite(const HostPath& name, WriteKind kind,
                               std::string* why) = 0;

  /// Whether another run holds the disk file `name` now (FileSystem::Hold):
  /// *is_held, asked without waiting.  A name that is no disk file: not
  /// held.  The refusal of opening it to ask, otherwise.
  virtual ErrorNumber IsHeld(const HostPath& name, bool* is_held) = 0;

  /// The names in the directory `directory`, a host path that ends in "/"
  /// (the directory part of a HostPath's path), or empty for the working
  /// directory: each once, "." and ".." left out, in no set order.  For a
  /// guess at the name a slip was made in.  Opens nothing in the
  /// directory.  Run as root that stays so (FileSystem::ActAsOwnerOf),
  /// refused as an open of it would be.
  virtual ErrorNumber ListNames(std::string_view directory,
                                std::vector<std::string>* names) = 0;
};

}  // namespace platform

#endif  // SRC_PLATFORM_FILE_PROBES_H_
