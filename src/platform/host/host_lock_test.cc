#include "platform/host/host_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "failure/failure_for_tests.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

void TestsOwnHandler(int) {}

// A file held by another open of it, as another run would hold it.
class HeldFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolv-lock-XXXXXX";
    holder_ = mkstemp(pattern);
    ASSERT_GE(holder_, 0);
    path_ = pattern;
    ASSERT_EQ(0, flock(holder_, LOCK_EX));
    waiter_ = open(path_.c_str(), O_WRONLY);
    ASSERT_GE(waiter_, 0);
  }
  void TearDown() override {
    close(waiter_);
    close(holder_);
    unlink(path_.c_str());
  }

  std::string path_;
  int holder_ = -1;
  int waiter_ = -1;
};

// Runs `body` in a child process and returns its exit status; 99 when it
// has not ended after `limit`, so that a wait without end fails the test
// instead of hanging it.
int InChildWithin(std::chrono::seconds limit, void (*body)(int), int fd) {
  const pid_t pid = fork();
  if (pid == 0) {
    body(fd);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return 99;
    }
    usleep(10000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

void WaitsInTimeAndKeepsSignalsAndTimers(int waiter) {
  // A handler and a timer of the process's own, which a wait must keep.
  struct sigaction own = {};
  own.sa_handler = TestsOwnHandler;
  sigemptyset(&own.sa_mask);
  ASSERT_EQ(0, sigaction(SIGALRM, &own, nullptr));
  const itimerval own_timer = {{0, 0}, {600, 0}};
  ASSERT_EQ(0, setitimer(ITIMER_REAL, &own_timer, nullptr));

  // Even a wait too short for any timer ends, and none outlasts its time
  // by much (a wait lost to a timer that fired early would never end).
  for (const milliseconds wait :
       {milliseconds(0), milliseconds(1), milliseconds(150)}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorNumber::kSharingConflict, HoldExclusively(waiter, wait))
        << wait.count() << " ms";
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, wait);
    EXPECT_LT(waited, wait + std::chrono::seconds(5)) << wait.count() << " ms";
  }

  struct sigaction after = {};
  ASSERT_EQ(0, sigaction(SIGALRM, nullptr, &after));
  EXPECT_EQ(&TestsOwnHandler, after.sa_handler);
  itimerval left = {};
  ASSERT_EQ(0, getitimer(ITIMER_REAL, &left));
  EXPECT_GT(left.it_value.tv_sec, 500) << "the process's own timer is gone";
}

TEST_F(HeldFile, TheWaitEndsInTimeAndLeavesSignalsAndTimersAlone) {
  EXPECT_EQ(0, InChildWithin(std::chrono::seconds(20),
                             WaitsInTimeAndKeepsSignalsAndTimers, waiter_))
      << "99: the wait did not end";
}

TEST_F(HeldFile, IsHeldOnceTheOtherLetsGo) {
  close(holder_);  // lets go of the hold
  holder_ = -1;
  EXPECT_EQ(ErrorNumber::kNone, HoldExclusively(waiter_, milliseconds(0)));
}

}  // namespace
}  // namespace platform
