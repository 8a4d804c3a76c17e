// A file replaced whole in a directory held open, against a temporary
// directory: where the new file goes, which links are followed, and what
// the new file keeps of the old.
#include "platform/host/host_replace_whole.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_environment.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_scratch_directory_for_tests.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class HostReplaceWholeTest : public HostScratchDirectoryTest {
 protected:  // Opens `relative`'s directory, replaces it there with `bytes` and
  // closes it; `between` runs after the open.
  int Replace(const std::string& relative, const std::string& bytes,
              void (*between)(const std::string& dir) = nullptr) {
    ReplaceTarget target;
    const ErrorNumber opened = host_.OpenDirectoryFor(Path(relative), &target);
    refusal_words_ = target.refusal_words;
    if (opened != ErrorNumber::kNone) return static_cast<int>(opened);
    if (between != nullptr) between(dir_);
    const ErrorNumber replaced =
        host_.ReplaceIn(target.directory, target.name, bytes);
    EXPECT_EQ(0, host_.Close(target.directory));
    return static_cast<int>(replaced);
  }

  std::string refusal_words_;      // of the last Replace
  MemoryEnvironment environment_;  // no drive letters
  HostFileSystem host_{environment_};
};

TEST_F(HostReplaceWholeTest, GoesToTheDirectoryOpenedWhateverThePathSaysLater) {
  Put("node/CALLERS.LOG", "the board's log");
  fs::create_directory(Path("D"));
  // Between the open and the write, D is swapped for a link to the node's
  // directory, whose CALLERS.LOG is the board's log.
  EXPECT_EQ(0, Replace("D/CALLERS.LOG", "list", [](const std::string& dir) {
              fs::rename(dir + "/D", dir + "/OLD");
              fs::create_directory_symlink(dir + "/node", dir + "/D");
            }));
  EXPECT_EQ("the board's log", Get("node/CALLERS.LOG"));
  EXPECT_EQ("list", Get("OLD/CALLERS.LOG"));
  EXPECT_EQ(std::set<std::string>{"CALLERS.LOG"}, Listing("OLD"));
}

TEST_F(HostReplaceWholeTest, FollowsALinkAtTheEndOnlyOfTheRunsUserOrRoot) {
  Put("data/list.json", "old");
  fs::create_directory(Path("web"));
  ASSERT_EQ(0, symlink("../data/list.json", Path("web/list.json").c_str()));
  ReplaceTarget target;
  ASSERT_EQ(ErrorNumber::kNone,
            host_.OpenDirectoryFor(Path("web/list.json"), &target));
  EXPECT_EQ(Path("web/../data/list.json"), target.host.path);
  EXPECT_EQ("list.json", target.name);
  EXPECT_TRUE(target.host.exists);
  EXPECT_EQ(ErrorNumber::kNone,
            host_.ReplaceIn(target.directory, target.name, "new"));
  EXPECT_EQ(0, host_.Close(target.directory));
  EXPECT_EQ("new", Get("data/list.json"));
  EXPECT_TRUE(fs::is_symlink(Path("web/list.json")));
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link away";
  // Another user's link: refused, and said whose it is.
  ASSERT_EQ(0, lchown(Path("web/list.json").c_str(), 65534, 65534));
  EXPECT_EQ(75, Replace("web/list.json", "theirs"));
  EXPECT_NE(std::string::npos, refusal_words_.find(" is a link of "));
  EXPECT_EQ("new", Get("data/list.json"));
}

