#include "platform/host/host_directory_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/host/host_errors.h"

namespace platform {
namespace {

// Reads `listing` to its end and closes it.
ErrorNumber ReadNames(DIR* listing, std::vector<std::string>* names) {
  // readdir tells its end and its failure apart only by errno.
  errno = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
    errno = 0;
  }
  const int read_error = errno;
  closedir(listing);
  if (read_error == 0) return ErrorNumber::kNone;
  names->clear();
  return ErrorNumberOf(read_error, HostCall::kPath);
}

}  // namespace

ErrorNumber ListDirectory(const std::string& directory,
                          std::vector<std::string>* names) {
  names->clear();
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return ErrorNumberOf(errno, HostCall::kPath);
  return ReadNames(listing, names);
}

ErrorNumber ListDirectoryAt(int directory, std::vector<std::string>* names) {
  names->clear();
  const int fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ErrorNumberOf(errno, HostCall::kPath);
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    const ErrorNumber refusal = ErrorNumberOf(errno, HostCall::kPath);
    close(fd);
    return refusal;
  }
  return ReadNames(listing, names);
}

}  // namespace platform
