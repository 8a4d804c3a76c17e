#include "platform/trust/host_trust.h"

#include <string>

#include "platform/trust/host_accounts.h"
#include "platform/trust/host_path_walk.h"
#include "platform/trust/path_trust.h"

namespace platform {
namespace {

// Why the verdict is a refusal, naming the path that stands in the way.
std::string WhyRefused(const PathTrust& trust, const PathWalk& walk) {
  const PathStep& step = walk.steps[trust.step];
  switch (trust.verdict) {
    case PathTrust::Verdict::kGroupMayWrite:
      return step.path + " may be written by its group";
    case PathTrust::Verdict::kAnyoneMayWrite:
      return step.path + " may be written by everyone";
    case PathTrust::Verdict::kTwoUsers:
      return walk.steps[trust.first_step].path + " belongs to " +
             UserName(trust.first_user) + " and " + step.path + " to " +
             UserName(trust.user);
    case PathTrust::Verdict::kOneUser:
      return step.path +
             (step.kind == PathStep::Kind::kLink ? " is a link of "
                                                 : " belongs to ") +
             UserName(trust.user);
    case PathTrust::Verdict::kRoot:
      break;
  }
  return {};
}

// What the sysop does about a refusal: the write bit off where one was in
// the way.
std::string WhatToDo(const PathTrust& trust, const PathWalk& walk,
                     std::string_view first) {
  std::string words(first);
  if (trust.verdict == PathTrust::Verdict::kGroupMayWrite ||
      trust.verdict == PathTrust::Verdict::kAnyoneMayWrite) {
    words +=
        ", or remove the write bit: chmod go-w " + walk.steps[trust.step].path;
  }
  return words;
}

}  // namespace

std::string ChangedWhileOpened(std::string_view path) {
  return std::string(path) + " changed while it was opened; run it again";
}

namespace {

// "bbs, the owner of /srv/bbs/node1": whose identity, and why.
std::string WhoseIdentity(const PathTrust& trust, const PathWalk& walk,
                          const Account& account) {
  const PathStep& step = walk.steps[trust.step];
  return (account.exists ? account.name
                         : "user " + std::to_string(trust.user)) +
         (step.kind == PathStep::Kind::kEnd ? ", the configuration's owner"
                                            : ", the owner of " + step.path);
}

}  // namespace

RunIdentity IdentityForConfiguration(std::string_view path, WalkMemo* memo,
                                     const TakeAccount& take) {
  RunIdentity identity;
  // Set once the steps so far show whose the path is.
  bool is_taken = false;
  const StepWatch watch = [&](PathWalk& walk) {
    if (is_taken || identity.kind == RunIdentity::Kind::kUser) return true;
    const PathTrust trust = JudgePath(walk.steps, PathEnd::kContentCounts);
    if (trust.verdict == PathTrust::Verdict::kRoot) return true;
    if (trust.verdict != PathTrust::Verdict::kOneUser) return false;
    identity.kind = RunIdentity::Kind::kUser;
    identity.user = trust.user;
    identity.account = AccountOf(trust.user);
    identity.words = WhoseIdentity(trust, walk, identity.account);
    // Walked on as root all the same, for the words of the refusal.
    if (!identity.account.exists) return true;
    identity.refusal = take(trust.user, identity.account);
    if (identity.refusal != ErrorNumber::kNone) return false;
    is_taken = true;
    if (memo != nullptr) memo->is_off = true;
    return true;
  };
  const PathWalk walk = WalkPath(path, memo, &watch);
  if (walk.is_link_changed) {
    identity.kind = RunIdentity::Kind::kRefused;
    identity.refusal = ErrorNumber::kAccessRefused;
    identity.words = ChangedWhileOpened(path);
    return identity;
  }
  // A name that can't be looked up is left to the open that follows, with
  // the rights the steps so far gave: it tells what is wrong as the run's
  // identity would be told.
  const PathTrust trust = JudgePath(walk.steps, PathEnd::kContentCounts);
  switch (trust.verdict) {
    case PathTrust::Verdict::kRoot:
      if (!is_taken) return identity;
      break;
    case PathTrust::Verdict::kOneUser:
      // Told by the whole path: the step nearest the end that is the
      // user's.
      identity.words = WhoseIdentity(trust, walk, identity.account);
      if (is_taken) return identity;
      if (identity.refusal != ErrorNumber::kNone) {
        identity.kind = RunIdentity::Kind::kRefused;
        return identity;
      }
      identity.kind = RunIdentity::Kind::kRefused;
      identity.refusal = ErrorNumber::kAccessRefused;
      identity.words +=
          ": no line of /etc/passwd names it, so tolv can't tell its groups "
          "and does not run as it: chown the configuration and the node's "
          "directory to the board's user";
      return identity;
    default:
      break;
  }
  identity.kind = RunIdentity::Kind::kRefused;
  identity.refusal = ErrorNumber::kAccessRefused;
  // Of the configuration's own owner, the account a run would take:
  // giving it to that account again would change nothing.
  if (const PathStep& step = walk.steps[trust.step];
      trust.verdict == PathTrust::Verdict::kGroupMayWrite && step.owner != 0 &&
      step.owner == walk.steps.back().owner) {
    identity.words = WhyRefused(trust, walk) +
                     ": remove the group's write bit: chmod g-w " + step.path;
    return identity;
  }
  identity.words =
      WhyRefused(trust, walk) +
      WhatToDo(trust, walk,
               ": chown the configuration and the node's directory to "
               "the board's user");
  return identity;
}

RootsPath LookAlongForRoot(std::string_view path, WalkMemo* memo,
                           bool is_to_be_created) {
  RootsPath roots;
  const PathWalk walk = WalkPath(path, memo);
  if (walk.refusal != ErrorNumber::kNone) {
    roots.refusal = walk.refusal;
    if (walk.refusal == ErrorNumber::kAccessRefused) {
      roots.words = ChangedWhileOpened(walk.refused_at);
    }
    return roots;
  }
  roots.end_exists = walk.end_exists;
  roots.end = walk.end;
  roots.directory = walk.directory;
  roots.directory_path = walk.directory_path;
  roots.end_name = walk.end_name;
  roots.directory_mode = walk.directory_mode;
  roots.end_links = walk.end_links;
  roots.end_status = walk.end_status;
  const PathTrust trust = JudgePath(walk.steps, PathEnd::kPlaceCounts);
  if (trust.verdict != PathTrust::Verdict::kRoot) {
    roots.refusal = ErrorNumber::kAccessRefused;
    roots.words =
        WhyRefused(trust, walk) +
        WhatToDo(trust, walk,
                 ": run as root, tolv opens only what root alone may "
                 "change: give the configuration to the board's user, or "
                 "the path to root");
  } else if (is_to_be_created && !walk.end_exists &&
             (walk.directory_mode & (kModeGroupWrite | kModeOtherWrite)) != 0) {
    // A link put in the missing file's place would be followed by
    // whatever opens the name next, so root makes no name there.
    const std::string directory =
        walk.directory_path.empty() ? "/" : walk.directory_path;
    roots.refusal = ErrorNumber::kAccessRefused;
    roots.words = directory + " may be written by others, who could put " +
                  walk.end_name +
                  " there first: run as root, tolv creates no file there; "
                  "create it as root beforehand, or run as the board's user";
  }
  return roots;
}

}  // namespace platform
