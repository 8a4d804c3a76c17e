#include "check/findings.h"

namespace check {

void Findings::Add(const ReportText& line, bool is_likely_mistake) {
  text_ += line.view();
  text_ += '\n';
  if (is_likely_mistake) ++likely_mistakes_;
}

bool IsPipeOrDevice(const platform::HostPath& host) {
  return host.exists && !host.is_disk_file && !host.is_directory;
}

ErrorNumber ScanFile(platform::InputFile& file, text::LineEndScan* scan) {
  char buffer[4096];
  std::int64_t offset = 0;
  for (;;) {
    std::size_t count = 0;
    const ErrorNumber refusal =
        file.ReadAt(offset, buffer, sizeof buffer, &count);
    if (refusal != ErrorNumber::kNone || count == 0) return refusal;
    scan->Take(std::string_view(buffer, count));
    offset += static_cast<std::int64_t>(count);
  }
}

void AppendPath(std::string_view path, std::string_view working_directory,
                ReportText* line) {
  // "a.cfg" in "/bbs" shows as "/bbs/a.cfg", and in "/" as "/a.cfg"; an empty path adds nothing.
  if (!path.empty() && path.front() != '/' && !working_directory.empty()) {
    line->AppendEscaped(working_directory);
    if (working_directory.back() != '/') line->Append("/");
  }
  line->AppendEscaped(path);
}

}  // namespace check
