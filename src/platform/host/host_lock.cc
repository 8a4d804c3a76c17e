#include "platform/host/host_lock.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/host/host_errors.h"

namespace platform {
namespace {

// A run holds a display file for about a millisecond, so the first looks
// come soon after each other; later ones less often, not to spin while a
// stuck program holds it.
constexpr std::chrono::microseconds kFirstPause{500};
constexpr std::chrono::microseconds kLongestPause{20000};

}  // namespace

// Asked again rather than waited for in a blocking flock: ending that wait
// needs a signal, and a timer's signal that comes before the flock blocks
// is lost, leaving a wait without end.
ErrorNumber HoldExclusively(int fd, std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait;
  std::chrono::microseconds pause = kFirstPause;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return ErrorNumber::kNone;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return ErrorNumberOf(errno, HostCall::kOther);
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return ErrorNumber::kSharingConflict;
    std::this_thread::sleep_for(
        std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(2 * pause, kLongestPause);
  }
}

// Asked with a shared hold, let go at once: only an exclusive one, as a
// run takes, refuses it, and two checks never see each other.  A run that
// asks in between finds the file held for those two calls and asks again
// after its first pause.
ErrorNumber IsHeldByAnother(int fd, bool* is_held) {
  *is_held = false;
  for (;;) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      flock(fd, LOCK_UN);
      return ErrorNumber::kNone;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return ErrorNumberOf(errno, HostCall::kOther);
    *is_held = true;
    return ErrorNumber::kNone;
  }
}

}  // namespace platform
