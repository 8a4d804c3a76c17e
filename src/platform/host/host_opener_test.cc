// The opener a run gets, against a temporary directory: what each refusal
// is numbered, and what its probes tell without changing anything.
#include "platform/host/host_opener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_environment.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_runs_for_tests.h"
#include "platform/host/host_scratch_directory_for_tests.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class HostOpenerTest : public HostRunTest {
 protected:
};

TEST_F(HostOpenerTest, RefusalsAreNumberedByTheirCause) {
  Put("FILE.TXT", "a file");
  fs::create_directories(Path("SUB"));
  enum Call { kRead, kReplace, kCreate };
  struct Case {
    std::string name;
    Call call;
    int error_number;
  };
  const Case kCases[] = {
      {DosName("MISSING.CFG"), kRead, 53},
      {DosName("NODIR/X"), kRead, 76},
      {DosName("NODIR/X"), kReplace, 76},
      {DosName("NODIR/X"), kCreate, 76},
      {DosName("NODIR/DEEPER/X"), kReplace, 76},
      {DosName("FILE.TXT/X"), kRead, 76},
      {DosName("FILE.TXT/X"), kReplace, 76},
      {DosName("FILE.TXT/X"), kCreate, 76},
      {DosName("SUB"), kRead, 75},
      {DosName("SUB"), kReplace, 75},
      {DosName("SUB/"), kRead, 75},
      {dir_, kRead, 75},
      {"C:\\X", kRead, 68},
      {"C:\\X", kReplace, 68},
      {"c:x", kCreate, 68},
  };
  // A run that stays root, and a user's run, which open by other ways.
  ASSERT_EQ(0, chmod(dir_.c_str(), 0755));
  for (const unsigned user : {0u, UnusedId(0)}) {
    SCOPED_TRACE(user == 0 ? "root's run" : "a user's run");
    if (user != 0 && geteuid() != 0) continue;
    const std::string told = InChildTelling([&]() -> std::string {
      if (user != 0 && !BecomeUser(user, user)) return "no such user";
      const std::unique_ptr<Opener> run = OpenerFor(host_, Path("NODE.CFG"));
      std::string told;
      for (const Case& c : kCases) {
        const HostPath name = host_.Resolve(c.name);
        std::unique_ptr<InputFile> input;
        std::unique_ptr<ReplacedFile> replaced;
        const Refusal refusal =
            c.call == kReplace
                ? run->OpenReplaced(name, ReplacedUse::kDisplayFile, kTestList,
                                    &replaced)
                : run->OpenInput(name, c.call == kCreate, &input);
        if (static_cast<int>(refusal.number) != c.error_number) {
          told += c.name + " call " + std::to_string(c.call) + ": " +
                  Told(refusal) + "; ";
        }
      }
      return told;
    });
    EXPECT_EQ("", told);
  }
  EXPECT_EQ((std::set<std::string>{"FILE.TXT", "SUB"}), Listing(""));
  EXPECT_TRUE(Listing("SUB").empty());
}

TEST_F(HostOpenerTest, TooManyOpenFilesIs67) {
  Put("A.TXT", "a");
  // The exact name needs no descriptor until the open; the DOS name needs
  // one to list /tmp, and a failing listing is no missing name.
  for (const std::string& name : {Path("A.TXT"), DosName("A.TXT")}) {
    const int code = InChild([&] {
      const std::unique_ptr<Opener> run = OpenerFor(host_, Path("NODE.CFG"));
      if (run == nullptr) return 89;
      // Under UndefinedBehaviorSanitizer the first member call on a type
      // checks the object, and that check needs a pipe of its own: make it
      // before the limit, and lift the limit again before the destructor.
      std::unique_ptr<InputFile> unused;
      run->OpenInput(host_.Resolve(Path("NO SUCH FILE")), false, &unused);
      rlimit old_limit;
      if (getrlimit(RLIMIT_NOFILE, &old_limit) != 0) return 91;
      // Allow only the descriptors already open.
      const int next_fd = dup(0);
      if (next_fd < 0) return 90;
      close(next_fd);
      rlimit limit = old_limit;
      limit.rlim_cur = static_cast<rlim_t>(next_fd);
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 91;
      std::unique_ptr<InputFile> file;
      const Refusal refusal = run->OpenInput(host_.Resolve(name), false, &file);
      if (setrlimit(RLIMIT_NOFILE, &old_limit) != 0) return 92;
      return static_cast<int>(refusal.number);
    });
    EXPECT_EQ(67, code) << name;
  }
}

// What the probes tell of `name`: whether a file may be made there, and
// the plans for a display file and a JSON list there.
std::string Probed(Opener& run, const HostPath& name) {
  std::string told = Told(run.probes().MayCreate(name));
  for (const ReplacedUse use :
       {ReplacedUse::kDisplayFile, ReplacedUse::kJsonList}) {
    ReplaceFinding finding;
    const Refusal refusal =
        run.probes().PlanReplacement(name, use, kTestList, &finding);
    told += ", " + Told(refusal);
    if (!refusal.is_refused()) told += " " + Named(finding.plan);
  }
  return told;
}

