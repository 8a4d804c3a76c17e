#include "platform/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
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
constexpr int kDeviceFailed = 57;
constexpr int kShortWrite = 61;
constexpr int kTooManyFiles = 67;
constexpr int kNoSuchDevice = 68;
constexpr int kHeldElsewhere = 70;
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
    case ENOLCK:
      return kHeldElsewhere;
    case ENOMEM:
      return kNoMemory;
    case ENXIO:  // also a pipe with no reader, opened without waiting
    case ENODEV:
      return kNoSuchDevice;
    case EIO:
      return kMediaError;
    case EPIPE:  // the reader of a pipe or socket went away
      return kDeviceFailed;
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

// The parts of a path that name something: "." and empty parts dropped.
std::vector<std::string_view> PartsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view part = path.substr(0, end);
    if (!part.empty() && part != ".") parts.push_back(part);
    path.remove_prefix(end < path.size() ? end + 1 : end);
  }
  return parts;
}

// The first entry of `directory` ("" is the current one) in byte order that
// differs from `part` only in the case of letters; empty when there is none.
int FindOtherSpelling(const std::string& directory, std::string_view part,
                      std::string* entry) {
  entry->clear();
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

FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino)};
}

void NoteWhatIsThere(const struct stat& status, HostName* name) {
  name->exists = true;
  name->is_disk_file = S_ISREG(status.st_mode);
  name->identity = IdentityOf(status);
}

// Set by the timer that ends a wait for a file held by another run.
volatile std::sig_atomic_t wait_is_over = 0;

void EndTheWait(int) { wait_is_over = 1; }

// Takes the exclusive hold on an open disk file; waits up to `wait` while
// another run has it.  A timer interrupts the waiting flock, so the wait
// ends the moment the other run closes the file, not at the next poll.
int Hold(int fd, std::chrono::milliseconds wait) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
  if (errno != EWOULDBLOCK) return ErrorNumber(errno, Call::kOther);
  struct sigaction wake = {};
  wake.sa_handler = EndTheWait;
  sigemptyset(&wake.sa_mask);
  struct sigaction before = {};
  sigaction(SIGALRM, &wake, &before);
  wait_is_over = 0;
  itimerval timer = {};
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
  timer.it_value.tv_sec = static_cast<time_t>(micros / 1000000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(micros % 1000000);
  itimerval timer_before = {};
  setitimer(ITIMER_REAL, &timer, &timer_before);
  int result;
  do {
    result = flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR && wait_is_over == 0);
  const int error = errno;
  const itimerval stopped = {};
  setitimer(ITIMER_REAL, &stopped, nullptr);
  sigaction(SIGALRM, &before, nullptr);
  if (result == 0) return 0;
  return error == EINTR ? kHeldElsewhere : ErrorNumber(error, Call::kOther);
}

// What an open file must pass before the run may use it.
int Admit(int fd, const struct stat& status, bool is_for_writing,
          std::chrono::milliseconds lock_wait) {
  // Linux opens a directory for reading; a DOS program could not.
  if (S_ISDIR(status.st_mode)) return kAccessRefused;
  if (!S_ISREG(status.st_mode)) {
    return fcntl(fd, F_SETFL, 0) == 0 ? 0 : ErrorNumber(errno, Call::kOther);
  }
  if (!is_for_writing) return 0;
  // Root may write any file; a file that nobody may write is the host's
  // read-only attribute all the same, and keeps its content.
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return kAccessRefused;
  }
  return Hold(fd, lock_wait);
}

}  // namespace

