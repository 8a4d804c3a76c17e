#include "platform/host/host_clock.h"

#include <time.h>

namespace platform {

std::int64_t HostClock::SecondsSinceEpoch() const {
  timespec now{};
  // CLOCK_REALTIME can't fail on Linux; a zero time would show as 1970.
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

}  // namespace platform
