#include "platform/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr int kNoMemory = 7;
constexpr int kBadHandle = 51;
constexpr int kNoSuchFile = 53;
constexpr int kShortWrite = 61;
constexpr int kTooManyFiles = 67;
constexpr int kNoSuchDevice = 68;
constexpr int kWriteProtected = 70;
constexpr int kMediaError = 72;
constexpr int kAccessRefused = 75;
constexpr int kNoSuchPath = 76;

// What the program was doing when the system refused: the same errno means
// a different thing to the sysop in different calls.
enum class Call {
  kOpen,    // opening an existing file
  kCreate,  // opening a file that may be created: its directory is missing
  kPath,    // looking up a directory on the path
  kWrite,
  kOther,
};

// The one place where the system's refusals become the program's numbers.
int ErrorNumber(int error, Call call) {
  switch (error) {
    case ENOENT:
      return call == Call::kCreate || call == Call::kPath ? kNoSuchPath
                                                          : kNoSuchFile;
    case ENOTDIR:
      return kNoSuchPath;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessRefused;
    case EROFS:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return kWriteProtected;
    case ENOMEM:
      return kNoMemory;
    case ENXIO:
    case ENODEV:
      return kNoSuchDevice;
    case EIO:
      return kMediaError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // A full directory when a file is created is refused access, as DOS
      // had it; only a write that can't store its bytes is a full disk.
      return call == Call::kWrite ? kShortWrite : kAccessRefused;
    case EBADF:
    case EINVAL:
      return kBadHandle;
    default:
      return kAccessRefused;
  }
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& directory, std::string_view part) {
  if (directory.empty()) return std::string(part);
  if (directory.back() == '/') return directory + std::string(part);
  return directory + "/" + std::string(part);
}

// Finds `part` in `directory` ("" is the current one): exactly when it is
// there, else the first entry in byte order that differs from it only in
// the case of letters.  *entry is left empty when there is none.
int FindEntry(const std::string& directory, const std::string& part,
              std::string* entry) {
  entry->clear();
  struct stat status;
  if (lstat(Join(directory, part).c_str(), &status) == 0) {
    *entry = part;
    return 0;
  }
  if (errno != ENOENT) return ErrorNumber(errno, Call::kPath);
  // A directory we may search but not list holds no other spelling that we
  // could find; the open then reports the name as missing.  Any other
  // trouble (no descriptor left, no memory) is reported as what it is.
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) {
    return errno == EACCES ? 0 : ErrorNumber(errno, Call::kPath);
  }
  while (const dirent* found = readdir(listing)) {
    const std::string_view name = found->d_name;
    if (name == "." || name == ".." || !EqualIgnoringCase(name, part)) {
      continue;
    }
    // std::string compares as unsigned bytes, which is byte order.
    if (entry->empty() || name < *entry) *entry = name;
  }
  closedir(listing);
  return 0;
}

// The host path that a DOS-style name stands for.  The last part, when no
// entry matches it, is the name of a file to be created: upper-cased.
int Resolve(std::string_view name, std::string* path) {
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
    return kNoSuchDevice;
  }
  std::vector<std::string> parts(1);
  for (char c : name) {
    if (IsSeparator(c)) {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  std::string resolved = !name.empty() && IsSeparator(name[0]) ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    if (part == "." || part == "..") {
      resolved = Join(resolved, part);
      continue;
    }
    std::string entry;
    if (int refusal = FindEntry(resolved, part, &entry)) return refusal;
    const bool is_last = i + 1 == parts.size();
    if (is_last) {
      if (entry.empty()) {
        for (char c : part) entry.push_back(UpperAscii(c));
      }
      resolved = Join(resolved, entry);
      break;
    }
    if (entry.empty()) return kNoSuchPath;
    // A part that is a file shows at the next lookup, as ENOTDIR: 76.
    resolved = Join(resolved, entry);
  }
  *path = resolved;
  return 0;
}

}  // namespace

HostFileSystem::HostFileSystem() {
  // Past a file-size limit (ulimit -f) the kernel sends SIGXFSZ, whose
  // default action ends the process without a word and without closing
  // the display file properly.  Ignored, the write comes back short or
  // with EFBIG, and the run reports a full disk like any other.
  std::signal(SIGXFSZ, SIG_IGN);
}

HostFileSystem::~HostFileSystem() {
  for (const auto& open : kinds_) close(open.first);
}