TEST_F(HostOpenerTest, TellsWhatReplacingWouldDoWithoutTouchingIt) {
  Put("DISPLAY.BBS", "{NS yesterday's list\r\n");
  Put("READONLY.BBS", "{NS kept\r\n");
  ASSERT_EQ(0, chmod(Path("READONLY.BBS").c_str(), 0444));
  Put("LOG.BBS", "a caller log named by a slip");
  fs::create_directories(Path("SUB"));
  ASSERT_EQ(0, mkfifo(Path("FIFO").c_str(), 0644));
  struct Case {
    std::string name;
    std::string told;  // may be made, display file's plan, JSON list's
  };
  const Case kCases[] = {
      {DosName("DISPLAY.BBS"), "0, 0 rename, 0 rename"},
      {DosName("NEW.BBS"), "0, 0 make, 0 make"},
      {DosName("NODIR/NEW.BBS"), "76, 76, 76"},
      {DosName("SUB"), "75, 75, 75"},
      // Read-only for root too, where it is the display file; --json's is
      // replaced where its directory allows.
      {DosName("READONLY.BBS"), "0, 0 refuse (read-only), 0 rename"},
      {DosName("LOG.BBS"),
       "0, 0 refuse (something else), 0 refuse (something else)"},
      {"C:\\X", "68, 68, 68"},
      // A pipe that nothing reads: the probe does not open it.
      {DosName("FIFO"), "0, 0 device, 0 device"},
      {"/dev/null", "0, 0 device, 0 device"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.told, Probed(*run_, host_.Resolve(c.name))) << c.name;
  }
  // Another user may write neither root's file nor in root's directory.
  if (geteuid() == 0) {
    ASSERT_EQ(0, chmod(dir_.c_str(), 0755));
    const unsigned user = UnusedId(0);
    EXPECT_EQ("0, 0 refuse (may not write), 0 refuse (may not write) | 75",
              InChildTelling([&]() -> std::string {
                if (!BecomeUser(user, user)) return "no such user";
                const std::unique_ptr<Opener> run =
                    OpenerFor(host_, Path("NODE.CFG"));
                return Probed(*run, host_.Resolve(DosName("DISPLAY.BBS"))) +
                       " | " +
                       Told(run->probes().MayCreate(
                           host_.Resolve(DosName("NEW.BBS"))));
              }));
  }
  // What is there is told apart: a directory, a disk file, a pipe.
  for (const auto& [name, is_disk_file, is_directory] :
       {std::tuple{"SUB", false, true}, std::tuple{"DISPLAY.BBS", true, false},
        std::tuple{"FIFO", false, false}}) {
    const HostPath found = host_.Resolve(DosName(name));
    EXPECT_EQ(is_disk_file, found.is_disk_file) << name;
    EXPECT_EQ(is_directory, found.is_directory) << name;
  }
  // Nothing was made, emptied or changed.
  EXPECT_EQ((std::set<std::string>{"DISPLAY.BBS", "FIFO", "LOG.BBS",
                                   "READONLY.BBS", "SUB"}),
            Listing(""));
  EXPECT_EQ("{NS yesterday's list\r\n", Get("DISPLAY.BBS"));
}

TEST_F(HostOpenerTest, ListsTheNamesInADirectory) {
  Put("BBS/CALLERS.LOG", "log");
  Put("BBS/callers.log", "");
  Put("BBS/SUB/INNER.TXT", "");
  ASSERT_EQ(0, mkfifo(Path("BBS/PIPE").c_str(), 0644));
  std::vector<std::string> names = {"left over"};
  ASSERT_EQ(0, run_->probes().ListNames(Path("BBS/"), &names));
  EXPECT_EQ(
      (std::set<std::string>{"CALLERS.LOG", "callers.log", "SUB", "PIPE"}),
      std::set<std::string>(names.begin(), names.end()));
  EXPECT_EQ(4u, names.size());
  // A directory that isn't there, and one that is a file.
  EXPECT_EQ(76, run_->probes().ListNames(Path("NONE/"), &names));
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(76, run_->probes().ListNames(Path("BBS/CALLERS.LOG/"), &names));
}

TEST_F(HostOpenerTest, TellsWhetherAnotherRunHoldsAFileAndHoldsNone) {
  Put("SHARED.BBS", "{NS old");
  const HostPath shared = host_.Resolve(DosName("SHARED.BBS"));
  bool is_held = true;
  EXPECT_EQ(0, run_->probes().IsHeld(shared, &is_held));
  EXPECT_FALSE(is_held);
  // Asking kept no hold: a run that doesn't wait at all takes it, and is
  // then another run to the next ask.
  HostFileSystem impatient(environment_, std::chrono::milliseconds(0));
  const std::unique_ptr<Opener> other = OpenerFor(impatient, Path("NODE.CFG"));
  ASSERT_NE(nullptr, other);
  std::unique_ptr<ReplacedFile> file;
  ASSERT_EQ(
      0,
      other->OpenReplaced(shared, ReplacedUse::kDisplayFile, kTestList, &file)
          .number);
  bool has_changed = true;
  EXPECT_EQ(0, file->Hold(&has_changed).number);
  EXPECT_FALSE(has_changed);
  EXPECT_EQ(0, run_->probes().IsHeld(shared, &is_held));
  EXPECT_TRUE(is_held);
  EXPECT_EQ(0, file->Close());
  // Held by another process, until it ends.
  const pid_t holder = HoldInChild(Path("SHARED.BBS"), 5000);
  ASSERT_GT(holder, 0);
  EXPECT_EQ(0, run_->probes().IsHeld(shared, &is_held));
  EXPECT_TRUE(is_held);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(0, run_->probes().IsHeld(shared, &is_held));
  EXPECT_FALSE(is_held);
  EXPECT_EQ("{NS old", Get("SHARED.BBS"));
  // No file, or a pipe, which asking must not open: not held.
  ASSERT_EQ(0, mkfifo(Path("PIPE").c_str(), 0644));
  for (const char* name : {"NONE.BBS", "PIPE"}) {
    is_held = true;
    EXPECT_EQ(0, run_->probes().IsHeld(host_.Resolve(DosName(name)), &is_held));
    EXPECT_FALSE(is_held) << name;
  }
}

}  // namespace
}  // namespace platform
