// The host's clock of the time of day.
#ifndef SRC_PLATFORM_HOST_HOST_CLOCK_H_
#define SRC_PLATFORM_HOST_HOST_CLOCK_H_

#include "platform/clock.h"

namespace platform {

class HostClock final : public Clock {
 public:
  std::int64_t SecondsSinceEpoch() const override;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_CLOCK_H_
