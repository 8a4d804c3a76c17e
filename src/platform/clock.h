// The time of day, as the run reads it: when a list was made.
#ifndef SRC_PLATFORM_CLOCK_H_
#define SRC_PLATFORM_CLOCK_H_

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;

  /// Whole seconds since 1970-01-01 00:00:00 UTC, leap seconds not counted.
  virtual std::int64_t SecondsSinceEpoch() const = 0;
};

}  // namespace platform

#endif  // SRC_PLATFORM_CLOCK_H_
