#include "run/meant_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "text/one_slip.h"

namespace run {
namespace {

constexpr std::size_t kMostShown = 3;

}  // namespace

bool AppendMeantFiles(const platform::HostPath& log,
                      platform::FileProbes& probes, ReportText* line) {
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
    const platform::HostPath host = probes.ResolveAsWritten(directory + other);
    if (!host.is_disk_file || host.length == 0 ||
        (log.exists && host.identity == log.identity)) {
      continue;
    }
    line->Append(shown == 0 ? "; did you mean " : " or ");
    line->AppendEscaped(other);
    line->Append(" (");
    line->AppendGrouped(host.length);
    line->Append(host.length == 1 ? " byte)" : " bytes)");
    ++shown;
  }
  if (shown > 0) line->Append("?");
  return shown > 0;
}

}  // namespace run
