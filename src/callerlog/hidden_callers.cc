#include "callerlog/hidden_callers.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"

namespace callerlog {

namespace {

constexpr std::string_view kMarker = "on at";

}  // namespace

bool IsHiddenLogon(std::string_view logon_record,
                   const std::vector<std::string>& hidden_names) {
  if (hidden_names.empty()) return false;
  const std::size_t marker = logon_record.find(kMarker);
  if (marker == std::string_view::npos) return false;
  std::string_view name = logon_record.substr(0, marker);
  const std::size_t last = name.find_last_not_of(' ');
  name = name.substr(0, last == std::string_view::npos ? 0 : last + 1);
  return std::any_of(hidden_names.begin(), hidden_names.end(),
                     [name](const std::string& hidden_name) {
                       return platform::EqualIgnoringAsciiCase(name,
                                                               hidden_name);
                     });
}

}  // namespace callerlog
