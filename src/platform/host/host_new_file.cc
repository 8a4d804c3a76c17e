#include "platform/host/host_new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/host_directory_list.h"

namespace platform {
namespace {

// The longest name a directory entry takes (NAME_MAX), and what a fresh
// name adds to the temporary one: "-" and 16 hex digits.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kFreshPart = 17;
constexpr std::string_view kEnd = ".tolv";

std::string Hex(std::uint64_t value) {
  char digits[17];
  snprintf(digits, sizeof digits, "%016llx",
           static_cast<unsigned long long>(value));
  return digits;
}

// FNV-1a, 64 bits: the same for the same name in every run.
std::uint64_t HashOf(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::string TemporaryName(std::string_view name) {
  std::string temporary(".");
  if (1 + name.size() + kEnd.size() + kFreshPart <= kLongestName) {
    temporary.append(name);
  } else {
    // The name's start, "~" and the hash of the whole name.
    temporary.append(
        name.substr(0, kLongestName - kFreshPart - 1 - 1 - 16 - kEnd.size()));
    temporary.push_back('~');
    temporary.append(Hex(HashOf(name)));
  }
  temporary.append(kEnd);
  return temporary;
}

NewFile::~NewFile() {
  fd_.Reset();
  if (!temporary_.empty()) unlinkat(directory_, temporary_.c_str(), 0);
}

bool NewFile::MakeAs(const std::string& temporary, unsigned mode) {
  int fd;
  do {
    fd = openat(directory_, temporary.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  fd_.Reset(fd);
  temporary_ = temporary;
  // Held from its making, so that no other run takes it for a leftover.
  if (locks_itself_) flock(fd, LOCK_EX);
  return true;
}

bool NewFile::RemoveIfLeftOver(const std::string& temporary) {
  const int fd =
      openat(directory_, temporary.c_str(),
             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;  // gone meanwhile
  struct stat status;
  bool is_removed = false;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_uid == user_ && status.st_nlink == 1 &&
      flock(fd, LOCK_EX | LOCK_NB) == 0) {
    is_removed = unlinkat(directory_, temporary.c_str(), 0) == 0;
  }
  close(fd);
  return is_removed;
}

void NewFile::RemoveFreshLeftovers(const std::string& prefix) {
  std::vector<std::string> names;
  if (ListDirectoryAt(directory_, &names) != ErrorNumber::kNone) return;
  for (const std::string& name : names) {
    if (name.size() == prefix.size() + kFreshPart - 1 &&
        name.starts_with(prefix)) {
      RemoveIfLeftOver(name);
    }
  }
}

bool NewFile::Make(unsigned mode) {
  const std::string temporary = TemporaryName(name_);
  if (MakeAs(temporary, mode)) return true;
  if (errno != EEXIST) return false;
  // What RemoveIfLeftOver met (a link, a live run's flock) is no refusal:
  // only a make that fails otherwise than on a name taken is.
  if (RemoveIfLeftOver(temporary)) {
    if (MakeAs(temporary, mode)) return true;
    if (errno != EEXIST) return false;
  }
  // Taken by something that is not a leftover (or a live run's): a name no
  // one can guess instead, and away with what killed runs left under such
  // names.
  const std::string prefix = temporary + "-";
  RemoveFreshLeftovers(prefix);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::uint64_t random = 0;
    if (getrandom(&random, sizeof random, 0) != sizeof random) return false;
    if (MakeAs(prefix + Hex(random), mode)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

bool NewFile::RenameOver(bool is_new_name) {
  const int renamed =
      is_new_name
          ? renameat2(directory_, temporary_.c_str(), directory_, name_.c_str(),
                      RENAME_NOREPLACE)
          : renameat(directory_, temporary_.c_str(), directory_, name_.c_str());
  if (renamed != 0) return false;
  temporary_.clear();
  return true;
}

bool NewFile::Take(const struct stat* old, bool sets_owner, int from,
                   const Attributes& attributes) {
  const int made = fd_.get();
  if (old == nullptr) {
    if (struct stat status;
        fstat(made, &status) == 0 && (status.st_mode & S_IWUSR) == 0) {
      // Never read-only to its owner: the next run would refuse it.
      fchmod(made, (status.st_mode & 07777) | S_IWUSR);
    }
    return true;
  }
  // The owner first, as a chown may clear mode bits; set-id bits are not
  // taken.
  if (sets_owner && fchown(made, old->st_uid, old->st_gid) != 0 &&
      fchown(made, static_cast<uid_t>(-1), old->st_gid) != 0) {
    // The run's own group, then (ReplacePlan::loses_group).
  }
  // The umask may have taken bits of the mode asked for.
  if (fchmod(made, old->st_mode & 0777) != 0) {
    // A new file of its own: the run may always change its mode.
  }
  return from < 0 || CarryAttributes(from, made, attributes);
}

}  // namespace platform