HostFileSystem::HostFileSystem(EnvironmentLookup environment,
                               std::chrono::milliseconds lock_wait)
    : environment_(environment), lock_wait_(lock_wait) {
  // Past a file-size limit (ulimit -f) the kernel sends SIGXFSZ, and to a
  // writer whose pipe lost its reader SIGPIPE; both end the process by
  // default without a word.  Ignored, the write comes back short or with
  // EFBIG or EPIPE, and the run reports it like any other.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

HostFileSystem::~HostFileSystem() {
  for (const auto& open : kinds_) close(open.first);
}

const char* HostFileSystem::DriveRoot(char letter) const {
  char variable[] = "TOLV_DRIVE_?";
  variable[sizeof variable - 2] = UpperAscii(letter);
  const char* root = environment_(variable);
  // A relative directory would depend on where the board happens to start
  // the program: as good as no mapping at all.
  return root != nullptr && root[0] == '/' ? root : nullptr;
}

HostName HostFileSystem::Resolve(std::string_view name) {
  HostName host;
  std::string resolved;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
    const char* root = DriveRoot(name[0]);
    if (root == nullptr) {
      host.refusal = kNoSuchDevice;
      return host;
    }
    // "C:NAME" lies in the drive's root too: a DOS program's current
    // directory on a drive it has not changed.
    resolved = root;
    name.remove_prefix(2);
  } else if (!name.empty() && IsSeparator(name[0])) {
    resolved = "/";
  }
  const std::vector<std::string_view> parts = PartsOf(name);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const bool is_last = i + 1 == parts.size();
    if (part == "..") {
      resolved = Join(resolved, part);
      continue;
    }
    // One stat a part: exactly as written first, which is what a board's
    // files mostly are.
    std::string exact = Join(resolved, part);
    struct stat status;
    if (stat(exact.c_str(), &status) == 0) {
      resolved = std::move(exact);
      if (is_last) NoteWhatIsThere(status, &host);
      continue;
    }
    int refusal = errno == ENOENT ? 0 : ErrorNumber(errno, Call::kPath);
    std::string entry;
    if (refusal == 0) refusal = FindOtherSpelling(resolved, part, &entry);
    if (refusal == 0 && entry.empty() && !is_last) refusal = kNoSuchPath;
    if (refusal != 0) {
      // For the report: how far the name was found, the rest as written.
      host.refusal = refusal;
      host.path = std::move(exact);
      for (++i; i < parts.size(); ++i) host.path = Join(host.path, parts[i]);
      return host;
    }
    if (entry.empty()) {
      // To be created: known by its directory until it exists.
      if (stat(resolved.empty() ? "." : resolved.c_str(), &status) == 0) {
        host.directory = IdentityOf(status);
      }
      for (const char c : part) entry.push_back(UpperAscii(c));
      resolved = Join(resolved, entry);
      break;
    }
    // A part that is a file shows at the next lookup, as ENOTDIR: 76.
    resolved = Join(resolved, entry);
    if (is_last && stat(resolved.c_str(), &status) == 0) {
      NoteWhatIsThere(status, &host);
    }
  }
  host.path = resolved.empty() ? "." : std::move(resolved);
  return host;
}

int HostFileSystem::Open(const HostName& name, int flags, OpenedFile* file) {
  if (name.refusal != 0) return name.refusal;
  // O_NONBLOCK: a pipe with no writer, or a device waiting for a carrier,
  // would otherwise hold the open for ever.  It does nothing to a disk
  // file, and is cleared again for anything else.
  int fd;
  do {
    fd = open(name.path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return ErrorNumber(errno,
                       (flags & O_CREAT) != 0 ? Call::kCreate : Call::kOpen);
  }
  struct stat status = {};
  const int refusal =
      fstat(fd, &status) == 0
          ? Admit(fd, status, (flags & O_ACCMODE) != O_RDONLY, lock_wait_)
          : ErrorNumber(errno, Call::kOther);
  if (refusal != 0) {
    close(fd);
    return refusal;
  }
  file->handle = fd;
  file->kind = S_ISREG(status.st_mode) ? FileKind::kDisk : FileKind::kDevice;
  file->identity = IdentityOf(status);
  kinds_[fd] = file->kind;
  return 0;
}

bool HostFileSystem::IsDevice(int handle) const {
  auto it = kinds_.find(handle);
  return it != kinds_.end() && it->second == FileKind::kDevice;
}

int HostFileSystem::OpenForReading(const HostName& name, bool create_if_missing,
                                   OpenedFile* file) {
  // O_CREAT with O_RDONLY: a missing file is made and opened in one step,
  // and one another program makes meanwhile is simply opened.
  return Open(name, O_RDONLY | (create_if_missing ? O_CREAT : 0), file);
}

int HostFileSystem::OpenForWriting(const HostName& name, OpenedFile* file) {
  // No O_TRUNC: emptying is the caller's, once the file is held, and a
  // read-only file must be refused with its content intact.
  return Open(name, O_WRONLY | O_CREAT, file);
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
  // second close could hit one opened meanwhile.  The close also lets go of
  // the hold on a display file.
  if (close(handle) != 0 && errno != EINTR) {
    return ErrorNumber(errno, Call::kOther);
  }
  return 0;
}

std::string_view HostFileSystem::WorkingDirectory() {
  // Asked only for a report, so a run that goes well never pays for it.
  if (getcwd(working_directory_, sizeof working_directory_) == nullptr) {
    working_directory_[0] = '\0';
  }
  return working_directory_;
}

}  // namespace platform
