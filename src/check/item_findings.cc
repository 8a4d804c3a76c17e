#include "check/item_findings.h"

#include "run/finding_words.h"

namespace check {

using run::AppendCount;
using run::AppendError;
using run::BeginItem;

void DescribeNumber(const run::ConfigItem& item, const std::string& text,
                    const std::optional<RunFailure>& failure,
                    Findings* findings) {
  ReportText line;
  if (failure) {
    BeginItem(item, &line);
    line.Append("\"");
    line.AppendEscaped(text);
    line.Append("\" is beyond about 3.4E38: storing it fails with ");
    AppendError(failure->error(), &line);
    findings->Add(line);
    return;
  }
  // One that is not plain is a likely mistake, which the table tells.
  if (AppendCount(item, text, &line)) findings->Add(line);
}

void DescribeMissingItem(const run::ConfigItem& item, const RunFailure& failure,
                         Findings* findings) {
  ReportText line;
  BeginItem(item, &line);
  line.Append(failure.error() == ErrorNumber::kNoDataLeft
                  ? "missing, as the configuration ends before it: reading "
                    "it fails with "
                  : "reading it fails with ");
  AppendError(failure.error(), &line);
  findings->Add(line);
}

}  // namespace check