int HostFileSystem::Open(std::string_view name, int flags, OpenedFile* file) {
  std::string path;
  if (int refusal = Resolve(name, &path)) return refusal;
  // A plain open: no lock, no sharing mode, so the board may go on reading
  // and writing the file meanwhile.
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return ErrorNumber(errno,
                       (flags & O_CREAT) != 0 ? Call::kCreate : Call::kOpen);
  }
  struct stat status;
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    return ErrorNumber(error, Call::kOther);
  }
  // Linux opens a directory for reading; a DOS program could not.
  if (S_ISDIR(status.st_mode)) {
    close(fd);
    return kAccessRefused;
  }
  const bool is_device = S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) ||
                         S_ISSOCK(status.st_mode);
  file->handle = fd;
  file->kind = is_device ? FileKind::kDevice : FileKind::kDisk;
  kinds_[fd] = file->kind;
  return 0;
}

bool HostFileSystem::IsDevice(int handle) const {
  auto it = kinds_.find(handle);
  return it != kinds_.end() && it->second == FileKind::kDevice;
}

int HostFileSystem::OpenForReading(std::string_view name, OpenedFile* file) {
  return Open(name, O_RDONLY, file);
}

int HostFileSystem::OpenForWriting(std::string_view name, OpenedFile* file) {
  // No O_TRUNC: emptying is the caller's, and a read-only file must be
  // refused with its content intact.
  return Open(name, O_WRONLY | O_CREAT, file);
}

int HostFileSystem::CreateIfMissing(std::string_view name) {
  std::string path;
  if (int refusal = Resolve(name, &path)) return refusal;
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return 0;
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Another program made it in the meantime.
    if (errno == EEXIST) return 0;
    return ErrorNumber(errno, Call::kCreate);
  }
  close(fd);
  return 0;
}

int HostFileSystem::ReadAt(int handle, std::int64_t offset, char* buffer,
                           std::size_t size, std::size_t* bytes_read) {
  *bytes_read = 0;
  const bool is_device = IsDevice(handle);
  ssize_t count;
  do {
    count = is_device ? read(handle, buffer, size)
                      : pread(handle, buffer, size, static_cast<off_t>(offset));
  } while (count < 0 && errno == EINTR);
  if (count < 0) return ErrorNumber(errno, Call::kOther);
  *bytes_read = static_cast<std::size_t>(count);
  return 0;
}

int HostFileSystem::Write(int handle, std::string_view bytes,
                          std::size_t* bytes_written) {
  *bytes_written = 0;
  while (*bytes_written < bytes.size()) {
    const ssize_t count = write(handle, bytes.data() + *bytes_written,
                                bytes.size() - *bytes_written);
    if (count > 0) {
      *bytes_written += static_cast<std::size_t>(count);
    } else if (count == 0) {
      return kShortWrite;
    } else if (errno != EINTR) {
      // A short write leaves its bytes in the file; the next one tells why
      // it stopped (ENOSPC, EFBIG), and that is the refusal reported.
      return ErrorNumber(errno, Call::kWrite);
    }
  }
  return 0;
}

int HostFileSystem::Truncate(int handle, std::int64_t length) {
  if (IsDevice(handle)) return 0;
  int result;
  do {
    result = ftruncate(handle, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : ErrorNumber(errno, Call::kOther);
}

int HostFileSystem::Length(int handle, std::int64_t* length) {
  *length = 0;
  struct stat status;
  if (fstat(handle, &status) != 0) return ErrorNumber(errno, Call::kOther);
  if (!IsDevice(handle)) *length = static_cast<std::int64_t>(status.st_size);
  return 0;
}

int HostFileSystem::Close(int handle) {
  kinds_.erase(handle);
  // Not retried on EINTR: Linux has released the descriptor by then, and a
  // second close could hit one opened meanwhile.
  if (close(handle) != 0 && errno != EINTR) {
    return ErrorNumber(errno, Call::kOther);
  }
  return 0;
}

bool HostFileSystem::IsSameFile(int handle, int other_handle) {
  struct stat status;
  struct stat other_status;
  return fstat(handle, &status) == 0 &&
         fstat(other_handle, &other_status) == 0 &&
         status.st_dev == other_status.st_dev &&
         status.st_ino == other_status.st_ino;
}

bool HostFileSystem::NamesSameFile(std::string_view name,
                                   std::string_view other_name) {
  std::string path;
  std::string other_path;
  struct stat status;
  struct stat other_status;
  return Resolve(name, &path) == 0 && Resolve(other_name, &other_path) == 0 &&
         stat(path.c_str(), &status) == 0 &&
         stat(other_path.c_str(), &other_status) == 0 &&
         S_ISREG(status.st_mode) && status.st_dev == other_status.st_dev &&
         status.st_ino == other_status.st_ino;
}

}  // namespace platform
