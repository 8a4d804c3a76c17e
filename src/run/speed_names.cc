#include "run/speed_names.h"

#include <string>
#include <string_view>

#include "run/report_text.h"

namespace run {
namespace {

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Refusal(std::string_view pair, std::string_view why) {
  ReportText line;
  line.Append("tolv: TOLV_SPEED_NAMES: \"");
  line.AppendEscaped(pair);
  line.Append("\" ");
  line.Append(why);
  return std::string(line.view());
}

}  // namespace

std::optional<std::string> ParseSpeedNames(std::string_view setting,
                                           callerlog::SpeedNames* names) {
  names->clear();
  for (;;) {
    const std::size_t comma = setting.find(',');
    const std::string_view pair = Trimmed(setting.substr(0, comma));
    if (!pair.empty()) {
      const std::size_t equals = pair.find('=');
      if (equals == std::string_view::npos) {
        return Refusal(pair,
                       "has no \"=\": a pair is BPS=TEXT, such as "
                       "38400=Telnet");
      }
      const std::string_view digits = Trimmed(pair.substr(0, equals));
      const std::string_view text = Trimmed(pair.substr(equals + 1));
      // The log's speeds have six digits at most (callerlog::BitsPerSecond).
      bool is_number = !digits.empty() && digits.size() <= 6;
      int bps = 0;
      for (const char c : digits) {
        is_number = is_number && c >= '0' && c <= '9';
        bps = 10 * bps + (c - '0');
      }
      if (!is_number) {
        return Refusal(pair,
                       "has no bps before \"=\": a pair is BPS=TEXT, "
                       "such as 38400=Telnet");
      }
      if (text.size() > callerlog::kSpeedColumns) {
        return Refusal(pair, "names a speed " + std::to_string(text.size()) +
                                 " characters long; the speed's column takes " +
                                 std::to_string(callerlog::kSpeedColumns) +
                                 " at most");
      }
      names->push_back({bps, std::string(text)});
    }
    if (comma == std::string_view::npos) return std::nullopt;
    setting.remove_prefix(comma + 1);
  }
}

}  // namespace run
