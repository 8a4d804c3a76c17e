// The host file system's part in replacing a file whole: the directory
// it is replaced in, held open; the hold on a display file, which follows
// a file that another run put in its place; and the replacement itself
// (platform/host/host_replace_whole.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/host/host_errors.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_io.h"
#include "platform/host/host_lock.h"
#include "platform/host/host_replace_whole.h"
#include "platform/host/host_write_over.h"
#include "platform/trust/host_trust.h"

namespace platform {

ErrorNumber HostFileSystem::OpenDirectoryFor(std::string_view path,
                                             ReplaceTarget* target) {
  const ErrorNumber refusal = OpenTargetDirectory(path, true, target);
  if (refusal == ErrorNumber::kNone) NoteALostGroup(target);
  return refusal;
}

ErrorNumber HostFileSystem::OpenTargetDirectory(std::string_view path,
                                                bool may_be_made,
                                                ReplaceTarget* target) {
  std::string* why = &target->refusal_words;
  why->clear();
  ErrorNumber refusal = OpenDirectoryOf(path, RunUser(), target, why);
  if (refusal != ErrorNumber::kNone) return refusal;
  // The directory's identity tells a file yet to be made from another
  // (HostPath::directory), and the root walk's end from another directory.
  if (struct stat status;
      (may_be_made || stays_root_) && fstat(target->directory, &status) == 0) {
    target->host.directory = IdentityOf(status);
  }
  opened_[target->directory] = {
      FileKind::kDisk, target->host.directory, std::string(path), true, {}};
  // The walk ends in the directory that the open reached, or the path has
  // changed in between.
  if (stays_root_) {
    RootsPath walked;
    refusal = RefuseUnlessRoots(std::string(path), nullptr, &walked, why);
    if (refusal == ErrorNumber::kNone &&
        walked.directory != target->host.directory) {
      *why = ChangedWhileOpened(path);
      refusal = ErrorNumber::kAccessRefused;
    }
    if (refusal != ErrorNumber::kNone) {
      Close(target->directory);
      target->directory = -1;
    }
  }
  return refusal;
}

HostPath HostFileSystem::LookIn(int directory, std::string_view name) {
  return LookAt(directory, name);
}

ErrorNumber HostFileSystem::ReplaceIn(int directory, std::string_view name,
                                      std::string_view bytes) {
  const auto it = opened_.find(directory);
  if (it == opened_.end() || !it->second.is_directory) {
    return ErrorNumber::kBadRequest;
  }
  std::size_t bytes_written = 0;
  return ReplaceInDirectory(directory, std::string(name), bytes, wait_, nullptr,
                            &bytes_written);
}

ErrorNumber HostFileSystem::OpenForWriting(const HostPath& name,
                                           OpenedFile* file) {
  // No O_TRUNC: a read-only file must be refused with its content intact,
  // and a file is replaced only once it is held.
  if (const ErrorNumber refusal = Open(name, O_WRONLY, true, file);
      refusal != ErrorNumber::kNone || file->kind != FileKind::kDisk) {
    return refusal;
  }
  // Its directory, as OpenDirectoryFor opens one, for the new file that
  // will replace it.  Where it can't be opened so, or the name there is
  // not the file opened (a link of another user, a rename in between), the
  // file is written where it is.
  ReplaceTarget target;
  if (OpenTargetDirectory(name.path, false, &target) == ErrorNumber::kNone) {
    if (target.host.is_disk_file && target.host.identity == file->identity) {
      Opened& opened = opened_.at(file->handle);
      opened.directory = target.directory;
      opened.name = target.name;
      opened_.erase(target.directory);
    } else {
      Close(target.directory);
    }
  }
  return ErrorNumber::kNone;
}

bool HostFileSystem::HoldAgain(Opened& file, int handle) {
  file.has_found = false;
  if (file.directory < 0 || fstatat(file.directory, file.name.c_str(),
                                    &file.found, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  if (!S_ISREG(file.found.st_mode)) return false;
  file.has_found = IdentityOf(file.found) == file.identity;
  if (file.has_found) return false;
  const int fd = openat(file.directory, file.name.c_str(),
                        O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  // The handle keeps its number; the old file's hold goes with it.
  const bool is_taken =
      fstat(fd, &status) == 0 && Admit(status, true) == ErrorNumber::kNone &&
      S_ISREG(status.st_mode) && dup3(fd, handle, O_CLOEXEC) == handle;
  close(fd);
  if (is_taken) file.identity = IdentityOf(status);
  return is_taken;
}

ErrorNumber HostFileSystem::Hold(int handle, FileIdentity* held) {
  const auto it = opened_.find(handle);
  if (it == opened_.end()) return ErrorNumber::kBadRequest;
  *held = it->second.identity;
  if (it->second.kind == FileKind::kDevice) return ErrorNumber::kNone;
  // A run that replaced the file while this one waited for it leaves the
  // name to a new file, which is the one to hold, so that the runs stay
  // in turn.
  const auto deadline = std::chrono::steady_clock::now() + wait_;
  do {
    if (const ErrorNumber refusal = HoldExclusively(handle, TimeLeft(deadline));
        refusal != ErrorNumber::kNone) {
      return refusal;
    }
  } while (HoldAgain(it->second, handle));
  *held = it->second.identity;
  // A held file is about to be replaced: a kill must land before that or
  // after it is whole and closed.
  if (!it->second.is_held && held_count_++ == 0) {
    ending_signals_held_.emplace();
  }
  it->second.is_held = true;
  return ErrorNumber::kNone;
}

ErrorNumber HostFileSystem::ReplaceWhole(int handle, std::string_view bytes,
                                         std::size_t* bytes_written) {
  *bytes_written = 0;
  const auto it = opened_.find(handle);
  if (it == opened_.end() || it->second.is_directory) {
    return ErrorNumber::kBadRequest;
  }
  if (it->second.kind == FileKind::kDevice) {
    // A short write leaves its bytes; the next one tells why it stopped.
    *bytes_written = WriteAll(handle, bytes, wait_);
    if (*bytes_written == bytes.size()) return ErrorNumber::kNone;
    return ShortWriteRefusal();
  }
  if (it->second.directory < 0) {
    struct stat status;
    if (fstat(handle, &status) != 0) {
      return ErrorNumberOf(errno, HostCall::kOther);
    }
    return WriteOver(handle, status.st_size, bytes, wait_, bytes_written);
  }
  const HeldFile held{handle, it->second.identity,
                      it->second.has_found ? &it->second.found : nullptr};
  return ReplaceInDirectory(it->second.directory, it->second.name, bytes, wait_,
                            &held, bytes_written);
}

}  // namespace platform
