// The host file system's looks for a check of a node's set-up, which a run
// never takes: what a directory holds.
#include <string>

#include "platform/host_directory_list.h"
#include "platform/host_file_system.h"

namespace platform {

ErrorNumber HostFileSystem::ListNames(std::string_view directory,
                                      std::vector<std::string>* names) {
  names->clear();
  trust_refusal_.clear();
  const std::string path(directory);
  // The names may tell of files that the run's user could not find
  // otherwise: a run that stays root lists only where it may open.
  if (stays_root_) {
    RootsPath walked;
    if (const ErrorNumber refusal =
            RefuseUnlessRoots(path.empty() ? "." : path, nullptr, &walked);
        refusal != ErrorNumber::kNone) {
      return refusal;
    }
  }
  return ListDirectory(path, names);
}

}  // namespace platform
