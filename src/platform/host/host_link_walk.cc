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
#include "platform/trust/host_path_walk.h"
#include "platform/trust/path_trust.h"

namespace platform {
namespace {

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
  PushPathParts(path, &pending);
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
      PushPathParts(target, &pending);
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
