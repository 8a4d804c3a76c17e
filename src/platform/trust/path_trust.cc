#include "platform/trust/path_trust.h"

namespace platform {
namespace {

// Whether the step's own owner is one who could have chosen what the path
// leads to.
bool OwnerCounts(const PathStep& step, PathEnd end) {
  if (step.kind != PathStep::Kind::kEnd) return true;
  return end == PathEnd::kContentCounts || step.is_in_sticky_directory;
}

// Whether the step's write bits let others change what the path leads to.
bool WriteBitsCount(const PathStep& step, PathEnd end) {
  switch (step.kind) {
    case PathStep::Kind::kDirectory:
      return (step.mode & kModeSticky) == 0;
    case PathStep::Kind::kLink:
      return false;  // a link can't be written, only replaced
    case PathStep::Kind::kEnd:
      return end == PathEnd::kContentCounts;
  }
  return true;
}

}  // namespace

PathTrust JudgePath(std::span<const PathStep> steps, PathEnd end) {
  PathTrust trust;
  bool has_user = false;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PathStep& step = steps[i];
    if (WriteBitsCount(step, end)) {
      if ((step.mode & kModeOtherWrite) != 0) {
        return {PathTrust::Verdict::kAnyoneMayWrite, 0, i, 0, 0};
      }
      if ((step.mode & kModeGroupWrite) != 0) {
        return {PathTrust::Verdict::kGroupMayWrite, 0, i, 0, 0};
      }
    }
    if (!OwnerCounts(step, end) || step.owner == 0) continue;
    if (has_user && step.owner != trust.user) {
      return {PathTrust::Verdict::kTwoUsers, step.owner, i, trust.user,
              trust.step};
    }
    has_user = true;
    trust.verdict = PathTrust::Verdict::kOneUser;
    trust.user = step.owner;
    trust.step = i;
  }
  return trust;
}

bool OthersMayWrite(const DirectoryOwner& directory) {
  return (directory.mode & (kModeGroupWrite | kModeOtherWrite)) != 0;
}

bool MayFollowLink(unsigned link_owner, const DirectoryOwner& directory,
                   unsigned user) {
  return link_owner == 0 || link_owner == user ||
         (link_owner == directory.owner && !OthersMayWrite(directory));
}

bool MayTakeLinkedFile(unsigned owner, unsigned long long links,
                       const DirectoryOwner& directory, unsigned user,
                       bool is_root_alone) {
  if (links <= 1 || !OthersMayWrite(directory)) return true;
  return !is_root_alone && owner == user;
}

}  // namespace platform
