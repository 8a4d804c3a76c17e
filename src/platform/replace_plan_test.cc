#include "platform/replace_plan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace platform {
namespace {

using Action = ReplacePlan::Action;
using Kind = ReplaceFacts::Kind;
using Content = ReplaceFacts::Content;
using Why = ReplacePlan::Why;

// A display file that holds a list, the run's own, in the run's own
// directory: what most runs find.
ReplaceFacts AList() {
  ReplaceFacts facts;
  facts.kind = Kind::kDiskFile;
  facts.content = Content::kList;
  return facts;
}

ReplaceFacts AJsonList() {
  ReplaceFacts facts = AList();
  facts.refuses_read_only = false;
  facts.may_lose_owner = true;
  return facts;
}

TEST(ReplacePlan, EachFindingGivesItsPlan) {
  struct Case {
    std::string_view what;
    ReplaceFacts facts;
    std::function<void(ReplaceFacts&)> change;
    Action action;
    Why why;
  };
  const Case kCases[] = {
      {"a list of the run's own", AList(), {}, Action::kRename, Why::kNone},
      {"an empty file", AList(), [](auto& f) { f.content = Content::kEmpty; },
       Action::kRename, Why::kNone},
      {"missing", AList(), [](auto& f) { f.kind = Kind::kMissing; },
       Action::kMake, Why::kNone},
      {"missing, where the run may not make it", AList(),
       [](auto& f) {
         f.kind = Kind::kMissing;
         f.may_make_files = false;
       },
       Action::kRefuse, Why::kDirectoryClosed},
      {"a pipe", AList(), [](auto& f) { f.kind = Kind::kDevice; },
       Action::kDevice, Why::kNone},
      {"a caller log named by a slip", AList(),
       [](auto& f) { f.content = Content::kSomethingElse; }, Action::kRefuse,
       Why::kSomethingElse},
      // Nothing else counts before what the file holds.
      {"something else with a second name", AList(),
       [](auto& f) {
         f.content = Content::kSomethingElse;
         f.links = 2;
       },
       Action::kRefuse, Why::kSomethingElse},
      {"a directory", AList(), [](auto& f) { f.kind = Kind::kDirectory; },
       Action::kRefuse, Why::kDirectory},
      {"a socket", AList(), [](auto& f) { f.kind = Kind::kOther; },
       Action::kRefuse, Why::kNotAFile},
      {"read-only", AList(), [](auto& f) { f.has_write_bits = false; },
       Action::kRefuse, Why::kReadOnly},
      {"not the run's to write", AList(),
       [](auto& f) { f.may_be_written = false; }, Action::kRefuse,
       Why::kMayNotWrite},
      {"a second name", AList(), [](auto& f) { f.links = 2; }, Action::kInPlace,
       Why::kSecondLink},
      {"a bind mount", AList(), [](auto& f) { f.is_mount_point = true; },
       Action::kInPlace, Why::kMountPoint},
      {"a directory the run may not write", AList(),
       [](auto& f) { f.may_make_files = false; }, Action::kInPlace,
       Why::kDirectoryClosed},
      {"another user's in a sticky directory", AList(),
       [](auto& f) { f.sticky_keeps_it = true; }, Action::kInPlace,
       Why::kStickyDirectory},
      {"a group the run is not in", AList(),
       [](auto& f) {
         f.keeps_owner = false;
         f.may_give_group = false;
       },
       Action::kInPlace, Why::kOwnerOrGroup},
      {"another owner, which root may give", AList(),
       [](auto& f) { f.keeps_owner = false; }, Action::kRename, Why::kNone},
      {"an ACL the run can't set", AList(),
       [](auto& f) {
         f.has_attributes = true;
         f.may_carry_attributes = false;
       },
       Action::kInPlace, Why::kAttributes},
      {"an ACL the run can set", AList(),
       [](auto& f) { f.has_attributes = true; }, Action::kRename, Why::kNone},
      {"a second name the run may not write", AList(),
       [](auto& f) {
         f.links = 2;
         f.may_be_written = false;
       },
       Action::kRefuse, Why::kMayNotWrite},
      // --json's file: a web server's, which the run may replace with its
      // own owner where it can do no better.
      {"a JSON list that no one may write", AJsonList(),
       [](auto& f) { f.has_write_bits = false; }, Action::kRename, Why::kNone},
      {"a JSON list of another owner, not writable", AJsonList(),
       [](auto& f) {
         f.keeps_owner = false;
         f.may_give_owner = false;
         f.may_give_group = false;
         f.may_be_written = false;
       },
       Action::kRename, Why::kOwnerOrGroup},
      {"a JSON list of another owner, writable", AJsonList(),
       [](auto& f) {
         f.keeps_owner = false;
         f.may_give_owner = false;
       },
       Action::kInPlace, Why::kOwnerOrGroup},
      {"a JSON list with a second name, not writable", AJsonList(),
       [](auto& f) {
         f.links = 2;
         f.may_be_written = false;
       },
       Action::kRefuse, Why::kMayNotWrite},
      {"a web page", AJsonList(),
       [](auto& f) { f.content = Content::kSomethingElse; }, Action::kRefuse,
       Why::kSomethingElse},
  };
  for (const Case& c : kCases) {
    ReplaceFacts facts = c.facts;
    if (c.change) c.change(facts);
    const ReplacePlan plan = DecideReplacement(facts);
    EXPECT_EQ(c.action, plan.action) << c.what;
    EXPECT_EQ(c.why, plan.why) << c.what;
    EXPECT_EQ(c.action == Action::kRefuse || c.why != Why::kNone,
              !WhyWords(plan.why).empty())
        << c.what;
  }
}

TEST(ReplacePlan, ANewFileGetsWhatTheOldOneHad) {
  ReplaceFacts facts = AList();
  EXPECT_FALSE(DecideReplacement(facts).sets_owner);
  EXPECT_FALSE(DecideReplacement(facts).carries_attributes);
  facts.keeps_owner = false;
  facts.has_attributes = true;
  const ReplacePlan plan = DecideReplacement(facts);
  EXPECT_TRUE(plan.sets_owner);
  EXPECT_TRUE(plan.carries_attributes);
  EXPECT_FALSE(plan.loses_group);
}

TEST(ReplacePlan, AJsonListKeepsWhatGroupTheRunMayGive) {
  ReplaceFacts facts = AJsonList();
  facts.keeps_owner = false;
  facts.may_give_owner = false;
  facts.may_be_written = false;
  EXPECT_FALSE(DecideReplacement(facts).loses_group);  // a group it is in
  facts.may_give_group = false;
  EXPECT_TRUE(DecideReplacement(facts).loses_group);
}

}  // namespace
}  // namespace platform
