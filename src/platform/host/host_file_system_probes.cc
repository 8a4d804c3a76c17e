// The host file system's looks for a check of a node's set-up, which a run
// never takes: whether a file may be written, what a directory holds, and
// whether another run holds a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host/host_directory_list.h"
#include "platform/host/host_errors.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_lock.h"

namespace platform {

ErrorNumber HostFileSystem::ListNames(std::string_view directory,
                                      std::vector<std::string>* names) {
  names->clear();
  const std::string path(directory);
  // The names may tell of files that the run's user could not find
  // otherwise: a run that stays root lists only where it may open.
  if (const ErrorNumber refusal =
          RefuseUnlessRootsPath(path.empty() ? "." : path);
      refusal != ErrorNumber::kNone) {
    return refusal;
  }
  return ListDirectory(path, names);
}

ErrorNumber HostFileSystem::IsHeld(const HostPath& name, bool* is_held) {
  *is_held = false;
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  // Never a pipe: opening one to read would end a writer's wait for it.
  if (!name.is_disk_file) return ErrorNumber::kNone;
  if (const ErrorNumber refusal = RefuseUnlessRootsPath(JudgedPath(name));
      refusal != ErrorNumber::kNone) {
    return refusal;
  }
  int fd;
  do {
    fd = open(name.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return ErrorNumberOf(errno, HostCall::kOpen);
  struct stat status;
  ErrorNumber refusal = fstat(fd, &status) == 0
                            ? ErrorNumber::kNone
                            : ErrorNumberOf(errno, HostCall::kOther);
  // A file that became something else since the lookup is not asked.
  if (refusal == ErrorNumber::kNone && S_ISREG(status.st_mode)) {
    refusal = IsHeldByAnother(fd, is_held);
  }
  close(fd);
  return refusal;
}

ErrorNumber HostFileSystem::MayWrite(const HostPath& name, WriteKind kind,
                                     std::string* why) {
  if (name.refusal != ErrorNumber::kNone) return name.refusal;
  // Written in place, a missing file is one the run would create.
  if (const ErrorNumber refusal = RefuseUnlessRootsPath(
          JudgedPath(name), kind == WriteKind::kInPlace, why);
      refusal != ErrorNumber::kNone) {
    return refusal;
  }
  struct stat status;
  if (stat(name.path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return ErrorNumber::kAccessRefused;
    // A disk file replaced whole is a new file renamed into its directory:
    // the old one's permissions don't matter, the directory's do.
    if (kind == WriteKind::kInPlace || !S_ISREG(status.st_mode)) {
      if (const ErrorNumber refusal = Admit(status, true);
          refusal != ErrorNumber::kNone) {
        return refusal;
      }
      return faccessat(AT_FDCWD, name.path.c_str(), W_OK, AT_EACCESS) == 0
                 ? ErrorNumber::kNone
                 : ErrorNumberOf(errno, HostCall::kOpen);
    }
  } else if (errno != ENOENT) {
    return ErrorNumberOf(errno, HostCall::kOpen);
  }
  // Made (or renamed) in its directory.
  const std::size_t slash = name.path.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? "." : name.path.substr(0, slash + 1);
  return faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0
             ? ErrorNumber::kNone
             : ErrorNumberOf(errno, HostCall::kCreate);
}

}  // namespace platform
