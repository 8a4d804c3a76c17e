// The environment the process was started with.
#ifndef SRC_PLATFORM_HOST_HOST_ENVIRONMENT_H_
#define SRC_PLATFORM_HOST_HOST_ENVIRONMENT_H_

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace platform {

class HostEnvironment final : public Environment {
 public:
  const char* Get(const char* name) const override { return std::getenv(name); }

  std::vector<std::string> NamesBeginningWith(
      std::string_view prefix) const override {
    std::vector<std::string> names;
    for (char** entry = environ; entry != nullptr && *entry != nullptr;
         ++entry) {
      const std::string_view variable(*entry);
      const std::string_view name = variable.substr(0, variable.find('='));
      // getenv finds the first of a name given twice: it is named once.
      if (name.starts_with(prefix) &&
          std::find(names.begin(), names.end(), name) == names.end()) {
        names.emplace_back(name);
      }
    }
    return names;
  }
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_ENVIRONMENT_H_
