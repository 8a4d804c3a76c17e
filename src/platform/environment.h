// The process's environment, as the run reads it: the board's texts, the
// drive letters, the journal's stream.
#ifndef SRC_PLATFORM_ENVIRONMENT_H_
#define SRC_PLATFORM_ENVIRONMENT_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Environment {
 public:
  virtual ~Environment() = default;

  /// The value of the variable `name`, or null when it is unset.  The text
  /// lasts as long as the environment does.
  virtual const char* Get(const char* name) const = 0;

  /// The names of the variables set that begin with `prefix`, each once.
  /// Takes memory from the heap.
  virtual std::vector<std::string> NamesBeginningWith(
      std::string_view prefix) const = 0;
};

}  // namespace platform

#endif  // SRC_PLATFORM_ENVIRONMENT_H_
