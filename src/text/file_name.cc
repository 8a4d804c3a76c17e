#include "text/file_name.h"

#include <string>
#include <string_view>

#include "platform/ascii.h"

namespace text {

namespace {

constexpr std::size_t kLongestName = 255;

// Only the colon makes a device name: "LPT1.TXT" or "CONSOLE" are files.
constexpr std::string_view kDeviceNames[] = {
    "NULL:", "KYBD:", "SCRN:", "CONS:", "LPT1:", "LPT2:",
    "LPT3:", "COM1:", "COM2:", "COM3:", "COM4:",
};

}  // namespace

std::string NormalizedFileName(std::string_view name) {
  std::string normalized(name.substr(0, kLongestName));
  // Bytes above 127 are left alone: in the PC character set they are
  // accented letters and graphics, which DOS did not upper-case here.
  for (char& c : normalized) c = platform::UpperAscii(c);
  return normalized;
}

bool IsBadFileName(std::string_view normalized) {
  // A zero byte would end the name early for the system: another file.
  return normalized.empty() || normalized.find_first_of(std::string_view(
                                   "*?\0", 3)) != std::string_view::npos;
}

bool IsDeviceFileName(std::string_view normalized) {
  for (std::string_view device : kDeviceNames) {
    if (normalized.substr(0, device.size()) == device) return true;
  }
  return false;
}

}  // namespace text
