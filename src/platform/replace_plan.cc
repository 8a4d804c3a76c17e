#include "platform/replace_plan.h"

namespace platform {
namespace {

using Action = ReplacePlan::Action;
using Why = ReplacePlan::Why;

// What a rename would lose, the first reason that holds; kNone where it
// loses nothing.
Why WhatARenameLoses(const ReplaceFacts& facts) {
  if (facts.links > 1) return Why::kSecondLink;
  if (facts.is_mount_point) return Why::kMountPoint;
  if (!facts.may_make_files) return Why::kDirectoryClosed;
  if (facts.sticky_keeps_it) return Why::kStickyDirectory;
  if (!facts.keeps_owner && !(facts.may_give_owner && facts.may_give_group)) {
    return Why::kOwnerOrGroup;
  }
  if (facts.has_attributes && !facts.may_carry_attributes) {
    return Why::kAttributes;
  }
  return Why::kNone;
}

ReplacePlan Refuse(Why why) { return {Action::kRefuse, why}; }

}  // namespace

ReplacePlan DecideReplacement(const ReplaceFacts& facts) {
  switch (facts.kind) {
    case ReplaceFacts::Kind::kMissing:
      return facts.may_make_files ? ReplacePlan{Action::kMake}
                                  : Refuse(Why::kDirectoryClosed);
    case ReplaceFacts::Kind::kDevice:
      return {Action::kDevice};
    case ReplaceFacts::Kind::kDirectory:
      return Refuse(Why::kDirectory);
    case ReplaceFacts::Kind::kOther:
      return Refuse(Why::kNotAFile);
    case ReplaceFacts::Kind::kDiskFile:
      break;
  }
  if (facts.content == ReplaceFacts::Content::kSomethingElse) {
    return Refuse(Why::kSomethingElse);
  }
  if (facts.refuses_read_only && !facts.has_write_bits) {
    return Refuse(Why::kReadOnly);
  }
  if (facts.refuses_read_only && !facts.may_be_written) {
    return Refuse(Why::kMayNotWrite);
  }
  ReplacePlan plan;
  plan.why = WhatARenameLoses(facts);
  if (plan.why == Why::kNone) {
    plan.action = Action::kRename;
    plan.sets_owner = !facts.keeps_owner;
    plan.carries_attributes = facts.has_attributes;
    return plan;
  }
  if (facts.may_be_written) {
    plan.action = Action::kInPlace;
    return plan;
  }
  // Nothing but the owner or group stands in the rename's way: what the
  // run may give is given, and the rest is its own.
  if (facts.may_lose_owner && plan.why == Why::kOwnerOrGroup) {
    plan.action = Action::kRename;
    plan.sets_owner = true;
    plan.carries_attributes = facts.has_attributes;
    plan.loses_group = !facts.may_give_group;
    return plan;
  }
  return Refuse(Why::kMayNotWrite);
}

std::string_view WhyWords(ReplacePlan::Why why) {
  switch (why) {
    case Why::kNone:
      return {};
    case Why::kSomethingElse:
      return "it holds something else than a list of callers";
    case Why::kReadOnly:
      return "it is read-only (no one may write it)";
    case Why::kMayNotWrite:
      return "the run may neither write it nor replace it";
    case Why::kDirectory:
      return "it is a directory";
    case Why::kNotAFile:
      return "it is neither a file nor a pipe or character device";
    case Why::kSecondLink:
      return "it has a second name (a hard link), which a new file would "
             "leave with the old list";
    case Why::kOwnerOrGroup:
      return "a new file could not be given its owner and group";
    case Why::kDirectoryClosed:
      return "the run may not make files in its directory";
    case Why::kStickyDirectory:
      return "its directory's sticky bit keeps the run from renaming over "
             "another user's file";
    case Why::kMountPoint:
      return "it is a mount point (a bind mount), which a rename can't "
             "replace";
    case Why::kAttributes:
      return "it has ACL entries or attributes that the run can't give a "
             "new file";
  }
  return {};
}

}  // namespace platform
