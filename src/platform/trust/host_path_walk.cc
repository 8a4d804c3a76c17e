#include "platform/trust/host_path_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"

namespace platform {
namespace {

PathStep StepOf(PathStep::Kind kind, const std::string& path,
                const struct stat& status, bool is_in_sticky_directory) {
  return {kind, path, static_cast<unsigned>(status.st_uid),
          static_cast<unsigned>(status.st_mode & 07777),
          is_in_sticky_directory};
}

// A directory the walk stands in.
struct Place {
  std::string path;
  bool is_sticky = false;
  FileIdentity identity;
  // No one but root may rename, replace or change it: root owns it and
  // all it was reached through, none of which anyone else may write but
  // for a sticky directory, whose entries only their owner may replace.
  bool is_roots = false;
  bool is_closed = false;  // no group or other write bit
  unsigned mode = 0;
};

// Whether what lies in `place` stays as it is for all but root, where
// root owns it.
bool HoldsStill(const Place& place) {
  return place.is_roots && (place.is_closed || place.is_sticky);
}

Place PlaceOf(std::string path, const struct stat& status, bool is_roots) {
  return {std::move(path),
          (status.st_mode & S_ISVTX) != 0,
          IdentityOf(status),
          is_roots && status.st_uid == 0,
          (status.st_mode & (S_IWGRP | S_IWOTH)) == 0,
          static_cast<unsigned>(status.st_mode & 07777)};
}

// Notes `here` as the directory the end lies (or would lie) in, as `name`.
void NoteEndIn(const Place& here, std::string_view name, PathWalk* walk) {
  walk->directory = here.identity;
  walk->directory_path = here.path;
  walk->directory_mode = here.mode;
  walk->end_name = name;
}

// lstat, or what the memo holds of a directory of root's in a place that
// holds still.
int LookAt(const std::string& path, bool holds_still, WalkMemo* memo,
           struct stat* status) {
  if (memo != nullptr && memo->is_off) memo = nullptr;
  if (memo != nullptr && holds_still) {
    for (const auto& [known, known_status] : memo->roots_directories) {
      if (known == path) {
        *status = known_status;
        return 0;
      }
    }
  }
  if (lstat(path.c_str(), status) != 0) return -1;
  if (memo != nullptr && holds_still && S_ISDIR(status->st_mode) &&
      status->st_uid == 0) {
    memo->roots_directories.emplace_back(path, *status);
  }
  return 0;
}

}  // namespace

void PushPathParts(std::string_view path, std::deque<std::string>* pending) {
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

bool ReadLinkAt(int directory, const std::string& name,
                const struct stat& status, std::string* target) {
  char buffer[4096];
  const ssize_t length =
      readlinkat(directory, name.c_str(), buffer, sizeof buffer);
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof buffer) {
    return false;
  }
  struct stat again;
  if (fstatat(directory, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
      IdentityOf(again) != IdentityOf(status) ||
      again.st_uid != status.st_uid) {
    return false;
  }
  target->assign(buffer, static_cast<std::size_t>(length));
  return true;
}

PathWalk WalkPath(std::string_view path, WalkMemo* memo,
                  const StepWatch* watch) {
  PathWalk walk;
  std::string start(path);
  std::string working_directory;  // where a relative path starts
  if (start.empty() || start.front() != '/') {
    if (memo == nullptr || !memo->is_working_directory_roots) {
      char working[4096];
      if (getcwd(working, sizeof working) == nullptr) {
        walk.refusal = ErrorNumberOf(errno, HostCall::kPath);
        return walk;
      }
      if (memo != nullptr) memo->working_directory = working;
      start = working;
    } else {
      start = memo->working_directory;
    }
    working_directory = start;
    start += "/";
    start += path;
  }
  struct stat status;
  if (LookAt("/", true, memo, &status) != 0) {
    walk.refusal = ErrorNumberOf(errno, HostCall::kPath);
    return walk;
  }
  walk.steps.push_back(StepOf(PathStep::Kind::kDirectory, "/", status, false));
  if (watch != nullptr && !(*watch)(walk)) return walk;
  // From / down; ".." goes back to the directory before, as the system
  // takes it from the directory it reached, not from the name.
  std::vector<Place> places = {PlaceOf("", status, true)};
  std::deque<std::string> pending;
  PushPathParts(start, &pending);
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
    if (memo != nullptr && !memo->is_working_directory_roots && here.is_roots &&
        !working_directory.empty() && here.path == working_directory) {
      // The working directory's path, reached through root's alone,
      // stays its path for the run.
      memo->is_working_directory_roots = true;
    }
    const bool is_last_end_again = memo != nullptr && !memo->is_off &&
                                   pending.empty() && !memo->last_end.empty() &&
                                   memo->last_end == at;
    if (is_last_end_again) {
      status = memo->last_end_status;
      memo->last_end.clear();
    } else if (LookAt(at, HoldsStill(here), memo, &status) != 0) {
      if (errno == ENOENT && pending.empty()) {
        NoteEndIn(here, part, &walk);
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
      if (!ReadLinkAt(AT_FDCWD, at, status, &target)) {
        walk.refusal = ErrorNumber::kAccessRefused;
        walk.refused_at = at;
        walk.is_link_changed = true;
        return walk;
      }
      walk.steps.push_back(
          StepOf(PathStep::Kind::kLink, at, status, here.is_sticky));
      if (watch != nullptr && !(*watch)(walk)) return walk;
      if (target.front() == '/') places.resize(1);
      PushPathParts(target, &pending);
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
      walk.end_links = static_cast<unsigned long long>(status.st_nlink);
      walk.end_status = status;
      if (memo != nullptr && !memo->is_off && !is_last_end_again) {
        memo->last_end = at;
        memo->last_end_status = status;
      }
      NoteEndIn(here, part, &walk);
      if (watch != nullptr) (*watch)(walk);
      return walk;
    }
    places.push_back(PlaceOf(at, status, HoldsStill(here)));
    if (watch != nullptr && !(*watch)(walk)) return walk;
  }
  // The path names a directory.
  walk.end_exists = true;
  walk.end = places.back().identity;
  walk.directory = places[places.size() > 1 ? places.size() - 2 : 0].identity;
  return walk;
}

}  // namespace platform
