#include "platform/host/host_link_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/host_errors.h"
#include "platform/host/host_identity.h"
#include "platform/trust/host_accounts.h"
#include "platform/trust/path_trust.h"

namespace platform {
namespace {

// The parts of `path` that name something ("." and empty parts dropped,
// ".." kept), put before those still to be walked.
void PushFront(std::string_view path, std::deque<std::string>* pending) {
  std::vector<std::string> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    path.remove_prefix(slash == std::string_view::npos ? path.size()
                                                       : slash + 1);
  }
  pending->insert(pending->begin(), parts.begin(), parts.end());
}

// Reads the link `name` in `directory` that fstatat showed as `status`.  A
// link is never changed, only replaced: when the same one is there after
// the read, what was read is what that link of that owner says.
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

std::string LinkWords(const std::string& link, unsigned owner, unsigned user) {
  return link + " is a link of " + UserName(owner) +
         ", which tolv does not follow: it follows only a link of root's, " +
         "of its own user (" + UserName(user) +
         ") or of the owner of a directory that no one else may write";
}

}  // namespace

std::string JoinPath(const std::string& directory, std::string_view name) {
  std::string joined;
  if (directory != "/") joined = directory;
  joined.push_back('/');
  joined.append(name);
  return joined;
}

Refusal WalkJudgingLinks(const Acting& acting, const std::string& path,
                         WalkPlace* at, std::string* name) {
  const bool is_absolute = !path.empty() && path.front() == '/';
  std::vector<WalkPlace> places;
  places.push_back({Descriptor(open(is_absolute ? "/" : ".",
                                    O_PATH | O_DIRECTORY | O_CLOEXEC)),
                    is_absolute ? "" : "."});
  if (!places.back().fd.is_open()) {
    return {ErrorNumberOf(errno, HostCall::kPath), {}};
  }
  std::deque<std::string> pending;
  PushFront(path, &pending);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.front());
    pending.pop_front();
    WalkPlace& here = places.back();
    if (part == "..") {
      if (places.size() > 1) {
        places.pop_back();
        continue;
      }
      Descriptor up(openat(here.fd.get(), "..",
                           O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!up.is_open()) return {ErrorNumberOf(errno, HostCall::kPath), {}};
      here.fd = std::move(up);
      here.path = JoinPath(here.path, "..");
      continue;
    }
    struct stat status;
    if (fstatat(here.fd.get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) !=
        0) {
      if (errno == ENOENT && pending.empty()) {  // to be made
        pending.push_front(part);
        break;
      }
      return {ErrorNumberOf(errno, HostCall::kPath), {}};
    }
    if (S_ISLNK(status.st_mode)) {
      const std::string link = JoinPath(here.path, part);
      struct stat directory;
      if (++links > 40) return {ErrorNumberOf(ELOOP, HostCall::kPath), {}};
      if (fstat(here.fd.get(), &directory) != 0) {
        return {ErrorNumberOf(errno, HostCall::kPath), {}};
      }
      if (!MayFollowLink(static_cast<unsigned>(status.st_uid),
                         {static_cast<unsigned>(directory.st_uid),
                          static_cast<unsigned>(directory.st_mode & 07777)},
                         acting.user)) {
        return {
            ErrorNumber::kAccessRefused,
            LinkWords(link, static_cast<unsigned>(status.st_uid), acting.user)};
      }
      std::string target;
      if (!ReadLinkAt(here.fd.get(), part, status, &target)) {
        return {ErrorNumber::kAccessRefused, ChangedWords(link)};
      }
      if (target.front() == '/') {
        places.clear();
        places.push_back(
            {Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), ""});
        if (!places.back().fd.is_open()) {
          return {ErrorNumberOf(errno, HostCall::kPath), {}};
        }
      }
      PushFront(target, &pending);
      continue;
    }
    if (pending.empty()) {
      pending.push_front(part);
      break;
    }
    if (!S_ISDIR(status.st_mode)) {
      return {ErrorNumberOf(ENOTDIR, HostCall::kPath), {}};
    }
    Descriptor next(openat(here.fd.get(), part.c_str(),
                           O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.is_open()) {
      return errno == ENOTDIR || errno == ELOOP
                 ? Refusal{ErrorNumber::kAccessRefused,
                           ChangedWords(JoinPath(here.path, part))}
                 : Refusal{ErrorNumberOf(errno, HostCall::kPath), {}};
    }
    places.push_back({std::move(next), JoinPath(here.path, part)});
  }
  // What is left is the end's name: none where the path names a directory.
  *name = pending.empty() ? "." : pending.front();
  *at = std::move(places.back());
  return {};
}

}  // namespace platform
