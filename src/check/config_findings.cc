#include "check/config_findings.h"

#include "run/node_config.h"

namespace check {

void DescribeByteOrderMark(const std::vector<std::string>& items,
                           Findings* findings) {
  if (!run::BeginsWithByteOrderMark(items)) return;
  ReportText line;
  BeginLine(FileRole::kConfiguration, &line);
  line.Append(run::kByteOrderMarkAdvice);
  findings->Add(line, true);
}

}  // namespace check
