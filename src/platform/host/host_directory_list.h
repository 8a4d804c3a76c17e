// The names in a host directory, read with readdir.
#ifndef SRC_PLATFORM_HOST_HOST_DIRECTORY_LIST_H_
#define SRC_PLATFORM_HOST_HOST_DIRECTORY_LIST_H_

#include <string>
#include <vector>

#include "failure/error_number.h"

namespace platform {

/// The names in `directory` ("" for the working directory), "." and ".."
/// left out, in the order the directory gives them; the refusal of opening
/// or reading it otherwise, with `*names` empty.
ErrorNumber ListDirectory(const std::string& directory,
                          std::vector<std::string>* names);

/// The same of the directory open as `directory`, which stays open as it
/// is (the listing reads a descriptor of its own).
ErrorNumber ListDirectoryAt(int directory, std::vector<std::string>* names);

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_DIRECTORY_LIST_H_
