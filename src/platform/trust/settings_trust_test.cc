#include "platform/trust/settings_trust.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using Kind = PathStep::Kind;
using Verdict = SettingsTrust::Verdict;

constexpr unsigned kBbs = 1001;
constexpr unsigned kAlice = 1002;

PathStep Dir(unsigned owner, unsigned mode) {
  return {Kind::kDirectory, "", owner, mode, false};
}
PathStep Link(unsigned owner, bool in_sticky = false) {
  return {Kind::kLink, "", owner, 0777, in_sticky};
}
PathStep End(unsigned owner, unsigned mode, bool in_sticky = false) {
  return {Kind::kEnd, "", owner, mode, in_sticky};
}

TEST(SettingsTrust, OnlyRootAndTheRunsAccountMayHaveChosenTheFile) {
  struct Case {
    const char* what;
    std::vector<PathStep> steps;
    unsigned user;
    Verdict verdict;
    std::size_t step;
  };
  const PathStep root = Dir(0, 0755);
  const PathStep tmp = Dir(0, 01777);
  const Case kCases[] = {
      {"root's, read by root",
       {root, Dir(0, 0755), End(0, 0644)},
       0,
       Verdict::kTrusted,
       0},
      {"root's, read by an account",
       {root, Dir(0, 0755), End(0, 0644)},
       kBbs,
       Verdict::kTrusted,
       0},
      {"the account's own",
       {root, Dir(kBbs, 0700), End(kBbs, 0600)},
       kBbs,
       Verdict::kTrusted,
       0},
      {"the account's, read by root",
       {root, Dir(kBbs, 0755), End(kBbs, 0644)},
       0,
       Verdict::kOwnedByAnother,
       1},
      {"another account's file",
       {root, Dir(0, 0755), End(kAlice, 0644)},
       kBbs,
       Verdict::kOwnedByAnother,
       2},
      {"mode 0666",
       {root, Dir(0, 0755), End(0, 0666)},
       0,
       Verdict::kAnyoneMayWrite,
       2},
      {"mode 0666, the account's own",
       {root, Dir(kBbs, 0755), End(kBbs, 0666)},
       kBbs,
       Verdict::kAnyoneMayWrite,
       2},
      {"group may write the file",
       {root, Dir(kBbs, 0755), End(kBbs, 0664)},
       kBbs,
       Verdict::kGroupMayWrite,
       2},
      {"group may write a directory",
       {root, Dir(kBbs, 0775), Dir(kBbs, 0755), End(kBbs, 0644)},
       kBbs,
       Verdict::kGroupMayWrite,
       1},
      {"the first step in the way is told",
       {root, Dir(0, 0777), Dir(kAlice, 0755), End(0, 0666)},
       0,
       Verdict::kAnyoneMayWrite,
       1},
      {"a sticky directory's write bits count for nothing",
       {root, tmp, Dir(kBbs, 0700), End(kBbs, 0600, false)},
       kBbs,
       Verdict::kTrusted,
       0},
      {"but its entry's owner does",
       {root, tmp, End(kAlice, 0644, true)},
       kBbs,
       Verdict::kOwnedByAnother,
       2},
      {"a link's mode means nothing, its owner does",
       {root, Dir(0, 0755), Link(0), Dir(0, 0755), End(0, 0644)},
       kBbs,
       Verdict::kTrusted,
       0},
      {"another account's link",
       {root, tmp, Link(kAlice, true), End(0, 0644)},
       0,
       Verdict::kOwnedByAnother,
       2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const SettingsTrust trust = JudgeSettingsPath(c.steps, c.user);
    EXPECT_EQ(c.verdict, trust.verdict);
    if (c.verdict != Verdict::kTrusted) {
      EXPECT_EQ(c.step, trust.step);
    }
  }
}

}  // namespace
}  // namespace platform
