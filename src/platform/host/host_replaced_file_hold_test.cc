// Runs taking turns on a file replaced whole, against a temporary
// directory: a hold kept until the close, waited for a while, following a
// file another run put in the place, and the signals that wait meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "failure/failure_for_tests.h"
#include "platform/fakes/memory_environment.h"
#include "platform/host/host_file_system.h"
#include "platform/host/host_identity.h"
#include "platform/host/host_replaced_file.h"
#include "platform/host/host_runs_for_tests.h"
#include "platform/host/host_scratch_directory_for_tests.h"

namespace platform {
namespace {

class HostReplacedFileHoldTest : public HostScratchDirectoryTest {
 protected:
  void SetUp() override {
    HostScratchDirectoryTest::SetUp();
    if (HasFatalFailure()) return;
    Put("SHARED.BBS", "{NS old");
    shared_ = DosNameOf(Path("SHARED.BBS"));
  }
  // The display file opened by a run of `host`'s, whose rights the test
  // keeps as long as the file.
  std::unique_ptr<ReplacedFile> OpenShared(HostFileSystem& host) {
    runs_.push_back(OpenerFor(host, Path("NODE.CFG")));
    Opener* run = runs_.back().get();
    std::unique_ptr<ReplacedFile> file;
    if (run != nullptr) {
      EXPECT_EQ(
          0, run->OpenReplaced(host.Resolve(shared_), ReplacedUse::kDisplayFile,
                               kTestList, &file)
                 .number);
    }
    return file;
  }
  FileIdentity IdentityNow() const {
    struct stat status = {};
    EXPECT_EQ(0, stat(Path("SHARED.BBS").c_str(), &status));
    return IdentityOf(status);
  }

