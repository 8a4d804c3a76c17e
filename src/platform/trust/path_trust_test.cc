#include "platform/trust/path_trust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Kind = PathStep::Kind;
using Verdict = PathTrust::Verdict;

constexpr unsigned kBbs = 1001;
constexpr unsigned kAlice = 1002;

// A step met on the way.
PathStep Step(Kind kind, unsigned owner, unsigned mode,
              bool is_in_sticky_directory = false) {
  return {kind, "", owner, mode, is_in_sticky_directory};
}
PathStep Dir(unsigned owner, unsigned mode, bool in_sticky = false) {
  return Step(Kind::kDirectory, owner, mode, in_sticky);
}
PathStep Link(unsigned owner, bool in_sticky = false) {
  return Step(Kind::kLink, owner, 0777, in_sticky);
}
PathStep End(unsigned owner, unsigned mode, bool in_sticky = false) {
  return Step(Kind::kEnd, owner, mode, in_sticky);
}

TEST(PathTrust, TellsWhoCouldHaveChosenWhatAPathLeadsTo) {
  struct Case {
    const char* what;
    std::vector<PathStep> steps;
    PathEnd end;
    Verdict verdict;
    unsigned user;     // kOneUser, kTwoUsers
    std::size_t step;  // the step that decided
  };
  const PathEnd content = PathEnd::kContentCounts;
  const PathEnd place = PathEnd::kPlaceCounts;
  const PathStep root = Dir(0, 0755);
  const PathStep tmp = Dir(0, 01777);
  const Case kCases[] = {
      {"root's alone",
       {root, Dir(0, 0755), End(0, 0644)},
       content,
       Verdict::kRoot,
       0,
       0},
      {"the board's configuration",
       {root, Dir(0, 0755), End(kBbs, 0644)},
       content,
       Verdict::kOneUser,
       kBbs,
       2},
      {"root's configuration in the board's directory",
       {root, Dir(kBbs, 0755), End(0, 0644)},
       content,
       Verdict::kOneUser,
       kBbs,
       1},
      {"the board's file where only its place counts",
       {root, Dir(0, 0755), End(kBbs, 0644)},
       place,
       Verdict::kRoot,
       0,
       0},
      {"a directory a group may write",
       {root, Dir(0, 0775), Dir(kBbs, 0755), End(kBbs, 0644)},
       content,
       Verdict::kGroupMayWrite,
       0,
       1},
      {"a directory everyone may write",
       {root, Dir(0, 0777), End(0, 0644)},
       place,
       Verdict::kAnyoneMayWrite,
       0,
       1},
      {"a configuration a group may write",
       {root, End(0, 0664)},
       content,
       Verdict::kGroupMayWrite,
       0,
       1},
      {"a header a group may write, read where it is",
       {root, End(0, 0664)},
       place,
       Verdict::kRoot,
       0,
       0},
      // /tmp: others may add entries, but not rename or remove root's.
      {"root's entry in a sticky directory",
       {root, tmp, Dir(0, 0700, true), End(0, 0644)},
       content,
       Verdict::kRoot,
       0,
       0},
      {"the board's entry in a sticky directory",
       {root, tmp, End(kBbs, 0644, true)},
       place,
       Verdict::kOneUser,
       kBbs,
       2},
      {"a sticky directory a group may write, of the board's",
       {root, Dir(kBbs, 01775), End(0, 0644, true)},
       place,
       Verdict::kOneUser,
       kBbs,
       1},
      // A link's mode is always 0777 and means nothing; its owner counts.
      {"root's link",
       {root, Link(0), Dir(0, 0755), End(0, 0600)},
       content,
       Verdict::kRoot,
       0,
       0},
      {"the board's link to root's file",
       {root, Dir(0, 0755), Link(kBbs), Dir(0, 0755), End(0, 0600)},
       place,
       Verdict::kOneUser,
       kBbs,
       2},
      {"the board's directory and another user's link",
       {root, Dir(kBbs, 0755), Link(kAlice), End(kBbs, 0644)},
       content,
       Verdict::kTwoUsers,
       kAlice,
       2},
      {"the first refusal from / down",
       {root, Dir(kAlice, 0755), Dir(0, 0777), End(kBbs, 0644)},
       content,
       Verdict::kAnyoneMayWrite,
       0,
       2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const PathTrust trust = JudgePath(c.steps, c.end);
    EXPECT_EQ(c.verdict, trust.verdict);
    if (c.verdict != Verdict::kRoot) {
      EXPECT_EQ(c.step, trust.step);
    }
    if (c.verdict == Verdict::kOneUser || c.verdict == Verdict::kTwoUsers) {
      EXPECT_EQ(c.user, trust.user);
    }
  }
}

TEST(PathTrust, NamesTheStepNearestTheEndThatTheUserOwnsAndTheFirstOfTwo) {
  std::vector<PathStep> steps = {Dir(0, 0755), Dir(kBbs, 0755),
                                 End(kBbs, 0640)};
  PathTrust trust = JudgePath(steps, PathEnd::kContentCounts);
  EXPECT_EQ(Verdict::kOneUser, trust.verdict);
  EXPECT_EQ(2u, trust.step);
  // The configuration of root's: the directory is the user's step.
  steps[2] = End(0, 0644);
  trust = JudgePath(steps, PathEnd::kContentCounts);
  EXPECT_EQ(1u, trust.step);
  // The first of two users is named too.
  steps[2] = End(kAlice, 0644);
  trust = JudgePath(steps, PathEnd::kContentCounts);
  EXPECT_EQ(Verdict::kTwoUsers, trust.verdict);
  EXPECT_EQ(kBbs, trust.first_user);
  EXPECT_EQ(1u, trust.first_step);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(LinkRules, ALinkIsFollowedOnlyWhereNoOtherUserCouldHavePutIt) {
  struct Case {
    const char* what;
    unsigned link_owner;
    DirectoryOwner directory;
    bool is_followed;
  };
  const Case kCases[] = {
      {"root's", 0, {kAlice, 01777}, true},
      {"the run's own", kBbs, {0, 01777}, true},
      {"the directory owner's, in a closed directory",
       kAlice,
       {kAlice, 0755},
       true},
      {"the directory owner's, in a sticky one",
       kAlice,
       {kAlice, 01777},
       false},
      {"the directory owner's, its group may write",
       kAlice,
       {kAlice, 0775},
       false},
      {"the directory owner's, anyone may write",
       kAlice,
       {kAlice, 0757},
       false},
      {"another's, in the run's own directory", kAlice, {kBbs, 0755}, false},
      {"another's, in root's 1777", kAlice, {0, 01777}, false},
      {"another's, in a group's 0775", kAlice, {0, 0775}, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.is_followed, MayFollowLink(c.link_owner, c.directory, kBbs))
        << c.what;
  }
}

TEST(LinkRules, ASecondNameCountsOnlyWhereOthersMayMakeNames) {
  struct Case {
    const char* what;
    unsigned owner;
    unsigned long long links;
    DirectoryOwner directory;
    bool is_root_alone;
    bool is_taken;
  };
  const Case kCases[] = {
      {"one name, anywhere", kAlice, 1, {0, 01777}, false, true},
      {"the run's own, two names, 1777", kBbs, 2, {0, 01777}, false, true},
      {"another's, two names, closed directory",
       kAlice,
       2,
       {kBbs, 0755},
       false,
       true},
      {"another's, two names, 1777", kAlice, 2, {0, 01777}, false, false},
      {"another's, two names, group may write",
       kAlice,
       2,
       {kBbs, 0775},
       false,
       false},
      {"root's, two names, root's 1777, staying root",
       0,
       2,
       {0, 01777},
       true,
       false},
      {"root's, two names, a closed directory, staying root",
       0,
       2,
       {0, 0755},
       true,
       true},
  };
  for (const Case& c : kCases) {
    const unsigned user = c.is_root_alone ? 0 : kBbs;
    EXPECT_EQ(c.is_taken, MayTakeLinkedFile(c.owner, c.links, c.directory, user,
                                            c.is_root_alone))
        << c.what;
  }
}

}  // namespace
}  // namespace platform
