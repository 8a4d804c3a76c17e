// What a check of a node's set-up asks of the file system, and a run only
// once something is already odd (a caller log that is missing): whether a
// file could be made, what replacing one would do, whether another run
// holds one, and what a directory holds.  Each asks with the run's rights
// (the Opener that hands it out) without creating, holding or changing
// anything past the call, and answers with the error numbers of
// platform/file_system.h.
#ifndef SRC_PLATFORM_FILE_PROBES_H_
#define SRC_PLATFORM_FILE_PROBES_H_

#include <string>
#include <string_view>
#include <vector>

#include "failure/error_number.h"
#include "platform/file_system.h"
#include "platform/replace_plan.h"

namespace platform {

class FileProbes {
 public:
  virtual ~FileProbes() = default;

  /// Looks `path` up as the host writes it (a path from the command line):
  /// no drive letters, no other spellings.
  virtual HostPath ResolveAsWritten(std::string_view path) = 0;

  /// What creating the missing file `name` (Opener::OpenInput's
  /// create_if_missing) would meet: kNone where the run may make it.
  virtual Refusal MayCreate(const HostPath& name) = 0;

  /// What Opener::OpenReplaced would find and decide for `name`, told by
  /// the same rules from the same facts, with nothing opened for writing:
  /// its refusal, or *finding.  A pipe or a device is not opened.
  virtual Refusal PlanReplacement(const HostPath& name, ReplacedUse use,
                                  const ContentTest& test,
                                  ReplaceFinding* finding) = 0;

  /// Whether another run holds the disk file `name` now (ReplacedFile's
  /// Hold): *is_held, asked without waiting.  A name that is no disk file:
  /// not held.  The refusal of opening it to ask, otherwise.
  virtual ErrorNumber IsHeld(const HostPath& name, bool* is_held) = 0;

  /// The names in the directory `directory`, a host path that ends in "/"
  /// (the directory part of a HostPath's path), or empty for the working
  /// directory: each once, "." and ".." left out, in no set order.  For a
  /// guess at the name a slip was made in.  Opens nothing in the
  /// directory; refused where an open of it would be.
  virtual ErrorNumber ListNames(std::string_view directory,
                                std::vector<std::string>* names) = 0;
};

}  // namespace platform

#endif  // SRC_PLATFORM_FILE_PROBES_H_
