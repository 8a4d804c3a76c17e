#include "run/hidden_setting.h"

#include <string>
#include <string_view>
#include <vector>

namespace run {

void AddHiddenSetting(const platform::Environment& environment,
                      CommandLine* command_line) {
  const char* setting = environment.Get("TOLV_HIDE");
  if (setting == nullptr) return;
  std::vector<std::string> names;
  std::string_view rest = setting;
  for (;;) {
    const std::size_t comma = rest.find(',');
    std::string_view name = rest.substr(0, comma);
    const std::size_t first = name.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      name = name.substr(first, name.find_last_not_of(' ') - first + 1);
      names.emplace_back(name);
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  command_line->hidden_by_setting = names.size();
  command_line->hidden_names.insert(command_line->hidden_names.begin(),
                                    names.begin(), names.end());
}

}  // namespace run
