// The new file that replaces one whole, against a temporary directory: its
// name beside the file, what a killed run left under that name, and what
// is passed over there for a fresh name and left as it was.
#include "platform/host/host_new_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_environment.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_runs_for_tests.h"
#include "platform/host/host_scratch_directory_for_tests.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The names of `names` that are `temporary` with a fresh name's "-" and 16
// hex digits after it.
std::set<std::string> FreshNames(const std::set<std::string>& names,
                                 const std::string& temporary) {
  std::set<std::string> fresh;
  for (const std::string& name : names) {
    if (name.size() == temporary.size() + 17 && name.starts_with(temporary) &&
        name[temporary.size()] == '-' &&
        name.find_first_not_of("0123456789abcdef", temporary.size() + 1) ==
            std::string::npos) {
      fresh.insert(name);
    }
  }
  return fresh;
}

TEST(HostNewFile, ATemporaryNameFitsADirectoryEntryWithAFreshNamesPart) {
  EXPECT_EQ(".RECENT.BBS.tolv", TemporaryName("RECENT.BBS"));
  // The longest name kept whole, and the first one cut: the fresh name's
  // 17 bytes fit after either.
  const std::string longest_whole(232, 'A');
  EXPECT_EQ("." + longest_whole + ".tolv", TemporaryName(longest_whole));
  for (const std::size_t length : {233u, 254u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'A');
    std::string other = name;
    other.back() = 'B';
    const std::string temporary = TemporaryName(name);
    EXPECT_LE(temporary.size() + 17, 255u);
    EXPECT_TRUE(temporary.starts_with("." + name.substr(0, 200)));
    EXPECT_TRUE(temporary.ends_with(".tolv"));
    // The same for the same name in every run; another for another.
    EXPECT_EQ(temporary, TemporaryName(name));
    EXPECT_NE(temporary, TemporaryName(other));
  }
}

class HostNewFileTest : public HostRunTest {
 protected:
  void TearDown() override {
    for (const pid_t holder : holders_) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
    HostScratchDirectoryTest::TearDown();
  }

  // Replaces `name` (a name in the directory) as a run does; `between`,
  // where given, is told the names in the directory after the new file is
  // written and before it is renamed.
  std::string Replace(const std::string& name, std::string_view bytes,
                      ReplacedUse use = ReplacedUse::kDisplayFile,
                      const std::function<void()>& between = {}) {
    std::unique_ptr<ReplacedFile> file;
    Refusal refusal =
        run_->OpenReplaced(host_.Resolve(Path(name)), use, kTestList, &file);
    if (refusal.is_refused()) return Told(refusal);
    bool has_changed = false;
    std::size_t written = 0;
    refusal = file->Create();
    if (!refusal.is_refused()) refusal = file->Hold(&has_changed);
    if (!refusal.is_refused()) refusal = file->Prepare(bytes, &written);
    if (!refusal.is_refused() && between) between();
    if (!refusal.is_refused()) refusal = file->Commit(&written);
    const ErrorNumber closed = file->Close();
    return Told(refusal.is_refused() ? refusal : Refusal{closed, {}});
  }

  // A run of its own killed once its new file is written, before the
  // rename: what it leaves.
  int KilledBeforeTheRename(const std::string& name, ReplacedUse use) {
    return InChild([&] {
      HostFileSystem host(environment_);
      const std::unique_ptr<Opener> run = OpenerFor(host, Path("NODE.CFG"));
      std::unique_ptr<ReplacedFile> file;
      bool has_changed = false;
      std::size_t written = 0;
      if (run == nullptr ||
          run->OpenReplaced(host.Resolve(Path(name)), use, kTestList, &file)
              .is_refused() ||
          file->Create().is_refused() ||
          file->Hold(&has_changed).is_refused() ||
          file->Prepare("{NS the killed run's", &written).is_refused()) {
        return 1;
      }
      raise(SIGKILL);
      return 2;
    });
  }

  // Holds `relative` with a flock in a child until the test ends, as a
  // live run holds its new file; returns once the child has it.
  void HeldByALiveRun(const std::string& relative) {
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t holder = fork();
    if (holder == 0) {
      const int fd = open(Path(relative).c_str(), O_RDONLY);
      if (fd >= 0 && flock(fd, LOCK_EX) == 0) (void)!write(ready[1], "x", 1);
      pause();
      _exit(0);
    }
    ASSERT_GT(holder, 0);
    holders_.push_back(holder);
    char byte;
    EXPECT_EQ(1, read(ready[0], &byte, 1));
    close(ready[0]);
    close(ready[1]);
  }

