// The environment the process was started with.
#ifndef SRC_PLATFORM_HOST_HOST_ENVIRONMENT_H_
#define SRC_PLATFORM_HOST_HOST_ENVIRONMENT_H_

#include <cstdlib>

#include "platform/environment.h"

namespace platform {

class HostEnvironment final : public Environment {
 public:
  const char* Get(const char* name) const override { return std::getenv(name); }
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_ENVIRONMENT_H_
