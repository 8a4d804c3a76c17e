// Test fake: an environment of the variables a test sets.
#ifndef SRC_PLATFORM_FAKES_MEMORY_ENVIRONMENT_H_
#define SRC_PLATFORM_FAKES_MEMORY_ENVIRONMENT_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace platform {

class MemoryEnvironment final : public Environment {
 public:
  void Set(const std::string& name, const std::string& value) {
    variables_[name] = value;
  }

  const char* Get(const char* name) const override {
    const auto it = variables_.find(name);
    return it == variables_.end() ? nullptr : it->second.c_str();
  }

  std::vector<std::string> NamesBeginningWith(
      std::string_view prefix) const override {
    std::vector<std::string> names;
    for (const auto& [name, value] : variables_) {
      if (name.starts_with(prefix)) names.push_back(name);
    }
    return names;
  }

 private:
  std::map<std::string, std::string> variables_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_FAKES_MEMORY_ENVIRONMENT_H_