  MemoryEnvironment environment_;  // no drive letters
  std::string shared_;             // SHARED.BBS's DOS-style name
  std::vector<std::unique_ptr<Opener>> runs_;
};

// Finishes a run on `file`: its bytes prepared and committed, the file
// closed; the first refusal's number.
int Finish(ReplacedFile& file, std::string_view bytes) {
  std::size_t written = 0;
  Refusal refusal = file.Prepare(bytes, &written);
  if (!refusal.is_refused()) refusal = file.Commit(&written);
  const ErrorNumber closed = file.Close();
  return static_cast<int>(refusal.is_refused() ? refusal.number : closed);
}

TEST_F(HostReplacedFileHoldTest, AFileHeldIsHeldUntilItIsClosed) {
  // Held past the wait: 70, and nothing of the file is touched.
  pid_t holder = HoldInChild(Path("SHARED.BBS"), 2000);
  ASSERT_GT(holder, 0);
  HostFileSystem impatient(environment_, std::chrono::milliseconds(100));
  std::unique_ptr<ReplacedFile> file = OpenShared(impatient);
  ASSERT_NE(nullptr, file);
  bool has_changed = false;
  EXPECT_EQ(70, file->Hold(&has_changed).number);
  EXPECT_EQ(0, file->Close());
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ("{NS old", Get("SHARED.BBS"));
  // Let go within the wait: the hold is taken as soon as it is free.
  holder = HoldInChild(Path("SHARED.BBS"), 200);
  ASSERT_GT(holder, 0);
  HostFileSystem patient(environment_, std::chrono::seconds(20));
  file = OpenShared(patient);
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(0, file->Hold(&has_changed).number);
  EXPECT_FALSE(has_changed);
  EXPECT_EQ(0, file->Close());
  waitpid(holder, nullptr, 0);
  // Reading takes no hold and waits for none.
  holder = HoldInChild(Path("SHARED.BBS"), 2000);
  const std::unique_ptr<Opener> reader = OpenerFor(impatient, Path("NODE.CFG"));
  ASSERT_NE(nullptr, reader);
  std::unique_ptr<InputFile> input;
  EXPECT_EQ(
      0, reader->OpenInput(impatient.Resolve(shared_), false, &input).number);
  EXPECT_EQ(0, input->Close());
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

TEST_F(HostReplacedFileHoldTest, AHoldTakesTheFileThatAnotherRunPutInThePlace) {
  // Opened, then replaced by another run before this one holds it: the
  // hold is of the new file, so that the runs stay in turn and this run's
  // list replaces the other's.
  HostFileSystem host(environment_);
  std::unique_ptr<ReplacedFile> late = OpenShared(host);
  ASSERT_NE(nullptr, late);
  const FileIdentity opened = late->found().identity;
  std::unique_ptr<ReplacedFile> first = OpenShared(host);
  ASSERT_NE(nullptr, first);
  bool has_changed = true;
  EXPECT_EQ(0, first->Hold(&has_changed).number);
  EXPECT_EQ(0, Finish(*first, "{NS the first run's"));
  ASSERT_EQ(0, late->Hold(&has_changed).number);
  EXPECT_TRUE(has_changed);
  EXPECT_EQ(IdentityNow(), late->found().identity);
  EXPECT_NE(opened, late->found().identity);
  EXPECT_EQ(0, Finish(*late, "{NS the second run's"));
  EXPECT_EQ("{NS the second run's", Get("SHARED.BBS"));
}

TEST_F(HostReplacedFileHoldTest, AHoldFollowsAFileRenamedInWhileItWaited) {
  // Another run holds the file and, once this run has opened it and waits
  // for it, renames its new file in and lets go: this run then holds the
  // file that is there now, not the one it waited on.
  int ready[2], go[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(go));
  const pid_t other = fork();
  if (other == 0) {
    HostFileSystem host(environment_);
    std::unique_ptr<ReplacedFile> file = OpenShared(host);
    bool has_changed = false;
    if (file == nullptr || file->Hold(&has_changed).is_refused()) _exit(1);
    char byte = 'x';
    if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) {
      _exit(2);
    }
    // Time for the other run to begin its wait; it holds the same file
    // whether it began or not.
    usleep(100 * 1000);
    _exit(Finish(*file, "{NS the first run's") == 0 ? 0 : 3);
  }
  ASSERT_GT(other, 0);
  char byte;
  ASSERT_EQ(1, read(ready[0], &byte, 1));
  HostFileSystem host(environment_);
  std::unique_ptr<ReplacedFile> late = OpenShared(host);
  ASSERT_NE(nullptr, late);
  const FileIdentity opened = late->found().identity;
  ASSERT_EQ(1, write(go[1], "x", 1));
  bool has_changed = false;
  const Refusal held = late->Hold(&has_changed);
  int status = 0;
  ASSERT_EQ(other, waitpid(other, &status, 0));
  EXPECT_EQ(0, WIFEXITED(status) ? WEXITSTATUS(status) : 1000);
  ASSERT_EQ(0, held.number);
  EXPECT_TRUE(has_changed);
  EXPECT_EQ(IdentityNow(), late->found().identity);
  EXPECT_NE(opened, late->found().identity);
  EXPECT_EQ(0, Finish(*late, "{NS the second run's"));
  EXPECT_EQ("{NS the second run's", Get("SHARED.BBS"));
  for (const int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

TEST_F(HostReplacedFileHoldTest, FromTheHoldToTheCloseASignalToEndWaits) {
  // A child holds the file, is sent SIGTERM, then writes the file whole:
  // it ends by the signal only at the close, with the file whole.
  const int end = InChild([&] {
    HostFileSystem host(environment_);
    std::unique_ptr<ReplacedFile> file = OpenShared(host);
    bool has_changed = false;
    if (file == nullptr || file->Hold(&has_changed).is_refused()) return 1;
    kill(getpid(), SIGTERM);
    std::size_t written = 0;
    if (file->Prepare("{NS whole", &written).is_refused() ||
        file->Commit(&written).is_refused()) {
      return 2;
    }
    file->Close();
    return 3;  // not reached: the signal ends it at the close
  });
  EXPECT_EQ(1000 + SIGTERM, end);
  EXPECT_EQ("{NS whole", Get("SHARED.BBS"));
  // Without a hold the signal acts at once.
  const int unheld = InChild([&] {
    kill(getpid(), SIGTERM);
    return 3;
  });
  EXPECT_EQ(1000 + SIGTERM, unheld);
}

}  // namespace
}  // namespace platform
