// What a run as root may do, decided on the host's paths as they show now
// (platform/host_path_walk.h walks them, platform/path_trust.h judges
// them): whose identity it takes once it has opened its configuration,
// and, where it stays root, whether it may open another file.  A refusal
// comes with its words for the sysop: the path that stands in the way and
// what to do about it.  Users are named as /etc/passwd names them.
#ifndef SRC_PLATFORM_TRUST_HOST_TRUST_H_
#define SRC_PLATFORM_TRUST_HOST_TRUST_H_

#include <functional>
#include <string>
#include <string_view>

#include "failure/error_number.h"
#include "platform/file_system.h"
#include "platform/trust/host_accounts.h"
#include "platform/trust/host_path_walk.h"

namespace platform {

struct RunIdentity {
  enum class Kind { kRoot, kUser, kRefused };
  Kind kind = Kind::kRoot;
  unsigned user = 0;  // kUser
  Account account;    // kUser: the user's, as /etc/passwd and /etc/group say
  ErrorNumber refusal = ErrorNumber::kNone;  // kRefused
  // kUser: who, and why: "bbs, the configuration's owner"; kRefused: why,
  // and what to do.
  std::string words;
};

/// Takes the identity of `account` (of the user `user`) for good; kNone
/// when done.
using TakeAccount =
    std::function<ErrorNumber(unsigned user, const Account& account)>;

/// Whose identity a run as root takes for its configuration at `path`,
/// judged step by step as the path is walked, before anything is opened:
/// root's where only root could have chosen the configuration and the path
/// to it, the one other user's where only that user (and root) could have;
/// otherwise none, refused.  The identity is taken (`take`) as soon as the
/// steps show whose it is, and the rest of the path is walked with its
/// rights, so that what lies where that user could not look is not looked
/// at: the open that follows, as that user, tells what the user would be
/// told.  A user with no line in /etc/passwd is refused and not taken.
RunIdentity IdentityForConfiguration(std::string_view path, WalkMemo* memo,
                                     const TakeAccount& take);

/// What a run that stays root finds along `path` before it opens the file
/// there: kNone where only root could have chosen where it leads.  With
/// `is_to_be_created`, a missing end is refused too where anyone but root
/// may write the directory it would be made in (sticky or not): someone
/// else could put a name there first.
struct RootsPath {
  ErrorNumber refusal = ErrorNumber::kNone;
  std::string words;  // a refusal's: why, and what to do
  bool end_exists = false;
  FileIdentity end;        // where it exists
  FileIdentity directory;  // of the directory it lies in
  // Where the walk reached the end: that directory's path with no link on
  // it ("" for /), and the end's name in it (PathWalk).
  std::string directory_path;
  std::string end_name;
  unsigned directory_mode = 0;
  unsigned long long end_links = 0;  // of the end, where it exists
  struct stat end_status = {};       // ... and what lstat told of it
};
RootsPath LookAlongForRoot(std::string_view path, WalkMemo* memo,
                           bool is_to_be_created = false);

/// The words of a refusal to use `path` because it no longer leads to the
/// file that was opened.
std::string ChangedWhileOpened(std::string_view path);

}  // namespace platform

#endif  // SRC_PLATFORM_TRUST_HOST_TRUST_H_
