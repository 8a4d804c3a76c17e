// The walk along a path, against a temporary directory: what it meets on
// the way, as the system resolves the path.
#include "platform/trust/host_path_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "failure/failure_for_tests.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_scratch_directory_for_tests.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class HostPathWalkTest : public HostScratchDirectoryTest {
 protected:
  void SetUp() override {
    HostScratchDirectoryTest::SetUp();
    if (HasFatalFailure()) return;
    // s is sticky; s/l leads to d; d/f is the file.
    fs::create_directory(Path("s"));
    ASSERT_EQ(0, chmod(Path("s").c_str(), 01777));
    fs::create_directory(Path("d"));
    std::ofstream(Path("d/f")) << "f";
    ASSERT_EQ(0, symlink("../d", Path("s/l").c_str()));
  }
  FileIdentity Identity(const std::string& relative) const {
    struct stat status;
    EXPECT_EQ(0, lstat(Path(relative).c_str(), &status));
    return IdentityOf(status);
  }
};

// The steps below the temporary directory, as "kind path" with the
// directory's own path left out.
std::vector<std::string> StepsBelow(const PathWalk& walk,
                                    const std::string& dir) {
  std::vector<std::string> steps;
  for (const PathStep& step : walk.steps) {
    if (step.path.compare(0, dir.size() + 1, dir + "/") != 0) continue;
    const char* kind = step.kind == PathStep::Kind::kDirectory ? "dir "
                       : step.kind == PathStep::Kind::kLink    ? "link "
                                                               : "end ";
    steps.push_back(kind + step.path.substr(dir.size() + 1) +
                    (step.is_in_sticky_directory ? " (sticky)" : ""));
  }
  return steps;
}

TEST_F(HostPathWalkTest, MeetsWhatTheSystemMeetsOnTheWay) {
  const PathWalk walk = WalkPath(Path("s/l/f"));
  EXPECT_EQ(ErrorNumber::kNone, walk.refusal);
  EXPECT_EQ("/", walk.steps.front().path);
  EXPECT_EQ((std::vector<std::string>{"dir s", "link s/l (sticky)", "dir d",
                                      "end d/f"}),
            StepsBelow(walk, dir_));
  EXPECT_TRUE(walk.end_exists);
  EXPECT_EQ(Identity("d/f"), walk.end);
  EXPECT_EQ(Identity("d"), walk.directory);
  // Every directory from / down is met, the sticky bit with its mode.
  EXPECT_EQ(01777u, walk.steps[walk.steps.size() - 4].mode);
}

TEST_F(HostPathWalkTest, StartsARelativePathAtTheCurrentDirectory) {
  const fs::path before = fs::current_path();
  fs::current_path(Path("s"));
  // ".." from where the link led: d's parent, not s.
  const PathWalk walk = WalkPath("l/../d/./f");
  fs::current_path(before);
  EXPECT_EQ(ErrorNumber::kNone, walk.refusal);
  EXPECT_EQ(Identity("d/f"), walk.end);
  EXPECT_EQ((std::vector<std::string>{"dir s", "link s/l (sticky)", "dir d",
                                      "dir d", "end d/f"}),
            StepsBelow(walk, dir_));
}

TEST_F(HostPathWalkTest, TellsAMissingEndFromAMissingDirectory) {
  PathWalk walk = WalkPath(Path("s/l/new"));
  EXPECT_EQ(ErrorNumber::kNone, walk.refusal);
  EXPECT_FALSE(walk.end_exists);
  EXPECT_EQ(Identity("d"), walk.directory);
  walk = WalkPath(Path("none/new"));
  EXPECT_EQ(ErrorNumber::kPathNotFound, walk.refusal);
  EXPECT_EQ(Path("none"), walk.refused_at);
  walk = WalkPath(Path("d/f/new"));
  EXPECT_EQ(ErrorNumber::kPathNotFound, walk.refusal);
}

// The step at `relative` below the temporary directory.
PathStep StepAt(const PathWalk& walk, const std::string& path) {
  for (const PathStep& step : walk.steps) {
    if (step.path == path) return step;
  }
  ADD_FAILURE() << "no step at " << path;
  return {};
}

TEST_F(HostPathWalkTest, AMemoTakesAgainOnlyWhatNoOneButRootMayChange) {
  // r is root's and closed, r/o another user's, r/o/in root's again but
  // in a directory the other user may change; in the sticky s, s/mine is
  // root's and s/theirs the other user's.
  constexpr unsigned kOther = 4321;
  for (const char* directory : {"r", "r/o", "r/o/in", "s/mine", "s/theirs"}) {
    fs::create_directory(Path(directory));
    ASSERT_EQ(0, chmod(Path(directory).c_str(), 0755));
  }
  ASSERT_EQ(0, chown(Path("r/o").c_str(), kOther, kOther));
  ASSERT_EQ(0, chown(Path("s/theirs").c_str(), kOther, kOther));
  WalkMemo memo;
  for (const char* end : {"r/o/f", "r/o/in/f", "s/mine/f", "s/theirs/f"}) {
    ASSERT_EQ(ErrorNumber::kNone, WalkPath(Path(end), &memo).refusal);
  }
  // What its owner may change is looked at afresh...
  ASSERT_EQ(0, chmod(Path("r/o").c_str(), 0775));
  ASSERT_EQ(0, chmod(Path("s/theirs").c_str(), 0777));
  ASSERT_EQ(0, chmod(Path("r/o/in").c_str(), 0777));
  // ...and what only root may change is taken from the memo, while the
  // run (root) changes none of it.
  ASSERT_EQ(0, chmod(Path("s/mine").c_str(), 0700));
  EXPECT_EQ(0775u, StepAt(WalkPath(Path("r/o/f"), &memo), Path("r/o")).mode);
  EXPECT_EQ(0777u,
            StepAt(WalkPath(Path("s/theirs/f"), &memo), Path("s/theirs")).mode);
  EXPECT_EQ(0777u,
            StepAt(WalkPath(Path("r/o/in/f"), &memo), Path("r/o/in")).mode);
  EXPECT_EQ(0755u,
            StepAt(WalkPath(Path("s/mine/f"), &memo), Path("s/mine")).mode);
  EXPECT_EQ(0700u, StepAt(WalkPath(Path("s/mine/f")), Path("s/mine")).mode);
}

}  // namespace
}  // namespace platform