TEST_F(HostReplaceWholeTest, TheNewFileTakesTheOldOnesModeAndOwner) {
  Put("web/list.json", "old");
  ASSERT_EQ(0, chmod(Path("web/list.json").c_str(), 0640));
  const bool is_root = geteuid() == 0;
  if (is_root) {
    ASSERT_EQ(0, chown(Path("web/list.json").c_str(), 65534, 65534));
  }
  const mode_t umask_before = umask(077);
  EXPECT_EQ(0, Replace("web/list.json", "new"));
  EXPECT_EQ(0, Replace("web/fresh.json", "new"));
  umask(umask_before);
  struct stat status;
  ASSERT_EQ(0, stat(Path("web/list.json").c_str(), &status));
  EXPECT_EQ(0640u, status.st_mode & 07777);
  if (is_root) {
    EXPECT_EQ(65534u, status.st_uid);
    EXPECT_EQ(65534u, status.st_gid);
  }
  EXPECT_EQ("new", Get("web/list.json"));
  // A new name: 0644 less the umask.
  ASSERT_EQ(0, stat(Path("web/fresh.json").c_str(), &status));
  EXPECT_EQ(0600u, status.st_mode & 07777);
  // No temporary file is left beside them.
  EXPECT_EQ((std::set<std::string>{"fresh.json", "list.json"}), Listing("web"));
}

TEST_F(HostReplaceWholeTest, WhereARenameWouldLoseSomethingItWritesInPlace) {
  // Each case: the file, its directory, and whether a run as nobody (the
  // run's own user otherwise) must find it written where it is, the same
  // file, or replaced by a new one, and whose it is then.
  const bool is_root = geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* what;
    bool has_two_names;
    bool as_nobody;    // needs root to set up
    mode_t file_mode;  // the file's, owned by root where as_nobody
    mode_t directory_mode;
    bool is_in_place;
    bool is_nobodys;  // the new file is the run's own
  };
  const Case kCases[] = {
      {"a second name", true, false, 0644, 0755, true, false},
      {"an owner the run may not give", false, true, 0666, 0777, true, false},
      {"a directory the run may not write", false, true, 0666, 0755, true,
       false},
      {"neither in place nor with its owner", false, true, 0644, 0777, false,
       true},
  };
  // So that nobody may reach web/.
  ASSERT_EQ(0, chmod(dir_.c_str(), 0755));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.as_nobody && !is_root) continue;
    fs::remove_all(Path("web"));
    Put("web/list.json", "yesterday's list");
    ASSERT_EQ(0, chmod(Path("web/list.json").c_str(), c.file_mode));
    ASSERT_EQ(0, chmod(Path("web").c_str(), c.directory_mode));
    if (c.has_two_names) {
      ASSERT_EQ(0, link(Path("web/list.json").c_str(),
                        Path("web/other.json").c_str()));
    }
    struct stat before;
    ASSERT_EQ(0, stat(Path("web/list.json").c_str(), &before));
    const pid_t child = fork();
    if (child == 0) {
      if (c.as_nobody && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
        _exit(90);
      }
      HostFileSystem host(environment_);
      ReplaceTarget target;
      if (host.OpenDirectoryFor(Path("web/list.json"), &target) != 0) {
        _exit(91);
      }
      _exit(static_cast<int>(
          host.ReplaceIn(target.directory, target.name, "the new list")));
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    struct stat after;
    ASSERT_EQ(0, stat(Path("web/list.json").c_str(), &after));
    EXPECT_EQ("the new list", Get("web/list.json"));
    if (c.has_two_names) {
      EXPECT_EQ("the new list", Get("web/other.json"));
    }
    EXPECT_EQ(c.is_in_place, before.st_ino == after.st_ino);
    EXPECT_EQ(c.file_mode, after.st_mode & 07777);
    EXPECT_EQ(c.is_nobodys ? kNobody : before.st_uid, after.st_uid);
    EXPECT_EQ(c.has_two_names ? 2u : 1u, Listing("web").size());
  }
}

TEST_F(HostReplaceWholeTest, RefusesWhatNoListBelongsIn) {
  fs::create_directories(Path("web/sub"));
  for (const char* name : {"web/sub", "web/sub/", "web/.", "web/.."}) {
    EXPECT_EQ(75, Replace(name, "x")) << name;
  }
  EXPECT_EQ(76, Replace("none/list.json", "x"));
  EXPECT_EQ(std::set<std::string>{"sub"}, Listing("web"));
}

}  // namespace
}  // namespace platform
