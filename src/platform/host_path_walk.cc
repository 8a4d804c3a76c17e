#include "platform/host_path_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "platform/host_errors.h"
#include "platform/host_identity.h"

namespace platform {
namespace {

// Puts the parts of `path` that name something ("." and empty parts
// dropped, ".." kept) before those still to be walked.
void PushFront(std::string_view path, std::deque<std::string>* pending) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    path.remove_prefix(slash == std::string_view::npos ? path.size()
                                                       : slash + 1);
  }
  pending->insert(pending->begin(), parts.begin(), parts.end());
}

PathStep StepOf(PathStep::Kind kind, const std::string& path,
                const struct stat& status, bool is_in_sticky_directory) {
  return {kind,
          path,
          static_cast<unsigned>(status.st_uid),
          static_cast<unsigned>(status.st_gid),
          static_cast<unsigned>(status.st_mode & 07777),
          is_in_sticky_directory};
}

// Reads the link at `path`, which lstat showed as `status`.  A link is
// never changed, only replaced; so when the same link is there after the
// read, what was read is what that link says.
bool ReadLink(const std::string& path, const struct stat& status,
              std::string* target) {
  char buffer[4096];
  const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof buffer) {
    return false;
  }
  struct stat again;
  if (lstat(path.c_str(), &again) != 0 ||
      IdentityOf(again) != IdentityOf(status) ||
      again.st_uid != status.st_uid) {
    return false;
  }
  target->assign(buffer, static_cast<std::size_t>(length));
  return true;
}

// A directory the walk stands in.
struct Place {
  std::string path;
  bool is_sticky = false;
  FileIdentity identity;
};

}  // namespace

PathWalk WalkPath(std::string_view path) {
  PathWalk walk;
  std::string start(path);
  if (start.empty() || start.front() != '/') {
    char working[4096];
    if (getcwd(working, sizeof working) == nullptr) {
      walk.refusal = ErrorNumberOf(errno, HostCall::kPath);
      return walk;
    }
    start = std::string(working) + "/" + start;
  }
  struct stat status;
  if (lstat("/", &status) != 0) {
    walk.refusal = ErrorNumberOf(errno, HostCall::kPath);
    return walk;
  }
  walk.steps.push_back(StepOf(PathStep::Kind::kDirectory, "/", status, false));
  // From / down; ".." goes back to the directory before, as the system
  // takes it from the directory it reached, not from the name.
  std::vector<Place> places = {
      {"", (status.st_mode & S_ISVTX) != 0, IdentityOf(status)}};
  std::deque<std::string> pending;
  PushFront(start, &pending);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == "..") {
      if (places.size() > 1) places.pop_back();
      continue;
    }
    const Place here = places.back();
    const std::string at = here.path + "/" + part;
    if (lstat(at.c_str(), &status) != 0) {
      if (errno == ENOENT && pending.empty()) {
        walk.directory = here.identity;
        return walk;
      }
      walk.refusal = ErrorNumberOf(errno, HostCall::kPath);
      walk.refused_at = at;
      return walk;
    }
    if (S_ISLNK(status.st_mode)) {
      std::string target;
      if (++links > 40) {
        walk.refusal = ErrorNumberOf(ELOOP, HostCall::kPath);
        walk.refused_at = at;
        return walk;
      }
      if (!ReadLink(at, status, &target)) {
        walk.refusal = ErrorNumber::kAccessRefused;
        walk.refused_at = at;
        return walk;
      }
      walk.steps.push_back(
          StepOf(PathStep::Kind::kLink, at, status, here.is_sticky));
      if (target.front() == '/') places.resize(1);
      PushFront(target, &pending);
      continue;
    }
    const bool is_directory = S_ISDIR(status.st_mode);
    if (!is_directory && !pending.empty()) {
      walk.refusal = ErrorNumberOf(ENOTDIR, HostCall::kPath);
      walk.refused_at = at;
      return walk;
    }
    walk.steps.push_back(
        StepOf(is_directory ? PathStep::Kind::kDirectory : PathStep::Kind::kEnd,
               at, status, here.is_sticky));
    if (!is_directory) {
      walk.end_exists = true;
      walk.end = IdentityOf(status);
      walk.directory = here.identity;
      return walk;
    }
    places.push_back({at, (status.st_mode & S_ISVTX) != 0, IdentityOf(status)});
  }
  // The path names a directory.
  walk.end_exists = true;
  walk.end = places.back().identity;
  walk.directory = places[places.size() > 1 ? places.size() - 2 : 0].identity;
  return walk;
}

}  // namespace platform