  std::vector<pid_t> holders_;
  const unsigned other_ = UnusedId(1);
};

TEST_F(HostNewFileTest, WhatAKilledRunLeftIsRemovedByTheNextRun) {
  // The display file's new file, under the lock of the display file, and
  // --json's, under its own flock, which ends with the run.
  for (const ReplacedUse use :
       {ReplacedUse::kDisplayFile, ReplacedUse::kJsonList}) {
    SCOPED_TRACE(use == ReplacedUse::kDisplayFile ? "display" : "json");
    Put("RECENT.BBS", "{NS yesterday's list");
    EXPECT_EQ(1000 + SIGKILL, KilledBeforeTheRename("RECENT.BBS", use));
    EXPECT_EQ((std::set<std::string>{"RECENT.BBS", ".RECENT.BBS.tolv"}),
              Listing(""));
    EXPECT_EQ("{NS yesterday's list", Get("RECENT.BBS"));
    EXPECT_EQ("{NS the killed run's", Get(".RECENT.BBS.tolv"));
    EXPECT_EQ("0", Replace("RECENT.BBS", "{NS the next run's", use));
    EXPECT_EQ(std::set<std::string>{"RECENT.BBS"}, Listing(""));
    EXPECT_EQ("{NS the next run's", Get("RECENT.BBS"));
  }
}

TEST_F(HostNewFileTest, ANewJsonFileIsNoLeftoverToAnotherRunMeanwhile) {
  // --json's file made for the first time (its name as written): no file
  // there to hold, so its new file holds itself from its making until its
  // rename.
  std::unique_ptr<ReplacedFile> first;
  ASSERT_EQ(0, run_->OpenReplaced(
                       run_->probes().ResolveAsWritten(Path("callers.json")),
                       ReplacedUse::kJsonList, kTestList, &first)
                   .number);
  bool has_changed = false;
  std::size_t written = 0;
  ASSERT_EQ(0, first->Hold(&has_changed).number);
  ASSERT_EQ(0, first->Prepare("{NS the first run's", &written).number);
  // Another run meanwhile passes it over and puts its own list in place.
  HostFileSystem other_host(environment_);
  const std::unique_ptr<Opener> other = OpenerFor(other_host, Path("NODE.CFG"));
  ASSERT_NE(nullptr, other);
  EXPECT_EQ("0",
            Told(ReplaceWhole(
                *other, other->probes().ResolveAsWritten(Path("callers.json")),
                "{NS the other run's", ReplacedUse::kJsonList)));
  EXPECT_EQ("{NS the other run's", Get("callers.json"));
  // The first then replaces that list with its own.
  EXPECT_EQ(0, first->Commit(&written).number);
  EXPECT_EQ(0, first->Close());
  EXPECT_EQ("{NS the first run's", Get("callers.json"));
  EXPECT_EQ(std::set<std::string>{"callers.json"}, Listing(""));
}

TEST_F(HostNewFileTest, WhatIsNoLeftoverIsPassedOverAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::function<void()> put;          // at .RECENT.BBS.tolv
    std::function<std::string()> look;  // at what is there afterwards
    std::string seen;                   // what the look sees
    std::set<std::string> names;        // in the directory afterwards
  };
  const std::string kept = ".RECENT.BBS.tolv";
  const auto content = [&] {
    return fs::is_regular_file(Path(kept)) ? Get(kept) : "not a file";
  };
  const std::set<std::string> kNames = {"RECENT.BBS", kept};
  const Case kCases[] = {
      {"a directory", [&] { Put(kept + "/INSIDE", "inside"); },
       [&] { return Get(kept + "/INSIDE"); }, "inside", kNames},
      {"a pipe", [&] { ASSERT_EQ(0, mkfifo(Path(kept).c_str(), 0644)); },
       [&] { return fs::is_fifo(Path(kept)) ? "a pipe" : "gone"; }, "a pipe",
       kNames},
      {"a link",
       [&] {
         Put("TARGET", "the link's");
         ASSERT_EQ(0, symlink("TARGET", Path(kept).c_str()));
       },
       [&] {
         return (fs::is_symlink(Path(kept)) ? "a link to " : "gone, ") +
                Get("TARGET");
       },
       "a link to the link's",
       {"RECENT.BBS", kept, "TARGET"}},
      {"another user's file",
       [&] {
         Put(kept, "theirs");
         ASSERT_EQ(0, chown(Path(kept).c_str(), other_, other_));
       },
       content, "theirs", kNames},
      {"the run's own file with a second name",
       [&] {
         Put(kept, "two names");
         ASSERT_EQ(0, link(Path(kept).c_str(), Path("SECOND").c_str()));
       },
       content,
       "two names",
       {"RECENT.BBS", kept, "SECOND"}},
      {"the run's own file that a live run holds",
       [&] {
         Put(kept, "a live run's");
         HeldByALiveRun(kept);
       },
       content, "a live run's", kNames},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "another user's file" && geteuid() != 0) {
      continue;
    }
    for (const std::string& name : Listing("")) fs::remove_all(Path(name));
    Put("RECENT.BBS", "{NS yesterday's list");
    c.put();
    std::set<std::string> fresh;
    EXPECT_EQ("0", Replace("RECENT.BBS", "{NS new", ReplacedUse::kDisplayFile,
                           [&] { fresh = FreshNames(Listing(""), kept); }));
    EXPECT_EQ(1u, fresh.size()) << "the new file under a fresh name";
    EXPECT_EQ("{NS new", Get("RECENT.BBS"));
    EXPECT_EQ(c.seen, c.look());
    EXPECT_EQ(c.names, Listing(""));
  }
}

