// Test fake: a clock that shows the time a test sets.
#ifndef SRC_PLATFORM_FAKES_FIXED_CLOCK_H_
#define SRC_PLATFORM_FAKES_FIXED_CLOCK_H_

#include "platform/clock.h"

namespace platform {

class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::int64_t seconds = 0) : seconds_(seconds) {}
  void Set(std::int64_t seconds) { seconds_ = seconds; }
  std::int64_t SecondsSinceEpoch() const override { return seconds_; }

 private:
  std::int64_t seconds_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_FAKES_FIXED_CLOCK_H_
