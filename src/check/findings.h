// The findings of a check of a node's set-up (node_check.h), one plain line
// each, and what every kind of finding shares.
#ifndef SRC_CHECK_FINDINGS_H_
#define SRC_CHECK_FINDINGS_H_

#include <string>
#include <string_view>

#include "failure/error_number.h"
#include "failure/position.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "run/finding_words.h"
#include "run/report_text.h"
#include "text/line_end_scan.h"

namespace check {

using run::AppendError;
using run::BeginLine;
using run::ReportText;

/// The lines of a check, in order, and how many tell of a likely mistake:
/// something a run goes on with but that is most likely a slip.
class Findings {
 public:
  void Add(const ReportText& line, bool is_likely_mistake = false);

  const std::string& text() const { return text_; }
  int likely_mistakes() const { return likely_mistakes_; }

 private:
  std::string text_;
  int likely_mistakes_ = 0;
};

/// Whether `host` is a pipe or a device, which a check never opens.
bool IsPipeOrDevice(const platform::HostPath& host);

/// Takes the whole of `file` into `scan`; the refusal of a read.
ErrorNumber ScanFile(platform::InputFile& file, text::LineEndScan* scan);

/// `path`, a relative one after `working_directory` when that is known.
void AppendPath(std::string_view path, std::string_view working_directory,
                ReportText* line);

/// Where the host's files are, to show relative paths whole.
struct CheckContext {
  // The dry run's opener, with the run's rights; null where a run could not
  // decide them (its configuration's path was refused).
  platform::Opener* opener;
  const platform::Environment& environment;
  std::string working_directory;
};

}  // namespace check

#endif  // SRC_CHECK_FINDINGS_H_
