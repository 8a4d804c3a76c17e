/*
 * Collects the findings as text, one line each, and supplies the wording they share: the file's
 * role in front, an error's number with its meaning, and a path made whole.
 */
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

void AppendError(ErrorNumber error, ReportText* line) {
  line->Append("error ");
  line->AppendNumber(static_cast<int>(error));
  line->Append(" (");
  line->Append(ErrorMeaning(error));
  line->Append(")");
}

void BeginLine(FileRole role, ReportText* line) {
  line->Append(FileRoleName(role));
  line->Append(": ");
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