TEST_F(HostNewFileTest, FreshNamesLeftoversGoOnceTheFixedNameIsTaken) {
  Put("RECENT.BBS", "{NS yesterday's list");
  const std::string temporary = ".RECENT.BBS.tolv";
  fs::create_directory(Path(temporary));
  // A run killed with its new file under a fresh name.
  EXPECT_EQ(1000 + SIGKILL,
            KilledBeforeTheRename("RECENT.BBS", ReplacedUse::kDisplayFile));
  const std::set<std::string> killed = FreshNames(Listing(""), temporary);
  ASSERT_EQ(1u, killed.size());
  // What else may stand under such names.
  const std::string mine = temporary + "-0123456789abcdef";
  const std::string theirs = temporary + "-fedcba9876543210";
  const std::string held = temporary + "-00000000000000ff";
  const std::string pipe = temporary + "-aaaaaaaaaaaaaaaa";
  const std::string shorter = temporary + "-1234";
  Put(mine, "a killed run's");
  Put(theirs, "theirs");
  if (geteuid() == 0) {
    ASSERT_EQ(0, chown(Path(theirs).c_str(), other_, other_));
  }
  Put(held, "a live run's");
  HeldByALiveRun(held);
  ASSERT_EQ(0, mkfifo(Path(pipe).c_str(), 0644));
  Put(shorter, "not a fresh name");
  EXPECT_EQ("0", Replace("RECENT.BBS", "{NS new"));
  EXPECT_EQ("{NS new", Get("RECENT.BBS"));
  std::set<std::string> left = {"RECENT.BBS", temporary, held, pipe, shorter};
  if (geteuid() == 0) left.insert(theirs);
  EXPECT_EQ(left, Listing(""));
  EXPECT_EQ("a live run's", Get(held));
  EXPECT_EQ("not a fresh name", Get(shorter));
}

TEST_F(HostNewFileTest, ANameOf255BytesHasItsNewFileAndLeftoverBesideIt) {
  std::string name(251, 'A');
  name += ".BBS";
  const std::string temporary = TemporaryName(name);
  Put(name, "{NS yesterday's list");
  EXPECT_EQ(1000 + SIGKILL,
            KilledBeforeTheRename(name, ReplacedUse::kDisplayFile));
  EXPECT_EQ((std::set<std::string>{name, temporary}), Listing(""));
  EXPECT_EQ("0", Replace(name, "{NS the next run's"));
  EXPECT_EQ(std::set<std::string>{name}, Listing(""));
  EXPECT_EQ("{NS the next run's", Get(name));
  // With that name taken, the fresh one fits too.
  fs::create_directory(Path(temporary));
  std::set<std::string> fresh;
  EXPECT_EQ("0", Replace(name, "{NS fresh", ReplacedUse::kDisplayFile,
                         [&] { fresh = FreshNames(Listing(""), temporary); }));
  EXPECT_EQ(1u, fresh.size());
  EXPECT_EQ("{NS fresh", Get(name));
  EXPECT_EQ((std::set<std::string>{name, temporary}), Listing(""));
}

}  // namespace
}  // namespace platform
