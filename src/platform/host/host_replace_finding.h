// What is found where a file is to be replaced whole, and the plan decided
// from it (platform/replace_plan.h): one way for a run's open, a hold that
// finds another file, and a check's probe alike.
#ifndef SRC_PLATFORM_HOST_HOST_REPLACE_FINDING_H_
#define SRC_PLATFORM_HOST_HOST_REPLACE_FINDING_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "platform/host/host_attributes.h"
#include "platform/host/host_gate.h"

namespace platform {

bool IsDevice(const struct stat& status);

/// What is at the name, as the gate reached it.
struct FoundThere {
  const struct stat* directory = nullptr;  // its status; never null
  bool may_make_files = false;  // in the directory, as the run may (held)
  const struct stat* status = nullptr;  // of what is there; null: missing
  int file = -1;  // open, where it is a disk file: read for its start
  std::uint64_t statx_attributes = 0;  // of `file`, as DescribeOpen tells
  bool may_write = false;              // the run may write it
};

/// Decides the plan for what `there` shows at `path`, for `use`: *finding
/// gets the file as found, the plan, what it begins with (as far as `test`
/// looks) and the warning of a group lost; *attributes what a new file
/// would have to carry.  A disk file that can't be read: the refusal.
Refusal FindReplacement(Acting& acting, ReplacedUse use,
                        const ContentTest& test, const FoundThere& there,
                        const std::string& path, ReplaceFinding* finding,
                        Attributes* attributes);

/// Reaches the file at `name` that is to be replaced, through the gate:
/// its directory held, nothing opened but looked at.
Refusal ReachReplaced(Acting& acting, const HostPath& name, Reached* reached);

/// What opening the file at `name` to be replaced would decide, with
/// nothing opened for writing and no pipe or device opened at all: the
/// check's probe.
Refusal PlanReplacement(Acting& acting, const HostPath& name,
                        const ContentTest& test, ReplacedUse use,
                        ReplaceFinding* finding);

/// Whether `acting` may make files in `directory`, by its permission bits:
/// its owner's, its group's or everyone's, as the run is one of them.  A
/// directory whose ACL says otherwise is found so when the new file can't
/// be made, and the file is then written in place.
bool MayMakeFiles(Acting& acting, const struct stat& directory);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_REPLACE_FINDING_H_
