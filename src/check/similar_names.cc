#include "check/similar_names.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "text/one_slip.h"

namespace check {
namespace {

constexpr std::size_t kMostShown = 3;

// "1,856".
void AppendWithCommas(std::int64_t number, ReportText* line) {
  const std::string digits = std::to_string(number);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes wherever a multiple of three digits remains: in 1856 before the 8, with three
    // left.
    if (i != 0 && (digits.size() - i) % 3 == 0) line->Append(",");
    line->Append(std::string_view(digits).substr(i, 1));
  }
}

}  // namespace

bool AppendMeantFiles(const platform::HostPath& log,
                      platform::FileSystem& files, platform::FileProbes& probes,
                      ReportText* line) {
  const std::size_t slash = log.path.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? "" : log.path.substr(0, slash + 1);
  const std::string_view name = std::string_view(log.path).substr(
      slash == std::string::npos ? 0 : slash + 1);
  std::vector<std::string> names;
  if (probes.ListNames(directory, &names) != ErrorNumber::kNone) {
    return false;
  }
  std::sort(names.begin(), names.end());
  std::size_t shown = 0;
  for (const std::string& other : names) {
    if (shown == kMostShown) break;
    if (!text::DiffersByOneSlip(name, other)) continue;
    const platform::HostPath host = files.ResolveAsWritten(directory + other);
    if (!host.is_disk_file || (log.exists && host.identity == log.identity)) {
      continue;
    }
    platform::OpenedFile file;
    if (files.OpenForReading(host, false, &file) != ErrorNumber::kNone) {
      continue;
    }
    files.Close(file.handle);
    if (file.length == 0) continue;
    line->Append(shown == 0 ? "; did you mean " : " or ");
    line->AppendEscaped(other);
    line->Append(" (");
    AppendWithCommas(file.length, line);
    line->Append(file.length == 1 ? " byte)" : " bytes)");
    ++shown;
  }
  if (shown > 0) line->Append("?");
  return shown > 0;
}

}  // namespace check
